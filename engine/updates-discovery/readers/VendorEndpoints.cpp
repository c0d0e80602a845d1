#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"

namespace purgo {

namespace {

const QMap<QString, QString> &defaultsByName()
{
    static const QMap<QString, QString> defaults = {
        {VendorEndpoints::gitHub, QStringLiteral("https://github.com")},
        {VendorEndpoints::mailMaven, QStringLiteral("https://smallcubed.com")},
        {VendorEndpoints::textSoap, QStringLiteral("https://unmarked.com")},
        {VendorEndpoints::protonVPN, QStringLiteral("https://protonvpn.com")},
        {VendorEndpoints::rogueAmoeba, QStringLiteral("https://rogueamoeba.net")},
        {VendorEndpoints::prism, QStringLiteral("https://www.graphpad.com")},
        {VendorEndpoints::whatsApp, QStringLiteral("https://web.whatsapp.com")},
        {VendorEndpoints::teamViewer, QStringLiteral("https://download.teamviewer.com")},
        {VendorEndpoints::tunnelblick, QStringLiteral("https://tunnelblick.net")},
        {VendorEndpoints::vlc, QStringLiteral("https://update.videolan.org")},
        {VendorEndpoints::camtasia, QStringLiteral("https://www.techsmith.com")},
        {VendorEndpoints::acorn, QStringLiteral("https://flyingmeat.com")},
        {VendorEndpoints::kagi, QStringLiteral("https://kagi.com")},
        {VendorEndpoints::boringNotch, QStringLiteral("https://theboredteam.github.io")},
        {VendorEndpoints::transmission, QStringLiteral("https://update.transmissionbt.com")},
        {VendorEndpoints::tinkerTool, QStringLiteral("https://www.bresink.com")},
        {VendorEndpoints::carbonCopyCloner, QStringLiteral("https://bombich.com")},
        {VendorEndpoints::cCommand, QStringLiteral("https://c-command.com")},
        {VendorEndpoints::videoProc, QStringLiteral("https://www.videoproc.com")},
        {VendorEndpoints::videoProcDownload, QStringLiteral("https://www.videoproc.com")},
        {VendorEndpoints::wondershare, QStringLiteral("https://cbs.wondershare.com")},
        {VendorEndpoints::warp, QStringLiteral("https://app.warp.dev")},
        {VendorEndpoints::warpDownload, QStringLiteral("https://app.warp.dev")},
        {VendorEndpoints::iStatMenus, QStringLiteral("https://bjango.com")},
        {VendorEndpoints::streamDeck, QStringLiteral("https://gc-updates.elgato.com")},
        {VendorEndpoints::snipaste, QStringLiteral("https://www.snipaste.com")},
        {VendorEndpoints::snipasteDownload, QStringLiteral("https://download.snipaste.com")},
        {VendorEndpoints::koingo, QStringLiteral("https://www.koingosw.com")},
        {VendorEndpoints::syncTwoFolders, QStringLiteral("https://www.tri-edre.fr")},
        {VendorEndpoints::electronUpdates, QStringLiteral("https://update.electronjs.org")},
        {VendorEndpoints::cursorUpdates, QStringLiteral("https://api2.cursor.sh")},
        {VendorEndpoints::jabra, QStringLiteral("https://jabraxpressonlineprdstor.blob.core.windows.net")},
        {VendorEndpoints::ppTube, QStringLiteral("https://www.pptube.net")},
        {VendorEndpoints::zed, QStringLiteral("https://zed.dev")},
        {VendorEndpoints::qoder, QStringLiteral("https://api.qoder.com")},
        {VendorEndpoints::siteSucker, QStringLiteral("https://ricks-apps.com")},
        {VendorEndpoints::homebrewCasks, QStringLiteral("https://formulae.brew.sh")},
        {VendorEndpoints::omni, QStringLiteral("https://update.omnigroup.com")},
        {VendorEndpoints::qnap, QStringLiteral("https://update.qnap.com")},
        {VendorEndpoints::cisdem, QStringLiteral("https://www.cisdem.com")},
        {VendorEndpoints::exodusConfig, QStringLiteral("https://exodus-config.exodus.com")},
        {VendorEndpoints::exodusUpdates, QStringLiteral("https://downloads.exodus.com")},
        {VendorEndpoints::poe, QStringLiteral("https://updater.poe.com")},
        {VendorEndpoints::s3Domain, QStringLiteral("amazonaws.com")},
        {VendorEndpoints::spacesDomain, QStringLiteral("digitaloceanspaces.com")},
        {VendorEndpoints::tabbyOwner, QStringLiteral("Eugeny")},
    };
    return defaults;
}

/// An http(s) origin: scheme, host and perhaps a port, with nothing after them.
std::optional<QUrl> originFrom(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!platform::HttpClient::isWebAddress(url))
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}

QString encodedQuery(const VendorEndpoints::QueryItems &items)
{
    QStringList parts;
    for (const auto &[name, value] : items)
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return parts.join(QLatin1Char('&'));
}

} // namespace

QString VendorEndpoints::settingKey(const QString &name)
{
    return QStringLiteral("UpdaterHost.") + name;
}

QMap<QString, QString> VendorEndpoints::builtInDefaults()
{
    QMap<QString, QString> byKey;
    for (auto it = defaultsByName().cbegin(); it != defaultsByName().cend(); ++it)
        byKey.insert(settingKey(it.key()), it.value());
    return byKey;
}

void VendorEndpoints::registerDefaults()
{
    QVariantMap values;
    const auto defaults = builtInDefaults();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        values.insert(it.key(), it.value());
    platform::UserDefaults::standard()->registerDefaults(values);
}

QString VendorEndpoints::text(const QString &name)
{
    const QString builtIn = defaultsByName().value(name);
    const QString configured = platform::UserDefaults::standard()->string(settingKey(name)).trimmed();
    return configured.isEmpty() ? builtIn : configured;
}

std::optional<QUrl> VendorEndpoints::origin(const QString &name)
{
    if (auto configured = originFrom(platform::UserDefaults::standard()->string(settingKey(name)).trimmed()))
        return configured;
    return originFrom(defaultsByName().value(name));
}

std::optional<QUrl> VendorEndpoints::withPath(const QUrl &origin, const QString &encodedPath, const QueryItems &query)
{
    QUrl url = origin;
    url.setPath(encodedPath, QUrl::StrictMode);
    if (query.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(encodedQuery(query), QUrl::StrictMode);
    url.setFragment(QString());
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

std::optional<QUrl> VendorEndpoints::address(const QString &name, const QString &encodedPath, const QueryItems &query)
{
    const auto base = origin(name);
    if (!base)
        return std::nullopt;
    return withPath(*base, encodedPath, query);
}

QString VendorEndpoints::pathComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool VendorEndpoints::isSinglePathComponent(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QUrl> addingQueryParameters(const QUrl &url, const QMap<QString, QString> &parameters, const QStringList &order)
{
    if (parameters.isEmpty())
        return url;
    if (!url.isValid())
        return std::nullopt;
    QUrl result = url;
    if (!order.isEmpty()) {
        VendorEndpoints::QueryItems items;
        for (const QString &name : order) {
            const auto value = parameters.constFind(name);
            if (value != parameters.constEnd())
                items.append({name, value.value()});
        }
        if (items.isEmpty())
            result.setQuery(QString());
        else
            result.setQuery(encodedQuery(items), QUrl::StrictMode);
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QUrl appendingPathComponent(const QUrl &url, const QString &component)
{
    QUrl result = url;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    result.setPath(path + VendorEndpoints::pathComponent(component), QUrl::StrictMode);
    return result;
}

} // namespace purgo
