#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace pugi {
class xml_node;
}

namespace purgo {

/// Reads one vendor's upgrade information: asked with the product identifier and the installed
/// version or build, it answers with the installer per processor family and recent notes.
class WondershareUpdateReader : public BaseLatestUpdateFetcher
{
public:
    struct Offer
    {
        QString version; ///< of the first complete item
        QString installer;
        QString notes; ///< every complete item: version, line feed, text, two line feeds
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit WondershareUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The request for the installed bundle; `failedReadData` without its product identifier,
    /// `invalidSUFeedURL` when no address results.
    [[nodiscard]] platform::Result<QUrl> requestURL() const;
    /// The answer's offer when newer than `installedVersion`; `failedReadData` for no XML,
    /// `wrongDataFormat` for another structure.
    [[nodiscard]] static platform::Result<std::optional<Offer>> decode(const QByteArray &body, const QString &installedVersion,
                                                                       bool appleSilicon);
};

/// Reads a screenshot tool's update feed: the macOS enclosure of its first item.
class SnipasteUpdaterReader : public BaseLatestUpdateFetcher
{
public:
    struct Offer
    {
        QString version;
        std::optional<QString> dateText; ///< "pubDate" before the enclosure
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit SnipasteUpdaterReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The download of a version: nothing when the version is not one path component.
    [[nodiscard]] static std::optional<QUrl> downloadURL(const QString &version);
    /// The feed's macOS offer when newer; `wrongDataFormat` without "snipaste" or its item.
    [[nodiscard]] static platform::Result<std::optional<Offer>> decode(const pugi::xml_node &document, const QString &installedVersion);
};

/// Reads one vendor's version check for its applications (identifiers "com.koingosw.…").
class KoingoAppsUpdateReader : public BaseLatestUpdateFetcher
{
public:
    struct Offer
    {
        QString version;
        QString releaseNotes; ///< HTML
        QString downloadText;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit KoingoAppsUpdateReader(Fields fields);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The version-check address for the installed application; nothing without a product name.
    [[nodiscard]] std::optional<QUrl> versionCheckURL() const;
    /// The offer of the answer for `productName` when newer and fit for this system;
    /// `wrongDataFormat` for another structure.
    [[nodiscard]] static platform::Result<std::optional<Offer>> decode(const pugi::xml_node &document, const QString &productName,
                                                                       const QString &installedVersion);

    /// The product names by bundle identifier.
    const QMap<QString, QString> productNameByBundleID;
};

} // namespace purgo
