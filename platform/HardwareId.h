#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace purgo::platform {

/// The machine's identity as this program may use it: an identifier derived from the host's
/// machine id ("/etc/machine-id", else "/var/lib/dbus/machine-id") for one application, in the
/// form of a platform UUID (upper-case hexadecimal, 8-4-4-4-12).
///
/// The raw machine id is never handed out: the answer is HMAC-SHA256 of the application's
/// identifier keyed with the machine id, cut to 128 bits and marked as a version-4 UUID. So the
/// same machine gives the same answer for one application, and answers for different
/// applications cannot be matched with each other or with the machine id.
///
///     if (const auto uuid = HardwareId::platformUUID()) report(*uuid);
class HardwareId final
{
public:
    HardwareId() = delete;

    /// The identifier for this program (the application identifier "com.quillory.Purgo"), or
    /// nothing when the machine has no readable machine id.
    [[nodiscard]] static std::optional<QString> platformUUID();

    /// The identifier for `applicationId` from the machine id in the file at `machineIdPath`.
    /// Nothing when the file is missing or does not hold 32 hexadecimal digits (surrounding white
    /// space allowed), or when the id is all zeros.
    [[nodiscard]] static std::optional<QString> applicationSpecificId(const QString &machineIdPath,
                                                                      const QByteArray &applicationId);

    /// The application identifier `platformUUID` uses.
    [[nodiscard]] static QByteArray applicationId();
};

} // namespace purgo::platform
