// Fuzz target: the update signatures and the keys an installed application ships. The input is
// six fields separated by lines "@@": the application's "SUPublicEDKey", an update's
// "sparkle:edSignature", the DSA key (the PEM of the file its "SUPublicDSAKeyFile" names, or of
// "SUPublicDSAKey" when that name is empty), the "sparkle:dsaSignature", the name of the key file
// and the archive's bytes. Nothing may crash; an answer is the same when asked twice; a
// signature that verifies no longer does once a byte of the archive changed; a key file named
// with a path is no key.
#include "engine/updates-install/UpdateSignatures.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

/// A regular file in memory holding `bytes`; -1 when none can be made.
int fileOf(const QByteArray &bytes)
{
    const int fd = ::memfd_create("archive", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!bytes.isEmpty() && ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Both answers for the archive `bytes`.
struct Verdict
{
    bool ed = false;
    bool dsa = false;
    bool operator==(const Verdict &) const = default;
};

Verdict verify(const QByteArray &bytes, const QByteArray &edKey, const QByteArray &edSignature, const QByteArray &dsaKey,
               const QByteArray &dsaSignature)
{
    const int fd = fileOf(bytes);
    if (fd < 0)
        std::abort();
    Verdict verdict;
    verdict.ed = purgo::UpdateSignatures::verifyEdSignature(fd, edKey, edSignature);
    verdict.dsa = !dsaKey.isEmpty() && purgo::UpdateSignatures::verifyDsaSignature(fd, dsaKey, dsaSignature);
    ::close(fd);
    return verdict;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArrayList fields = input.split('\n');
    // Fields run over several lines; "@@" alone on a line ends one.
    QByteArrayList parts{QByteArray()};
    for (const QByteArray &line : std::as_const(fields)) {
        if (line == "@@")
            parts.append(QByteArray());
        else
            parts.last() += (parts.last().isEmpty() ? QByteArray() : QByteArray("\n")) + line;
    }
    while (parts.size() < 6)
        parts.append(QByteArray());
    const QByteArray &edKeyText = parts[0];
    const QByteArray &edSignature = parts[1];
    const QByteArray &pem = parts[2];
    const QByteArray &dsaSignature = parts[3];
    const QByteArray &keyFileName = parts[4];
    const QByteArray archive = parts.mid(5).join("\n@@\n");

    QVariantMap info{{QStringLiteral("SUPublicEDKey"), QString::fromUtf8(edKeyText)}};
    if (!keyFileName.isEmpty())
        info.insert(QStringLiteral("SUPublicDSAKeyFile"), QString::fromUtf8(keyFileName));
    else if (!pem.isEmpty())
        info.insert(QStringLiteral("SUPublicDSAKey"), QString::fromUtf8(pem));
    const QString name = QString::fromUtf8(keyFileName).trimmed();
    const std::optional<QByteArray> dsaKey = purgo::UpdateSignatures::dsaPublicKey(info, [&](const QString &asked) -> std::optional<QByteArray> {
        if (asked.contains(QLatin1Char('/')))
            std::abort(); // only plain names are looked up
        return asked == name ? std::optional<QByteArray>(pem) : std::nullopt;
    });
    if (name.contains(QLatin1Char('/')) && (!dsaKey || !dsaKey->isEmpty()))
        std::abort();
    const QByteArray edKey = purgo::UpdateSignatures::edPublicKey(info);

    const Verdict first = verify(archive, edKey, edSignature, dsaKey.value_or(QByteArray()), dsaSignature);
    if (verify(archive, edKey, edSignature, dsaKey.value_or(QByteArray()), dsaSignature) != first)
        std::abort();
    if ((first.ed || first.dsa) && !archive.isEmpty()) {
        QByteArray changed = archive;
        changed[changed.size() - 1] = char(changed.back() ^ 0x01);
        const Verdict after = verify(changed, edKey, edSignature, dsaKey.value_or(QByteArray()), dsaSignature);
        if ((first.ed && after.ed) || (first.dsa && after.dsa))
            std::abort();
    }
    return 0;
}
