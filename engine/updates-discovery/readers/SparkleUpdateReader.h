#pragma once

#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace purgo {

/// Reads an application's Sparkle appcast (RSS 2.0 with the Sparkle elements) and offers its
/// newest release that is newer than the installed one and fits the running system.
///
/// The feed is the one feed selection chooses (knowledge base, the built-in list of known
/// applications, else the bundle's "SUFeedURL"); a chosen resolver may filter the items and
/// compare versions its own way. The feed is always downloaded (10 s). Every item is considered
/// (`AppcastItemRules`, the rules the installer applies too): the latest that fits this system, its
/// allowed channels and is no informational item; else the latest informational one, offered as a
/// release note that cannot be installed. Addresses in the feed are read relative to where the
/// feed was answered from. Release notes come from the item's notes link, else its description
/// (an address in it is read), read through the HTTP client. Whether the update may be
/// installed is `installRefusal`'s answer for the feed's addresses and the enclosure's.
///
///     auto reader = SparkleUpdateReader::make(bundle);
///     if (reader.ok()) auto update = (*reader)->read();
class SparkleUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// The chosen item of an appcast.
    struct SparkleItemInfo
    {
        QString build;                  ///< the compared version text ("sparkle:version" and kin)
        std::optional<QString> version; ///< the short version text
        quint64 size = 0;               ///< the enclosure's length, 0 when not given
        std::optional<QDateTime> date;
        std::optional<QString> htmlDescription; ///< the notes' source, HTML or plain text
        bool informational = false;     ///< a release note only: nothing to install
        /// The enclosure's address, resolved against the feed's address.
        std::optional<QUrl> download;
        /// What the item states about the processor its build needs (`ProcessorRule`).
        QStringList processors;
    };

    /// The reader of the bundle; fails as `BaseUpdateReader::fieldsFor` does.
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit SparkleUpdateReader(Fields fields);

    /// The update, nothing, or `invalidSUFeedURL`, `brokenBundle`, `failedLoadData`,
    /// `failedReadData`, `wrongDataFormat`.
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;

    /// The resolver that came with the last read's feed (absent before and without one).
    [[nodiscard]] const SparkleSUFeedURLResolverPtr &resolver() const { return m_resolver; }
    void setResolver(SparkleSUFeedURLResolverPtr resolver) { m_resolver = std::move(resolver); }

    /// The feed's body whatever its status; `failedLoadData` without a body. Sets `feedAddress`.
    [[nodiscard]] virtual platform::Result<QByteArray> loadFeed(const QUrl &url);
    /// The newest acceptable item of the appcast (its namespaces resolved), or nothing; `failedReadData` when the data is
    /// no XML, `wrongDataFormat` without one "rss" root with a "channel". The item's addresses
    /// (enclosure, notes link) are resolved against `feedAddress`.
    [[nodiscard]] virtual platform::Result<std::optional<SparkleItemInfo>> parseAppcast(const QByteArray &data);
    /// Where the last feed was answered from (after redirects); what its relative addresses
    /// are read against.
    [[nodiscard]] const QUrl &feedAddress() const { return m_feedAddress; }
    void setFeedAddress(const QUrl &address) { m_feedAddress = address; }
    /// (version, build) from a "Version x.y.z (n)" title, for one application only.
    [[nodiscard]] std::optional<std::pair<QString, QString>> prismTitleVersion(const pugi::xml_node &item) const;
    [[nodiscard]] std::optional<QString> shortVersion(const pugi::xml_node &item) const;
    /// "<name>/<version> Sparkle/<framework>", in ASCII.
    [[nodiscard]] QString sparkleUserAgent() const;
    /// The plain-text notes of the item's notes source, or nothing.
    [[nodiscard]] std::optional<QString> releaseNotes(const std::optional<QString> &htmlDescription) const;

    /// "10.N" for N over 14 read as that release's later name ("10.16" is "11.0"); else unchanged.
    [[nodiscard]] static QString tunnelblickSystemVersion(const QString &text);
    /// Of the children with the first name that has any: the one in the user's language, else
    /// "en", else one without "xml:lang", else the first.
    [[nodiscard]] static std::optional<pugi::xml_node> localizedChildElement(const pugi::xml_node &item, const QStringList &names);
    /// Replaces the user's language code (tests); empty restores the system's.
    static void setLanguageCodeForTesting(const QString &code);

protected:
    /// A release-notes page as text (`pageText`: the HTTP client, 10 s, size cap).
    [[nodiscard]] virtual std::optional<QString> readNotesPage(const QUrl &url) const;

private:
    [[nodiscard]] std::optional<QString> htmlDescription(const pugi::xml_node &item) const;

    SparkleSUFeedURLResolverPtr m_resolver;
    QUrl m_feedAddress;
};

/// Asks the program's own appcast whether a newer version of the program is offered.
class SelfSparkleUpdateReader final
{
public:
    SelfSparkleUpdateReader() = delete;
    /// True when the program's own feed offers a newer version, false when it offers none. A
    /// main bundle no reader can be made for fails with `brokenBundle`; an error of the read is
    /// passed on unchanged. A new reader per call; blocks its thread (it may use the network).
    [[nodiscard]] static platform::Result<bool> hasUpdate();
    /// `hasUpdate` with every error counted as no update.
    [[nodiscard]] static bool hasUpdateIgnoreErrors();
};

} // namespace purgo
