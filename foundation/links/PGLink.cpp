/*
 * Turns a link member or its raw number into a configured address, a developer description and a
 * URL carrying campaign marks. Everything goes through PGLinkItem::info(), which joins the address
 * from the main bundle's property list with the description from a fixed switch. The text and
 * report functions run it over the whole table, and the number-based facade first maps its number
 * to a member. Nothing is cached here except the member list, so each request looks the address up
 * again.
 */
#include "foundation/links/PGLink.h"

#include "foundation/cocoa-core/UtmMarks.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcProductLinks, "purgo.shell.links")

QString describedPGLink(PGLink link)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new member lacking a description.
    switch (link) {
    case PGLink::fullDiskAccessHelp: return QStringLiteral("Full disk access page");
    case PGLink::productPageFromLogo: return QStringLiteral("Main PG page. (from logo click)");
    case PGLink::uninstallProductHelp: return QStringLiteral("About Window -> press 'How to Uninstall' btn");
    case PGLink::finderPermissionHowTo: return QStringLiteral("Finder Permission alert -> read more btn");
    case PGLink::privacyPolicyFromApp: return QStringLiteral("Privacy Policy link with source");
    case PGLink::restoreHelp: return QStringLiteral("Restore window help btn");
    case PGLink::showHiddenFilesHowTo: return QStringLiteral("Reveal in finder alert 'how' to btn");
    case PGLink::browserExtensionSyncHowTo: return QStringLiteral("Google extension popover link");
    case PGLink::removedAppsReport: return QStringLiteral("Save removed apps info request link");
    case PGLink::installedAppsReport: return QStringLiteral("Save installed apps info request link");
    case PGLink::helpMainPage: return QStringLiteral("Help PG main page");
    case PGLink::otherCleanerDownload: return QStringLiteral("Vornix dmg");
    case PGLink::automationPermissionHelp: return QStringLiteral("Preference pane permission alert");
    case PGLink::sudoPermissionHowTo: return QStringLiteral("Wrong permission alert");
    case PGLink::webSearch: return QStringLiteral("Google search link request");
    case PGLink::remainingFilesHelp: return QStringLiteral("Remaining files help link");
    case PGLink::productPage: return QStringLiteral("PG general page");
    case PGLink::privacyPolicy: return QStringLiteral("Purgo privacy policy");
    case PGLink::autoSelectConfig: return QStringLiteral("Autoselect config");
    case PGLink::appStorePage: return QStringLiteral("Old version app store link");
    case PGLink::customSettingsFile: return QStringLiteral("Def settings custom xml");
    case PGLink::showSettingsFile: return QStringLiteral("Def settings show xml");
    case PGLink::searchCachesSettingsFile: return QStringLiteral("Def settings search caches xml");
    case PGLink::sharePage: return QStringLiteral("Share link to Purgo");
    case PGLink::protectedAppsHowTo: return QStringLiteral("Remove protected apps on Mac link");
    case PGLink::homeFolderArticle: return QStringLiteral("Called from grant access to home folder window");
    case PGLink::downloadPage: return QStringLiteral("Download PG link");
    case PGLink::regionalDownloadPage: return QStringLiteral("Download PG-Cn link");
    case PGLink::consentModeHelp: return QStringLiteral("Help page. Consent mode.");
    case PGLink::aiAppsInfo: return QStringLiteral("Apps info for AI feature");
    }
    // Reached only by a value that matches no member, such as one cast from the unused number 11.
    return {};
}

/// The configured address of `link`; empty when the resource or the entry is missing.
QString configuredAddress(PGLink link)
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    // Each failure on the way gives an empty address without logging, so callers see one result
    // for a missing bundle, resource, unreadable file or entry.
    if (!main)
        return {};
    const QString path = main->pathForResource(UtmMarks::productLinksResource, QStringLiteral("plist"));
    if (path.isEmpty())
        return {};
    const platform::Result<QVariantMap> resource = platform::PropertyList::readDictionaryFile(path);
    if (!resource)
        return {};
    // Property list keys are text, so the raw value is written in decimal: `productPage` is looked
    // up as "17". If the links dictionary is missing, toMap() gives an empty map and the lookup an
    // invalid value.
    const QVariant address = resource->value(PGLinkItem::linksKey).toMap().value(QString::number(int(link)));
    // An entry of another type counts as missing; toString() alone would turn a number into text
    // and pass it on as an address.
    return address.typeId() == QMetaType::QString ? address.toString() : QString();
}

} // namespace

const QList<PGLink> &PGLinkItem::allCases()
{
    // Built once, on first use, and shared by reference afterwards; the initialization of a local
    // static is thread-safe.
    static const QList<PGLink> cases = [] {
        QList<PGLink> all;
        // The bound is the last member, so one added after it must replace it here or it will be
        // absent from lookups, lists and reports.
        for (int raw = 0; raw <= int(PGLink::aiAppsInfo); ++raw) {
            // No member has the number 11. The cast would still compile and produce a value
            // without a name, so it is left out, giving 30 members.
            if (raw != 11)
                all.append(PGLink(raw));
        }
        return all;
    }();
    return cases;
}

std::optional<PGLink> PGLinkItem::fromRawValue(qint64 rawValue)
{
    for (const PGLink link : allCases()) {
        // The member is widened to 64 bits rather than the argument narrowed. 4294967297 therefore
        // matches nothing, where a cut to 32 bits would turn it into 1.
        if (int(link) == rawValue)
            return link;
    }
    return std::nullopt;
}

PGLinkInfo PGLinkItem::info(PGLink link)
{
    PGLinkInfo info;
    info.linkStrValue = configuredAddress(link);
    info.linkDescription = describedPGLink(link);
    // Strict parsing rejects a malformed address, such as one with a stray percent sign, instead
    // of repairing it.
    const QUrl parsed(info.linkStrValue, QUrl::StrictMode);
    // When this fails, `url` stays unset but `linkStrValue` still holds the configured text, so a
    // bad entry remains visible in the lists.
    if (!info.linkStrValue.isEmpty() && parsed.isValid())
        info.url = UtmMarks::withUtmMarks(parsed);
    return info;
}

QString PGLinkItem::allLinksText()
{
    QStringList lines;
    // A member without an address adds an empty line, so positions stay fixed. Because 11 is
    // skipped, number 10 is on the eleventh line and number 12 on the twelfth.
    for (const PGLink link : allCases())
        lines.append(info(link).linkStrValue);
    return lines.join(u'\n');
}

QString PGLinkItem::allLinksReport()
{
    QStringList entries;
    for (const PGLink link : allCases()) {
        // One call supplies both halves of the entry. A missing address leaves nothing after
        // "LINK: ", but the description still shows which member it is.
        const PGLinkInfo linkInfo = info(link);
        entries.append(QStringLiteral("LINK: ") + linkInfo.linkStrValue + QStringLiteral("\nDESCRIPTION: ")
                       + linkInfo.linkDescription);
    }
    return entries.join(QStringLiteral("\n\n"));
}

std::optional<QUrl> PGLinkItem::url() const
{
    return info(m_link).url;
}

QString PGLinkItem::description() const
{
    // The text itself does not depend on the configuration, yet going through info() performs the
    // address lookup as well.
    return info(m_link).linkDescription;
}

// An empty result has two causes: a number outside the table, which is logged, or a known link
// whose address is missing or does not parse, which is not.
std::optional<QUrl> ObjcLinkManager::urlForLinkType(qint64 rawValue)
{
    const std::optional<PGLink> link = PGLinkItem::fromRawValue(rawValue);
    if (!link) {
        qCWarning(lcProductLinks) << "no product link has the number" << rawValue;
        return std::nullopt;
    }
    return PGLinkItem::info(*link).url;
}

// Gives the address as configured, without campaign marks, even when it does not parse as a URL
// and urlForLinkType() gives none.
QString ObjcLinkManager::strForLinkType(qint64 rawValue)
{
    const std::optional<PGLink> link = PGLinkItem::fromRawValue(rawValue);
    if (!link) {
        qCWarning(lcProductLinks) << "no product link has the number" << rawValue;
        return {};
    }
    return PGLinkItem::info(*link).linkStrValue;
}

} // namespace purgo
