#include "toolkit/cocoa/WebPageBridge.h"

#include "toolkit/cocoa/Workspace.h"
#include "foundation/cocoa-core/UtmMarks.h"
#include "foundation/base/UrlUtilities.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutexLocker>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcPageBridge, "purgo.cocoa.pagebridge")

const QString storedValueKeyPrefix = QStringLiteral("VOVevezEreziviHTMLControllerHandlerImp_");

struct LocalPageFolders
{
    QMutex lock;
    QStringList folders; // canonical paths
};

LocalPageFolders &localPages()
{
    static LocalPageFolders pages;
    return pages;
}

using QueryItems = QList<std::pair<QString, std::optional<QString>>>;

/// The query items as URL components give them: "name" has no value, "name=" an empty one.
QueryItems pageQueryItems(const QUrl &url)
{
    QueryItems items;
    if (!url.hasQuery())
        return items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &part : query.split(u'&')) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(part.left(equals < 0 ? part.size() : equals).toUtf8());
        if (equals < 0)
            items.append({name, std::nullopt});
        else
            items.append({name, QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8())});
    }
    return items;
}

std::optional<QString> firstQueryValue(const QueryItems &items, const QString &name)
{
    for (const auto &item : items) {
        if (item.first == name)
            return item.second;
    }
    return std::nullopt;
}

QString pageScript(const QString &function, const QStringList &arguments)
{
    return QStringLiteral("if (typeof ") + function + QStringLiteral(" === 'function') {\n    ") + function + u'('
           + arguments.join(QStringLiteral(", ")) + QStringLiteral(");\n}");
}

/// Compact JSON of one value, with the two line separators that end a script line escaped.
QString compactJson(const QJsonValue &value)
{
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    text = text.mid(1, text.size() - 2); // without the array's brackets
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

} // namespace

void VOVevezEreziviHTMLControllerHandlerImp::setLocalPageFolders(const QStringList &folders)
{
    QStringList canonical;
    for (const QString &folder : folders) {
        const QString path = QFileInfo(folder).canonicalFilePath();
        if (!path.isEmpty())
            canonical.append(path);
    }
    LocalPageFolders &pages = localPages();
    const QMutexLocker locker(&pages.lock);
    pages.folders = canonical;
}

QStringList VOVevezEreziviHTMLControllerHandlerImp::localPageFolders()
{
    LocalPageFolders &pages = localPages();
    const QMutexLocker locker(&pages.lock);
    return pages.folders;
}

bool VOVevezEreziviHTMLControllerHandlerImp::isInsideLocalPageFolders(const QUrl &fileUrl)
{
    if (!fileUrl.isLocalFile())
        return false;
    // The real path: ".." and symbolic links resolved, a missing file is outside.
    const QString path = QFileInfo(fileUrl.toLocalFile()).canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (const QString &folder : localPageFolders()) {
        const QString inside = folder.endsWith(u'/') ? folder : folder + u'/';
        if (path == folder || path.startsWith(inside))
            return true;
    }
    return false;
}

QString VOVevezEreziviHTMLControllerHandlerImp::storedValuePrefix() const
{
    return storedValueKeyPrefix + m_identifier.value_or(QStringLiteral("undefined")) + u'_';
}

QString VOVevezEreziviHTMLControllerHandlerImp::storedValueKey(const QString &pageKey) const
{
    return storedValuePrefix() + pageKey;
}

QString VOVevezEreziviHTMLControllerHandlerImp::jsonString(const QString &text)
{
    return compactJson(QJsonValue(text));
}

QString VOVevezEreziviHTMLControllerHandlerImp::jsonValueOrString(const QString &text)
{
    // Parsed inside an array, so that scalars count too; exactly one element is one value.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1)
        return compactJson(document.array().first());
    return jsonString(text);
}

QString VOVevezEreziviHTMLControllerHandlerImp::viewLoadedScript(const QString &bundleIdentifier,
                                                                 const QString &shortVersion, const QString &version)
{
    return pageScript(QStringLiteral("onViewLoaded"),
                      {jsonString(bundleIdentifier), jsonString(shortVersion), jsonString(version)});
}

QString VOVevezEreziviHTMLControllerHandlerImp::valueForKeyScript(const QString &key,
                                                                  const std::optional<QString> &storedValue)
{
    return pageScript(QStringLiteral("onAppNotifyValueForKey"),
                      {jsonString(key), storedValue ? jsonValueOrString(*storedValue) : QStringLiteral("undefined")});
}

QString VOVevezEreziviHTMLControllerHandlerImp::isAppInstalledScript(const QString &bundleIdentifier, bool installed)
{
    return pageScript(QStringLiteral("onAppNotifyIsAppInstalled"),
                      {jsonString(bundleIdentifier), installed ? QStringLiteral("true") : QStringLiteral("false")});
}

void VOVevezEreziviHTMLControllerHandlerImp::webViewWithLoad(const QUrl &url, const Block &allowBlock,
                                                             const Block &cancelBlock)
{
    const auto allow = [&] {
        if (allowBlock)
            allowBlock();
    };
    const auto cancel = [&] {
        if (cancelBlock)
            cancelBlock();
    };
    if (url.toString(QUrl::FullyEncoded) == QStringLiteral("about:blank"))
        return allow();
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        return cancel();
    if (scheme == QStringLiteral("file")) {
        if (isInsideLocalPageFolders(url))
            return allow();
        qCWarning(lcPageBridge) << "a page outside the local page folders was not loaded:" << url.toString(QUrl::RemoveQuery);
        return cancel();
    }
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        QUrl target = url;
        const QString makerHost = UtmMarks::makerWebHost();
        if (!url.host().isEmpty() && !makerHost.isEmpty() && url.host() == makerHost) {
            addQueryItem(target, QStringLiteral("utm_source"), UtmMarks::utmSource(), false);
            if (m_identifier)
                addQueryItem(target, QStringLiteral("utm_medium"), *m_identifier, false);
        }
        (void)platform::Workspace::openURL(target);
        return cancel();
    }
    if (scheme == QStringLiteral("app")) {
        performCommand(url);
        return cancel();
    }
    if (scheme == QStringLiteral("mailto") || scheme == QStringLiteral("macappstore")
        || scheme == QStringLiteral("macappstores")) {
        (void)platform::Workspace::openURL(url);
        return cancel();
    }
    qCWarning(lcPageBridge) << "a page asked for an address of the scheme" << scheme << "; it was not opened";
    return cancel();
}

void VOVevezEreziviHTMLControllerHandlerImp::performCommand(const QUrl &url)
{
    const QString command = url.toString(QUrl::FullyEncoded).mid(6); // after "app://"
    if (command == QStringLiteral("close")) {
        if (m_closeBlock)
            m_closeBlock();
        return;
    }
    // URLs keep their host in lower case, so the command names compare without case.
    const QString host = url.host().toLower();
    const QueryItems items = pageQueryItems(url);
    if (host == QStringLiteral("copy")) {
        const std::optional<QString> text = firstQueryValue(items, QStringLiteral("key"));
        if (!text)
            return;
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(*text);
        }
    } else if (host == QStringLiteral("savevalue")) {
        saveValues(items);
    } else if (host == QStringLiteral("getvalue")) {
        const std::optional<QString> key = firstQueryValue(items, QStringLiteral("key"));
        if (!key)
            return;
        const QVariant stored = platform::UserDefaults::standard()->value(storedValueKey(*key));
        const std::optional<QString> value = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
        sendScript(valueForKeyScript(*key, value));
    } else if (host == QStringLiteral("launchapp")) {
        const std::optional<QString> bundleId = firstQueryValue(items, QStringLiteral("bundleId"));
        if (bundleId)
            (void)TQWorkspace::openAppWithBundleId(*bundleId);
    } else if (host == QStringLiteral("isappinstalled")) {
        const std::optional<QString> bundleId = firstQueryValue(items, QStringLiteral("bundleId"));
        if (!bundleId)
            return;
        const auto lookup = TQWorkspace::applicationLookup();
        const bool installed = lookup && lookup->urlForApplicationWithBundleIdentifier(*bundleId).has_value();
        sendScript(isAppInstalledScript(*bundleId, installed));
    } else if (m_appActionBlock) {
        m_appActionBlock(command);
    }
}

void VOVevezEreziviHTMLControllerHandlerImp::saveValues(const QueryItems &items)
{
    const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
    const QString prefix = storedValuePrefix();
    qsizetype storedCount = 0;
    const QVariantMap persistent = defaults->persistentValues();
    for (auto it = persistent.constBegin(); it != persistent.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            ++storedCount;
    }
    for (const auto &[name, value] : items) {
        const QString key = storedValueKey(name);
        if (!value) {
            if (defaults->contains(key)) {
                defaults->remove(key);
                --storedCount;
            }
            continue;
        }
        if (name.size() > maxKeyLength || value->toUtf8().size() > maxValueBytes) {
            qCWarning(lcPageBridge) << "a page value was refused: key of" << name.size() << "characters, value of"
                                    << value->toUtf8().size() << "bytes";
            continue;
        }
        const bool isNew = !defaults->contains(key);
        if (isNew && storedCount >= maxStoredKeys) {
            qCWarning(lcPageBridge) << "a page value was refused: the page already stores" << storedCount << "values";
            continue;
        }
        defaults->set(key, *value);
        if (isNew)
            ++storedCount;
    }
}

void VOVevezEreziviHTMLControllerHandlerImp::sendScript(const QString &script) const
{
    if (m_performJSBlock)
        m_performJSBlock(script);
}

void VOVevezEreziviHTMLControllerHandlerImp::webViewOnLoadWithPerformJSBlock(StringBlock performJSBlock)
{
    m_performJSBlock = std::move(performJSBlock);
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    if (!main)
        return;
    const QVariant identifier = main->objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier"));
    const QVariant shortVersion = main->objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"));
    const QVariant version = main->objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion"));
    for (const QVariant &value : {identifier, shortVersion, version}) {
        if (value.typeId() != QMetaType::QString)
            return;
    }
    sendScript(viewLoadedScript(identifier.toString(), shortVersion.toString(), version.toString()));
}

} // namespace purgo
