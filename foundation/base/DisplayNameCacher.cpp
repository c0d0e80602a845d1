#include "foundation/base/DisplayNameCacher.h"

#include "foundation/base/PathUtilities.h"
#include "platform/Clock.h"

namespace purgo {

DisplayNameCacher &DisplayNameCacher::shared()
{
    static DisplayNameCacher *instance = new DisplayNameCacher({}, {}, {}); // lives to the end of the process
    return *instance;
}

void DisplayNameCacher::setSharedBoundedRunner(BoundedRunner runner)
{
    shared().setBoundedRunner(std::move(runner));
}

DisplayNameCacher::DisplayNameCacher(Lookup lookup, BoundedRunner runner, platform::ClockPtr clock)
    : m_lookup(lookup ? std::move(lookup) : Lookup(platformDisplayName))
    , m_clock(clock ? std::move(clock) : platform::Clock::system())
    , m_runner(std::move(runner))
{
}

void DisplayNameCacher::setBoundedRunner(BoundedRunner runner)
{
    std::lock_guard guard(m_lock);
    m_runner = std::move(runner);
}

bool DisplayNameCacher::hasBoundedRunner() const
{
    std::lock_guard guard(m_lock);
    return bool(m_runner);
}

bool DisplayNameCacher::isCached(const QString &path) const
{
    std::lock_guard guard(m_lock);
    return m_cache.contains(path);
}

QString DisplayNameCacher::displayNameAtPath(const QString &path)
{
    if (useSimplified())
        return pathutil::lastPathComponent(path);

    std::lock_guard guard(m_lock);
    if (const auto it = m_cache.constFind(path); it != m_cache.constEnd())
        return *it;
    const qint64 now = m_clock->monotonicNow();
    if (const auto it = m_timedOutUntil.constFind(path); it != m_timedOutUntil.constEnd() && now < *it)
        return pathutil::lastPathComponent(path);

    std::optional<QString> name;
    if (m_runner) {
        name = m_runner(TimeLimitSeconds, QStringLiteral("DisplayNameCacher failed to get at path: ") + path,
                        [lookup = m_lookup, path] { return lookup(path); });
    } else {
        name = m_lookup(path);
    }
    if (name) {
        m_timedOutUntil.remove(path);
        m_cache.insert(path, *name);
        return *name;
    }
    if (m_timedOutUntil.size() >= MaxRememberedTimeouts)
        m_timedOutUntil.clear();
    m_timedOutUntil.insert(path, now + RetryAfterMs);
    return pathutil::lastPathComponent(path);
}

QString DisplayNameCacher::platformDisplayName(const QString &path)
{
    QString name = pathutil::lastPathComponent(path);
    if (name.endsWith(QStringLiteral(".localized")) && name.size() > 10)
        name.chop(10);
    else if (name.endsWith(QStringLiteral(".app")) && name.size() > 4)
        name.chop(4);
    return name;
}

QString tq_displayNameAtPath(const QString &path)
{
    return DisplayNameCacher::shared().displayNameAtPath(path);
}

} // namespace purgo
