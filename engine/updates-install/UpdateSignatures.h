#pragma once

#include "platform/Bundle.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace purgo {

/// Checking an update archive against a key that the installed application ships, as the update
/// framework signs: EdDSA over the archive's bytes, DSA over the archive's SHA-1 digest. Both
/// read only the file they are given and trust nothing of the request, so that whoever installs
/// (the application's user, or the privileged helper) can call them on what it checked itself.
namespace UpdateSignatures {

/// True when `signatureBase64` is an Ed25519 signature of the file's bytes by the public key
/// `publicKeyBase64` (32 bytes); false for anything malformed.
[[nodiscard]] bool verifyEdSignature(const QString &file, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64);
/// The same over the bytes of the regular file open as `fd` (read from its start, whatever its
/// offset).
[[nodiscard]] bool verifyEdSignature(int fd, const QByteArray &publicKeyBase64, const QByteArray &signatureBase64);
/// True when `signatureBase64` is a DSA signature (DER) by the PEM public key `publicKeyPem`
/// of the SHA-1 digest of the file's bytes, signed with SHA-1 as the update framework signs;
/// false for anything malformed and for a key that is no DSA key.
[[nodiscard]] bool verifyDsaSignature(const QString &file, const QByteArray &publicKeyPem, const QByteArray &signatureBase64);
/// The same over the bytes of the regular file open as `fd` (read from its start).
[[nodiscard]] bool verifyDsaSignature(int fd, const QByteArray &publicKeyPem, const QByteArray &signatureBase64);

/// The longest DSA key file an application may ship.
constexpr qint64 MaxDsaKeyFileBytes = 64 * 1024;
/// Reads a file of an application's resources by its plain name; nothing when it cannot.
using ResourceReader = std::function<std::optional<QByteArray>(const QString &name)>;
/// The DSA public key (PEM) an application with this Info.plist ships: the file its
/// "SUPublicDSAKeyFile" names (a plain name, read by `resource`), else its "SUPublicDSAKey";
/// empty when one is named but cannot be read, nothing when it names none.
[[nodiscard]] std::optional<QByteArray> dsaPublicKey(const QVariantMap &info, const ResourceReader &resource);
/// The EdDSA public key (base64) an application with this Info.plist ships ("SUPublicEDKey");
/// empty when none.
[[nodiscard]] QByteArray edPublicKey(const QVariantMap &info);
/// The DSA public key (PEM) the application ships: the file its "SUPublicDSAKeyFile" names in
/// its resources, else its "SUPublicDSAKey"; empty when one is named but cannot be read, nothing
/// when it names none.
[[nodiscard]] std::optional<QByteArray> dsaPublicKey(const platform::Bundle &bundle);

} // namespace UpdateSignatures

} // namespace purgo
