/*
 * Reads and writes the promotion state kept in a user-defaults suite and answers yes/no questions
 * from it. Reads go through number() or a type check on the raw value, so a value of the wrong
 * type falls back to a fixed answer; writes go through write(), which also synchronizes the suite.
 * Automatic showing of the tools window combines a gate, a stored date and a stored version, and
 * the caller reports a showing back through notifyKovalaDialogDataThatShowedAutomaticallyVersion.
 * The due flag, the random source and the gate are process-wide, shared by all PromoDefaults
 * objects.
 */
#include "engine/promotion/PromoDefaults.h"

#include "engine/promotion/HTMLDownloader.h"
#include "engine/promotion/KovalaAutoshowManager.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>

#include <atomic>

namespace purgo {

namespace {

// The flag lives in a function-local static, so it is created on first use and shared by every
// PromoDefaults object. The due check only ever sets it; resetKovalaWasDueInThisRun is what clears
// it.
std::atomic_bool &kovalaDue()
{
    static std::atomic_bool due{false};
    return due;
}

// Replaceable process-wide hooks: the random source of the variant and the autoshow gate. One
// mutex guards both, and an empty function means the built-in behaviour.
struct RandomSource
{
    QMutex mutex;
    std::function<quint32(quint32)> source;
    std::function<bool()> gate;
};

RandomSource &randomSource()
{
    static RandomSource instance;
    return instance;
}

// Copies the hook under the lock and calls it after release, so a hook may itself replace the
// source without deadlock. The remainder keeps a careless source in range: 7 with bound 3 gives 1.
// The bound must not be 0.
quint32 randomBelow(quint32 bound)
{
    std::function<quint32(quint32)> source;
    {
        const QMutexLocker lock(&randomSource().mutex);
        source = randomSource().source;
    }
    if (source)
        return source(bound) % bound;
    return QRandomGenerator::global()->bounded(bound);
}

/// The lock the variant's writer and reader share, as the suite object's lock.
QMutex &variantLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

// Judges by the stored type, not by whether the value could be converted: the text "5" is no
// number here, while true is one and reads as 1 through number().
bool isPlistNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A null suite is replaced by the standard one, so the other methods use m_defaults without a null
// check.
PromoDefaults::PromoDefaults(platform::UserDefaultsPtr defaults)
    : m_defaults(defaults ? std::move(defaults) : platform::UserDefaults::standard())
{
}

void PromoDefaults::setRandomSource(std::function<quint32(quint32)> source)
{
    const QMutexLocker lock(&randomSource().mutex);
    randomSource().source = std::move(source);
}

void PromoDefaults::write(const QString &key, const QVariant &value)
{
    m_defaults->set(key, value);
    m_defaults->synchronize();
}

std::optional<qint64> PromoDefaults::number(const QString &key) const
{
    const QVariant value = m_defaults->value(key);
    if (!isPlistNumber(value))
        return std::nullopt;
    return value.toLongLong();
}

// A missing date, or a value that is not a QDateTime, counts as due, so a fresh suite is not held
// back by the date. Both sides of the comparison are moments in time, so the local time zone plays
// no part.
bool PromoDefaults::isTimeToShowKovalaDialogIsNow() const
{
    const QVariant stored = m_defaults->value(kovalaNextShowDateKey);
    if (stored.typeId() != QMetaType::QDateTime)
        return true;
    return stored.toDateTime() <= QDateTime::currentDateTimeUtc();
}

// The next date counts from the moment of this call: 1209600 seconds are 14 days of 86400. Until
// then the date check answers no, even for a newer version.
void PromoDefaults::notifyKovalaDialogDataThatShowedAutomaticallyVersion(qint64 version)
{
    write(kovalaNextShowDateKey, QDateTime::currentDateTimeUtc().addSecs(kovalaRepeatSeconds));
    write(kovalaShowedVersionKey, version);
}

// With 5 stored, version 5 gives false and version 6 gives true.
bool PromoDefaults::isNeedShowKovalaWithVersion(qint64 version) const
{
    const std::optional<qint64> shown = number(kovalaShowedVersionKey);
    return !shown || *shown < version;
}

qint64 PromoDefaults::isKovalaCanBeShown_Automatically() const
{
    const QMutexLocker lock(&variantLock());
    return number(kovalaCanAutoShowKey).value_or(0);
}

void PromoDefaults::setIsKovalaCanBeShown_Automatically(bool allow)
{
    // Held from reading the override to storing the variant, so a reader sees the old variant or
    // the new one. A custom random source runs while this lock is held and must not call either
    // variant method, or it would deadlock.
    const QMutexLocker lock(&variantLock());
    // A stored override decides in place of the caller: only the text "y" allows.
    const QVariant override = m_defaults->value(kovalaCanAutoShowOverrideKey);
    if (override.isValid())
        allow = override.typeId() == QMetaType::QString && override.toString() == QLatin1String("y");
    // The draw gives 0 to 2 and the added 1 moves it to 1 to 3, leaving 0 to mean forbidden. With
    // `allow` false but "y" stored, a draw of 2 stores 3.
    const qint64 variant = allow ? qint64(randomBelow(3)) + 1 : 0;
    write(kovalaCanAutoShowKey, variant);
}

bool PromoDefaults::isCanShowKovalaDialogAutomatically() const
{
    std::function<bool()> gate;
    {
        const QMutexLocker lock(&randomSource().mutex);
        gate = randomSource().gate;
    }
    return gate ? gate() : KovalaAutoshowManager::shared()->shouldAutoshow();
}

void PromoDefaults::setAutoshowGateForTesting(std::function<bool()> gate)
{
    const QMutexLocker lock(&randomSource().mutex);
    randomSource().gate = std::move(gate);
}

bool PromoDefaults::isNeedShowKovalaDialogAutomaticallyWithVersion(qint64 version) const
{
    // The gate is asked first, and a no from it skips the two reads of the suite. A later no
    // leaves an earlier yes in the due flag untouched.
    const bool due = isCanShowKovalaDialogAutomatically() && isTimeToShowKovalaDialogIsNow()
                     && isNeedShowKovalaWithVersion(version);
    if (due)
        kovalaDue().store(true);
    return due;
}

bool PromoDefaults::isKovalaCanBeShownButWillNotAutomaticallyThisTime(qint64 version) const
{
    // Called for its side effect on the due flag; the result is dropped. Once the flag is set the
    // answer stays false for the run, even after the showing has been recorded and the due check
    // itself says no.
    static_cast<void>(isNeedShowKovalaDialogAutomaticallyWithVersion(version));
    if (kovalaDue().load())
        return false;
    return isCanShowKovalaDialogAutomatically();
}

bool PromoDefaults::kovalaWasDueInThisRun()
{
    return kovalaDue().load();
}

void PromoDefaults::resetKovalaWasDueInThisRun()
{
    kovalaDue().store(false);
}

// The presence of a number is what counts, not its value: the first call finds none, stores true
// and answers false, and later calls on the same suite find it.
bool PromoDefaults::isCanLoadServerDataAboutNotifications()
{
    if (number(canLoadNotificationsKey))
        return true;
    write(canLoadNotificationsKey, true);
    return false;
}

bool PromoDefaults::isNeedLoadFromServerDataAboutNotifications() const
{
    const QVariant stored = m_defaults->value(notificationsNextUpdateKey);
    if (stored.typeId() != QMetaType::QDateTime)
        return true;
    return stored.toDateTime() <= QDateTime::currentDateTimeUtc();
}

// An absent id reads as 0, so an id of 0 or below is not shown on a fresh suite. With 7 stored, 7
// is skipped and 8 is shown.
bool PromoDefaults::isNeedShowNotificationWithID(qint64 notificationId) const
{
    return number(showedNotificationIdKey).value_or(0) < notificationId;
}

void PromoDefaults::initDownloaderData(HTMLDownloaderInitData &data, const QString &root)
{
    data.configureKeysWithPrefix(QStringLiteral("PROMO_MANAGER:%1:").arg(root));
}

void PromoDefaults::initKovalaDownloaderData(HTMLDownloaderInitData &data)
{
    initDownloaderData(data, QStringLiteral("kovala-pro"));
}

void PromoDefaults::initExtraToolsDownloaderData(HTMLDownloaderInitData &data, bool vornixInstalled)
{
    initDownloaderData(data, vornixInstalled ? QStringLiteral("extra_tools_vx") : QStringLiteral("extra_tools"));
}

// Sub-id "abc" gives "PROMO_MANAGER:news-proabc:". Without one the result is
// "PROMO_MANAGER:news-pro:", the same start that newsLastReadVersionKey has, so changing this text
// parts the two.
QString PromoDefaults::initNewsDownloaderData(const std::optional<QString> &subId)
{
    return QStringLiteral("PROMO_MANAGER:news-pro") + subId.value_or(QString()) + QLatin1Char(':');
}

bool PromoDefaults::isNeedAutoShowNews(const std::optional<QString> &subId) const
{
    const QVariant stored = m_defaults->value(newsAutoShowKeyPrefix + subId.value_or(QString()));
    return isPlistNumber(stored) && stored.toBool();
}

// Off is written as an invalid QVariant instead of false; isNeedAutoShowNews answers false for
// whatever is not a number.
void PromoDefaults::setIsNeedAutoShowNews(bool need, const std::optional<QString> &subId)
{
    const QString key = newsAutoShowKeyPrefix + subId.value_or(QString());
    if (need)
        write(key, true);
    else
        write(key, QVariant());
}

void PromoDefaults::setReadedNewsVersion(qint64 version)
{
    write(newsLastReadVersionKey, version);
}

bool PromoDefaults::isHasFreshNewsBaseOnCurrenVersion(qint64 currentVersion, bool) const
{
    const std::optional<qint64> read = number(newsLastReadVersionKey);
    return !read || *read < currentVersion;
}

// On by default, unlike isNeedAutoShowNews: the negated type check turns an absent or non-numeric
// value into true, so only a stored number equal to zero switches it off.
bool PromoDefaults::isNeedShowNewsAutomatically() const
{
    const QVariant stored = m_defaults->value(needShowNewsAutomaticallyKey);
    return !isPlistNumber(stored) || stored.toBool();
}

void PromoDefaults::setIsNeedShowNewsAutomatically(bool need)
{
    write(needShowNewsAutomaticallyKey, need);
}

bool PromoDefaults::isNeedToAttachProfileReport() const
{
    const QVariant stored = m_defaults->value(sendProfileReportKey);
    return !isPlistNumber(stored) || stored.toBool();
}

void PromoDefaults::setIsNeedToAttachProfileReport(bool attach)
{
    write(sendProfileReportKey, attach);
}

// A missing or negative stored count is treated as 0, so the result starts at 1; a stored 4 is
// written back as 5 and returned.
quint64 PromoDefaults::getShowNumberOfAd()
{
    const quint64 count = quint64(std::max<qint64>(0, number(adsShowNumberKey).value_or(0))) + 1;
    write(adsShowNumberKey, qint64(count));
    return count;
}

bool PromoDefaults::isKernelDataLoaded() const
{
    const QVariant stored = m_defaults->value(loadKernelDataKey);
    return isPlistNumber(stored) && stored.toBool();
}

void PromoDefaults::setKernelDataLoaded()
{
    write(loadKernelDataKey, true);
}

} // namespace purgo
