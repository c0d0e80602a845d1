#include "engine/apps/RunningAppsCacher.h"

#include "platform/ProcessTable.h"

namespace purgo {

namespace {

QStringList runningBundleIdentifiers()
{
    QStringList identifiers;
    for (const platform::RunningApplicationInfo &application : platform::ProcessTable::runningApplications()) {
        if (!application.bundleIdentifier.isEmpty())
            identifiers.append(application.bundleIdentifier);
    }
    return identifiers;
}

} // namespace

RunningAppsCacher::RunningAppsCacher(RunningIdentifiers source)
    : m_source(source ? std::move(source) : RunningIdentifiers(runningBundleIdentifiers))
{
}

RunningAppsCacher &RunningAppsCacher::shared()
{
    static RunningAppsCacher instance;
    return instance;
}

void RunningAppsCacher::clear()
{
    std::lock_guard guard(lock);
    runningAppsBundleIds.clear();
}

QSet<QString> RunningAppsCacher::readRunning() const
{
    const QStringList identifiers = m_source();
    QSet<QString> running;
    for (const QString &identifier : identifiers) {
        if (!identifier.isEmpty())
            running.insert(identifier);
    }
    return running;
}

void RunningAppsCacher::refresh()
{
    QSet<QString> running = readRunning();
    std::lock_guard guard(lock);
    runningAppsBundleIds = std::move(running);
}

bool RunningAppsCacher::isRunning(const QString &bundleIdentifier)
{
    {
        std::lock_guard guard(lock);
        if (!runningAppsBundleIds.isEmpty())
            return runningAppsBundleIds.contains(bundleIdentifier);
    }
    // Empty: read the running applications and answer from what was read, also when another
    // thread clears the set again meanwhile. Two threads that both find it empty both read; the
    // later replacement wins, which is harmless.
    QSet<QString> running = readRunning();
    const bool answer = running.contains(bundleIdentifier);
    std::lock_guard guard(lock);
    runningAppsBundleIds = std::move(running);
    return answer;
}

} // namespace purgo
