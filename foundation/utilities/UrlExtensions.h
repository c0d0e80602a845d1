#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

/// Dates of file items and the marked links to the maker's web pages.
namespace purgo::UrlExtensions {

/// The query that marks links opened from the application.
inline constexpr char16_t utmMarks[] = u"?utm_source=Purgo%20Pro&utm_medium=from%20app";

/// When the item of a file URL was last used: its last access, else its last status change;
/// nothing for other URLs or a missing item.
[[nodiscard]] std::optional<QDateTime> filesLastAccessDate(const QUrl &url);
[[nodiscard]] std::optional<QDateTime> filesCreationDate(const QUrl &url);
[[nodiscard]] std::optional<QDateTime> modificationsDate(const QUrl &url);

/// `text` + the marks + `tag` (appended as it is); nothing when that is no valid URL. When `text`
/// already holds a query, the marks join it with "&" instead of their leading "?".
[[nodiscard]] std::optional<QUrl> URLWithUTMmarksFromString(const QString &text, const QString &tag = {});

/// The target of the link (or alias) at the file URL, or the item itself when it is none, with
/// every "//" replaced by "/" once; nothing when the item does not exist.
[[nodiscard]] std::optional<QUrl> fixDubleSlashURLByResolvingAliasFileAtURL(const QUrl &url);

} // namespace purgo::UrlExtensions
