/*
 * Collects application bundles whose identifiers are not Apple's from two Applications folders and
 * offers their paths for random picking. A request enters through `rescanWithCompletion`, which
 * queues `rescan`; that empties the collection and calls `scanFolder` once per folder.
 * Completions, the loaded flag and the notice to the listeners then follow in that order. Separate
 * locks cover the loaded flag, changes to the collection with its bundles and generation, and the
 * pending requests; none of them is held while completions or listeners run.
 */
#include "engine/apps/ApplicationsDirectoryLightScanner.h"

#include "engine/files/FileLayerServices.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"

#include <QtCore/QDir>

#include <algorithm>

namespace purgo {

QStringList ApplicationsDirectoryLightScanner::getApplicationsPaths() const
{
    const std::vector<QString> paths = collection.allItems();
    return QStringList(paths.begin(), paths.end());
}

ApplicationsDirectoryLightScanner::ApplicationsDirectoryLightScanner(Private)
    : queue(QStringLiteral("ApplicationsDirectoryLightScanner"))
{
}

std::shared_ptr<ApplicationsDirectoryLightScanner> ApplicationsDirectoryLightScanner::shared()
{
    static const std::shared_ptr<ApplicationsDirectoryLightScanner> instance = make();
    return instance;
}

std::shared_ptr<ApplicationsDirectoryLightScanner> ApplicationsDirectoryLightScanner::make()
{
    return std::make_shared<ApplicationsDirectoryLightScanner>(Private{});
}

bool ApplicationsDirectoryLightScanner::isDataLoaded() const
{
    std::lock_guard guard(m_loadedLock);
    return _isDataLoaded;
}

void ApplicationsDirectoryLightScanner::addWithListener(const std::shared_ptr<ApplicationsDirectoryLightScannerListener> &listener)
{
    if (!listener)
        return;
    // Added before the flag is read, so a rescan that ends in between is still heard; the listener
    // may then hear of that rescan twice.
    listeners.addListener(listener);
    if (isDataLoaded())
        listener->onLightScannerDidFinish(*this);
}

platform::BundlePtr ApplicationsDirectoryLightScanner::bundleAtPath(const QString &path) const
{
    std::lock_guard guard(m_bundlesLock);
    return m_bundles.value(path);
}

std::optional<QString> ApplicationsDirectoryLightScanner::getRandomPath()
{
    std::lock_guard guard(m_bundlesLock);
    // Counted even when the pool is empty and nothing is picked, so a new number does not prove
    // that the collection changed.
    ++m_generation;
    return collection.randomItem();
}

quint64 ApplicationsDirectoryLightScanner::collectionGeneration() const
{
    std::lock_guard guard(m_bundlesLock);
    return m_generation;
}

void ApplicationsDirectoryLightScanner::rescanWithCompletion(std::function<void()> completion)
{
    {
        std::lock_guard guard(m_requestsLock);
        if (completion)
            m_completions.push_back(std::move(completion));
        if (m_rescanAsked)
            return; // the waiting or running rescan serves this request too
        m_rescanAsked = true;
    }
    // Only a weak reference is queued: a scanner released before its turn does not rescan, and its
    // waiting completions go with it.
    queue.async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->rescan();
        std::vector<std::function<void()>> completions;
        {
            // A request from here on asks for a rescan of its own.
            std::lock_guard guard(self->m_requestsLock);
            // Taken under the same lock that clears the flag. Were the flag cleared later, a
            // request could add its completion, find the flag still set and return with no rescan
            // left to run it.
            completions.swap(self->m_completions);
            self->m_rescanAsked = false;
        }
        // Run without the lock, so a completion may itself ask for a rescan. `isDataLoaded` still
        // answers false here.
        for (const std::function<void()> &completion : completions)
            completion();
        {
            std::lock_guard guard(self->m_loadedLock);
            self->_isDataLoaded = true;
        }
        self->notifyDataLoaded();
    });
}

void ApplicationsDirectoryLightScanner::rescan()
{
    {
        // Listeners wait for the finished scan rather than rebuild from a partial one.
        std::lock_guard guard(m_loadedLock);
        _isDataLoaded = false;
    }
    {
        std::lock_guard guard(m_bundlesLock);
        collection.removeAll();
        m_bundles.clear();
        ++m_generation;
    }
    int found = 0;
    const PathsGenerator paths;
    scanFolder(paths.buildSystemApplicationsDirectory(), &found);
    scanFolder(paths.buildUserApplicationsDirectory(), &found);
}

void ApplicationsDirectoryLightScanner::scanFolder(const QString &folder, int *found)
{
    // Top level only; hidden entries skipped.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        // The name is tested before the file system is asked; "a.app" passes, a bare ".app" does
        // not.
        if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) || name.size() <= 4
            || !FileLayerServices::isApplicationAtPath(path))
            continue;
        const platform::BundlePtr bundle = platform::Bundle::atPath(path);
        if (!bundle)
            continue;
        const QString identifier = bundle->bundleIdentifier();
        if (identifier.isEmpty() || identifier.contains(QLatin1String("com.apple")))
            continue;
        {
            // Locked per application rather than for the whole walk, so readers are not held up
            // but can see a partly filled collection.
            std::lock_guard guard(m_bundlesLock);
            m_bundles.insert(path, bundle);
            collection.insert(path);
            ++m_generation;
        }
        // The count runs on through both folders, and equality holds once per rescan. With 10
        // applications in the first folder and 8 in the second, the fifth of the second sends the
        // notice and the scan goes on to 18.
        if (++*found == appsLimit) {
            platform::onMain([weak = weak_from_this()] {
                if (const auto self = weak.lock())
                    self->listeners.invoke(
                        [&](ApplicationsDirectoryLightScannerListener &listener) { listener.onLightScannerDidReachAppsLimit(*self); });
            });
        }
    }
}

void ApplicationsDirectoryLightScanner::notifyDataLoaded()
{
    if (!isDataLoaded())
        return;
    platform::onMain([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->listeners.invoke([&](ApplicationsDirectoryLightScannerListener &listener) { listener.onLightScannerDidFinish(*self); });
    });
}

} // namespace purgo
