/*
 * Turns application records into report JSON and keeps the set of application keys already seen in
 * a property list. Constructing a storage loads its keys; insert derives a key with keyFor and
 * marks a change only when that key is new; save then writes the whole set if a change is pending.
 * Nothing here saves by itself, so inserted keys reach the disk only when a caller calls save.
 */
#include "engine/apps/InstalledAppsStorage.h"

#include "engine/apps/RunningAppsCacher.h"
#include "engine/files/PathsGenerator.h"
#include "platform/PropertyList.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <iterator>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcInstalledApps, "purgo.apps.installed")

std::optional<QString> defaultLocation()
{
    const std::optional<QString> folder = PathsGenerator::GetInstance().buildFolderInApplicationSupportWithName(
        QStringLiteral("InstalledApps"));
    // The folder must already be a directory here; otherwise there is no location, and load and
    // save both return at once.
    if (!folder || !QFileInfo(*folder).isDir())
        return std::nullopt;
    return *folder + QStringLiteral("/storage.plist");
}

QString keyPart(const std::optional<QString> &value)
{
    // An identifier "com.a" with no name and an empty version yields the parts "=com.a", "?" and
    // "="; a value that is itself "?" becomes "=?".
    return value ? QLatin1Char('=') + *value : QStringLiteral("?");
}

// The report's texts of the modes, in declaration order.
const QString updateModeTexts[] = {QStringLiteral("appstore"), QStringLiteral("sparkle"), QStringLiteral("electronClassic"),
                                   QStringLiteral("squirrel"), QStringLiteral("other")};

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString updateModeRawValue(UpdateMode mode)
{
    // The mode's number is the index into updateModeTexts, so a new mode needs its text at the
    // same position in the array.
    return updateModeTexts[static_cast<int>(mode)];
}

std::optional<UpdateMode> updateModeFromRawValue(const QString &rawValue)
{
    // The reverse of the lookup above: the matching index is cast back to the mode. The comparison
    // is exact, so "AppStore" finds nothing.
    for (int i = 0; i < int(std::size(updateModeTexts)); ++i) {
        if (updateModeTexts[i] == rawValue)
            return static_cast<UpdateMode>(i);
    }
    return std::nullopt;
}

InstalledAppCollectedInfo::InstalledAppCollectedInfo(std::optional<QString> bundleId, std::optional<QString> name,
                                                     std::optional<QString> version, UpdateMode updateMode, bool isSandboxed,
                                                     bool isInKnowledgeBase, std::optional<QString> updateURL, QString sourceKey)
    : m_bundleId(std::move(bundleId))
    , m_name(std::move(name))
    , m_version(std::move(version))
    , m_updateMode(updateMode)
    , m_isSandboxed(isSandboxed)
    , m_isInKnowledgeBase(isInKnowledgeBase)
    , m_updateURL(std::move(updateURL))
    , m_sourceKey(std::move(sourceKey))
{
}

QJsonObject InstalledAppCollectedInfo::toJSON(RunningAppsCacher &running) const
{
    QJsonObject json;
    if (m_bundleId) {
        json.insert(QStringLiteral("bundleId"), *m_bundleId);
        // Without an identifier the key is left out rather than set to "0", as there is nothing to
        // ask the cache for.
        json.insert(QStringLiteral("active"), flag(running.isRunning(*m_bundleId)));
    }
    if (m_name)
        json.insert(QStringLiteral("name"), *m_name);
    if (m_version)
        json.insert(QStringLiteral("version"), *m_version);
    json.insert(QStringLiteral("sandboxed"), flag(m_isSandboxed));
    json.insert(QStringLiteral("kb"), flag(m_isInKnowledgeBase));
    json.insert(QStringLiteral("updmode"), updateModeRawValue(m_updateMode));
    if (m_updateURL)
        json.insert(QStringLiteral("updurl"), *m_updateURL);
    return json;
}

QJsonObject InstalledAppCollectedInfo::toJSON() const
{
    return toJSON(RunningAppsCacher::shared());
}

InstalledAppsStorage::InstalledAppsStorage() : InstalledAppsStorage(defaultLocation()) {}

InstalledAppsStorage::InstalledAppsStorage(std::optional<QString> location) : m_location(std::move(location))
{
    load();
}

std::optional<QString> InstalledAppsStorage::keyFor(const InstalledAppCollectedInfo &info)
{
    // The version is part of the key, so an application updated from 1.0 to 1.1 counts as new
    // again.
    const QJsonArray parts{keyPart(info.bundleId()), keyPart(info.name()), keyPart(info.version())};
    const QByteArray json = QJsonDocument(parts).toJson(QJsonDocument::Compact);
    if (json.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(json);
}

void InstalledAppsStorage::load()
{
    if (!m_location)
        return;
    const auto file = platform::PropertyList::readDictionaryFile(*m_location);
    if (!file)
        return;
    const QVariant version = file->value(QStringLiteral("version"));
    const QVariant content = file->value(QStringLiteral("content"));
    if (version.typeId() != QMetaType::QString || version.toString() != currentVersion
        || content.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList keys = content.toList();
    for (const QVariant &key : keys) {
        if (key.typeId() != QMetaType::QString)
            return; // one wrong element and the whole file is ignored
    }
    // Reached only after the loop above accepted every element, so a bad file never leaves part of
    // its keys behind. m_hasChanges is not touched: loaded keys alone cause no write.
    for (const QVariant &key : keys)
        m_content.insert(key.toString());
}

void InstalledAppsStorage::save()
{
    if (!m_location || !m_hasChanges)
        return;
    QVariantList keys;
    keys.reserve(m_content.size());
    // The set has no fixed order, so the same keys may be listed differently from one save to the
    // next.
    for (const QString &key : std::as_const(m_content))
        keys.append(key);
    const QVariantMap file{{QStringLiteral("version"), currentVersion}, {QStringLiteral("content"), keys}};
    const auto written = platform::PropertyList::writeFile(*m_location, file, platform::PropertyList::Format::Xml);
    if (!written) {
        qCWarning(lcInstalledApps) << "cannot save the installed applications:" << written.error().toString();
        return;
    }
    m_hasChanges = false;
}

bool InstalledAppsStorage::insert(const InstalledAppCollectedInfo &info)
{
    const std::optional<QString> key = keyFor(info);
    if (!key)
        return false;
    // A known key leaves m_hasChanges alone, so a collection that meets no new application causes
    // no write.
    if (m_content.contains(*key))
        return false;
    m_content.insert(*key);
    m_hasChanges = true;
    return true;
}

} // namespace purgo
