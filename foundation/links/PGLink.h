#pragma once

#include "foundation/base/DescribedLink.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// Every web page, help section, download, remote settings file and statistics endpoint the main
/// application opens or fetches. Screens ask for a link by its member (or by its raw number
/// through `ObjcLinkManager`) and never spell an address themselves.
///
/// The addresses are configuration: the "Links" dictionary (raw value as text → address) of the
/// main bundle's "ProductLinks.plist" resource, beside the maker's web host.
enum class PGLink : int {
    fullDiskAccessHelp = 0,
    productPageFromLogo = 1,
    uninstallProductHelp = 2,
    finderPermissionHowTo = 3,
    privacyPolicyFromApp = 4,
    restoreHelp = 5,
    showHiddenFilesHowTo = 6,
    browserExtensionSyncHowTo = 7,
    removedAppsReport = 8,
    installedAppsReport = 9,
    helpMainPage = 10,
    otherCleanerDownload = 12,
    automationPermissionHelp = 13,
    sudoPermissionHowTo = 14,
    webSearch = 15,
    remainingFilesHelp = 16,
    productPage = 17,
    privacyPolicy = 18,
    autoSelectConfig = 19,
    appStorePage = 20,
    customSettingsFile = 21,
    showSettingsFile = 22,
    searchCachesSettingsFile = 23,
    sharePage = 24,
    protectedAppsHowTo = 25,
    homeFolderArticle = 26,
    downloadPage = 27,
    regionalDownloadPage = 28,
    consentModeHelp = 29,
    aiAppsInfo = 30,
};

/// What a link is, built anew on every request.
struct PGLinkInfo
{
    /// The address exactly as configured (no campaign marks).
    QString linkStrValue;
    /// The developer description.
    QString linkDescription;
    /// The parsed address with the campaign marks (`UtmMarks::withUtmMarks`); none when the
    /// address does not parse.
    std::optional<QUrl> url;
};

/// A link as a described tree item, and the table's type-level operations.
class PGLinkItem final : public DescribedLink
{
public:
    explicit PGLinkItem(PGLink link) : m_link(link) {}

    /// Every member in raw-value order.
    [[nodiscard]] static const QList<PGLink> &allCases();
    /// The member with that raw value; none for any number outside the table.
    [[nodiscard]] static std::optional<PGLink> fromRawValue(qint64 rawValue);
    [[nodiscard]] static PGLinkInfo info(PGLink link);

    /// Every address in raw-value order, one per line.
    [[nodiscard]] static QString allLinksText();
    /// "LINK: <address>\nDESCRIPTION: <description>" per member, separated by an empty line.
    [[nodiscard]] static QString allLinksReport();

    [[nodiscard]] PGLink link() const { return m_link; }
    [[nodiscard]] std::optional<QUrl> url() const override;
    [[nodiscard]] QString description() const override;

    /// The resource's dictionary of addresses.
    static inline const QString linksKey = QStringLiteral("Links");

private:
    PGLink m_link;
};

/// The raw-number facade over `PGLink`, for callers that can pass only a number. A number outside
/// the table is a programming error: it is logged and gives no link.
class ObjcLinkManager final
{
public:
    ObjcLinkManager() = delete;

    [[nodiscard]] static std::optional<QUrl> urlForLinkType(qint64 rawValue);
    [[nodiscard]] static QString strForLinkType(qint64 rawValue);
};

} // namespace purgo
