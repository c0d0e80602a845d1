/*
 * Answers the server-decided switches from a JSON document that is cached in user defaults.
 * Requests are queued, and the first one runs load, which chooses between the stored copy and a
 * fetch, parses what arrives and stores it with a date. The result then stays in m_remoteSettings,
 * which needs no lock because only the serial queue touches it. The migration rewrites the same
 * stored entry that load reads, so it has to be done before the first request.
 */
#include "platform/Clock.h"
#include "foundation/preferences/AppRemoteSettings.h"

#include "platform/HttpClient.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimeZone>

#include <cmath>

Q_LOGGING_CATEGORY(lcRemoteSettings, "purgo.preferences.remote")

namespace purgo {

namespace {

// The start of 2001 in UTC, the zero point of Cocoa dates; it is the answer for the update date
// when the document has none.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

/// A JSON value as a property-list value, nulls dropped; an invalid QVariant for a null.
QVariant plainValue(const QJsonValue &value, int depth)
{
    // Bounds the recursion, so a deeply nested document cannot exhaust the stack. Anything below
    // level 64 comes back invalid and is dropped like a null.
    if (depth > 64)
        return {};
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // JSON has one number type, so whole numbers are turned back into integers: 3.0 becomes 3,
        // while 2.5 stays a double. The limit is 2 to the power 53, up to which a double holds
        // every integer exactly, and it also keeps the cast in range.
        if (d == std::floor(d) && std::abs(d) <= 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &item : value.toArray()) {
            const QVariant converted = plainValue(item, depth + 1);
            // Leaving a null out moves later items forward: [1, null, 2] becomes [1, 2].
            if (converted.isValid())
                list.append(converted);
        }
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QVariant converted = plainValue(it.value(), depth + 1);
            if (converted.isValid())
                map.insert(it.key(), converted);
        }
        return map;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    }
    return {};
}

} // namespace

bool AppRemoteSettingsData::isUpToDate(const QDateTime &now) const
{
    const QVariant date = m_settings.value(UpdateDateKey);
    // A missing date or one of another type, such as a string, counts as out of date.
    if (date.metaType().id() != QMetaType::QDateTime)
        return false;
    // The distance is taken without its sign, so a copy dated days ahead, as after the clock was
    // set back, does not stay fresh until that date. Exactly 24 hours is already too old.
    return std::abs(date.toDateTime().msecsTo(now)) < 86400ll * 1000;
}

void AppRemoteSettingsData::store(const QString &key, const platform::UserDefaultsPtr &defaults, const QDateTime &now)
{
    // Stamped before writing, so the date is saved with the settings; it also replaces an
    // "__update-date" the server may have sent.
    m_settings.insert(UpdateDateKey, now.toUTC());
    defaults->set(key, m_settings);
    defaults->synchronize();
}

std::shared_ptr<AppRemoteSettings> AppRemoteSettings::make(const QUrl &url, Options options)
{
    // Shared ownership is required, because requestValueForKey calls shared_from_this.
    return std::make_shared<AppRemoteSettings>(Private{}, url, std::move(options));
}

AppRemoteSettings::AppRemoteSettings(Private, QUrl url, Options options)
    : m_url(std::move(url))
    , m_options(std::move(options))
    , m_queue(QStringLiteral("app-remote-settings"))
{
}

QString AppRemoteSettings::documentKey(AppRemoteSettingsKey key)
{
    switch (key) {
    case AppRemoteSettingsKey::installedAppsData:
        return QStringLiteral("a-installed");
    case AppRemoteSettingsKey::removedAppsData:
        return QStringLiteral("a-removed");
    case AppRemoteSettingsKey::updateDate:
        return AppRemoteSettingsData::UpdateDateKey;
    }
    return {};
}

QVariant AppRemoteSettings::defaultValue(AppRemoteSettingsKey key)
{
    switch (key) {
    case AppRemoteSettingsKey::installedAppsData:
    case AppRemoteSettingsKey::removedAppsData:
        return false;
    case AppRemoteSettingsKey::updateDate:
        return referenceDate();
    }
    return {};
}

platform::UserDefaultsPtr AppRemoteSettings::defaults() const
{
    return m_options.defaults ? m_options.defaults : platform::UserDefaults::standard();
}

QDateTime AppRemoteSettings::now() const
{
    return (m_options.clock ? m_options.clock : platform::Clock::defaultClock())->now();
}

void AppRemoteSettings::requestValueForKey(qint64 key, std::function<void(const QVariant &)> completion)
{
    // The captured pointer keeps the object alive until the queued work has run, even if the
    // caller lets go of it at once.
    m_queue.async([self = shared_from_this(), key, completion = std::move(completion)] {
        // Whatever load returns is kept, also an empty result after a failed fetch, so there is no
        // second attempt in this process.
        if (!self->m_remoteSettings)
            self->m_remoteSettings = self->load();
        QVariant answer;
        // The check comes before the cast and relies on the raw values being contiguous from 0 to
        // 2. For any other key the answer stays invalid.
        if (key >= 0 && key <= qint64(AppRemoteSettingsKey::updateDate)) {
            const auto which = AppRemoteSettingsKey(key);
            // The default only fills in for a missing key; a value of an unexpected type is passed
            // on as it is, so callers check the type.
            answer = self->m_remoteSettings->settings().value(documentKey(which), defaultValue(which));
        }
        if (completion)
            completion(answer);
    });
}

std::optional<QVariantMap> AppRemoteSettings::parseDocument(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return plainValue(document.object(), 0).toMap();
}

std::optional<QByteArray> AppRemoteSettings::fetch() const
{
    const bool allowed = platform::HttpClient::isSecureOrTestLoopback(m_url, m_options.allowLoopbackHttp);
    if (!allowed) {
        qCWarning(lcRemoteSettings) << "the settings address is not a secure one; not fetched:" << m_url;
        return std::nullopt;
    }
    platform::HttpRequest request{m_url};
    request.timeout = m_options.timeout;
    request.maxBodyBytes = m_options.maxDocumentBytes;
    // The lambda ends the blocking scope as soon as the send returns, so it does not cover the
    // handling of the response.
    const platform::Result<platform::HttpResponse> response = [&] {
        platform::BlockingScope waiting;
        return platform::HttpClient::send(request);
    }();
    if (!response) {
        qCInfo(lcRemoteSettings) << "cannot fetch the remote settings:" << response.error().message();
        return std::nullopt;
    }
    if (!response->isSuccess()) {
        qCInfo(lcRemoteSettings) << "the settings server answered" << response->statusCode;
        return std::nullopt;
    }
    return response->body;
}

AppRemoteSettingsData AppRemoteSettings::load() const
{
    const platform::UserDefaultsPtr suite = defaults();
    std::optional<AppRemoteSettingsData> stored;
    if (const std::optional<QVariantMap> map = suite->dictionary(userDefaultsSaveDataKey))
        stored = AppRemoteSettingsData(*map);
    // Read once, so the freshness check and the new stamp use the same moment even if the fetch
    // takes long.
    const QDateTime current = now();
    if (stored && stored->isUpToDate(current))
        return *stored;
    const std::optional<QByteArray> data = fetch();
    const std::optional<QVariantMap> document = data ? parseDocument(*data) : std::nullopt;
    // The old copy is returned without a new date, so it stays out of date and the next process
    // tries the fetch again.
    if (!document) {
        // Without data, fetch has already logged the reason; only an unreadable document still
        // needs a message.
        if (data)
            qCWarning(lcRemoteSettings) << "the remote settings are no JSON object; the stored copy stays";
        return stored.value_or(AppRemoteSettingsData());
    }
    AppRemoteSettingsData fresh(*document);
    fresh.store(userDefaultsSaveDataKey, suite, current);
    return fresh;
}

void AppRemoteSettings::migrateToNewAppRemoteSettingsUD()
{
    migrateToNewAppRemoteSettingsUD(platform::UserDefaults::standard());
}

void AppRemoteSettings::migrateToNewAppRemoteSettingsUD(const platform::UserDefaultsPtr &defaults)
{
    const std::optional<QVariantMap> old = defaults->dictionary(userDefaultsSaveDataKey);
    // Both old keys must be present, otherwise the entry is left alone. The moved copy no longer
    // has them, so running this again changes nothing.
    if (!old || !old->contains(QStringLiteral("ga-installed")) || !old->contains(QStringLiteral("ga-removed")))
        return;
    QVariantMap moved;
    // Without a date the moved copy counts as out of date, and the first load tries to fetch a new
    // one.
    if (old->contains(AppRemoteSettingsData::UpdateDateKey))
        moved.insert(AppRemoteSettingsData::UpdateDateKey, old->value(AppRemoteSettingsData::UpdateDateKey));
    // Only the two switches and the date are carried over; other entries of the old copy are
    // dropped.
    moved.insert(QStringLiteral("a-installed"), old->value(QStringLiteral("ga-installed")));
    moved.insert(QStringLiteral("a-removed"), old->value(QStringLiteral("ga-removed")));
    defaults->remove(userDefaultsSaveDataKey);
    defaults->set(userDefaultsSaveDataKey, moved);
    defaults->synchronize();
}

} // namespace purgo
