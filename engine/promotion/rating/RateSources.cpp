/*
 * Supplies the clock, the version string and the ways of queueing work that the statistics are
 * built on, in live form and in forms that tests can steer.
 */
#include "engine/promotion/rating/RateSources.h"

#include "platform/Bundle.h"

#include <QtCore/QDateTime>

namespace purgo {

double RealTimeSource::timeIntervalSince1970() const
{
    // Milliseconds become fractional seconds: 1500 gives 1.5.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QString VersionSourceImp::version() const
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const QVariant value = main ? main->objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")) : QVariant();
    // A missing bundle leaves an invalid variant, which this check catches as well.
    if (value.metaType().id() != QMetaType::QString)
        return QStringLiteral("Unknown");
    return value.toString();
}

void RealDispatchStrategy::dispatch(const platform::DispatchQueue &queue, platform::Task block)
{
    queue.async(std::move(block));
}

QString ManualVersionSource::version() const
{
    QMutexLocker lock(&m_mutex);
    return m_version;
}

void ManualVersionSource::setVersion(const QString &version)
{
    QMutexLocker lock(&m_mutex);
    m_version = version;
}

void SyncDispatchStrategy::dispatch(const platform::DispatchQueue &queue, platform::Task block)
{
    // Calling this from a block already running on the same serial queue would wait forever.
    queue.sync(std::move(block));
}

} // namespace purgo
