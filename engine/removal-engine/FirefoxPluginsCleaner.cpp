#include "engine/removal-engine/FirefoxPluginsCleaner.h"

#include "engine/files/PathsGenerator.h"
#include "engine/removal-engine/SharedDocumentEdits.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

namespace purgo {

namespace {
Q_LOGGING_CATEGORY(lcFirefoxCleaner, "purgo.removal.firefox")

/// Profiles and their files are small; anything far larger is not Firefox's.
constexpr qint64 kMaxFirefoxFileSize = 64 * 1024 * 1024;

std::optional<QByteArray> readSmallFile(const QString &path)
{
    // A device or a pipe reports size 0 and may never end: only regular files are read.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFirefoxFileSize)
        return std::nullopt;
    QByteArray data = file.read(kMaxFirefoxFileSize + 1);
    if (data.size() > kMaxFirefoxFileSize)
        return std::nullopt;
    return data;
}
/// True when `path` is `folder` or lies below it, by whole components.
bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

/// The profile folder a "Path=" value names: a relative path that stays strictly inside the
/// Firefox folder, after cleaning and, where it exists, after following its links. None for an
/// absolute path or one that leads out ("../..", a link to elsewhere): the ini is the user's
/// file, and a profile outside the Firefox folder is not one this edits.
std::optional<QString> profileInside(const QString &firefoxRoot, const QString &relative)
{
    if (relative.isEmpty() || relative.contains(QChar(0)) || QDir::isAbsolutePath(relative))
        return std::nullopt;
    const QString base = QDir::cleanPath(firefoxRoot);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (joined == base || !isAtOrBelow(joined, base))
        return std::nullopt;
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString real = QFileInfo(joined).canonicalFilePath();
    if (!real.isEmpty() && (realBase.isEmpty() || real == realBase || !isAtOrBelow(real, realBase)))
        return std::nullopt;
    return joined;
}

} // namespace

FirefoxPluginsCleaner::FirefoxPluginsCleaner(QString firefoxRootPath)
    : m_firefoxRootPath(std::move(firefoxRootPath))
{
}

FirefoxPluginsCleaner &FirefoxPluginsCleaner::shared()
{
    static FirefoxPluginsCleaner cleaner(PathsGenerator::GetInstance().buildUserLibraryDirectory()
                                         + QStringLiteral("/Application Support/Firefox/"));
    return cleaner;
}

void FirefoxPluginsCleaner::loadProfileData()
{
    // macOS's default file system ignores case; here the file may be named either way.
    std::optional<QByteArray> ini = readSmallFile(m_firefoxRootPath + QStringLiteral("Profiles.ini"));
    if (!ini)
        ini = readSmallFile(m_firefoxRootPath + QStringLiteral("profiles.ini"));
    if (!ini)
        return;
    const QStringList lines = QString::fromUtf8(*ini).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("Path=")))
            continue;
        QString value = line;
        value.remove(QStringLiteral("Path="));
        if (value.endsWith(QLatin1Char('\r')))
            value.chop(1); // a file written with CR LF line ends
        const std::optional<QString> profile = profileInside(m_firefoxRootPath, value);
        if (!profile) {
            qCInfo(lcFirefoxCleaner).noquote() << "a profile outside the Firefox folder is passed over:" << value;
            continue;
        }
        m_profilePath = *profile;
        m_addonsJSONPath = *m_profilePath + QStringLiteral("/addons.json");
        const std::optional<QByteArray> data = readSmallFile(*m_addonsJSONPath);
        if (!data)
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
        if (error.error != QJsonParseError::NoError)
            continue;
        if (document.isObject())
            m_addonsJSON = document.object();
        return;
    }
}

namespace {

/// The "addons" array without its first entry of `addonId`; none when the object is not the
/// format this edits or holds no such entry.
std::optional<QJsonObject> withoutAddon(const QJsonObject &addonsJSON, const QString &addonId)
{
    const QJsonValue addonsValue = addonsJSON.value(QStringLiteral("addons"));
    if (!addonsValue.isArray())
        return std::nullopt;
    QJsonArray addons = addonsValue.toArray();
    qsizetype found = -1;
    for (qsizetype i = 0; i < addons.size(); ++i) {
        if (!addons.at(i).isObject())
            return std::nullopt; // not an array of objects: not the format this edits
        const QJsonValue id = addons.at(i).toObject().value(QStringLiteral("id"));
        if (found < 0 && id.isString() && id.toString() == addonId)
            found = i;
    }
    if (found < 0)
        return std::nullopt;
    addons.removeAt(found);
    QJsonObject edited = addonsJSON;
    edited.insert(QStringLiteral("addons"), addons);
    return edited;
}

/// Firefox's add-on database without the entries of `addonId` the user installed into the
/// profile (a built-in or system add-on of that identifier stays); none when it holds none or is
/// not the format this edits.
std::optional<QJsonObject> databaseWithoutUserAddon(const QJsonObject &database, const QString &addonId)
{
    const QJsonValue addonsValue = database.value(QStringLiteral("addons"));
    if (!addonsValue.isArray())
        return std::nullopt;
    QJsonArray addons = addonsValue.toArray();
    bool removed = false;
    for (qsizetype i = addons.size() - 1; i >= 0; --i) {
        if (!addons.at(i).isObject())
            return std::nullopt;
        const QJsonObject entry = addons.at(i).toObject();
        if (entry.value(QStringLiteral("id")).toString() == addonId
            && entry.value(QStringLiteral("location")).toString() == QLatin1String(FirefoxPluginsCleaner::userLocation)) {
            addons.removeAt(i);
            removed = true;
        }
    }
    if (!removed)
        return std::nullopt;
    QJsonObject edited = database;
    edited.insert(QStringLiteral("addons"), addons);
    return edited;
}

bool writeAddonsJSON(const QString &path, const QJsonObject &addonsJSON)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCInfo(lcFirefoxCleaner).noquote() << "cannot write" << path;
        return false;
    }
    file.write(QJsonDocument(addonsJSON).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        qCInfo(lcFirefoxCleaner).noquote() << "cannot replace" << path;
        return false;
    }
    return true;
}

} // namespace

void FirefoxPluginsCleaner::forgetInDatabase(const QString &addonId, const QString &profilePath)
{
    const QString path = profilePath + QStringLiteral("/extensions.json");
    const std::optional<QByteArray> data = readSmallFile(path);
    if (!data)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const std::optional<QJsonObject> edited = databaseWithoutUserAddon(document.object(), addonId);
    if (!edited || !writeAddonsJSON(path, *edited))
        return;
    SharedDocumentEdits::record(path, SharedDocumentEdits::Format::json, document.object().toVariantMap(), edited->toVariantMap());
    // Its startup cache is compressed Firefox's own way and is left to Firefox, which drops the
    // add-on from it at its next start, when it finds the add-on's file gone.
    if (QFileInfo::exists(profilePath + QStringLiteral("/addonStartup.json.lz4")))
        qCInfo(lcFirefoxCleaner).noquote() << "Firefox forgets" << addonId << "in its startup cache at its next start";
}

void FirefoxPluginsCleaner::removeOccurancesOfAddonWithId(const QString &addonId, const QString &profilePath)
{
    std::lock_guard guard(m_modificationLock);
    forgetInDatabase(addonId, profilePath);
    const QString path = profilePath + QStringLiteral("/addons.json");
    const std::optional<QByteArray> data = readSmallFile(path);
    if (!data)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const std::optional<QJsonObject> edited = withoutAddon(document.object(), addonId);
    if (!edited || !writeAddonsJSON(path, *edited))
        return;
    SharedDocumentEdits::record(path, SharedDocumentEdits::Format::json, document.object().toVariantMap(), edited->toVariantMap());
    // The profile data loaded for the other form is this file's old content: forget it.
    if (m_addonsJSONPath && QFileInfo(*m_addonsJSONPath) == QFileInfo(path)) {
        m_isProfileDataLoaded = false;
        m_addonsJSON.reset();
    }
}

void FirefoxPluginsCleaner::removeOccurancesOfAddonWithId(const std::optional<QString> &addonId)
{
    std::lock_guard guard(m_modificationLock);
    if (!m_isProfileDataLoaded) {
        loadProfileData();
        m_isProfileDataLoaded = true;
    }
    if (m_profilePath && addonId)
        forgetInDatabase(*addonId, *m_profilePath);
    if (!m_addonsJSON || !addonId)
        return;
    std::optional<QJsonObject> edited = withoutAddon(*m_addonsJSON, *addonId);
    if (!edited)
        return;
    const QJsonObject before = *m_addonsJSON;
    m_addonsJSON = std::move(edited);
    if (m_addonsJSONPath && writeAddonsJSON(*m_addonsJSONPath, *m_addonsJSON))
        SharedDocumentEdits::record(*m_addonsJSONPath, SharedDocumentEdits::Format::json, before.toVariantMap(),
                                    m_addonsJSON->toVariantMap());
}

void FirefoxPluginsCleaner::reset()
{
    std::lock_guard guard(m_modificationLock);
    m_isProfileDataLoaded = false;
    m_profilePath.reset();
    m_addonsJSONPath.reset();
    m_addonsJSON.reset();
}

std::optional<QString> FirefoxPluginsCleaner::profilePath() const
{
    std::lock_guard guard(m_modificationLock);
    return m_profilePath;
}

std::optional<QString> FirefoxPluginsCleaner::addonsJSONPath() const
{
    std::lock_guard guard(m_modificationLock);
    return m_addonsJSONPath;
}

bool FirefoxPluginsCleaner::isProfileDataLoaded() const
{
    std::lock_guard guard(m_modificationLock);
    return m_isProfileDataLoaded;
}

} // namespace purgo
