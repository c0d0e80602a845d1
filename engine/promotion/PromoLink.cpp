/*
 * Builds the addresses of the files in the promotion directory from the configured server address,
 * a fixed path and a file name chosen by link kind. PromoServer supplies the base, PromoLink adds
 * the name and parses the result, and PromoLinks lists the links as a tree. The news address in
 * use takes a longer path: its kind, sub-identifier and scan locations come from a process-wide
 * environment, and the link then passes the test-mode redirect and gains a query item. That
 * environment is guarded by one mutex and should be set before the news address is asked for,
 * otherwise the defaults apply.
 */
#include "engine/promotion/PromoLink.h"

#include "engine/kb/domains/BundleSubIDManager.h"
#include "engine/kb/store/KnowledgeBaseUpdater.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "engine/promotion/PromoModeManager.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QUrlQuery>

Q_LOGGING_CATEGORY(lcPromoLink, "purgo.promotion.links")

namespace purgo {

namespace {

// Guards newsEnvironment(); each access to that object below happens with this mutex held.
QMutex &newsEnvironmentMutex()
{
    static QMutex mutex;
    return mutex;
}

NewsLinkEnvironment &newsEnvironment()
{
    static NewsLinkEnvironment environment;
    return environment;
}

} // namespace

// Reads the setting anew on each call, so a changed server address takes effect with the next link
// that is built.
QString PromoServer::serverAddress()
{
    const QString fallback = KnowledgeBaseUpdateSettings::DefaultServerAddress;
    QString address = platform::UserDefaults::standard()->string(KnowledgeBaseUpdateSettings::ServerAddressKey, fallback);
    // An empty stored address also falls back to the default, or links would begin with the bare
    // directory path.
    if (address.isEmpty())
        address = fallback;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString PromoServer::host()
{
    const QUrl url(serverAddress());
    return url.port() >= 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

QString PromoServer::promotionDirectory()
{
    return serverAddress() + DirectoryPath;
}

PromoLink::PromoLink(PromoLinkType type, std::optional<QString> subBundleID)
    : m_type(type)
    , m_subBundleID(std::move(subBundleID))
{
}

// Looks the number up in allTypes() instead of casting it, so a gap such as 7 gives nothing and
// not an enum value without a name.
std::optional<PromoLinkType> PromoLink::typeFromRawValue(qint64 rawType)
{
    for (const PromoLinkType type : allTypes()) {
        if (qint64(type) == rawType)
            return type;
    }
    return std::nullopt;
}

std::shared_ptr<PromoLink> PromoLink::initWithType(qint64 rawType, std::optional<QString> subBundleID)
{
    const std::optional<PromoLinkType> type = typeFromRawValue(rawType);
    if (!type) {
        qCCritical(lcPromoLink) << "no promotion link has the kind" << rawType;
        return nullptr;
    }
    return std::make_shared<PromoLink>(*type, std::move(subBundleID));
}

// A new kind must be added here as well as to the enum: typeFromRawValue accepts just what is
// listed, and PromoLinks::make() takes its order from this list.
const QList<PromoLinkType> &PromoLink::allTypes()
{
    static const QList<PromoLinkType> types{
        PromoLinkType::serverDirectory, PromoLinkType::extraToolsWithVornix, PromoLinkType::extraTools,
        PromoLinkType::kovalaTools,     PromoLinkType::news,                 PromoLinkType::suiteNews,
        PromoLinkType::suiteNewsCompanion, PromoLinkType::appsData,          PromoLinkType::kernelCount,
        PromoLinkType::kernelCheck,     PromoLinkType::remoteSettings,
    };
    return types;
}

// The sub-identifier matters for `news` and `suiteNews` alone; the other kinds ignore it. For
// `news`, "abc" gives "news3Pro_abc.xml" and no identifier gives "news3Pro.xml". The switch has no
// default branch, so a compiler can warn about a kind left out, and the return after it covers
// values outside the enum.
QString PromoLink::fileName(PromoLinkType type, const std::optional<QString> &subBundleID)
{
    const QString suffix = subBundleID ? QStringLiteral("_") + *subBundleID : QString();
    switch (type) {
    case PromoLinkType::serverDirectory:
        return {};
    case PromoLinkType::extraToolsWithVornix:
        return QStringLiteral("extraToolsVX.xml");
    case PromoLinkType::extraTools:
        return QStringLiteral("extraTools.xml");
    case PromoLinkType::kovalaTools:
        return QStringLiteral("toolsPro.xml");
    case PromoLinkType::news:
        return QStringLiteral("news3Pro") + suffix + QStringLiteral(".xml");
    case PromoLinkType::suiteNews:
        return QStringLiteral("VXnews3Pro") + suffix + QStringLiteral(".xml");
    case PromoLinkType::suiteNewsCompanion:
        return QStringLiteral("VXnews3VXPro.xml");
    case PromoLinkType::appsData:
        return QStringLiteral("authv.xml");
    case PromoLinkType::kernelCount:
        return QStringLiteral("kbasecore.json");
    case PromoLinkType::kernelCheck:
        return QStringLiteral("kbcore.json");
    case PromoLinkType::remoteSettings:
        return QStringLiteral("settings.dat");
    }
    return {};
}

QString PromoLink::label(PromoLinkType type)
{
    switch (type) {
    case PromoLinkType::serverDirectory:
        return QStringLiteral("Server Directory");
    case PromoLinkType::extraToolsWithVornix:
        return QStringLiteral("Extra Tools With VX");
    case PromoLinkType::extraTools:
        return QStringLiteral("Extra Tools Without VX");
    case PromoLinkType::kovalaTools:
        return QStringLiteral("Kovala Tools");
    case PromoLinkType::news:
        return QStringLiteral("News");
    case PromoLinkType::suiteNews:
        return QStringLiteral("Suite News");
    case PromoLinkType::suiteNewsCompanion:
        return QStringLiteral("Suite News Companion");
    case PromoLinkType::appsData:
        return QStringLiteral("Apps Data");
    case PromoLinkType::kernelCount:
        return QStringLiteral("Kernel Count");
    case PromoLinkType::kernelCheck:
        return QStringLiteral("Krnl Check");
    case PromoLinkType::remoteSettings:
        return QStringLiteral("Remote Settings");
    }
    return {};
}

QString PromoLink::string() const
{
    return PromoServer::promotionDirectory() + fileName(m_type, m_subBundleID);
}

// Strict parsing refuses malformed text instead of repairing it, so a badly typed server address
// yields no URL here rather than an altered one.
std::optional<QUrl> PromoLink::url() const
{
    const QUrl url(string(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString PromoLink::description() const
{
    const QString head = QStringLiteral("Promo PG link with type: ") + label(m_type);
    if (!m_subBundleID)
        return head + QStringLiteral(" (not for BundleHunt bundle)");
    return head + QStringLiteral(", subBundleID(for BundleHunt bundles): ") + *m_subBundleID
        + QStringLiteral(" for an example");
}

// Replaces the whole environment, so members left empty in the new one return to their defaults
// instead of keeping earlier functions.
void PromoLink::setNewsLinkEnvironment(NewsLinkEnvironment environment)
{
    QMutexLocker lock(&newsEnvironmentMutex());
    newsEnvironment() = std::move(environment);
}

// Judged by scanLocations alone; an environment that sets just the other two members counts as not
// set.
bool PromoLink::hasNewsLinkEnvironment()
{
    QMutexLocker lock(&newsEnvironmentMutex());
    return bool(newsEnvironment().scanLocations);
}

// Works on a copy of the environment, so its functions run without the mutex held and may call
// back into this class.
std::optional<QUrl> PromoLink::getNewsLinkAccordingToTestModeState()
{
    NewsLinkEnvironment environment;
    {
        QMutexLocker lock(&newsEnvironmentMutex());
        environment = newsEnvironment();
    }
    const PromoLinkType type = environment.newsLinkType ? environment.newsLinkType() : PromoLinkType::news;
    // The function's own answer is final: if it is set and returns no identifier, the default from
    // BundleSubIDManager is not tried.
    const std::optional<QString> subBundleID =
        environment.subBundleID ? environment.subBundleID() : BundleSubIDManager::subIdForNewsUsage();
    const std::optional<QUrl> link = PromoLink(type, subBundleID).url();
    if (!link)
        return std::nullopt;

    bool rootIsScanned = false;
    if (environment.scanLocations) {
        const QString root = platform::SystemRoot::root();
        for (const QString &location : environment.scanLocations()) {
            // The root is the first argument: the question is whether the root lies in the scan
            // location, not the reverse. One match settles it, and empty locations are skipped.
            if (!location.isEmpty() && platform::SystemRoot::isInside(root, location)) {
                rootIsScanned = true;
                break;
            }
        }
    }
    // The redirect comes first, so the "slash" item is added to the address that is finally used.
    // The query is read from that URL before the item is appended, which keeps items already
    // there.
    QUrl url = PromoModeManager::updateURLAccordingToPromoTestMode(*link);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("slash"), rootIsScanned ? QStringLiteral("1") : QStringLiteral("0"));
    url.setQuery(query);
    return url;
}

// Two entries per kind, the plain link directly before the example one, so the 11 kinds give 22
// entries. Kinds that ignore the identifier show the same address twice.
std::shared_ptr<PromoLinks> PromoLinks::make()
{
    QList<DescriptiveTreeItemPtr> links;
    for (const PromoLinkType type : PromoLink::allTypes()) {
        links.append(std::make_shared<PromoLink>(type, std::nullopt));
        links.append(std::make_shared<PromoLink>(type, ExampleSubBundleID));
    }
    return std::make_shared<PromoLinks>(QStringLiteral("PG Promo links"), links);
}

} // namespace purgo
