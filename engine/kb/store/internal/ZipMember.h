#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

/// One named member of a ZIP archive, read and written in memory (nothing touches the disk).
namespace purgo::internal {

/// The largest member we read; a larger one (an archive bomb) gives nothing.
inline constexpr qint64 MaxMemberSize = 256ll * 1024 * 1024;

/// The bytes of the regular-file member `name`, or nothing when the archive cannot be read, has
/// no such member, or the member is larger than `maxSize`. Partial buffers are wiped.
[[nodiscard]] std::optional<QByteArray> readZipMember(const QByteArray &archive, const QString &name,
                                                      qint64 maxSize = MaxMemberSize);

/// A ZIP archive (deflate) holding one regular-file member `name` with `data`.
[[nodiscard]] std::optional<QByteArray> writeZipMember(const QString &name, const QByteArray &data);

} // namespace purgo::internal
