#include "platform/HardwareId.h"

#include <QtCore/QFile>
#include <QtCore/QMessageAuthenticationCode>

namespace purgo::platform {

namespace {

/// The 16 bytes of a machine id file's 32 hexadecimal digits.
std::optional<QByteArray> readMachineId(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(256).trimmed();
    if (text.size() != 32)
        return std::nullopt;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromHex(text);
    if (bytes.count('\0') == bytes.size())
        return std::nullopt;
    return bytes;
}

} // namespace

QByteArray HardwareId::applicationId()
{
    return QByteArrayLiteral("com.quillory.Purgo");
}

std::optional<QString> HardwareId::platformUUID()
{
    for (const QString &path : {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")}) {
        if (auto id = applicationSpecificId(path, applicationId()))
            return id;
    }
    return std::nullopt;
}

std::optional<QString> HardwareId::applicationSpecificId(const QString &machineIdPath,
                                                         const QByteArray &applicationId)
{
    const std::optional<QByteArray> machineId = readMachineId(machineIdPath);
    if (!machineId)
        return std::nullopt;
    QByteArray digest =
        QMessageAuthenticationCode::hash(applicationId, *machineId, QCryptographicHash::Sha256).left(16);
    // Version 4, variant 1, so the text reads as an ordinary random UUID.
    digest[6] = char((digest[6] & 0x0f) | 0x40);
    digest[8] = char((digest[8] & 0x3f) | 0x80);
    const QString hex = QString::fromLatin1(digest.toHex()).toUpper();
    return hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4)
        + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

} // namespace purgo::platform
