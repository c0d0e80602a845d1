#pragma once

#include "foundation/base/DescribedLink.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The files of the product's promotion directory on the download server. Raw values cross
/// the object boundary as integers; the gaps (4, 5, 7) are kinds no longer published.
enum class PromoLinkType : int {
    serverDirectory = 0,
    extraToolsWithVornix = 1,
    extraTools = 2,
    kovalaTools = 3,
    news = 6,
    suiteNews = 8,
    suiteNewsCompanion = 9,
    appsData = 10,
    kernelCount = 11,
    kernelCheck = 12,
    remoteSettings = 13,
};

/// The download server and the product's promotion directory on it. The server's address is
/// the setting "KEY_AuthServerAddress" of the standard suite (shared with the rule-file
/// updater), "https://download.quillory.com" by default.
class PromoServer final
{
public:
    PromoServer() = delete;

    /// The server's address without a trailing "/".
    [[nodiscard]] static QString serverAddress();
    /// The server's host, with its port when the address names one ("download.quillory.com").
    [[nodiscard]] static QString host();
    /// "/pro-support/v3/purgo/".
    static inline const QString DirectoryPath = QStringLiteral("/pro-support/v3/purgo/");
    /// The server's address followed by `DirectoryPath`; ends with "/".
    [[nodiscard]] static QString promotionDirectory();
};

/// What the news address needs from the promotion manager and the applications search; set
/// once by the start-up wiring. An empty member takes its default.
struct NewsLinkEnvironment
{
    /// The news feed's kind (`news` or `suiteNews`). Default: `news`.
    std::function<PromoLinkType()> newsLinkType;
    /// The distribution channel's sub-identifier. Default: `BundleSubIDManager::subIdForNewsUsage`.
    std::function<std::optional<QString>()> subBundleID;
    /// The user's scan locations (physical paths). Default: none.
    std::function<QStringList()> scanLocations;
};

/// One file of the promotion directory, named by its kind and, for the news feeds, by the
/// distribution channel's sub-identifier.
///
///     PromoLink link(PromoLinkType::news, QStringLiteral("abc"));
///     link.string(); // ".../pro-support/v3/purgo/news3Pro_abc.xml"
class PromoLink final : public DescribedLink
{
public:
    PromoLink(PromoLinkType type, std::optional<QString> subBundleID);

    /// `initWithType:subBundleID:`. A raw value outside the table is a programming error: it is
    /// logged and gives null.
    [[nodiscard]] static std::shared_ptr<PromoLink> initWithType(qint64 rawType,
                                                                std::optional<QString> subBundleID);
    [[nodiscard]] static std::optional<PromoLinkType> typeFromRawValue(qint64 rawType);
    /// Every kind, in raw-value order.
    [[nodiscard]] static const QList<PromoLinkType> &allTypes();

    [[nodiscard]] PromoLinkType type() const { return m_type; }
    [[nodiscard]] const std::optional<QString> &subBundleID() const { return m_subBundleID; }

    /// The promotion directory followed by the kind's file name.
    [[nodiscard]] QString string() const;
    /// `string` parsed as a URL; nothing when it does not parse.
    [[nodiscard]] std::optional<QUrl> url() const override;
    /// "Promo PG link with type: <label> (not for BundleHunt bundle)", or with an identifier
    /// "Promo PG link with type: <label>, subBundleID(for BundleHunt bundles): <id> for an example".
    [[nodiscard]] QString description() const override;

    /// The file name of a kind in the promotion directory (empty for the directory itself).
    [[nodiscard]] static QString fileName(PromoLinkType type, const std::optional<QString> &subBundleID);
    /// The developer label of a kind.
    [[nodiscard]] static QString label(PromoLinkType type);

    /// The news feed's address as it is used now: the news link, passed through the test-mode
    /// redirect, with the query item "slash" = "1" when the root folder is one of the scan
    /// locations or lies in one, else "0". Nothing when the news link has no address.
    [[nodiscard]] static std::optional<QUrl> getNewsLinkAccordingToTestModeState();
    static void setNewsLinkEnvironment(NewsLinkEnvironment environment);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasNewsLinkEnvironment();

private:
    PromoLinkType m_type;
    std::optional<QString> m_subBundleID;
};

/// "PG Promo links": for every kind, in raw-value order, the link without a sub-identifier and
/// the link with an example one.
class PromoLinks final : public DescriptiveTreeItemImp
{
public:
    [[nodiscard]] static std::shared_ptr<PromoLinks> make();
    /// A made-up sub-identifier of 12 characters, to show the form of the channel links.
    static inline const QString ExampleSubBundleID = QStringLiteral("ExampleSub01");
    using DescriptiveTreeItemImp::DescriptiveTreeItemImp;
};

} // namespace purgo
