#pragma once

#include "engine/apps/ItemsCollectorForRandomAccess.h"
#include "foundation/base/WeakDelegates.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <QtCore/QHash>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo {

class ApplicationsDirectoryLightScanner;

class ApplicationsDirectoryLightScannerListener
{
public:
    virtual ~ApplicationsDirectoryLightScannerListener() = default;
    virtual void onLightScannerDidFinish(ApplicationsDirectoryLightScanner &scanner) = 0;
    virtual void onLightScannerDidReachAppsLimit(ApplicationsDirectoryLightScanner &scanner) = 0;
};

/// Lists, without descending, "/Applications" and the user's Applications folder and keeps the
/// applications found there whose bundle identifier does not contain "com.apple", so that the
/// placeholder list and the scanning animation have real material long before the full scan
/// ends. Listeners hear on the main thread when the fifteenth application is found and when a
/// rescan is done.
///
///     auto scanner = ApplicationsDirectoryLightScanner::shared();
///     scanner->addWithListener(view);
///     scanner->rescanWithCompletion({});
///
/// Thread-safe; rescans run one at a time on the serial queue "ApplicationsDirectoryLightScanner".
/// While a rescan runs the data counts as not loaded. A rescan asked for while another one is
/// waiting or running joins it: its completion runs after that one, and the listeners hear once.
/// The bundles are opened and their Info dictionaries read on the queue; `bundleAtPath` hands
/// them out, so that the main thread need not read them again.
class ApplicationsDirectoryLightScanner final : public std::enable_shared_from_this<ApplicationsDirectoryLightScanner>
{
    struct Private
    {
    };

public:
    explicit ApplicationsDirectoryLightScanner(Private);

    [[nodiscard]] static std::shared_ptr<ApplicationsDirectoryLightScanner> shared();
    /// A scanner of its own (tests); the folders are worked out from the system root at each rescan.
    [[nodiscard]] static std::shared_ptr<ApplicationsDirectoryLightScanner> make();

    static constexpr int appsLimit = 15;

    /// Adds the listener (held weakly); when the data is loaded it hears
    /// `onLightScannerDidFinish` at once, on the caller's thread.
    void addWithListener(const std::shared_ptr<ApplicationsDirectoryLightScannerListener> &listener);
    /// Queues a rescan and returns; `completion` runs on the scanner's queue after it. While a
    /// rescan is waiting or running, the request joins it rather than queue another.
    void rescanWithCompletion(std::function<void()> completion);

    /// The paths in the random pool (those held back after a recent pick are not listed).
    [[nodiscard]] QStringList getApplicationsPaths() const;
    /// A random path, held back for the next 20 picks while others remain; none when empty.
    [[nodiscard]] std::optional<QString> getRandomPath();
    [[nodiscard]] bool isDataLoaded() const;
    /// The bundle of a collected path as the rescan that found it opened it (its Info dictionary
    /// read); null for a path the collection does not hold.
    [[nodiscard]] platform::BundlePtr bundleAtPath(const QString &path) const;
    /// Changes whenever the collection does (emptied for a rescan, a path added, a random pick
    /// holding one back): equal numbers mean the same paths and bundles.
    [[nodiscard]] quint64 collectionGeneration() const;

private:
    void rescan();
    void scanFolder(const QString &folder, int *found);
    void notifyDataLoaded();

    platform::SerialQueue queue;
    ItemsCollectorForRandomAccess<QString> collection{20};
    WeakDelegates<ApplicationsDirectoryLightScannerListener> listeners;
    mutable std::mutex m_loadedLock;
    bool _isDataLoaded = false;
    mutable std::mutex m_bundlesLock;
    QHash<QString, platform::BundlePtr> m_bundles;
    quint64 m_generation = 0; // of the collection, under m_bundlesLock
    std::mutex m_requestsLock;
    bool m_rescanAsked = false;                      // a rescan is waiting or running
    std::vector<std::function<void()>> m_completions; // of the requests that rescan serves
};

} // namespace purgo
