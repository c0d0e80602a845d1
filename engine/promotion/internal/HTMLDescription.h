#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo::internal {

/// The elements of a page description, as the downloader's settings name them.
struct HTMLDescriptionTags
{
    QString root;
    QString version;
    QString majorVersion;
    QString contentUrl;
    QString width;
    QString height;
    QString customData;
};

/// One content address of a description; `locale` is empty for the content without a locale.
struct HTMLDescriptionContent
{
    QString locale;
    QString url;
};

/// A page description as the server publishes it:
///
///     <rate>
///       <version>3</version> <majorVersion>1</majorVersion>
///       <url>https://…/rate-3.zip</url> <url locale="de">https://…/rate-3-de.zip</url>
///       <width>760</width> <height>361</height>
///       <data><isActive>true</isActive></data>
///     </rate>
struct HTMLDescription
{
    qint64 version = 0;
    std::optional<qint64> majorVersion;
    std::optional<double> width;
    std::optional<double> height;
    QList<HTMLDescriptionContent> contents;
    /// Each child element of the custom-data element: its name → its text.
    QVariantMap customData;
};

/// The largest description read.
inline constexpr qsizetype MaxHTMLDescriptionSize = 256 * 1024;

/// Reads a description. Nothing when the text is no well-formed XML, is larger than
/// `MaxHTMLDescriptionSize`, its root is not `tags.root`, or it lacks a whole-number version or
/// a content address. Other values that are missing or no numbers are left unset.
[[nodiscard]] std::optional<HTMLDescription> parseHTMLDescription(const QByteArray &xml, const HTMLDescriptionTags &tags);

/// The address to fetch: the first content whose locale matches one of `localeIdentifiers` in
/// their order ("pt_BR" matches "pt-BR", any case), else the content without a locale, else the
/// first one.
[[nodiscard]] QString chooseHTMLContentUrl(const HTMLDescription &description, const QStringList &localeIdentifiers);

} // namespace purgo::internal
