/*
 * Runs one whole scan inside the calling process, against a chosen root and home folder, and turns
 * the engine's live lists into plain values that can go through JSON and back. runScan redirects
 * the system root, wires the engine, hooks the status and size callbacks, and then starts the
 * rescan and drives the event loop until the scan and the size calculation end. That order
 * matters, since the baselines and the observer must be in place before the rescan begins. Status
 * lines can come from several threads and are collected in one locked, shared record; the entries
 * are copied out last, by recursion through the groups.
 */
#include "tools/scan-demo/ScanRunner.h"

#include "programs/purgo/wiring/ScanWiring.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/internal/DirectoryReader.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/SupportReport.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "engine/status-history/AppReport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QHashFunctions>
#include <QtCore/QJsonArray>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <atomic>
#include <functional>
#include <mutex>

#include <sys/resource.h>

namespace purgo::demo {

namespace {

// The copy is recursive: a group holds its children in display order, and each child goes through
// the same function. The dependency pass at the end runs for groups as well as for applications
// and leftovers.
ScanEntry entryOf(const AppsContainerPtr &item)
{
    ScanEntry entry;
    if (item->isGroupContainer()) {
        entry.kind = ScanEntry::Kind::group;
        entry.groupIdentifier = item->domainIdentifier() ? item->domainIdentifier()->uniqueIdentifier() : QString();
        // A folder group is known by its folder.
        const QString bare = entry.groupIdentifier.startsWith(QLatin1String("g:")) ? entry.groupIdentifier.mid(2) : entry.groupIdentifier;
        // For example, "g:/opt/tool" loses its prefix and gives the path "/opt/tool", while
        // "g:com.example" leaves "com.example", which is no absolute path, so groupPath stays
        // unset. groupIdentifier keeps the prefix in both cases.
        if (bare.startsWith(QLatin1Char('/')))
            entry.groupPath = bare;
        // A child that is not an AppsContainer is skipped, so an entry can hold fewer children
        // than the display count.
        for (std::int64_t i = 0; i < item->displayCountOfChildren(); ++i) {
            if (const auto child = std::dynamic_pointer_cast<AppsContainer>(item->displayChildAtIndex(i)))
                entry.children.push_back(entryOf(child));
        }
    } else {
        entry.kind = item->isLeftover() ? ScanEntry::Kind::leftover : ScanEntry::Kind::application;
        entry.bundleIdentifier = item->getBundleID();
        const QUrl url = item->getInteractiveURL();
        if (url.isLocalFile())
            entry.appPaths.append(url.toLocalFile());
    }
    if (const std::shared_ptr<AppDependenciesList> list = item->getDependencies()) {
        list->iterateAllDependencyItemsWithBlock([&entry](const AppDependencyItemPtr &dependency) {
            // Null dependencies, kinds other than files and empty paths are dropped here, so both
            // lists of the entry hold non-empty file paths.
            if (!dependency || dependency->getType() != AppDependencyItem::FileKind || dependency->getPath().isEmpty())
                return;
            // What the entry shows apart, never selected with the rest, is no file it lists.
            const DepFileItemPtr &file = dependency->getDepFileItem();
            (file && file->getGroupType() == AppDependencyGroupName::Uncertain ? entry.uncertain : entry.items).append(dependency->getPath());
        });
    }
    return entry;
}

// Goes depth first and stops at the first unknown size. A null item counts as known: the recursion
// passes the result of a cast, and a child of another type must not hold up the wait until its
// deadline.
bool allSizesKnown(const AppsContainerPtr &item)
{
    if (!item)
        return true;
    // An item without a dependencies container has nothing to measure and does not block the
    // answer, but its children are still checked.
    if (const auto container = item->dependenciesContainer(); container && !container->isSizeCalculated())
        return false;
    for (std::int64_t i = 0; i < item->displayCountOfChildren(); ++i) {
        if (!allSizesKnown(std::dynamic_pointer_cast<AppsContainer>(item->displayChildAtIndex(i))))
            return false;
    }
    return true;
}

/// Records every size report of the lists' files, in order (main thread).
class SizeReports final : public std::enable_shared_from_this<SizeReports>
{
public:
    /// Listens to every file of the lists whose size is not known yet.
    void listenTo(const AppsListManager &manager)
    {
        for (const AppsListPtr &list : {manager.getList(), manager.getLeftovers()}) {
            list->iterateAllItemsWithAction([this](const AppsContainerPtr &item) {
                if (const std::shared_ptr<AppDependenciesList> dependencies = item ? item->getDependencies() : nullptr)
                    dependencies->iterateAllDependencyItemsWithBlock([this](const AppDependencyItemPtr &dependency) {
                        const FileItemDataPtr data = dependency ? dependency->getFileItemData() : nullptr;
                        // Files whose size is already known are passed over, so the recorded lines
                        // cover just the calculations still to come.
                        if (data && data->isNeedCalculateSize()) {
                            // weak_from_this() gives a usable pointer only when this object is
                            // owned by a shared_ptr, as in runScan. With any other ownership the
                            // listener's lock() would fail and its reports would be dropped
                            // without a sign.
                            m_listeners.push_back(std::make_shared<Listener>(weak_from_this(), dependency->getPath(), data));
                            data->addListener(m_listeners.back());
                        }
                    });
            });
        }
    }
    QStringList lines;

private:
    // Both references are weak: the listener is owned by SizeReports, so a strong one back would
    // be a cycle, and a strong one to the data would keep file items alive as long as the
    // recorder. A report that comes after either is gone adds no line.
    struct Listener final : FileItemSizeCalculationListener
    {
        Listener(std::weak_ptr<SizeReports> owner, QString path, const FileItemDataPtr &data)
            : owner(std::move(owner)), path(std::move(path)), data(data)
        {
        }
        void onFileItemSizeCalculated() override
        {
            const auto reports = owner.lock();
            const auto measured = data.lock();
            if (reports && measured)
                reports->lines.append(QStringLiteral("%1 %2").arg(path).arg(measured->getSize()));
        }
        std::weak_ptr<SizeReports> owner;
        QString path;
        std::weak_ptr<FileItemData> data;
    };
    std::vector<std::shared_ptr<Listener>> m_listeners;
};

QList<AppsContainerPtr> topLevel(const AppsListManager &manager)
{
    // Applications come first and leftovers after them; the result's entries keep this order.
    return manager.getList()->getAppsWithSort(-1) + manager.getLeftovers()->getAppsWithSort(-1);
}

/// Runs the event loop until `done` or the deadline. The loop sleeps while nothing is posted
/// and asks `done` every 5 ms, so that the wait takes no processor time from the scan (a busy
/// loop, or a test after every event, would compete with the main queue's own work).
bool waitFor(const std::function<bool()> &done, const QElapsedTimer &clock, qint64 deadlineMs)
{
    // Starts true so that the condition is tested before the first sleep; one that already holds
    // returns at once.
    bool due = true;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&due] { due = true; });
    tick.start(5);
    for (;;) {
        if (due) {
            due = false;
            // Asked before the deadline is looked at, so a condition that is met late but found
            // true on this pass still counts as success.
            if (done())
                return true;
            // The deadline is a reading of the caller's clock, not a length of time from this
            // call. Successive waits given the same clock and deadline therefore share one budget.
            if (clock.elapsed() > deadlineMs)
                return false;
        }
        // The timer also bounds this sleep: with nothing else posted, its tick wakes the loop, so
        // the deadline is noticed even when the scan has gone silent.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

/// The process's processor time so far, in milliseconds.
double processCpuMs()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // For example, 1 s and 250000 µs give 1000 + 250 = 1250 ms. User and system time are summed
    // over all threads of the process, so the total can grow faster than the wall clock.
    const auto ms = [](const timeval &time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

// Needs a running Qt application and the main thread, whose event loop it drives. A timeout does
// not end the run early: the error text is set and the remaining fields are still filled with what
// is there.
ScanRunResult runScan(const ScanRunOptions &options)
{
    ScanRunResult result;
    // Comes before the wiring, so that paths looked up while the services are built already
    // resolve in the given tree.
    platform::SystemRoot::set(options.root, options.home);
    if (!options.bundle.isEmpty())
        platform::Bundle::setMainBundlePath(options.bundle);

    QElapsedTimer clock;
    // "<ms since rescan> <folders opened so far> <status>" of the list's and the engine's lines.
    // Shared, since the engine keeps its services beyond this call; lines after it are dropped.
    struct StatusLines
    {
        std::mutex lock;
        // Separate from the outer clock because stamp may read it on another thread; it is started
        // and read under the lock.
        QElapsedTimer clock;
        std::uint64_t readsBefore = 0;
        double cpuBefore = 0;
        bool open = true;
        QStringList lines;
        // Runs parallel to lines: both are appended under one hold of the lock, so index i in each
        // belongs to the same status.
        std::vector<double> cpuMs;
        QStringList onMain;
    };
    const auto statusLines = std::make_shared<StatusLines>();
    const auto stamp = [statusLines](const QString &status) {
        std::lock_guard guard(statusLines->lock);
        if (!statusLines->open)
            return;
        // A status that arrives while the wiring is still going on finds the clock not started and
        // is stamped 0 ms. After the start, a line such as "120 45 <status>" means 120 ms and 45
        // folders since the rescan.
        statusLines->lines.append(QStringLiteral("%1 %2 %3")
                                      .arg(statusLines->clock.isValid() ? statusLines->clock.elapsed() : 0)
                                      .arg(internal::Directory::openedFolders() - statusLines->readsBefore)
                                      .arg(status));
        statusLines->cpuMs.push_back(processCpuMs() - statusLines->cpuBefore);
        if (platform::isMainThread())
            statusLines->onMain.append(status);
    };
    const auto sizeReports = std::make_shared<SizeReports>();
    // The program's own start-up wiring, on the demo tree.
    ScanWiringOptions wiring;
    // The inner sizeReports is null unless recording was asked for, while the outer object always
    // exists, so result.sizeReports is then simply empty. The options are captured by value
    // because the callbacks can outlive this call.
    wiring.adjustEnvironment = [stamp, sizeReports = options.recordSizeReports ? sizeReports : nullptr,
                                serial = options.serial](AppsListManager::Environment &environment) {
        // No network and no desktop: the rule file is the bundle's, nothing is offered or shown.
        environment.checkKnowledgeBaseForUpdates = [] {};
        environment.requestPromotionAutoShow = [] {};
        environment.logScanStatus = [stamp, sizeReports](const QString &status) {
            stamp(status);
            // The lists are complete and no size is reported yet: the calculation starts when
            // the scan finishes, right after this step.
            if (sizeReports && status == QLatin1String("End remove parent directories from remains..."))
                sizeReports->listenTo(*AppsListManager::sharedManager());
        };
        environment.measuresSizesAhead = !serial;
    };
    wireScan(wiring);
    if (options.serial)
        KnowledgeBase::sharedInstance()->setSearchRulesAtOnce(1);
    // The engine's status lines are stamped too; its other services stay as the wiring set them.
    DependenciesTreeSeparatorServices engineServices = DependenciesTreeSeparator::sharedServices();
    // The services are copied, one callback is replaced and the set is handed back. The
    // replacement must still forward to AppReport, since the status history read at the end of the
    // run comes from there.
    engineServices.updateStatus = [stamp](const QString &status) {
        AppReport::shared()->updateStatus(status);
        stamp(status);
    };
    DependenciesTreeSeparator::setSharedServices(std::move(engineServices));
    const std::shared_ptr<AppsListManager> manager = AppsListManager::sharedManager();

    bool finished = false;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::ScanFinishedNotificationName(), QVariant(), [&](const platform::Notification &) {
            // The first notification fixes scanMs; a later one leaves it unchanged.
            if (!finished)
                result.scanMs = double(clock.nsecsElapsed()) / 1e6;
            finished = true;
        });

    // Both counters are running totals, so the result takes a difference: 1200 before and 1950
    // after give 750 for this run.
    const std::uint64_t readsBefore = internal::Directory::openedFolders();
    const std::uint64_t comparisonsBefore = DependenciesTreeSeparator::nameComparisons();
    {
        std::lock_guard guard(statusLines->lock);
        statusLines->readsBefore = readsBefore;
        statusLines->cpuBefore = processCpuMs();
        statusLines->clock.start();
    }
    clock.start();
    manager->rescan();
    // The notification alone is not enough; the manager must also have left its scanning state
    // before the lists are examined.
    if (!waitFor([&] { return finished && !manager->isScanning(); }, clock, options.timeoutMs)) {
        result.error = QStringLiteral("the scan did not finish in %1 s").arg(options.timeoutMs / 1000);
    } else if (!waitFor([&] {
                   // The whole list is looked at only once the calculator has run out of work:
                   // walking it every few milliseconds would take the main thread from the
                   // measurements' results.
                   if (manager->isCalculating())
                       return false;
                   const QList<AppsContainerPtr> entries = topLevel(*manager);
                   // Empty lists satisfy this at once. The timeout counts from the rescan, so with
                   // 60 s allowed and a scan of 20 s, 40 s remain for the sizes.
                   return std::all_of(entries.begin(), entries.end(), allSizesKnown);
               },
                        clock, options.timeoutMs)) {
        result.error = QStringLiteral("sizes were not known in %1 s").arg(options.timeoutMs / 1000);
    }
    // Also set after a timeout, when it is the moment the wait was given up, so it is to be read
    // together with error.
    result.sizesMs = double(clock.nsecsElapsed()) / 1e6;
    result.hashSeed = qint64(QHashSeed::globalSeed());
    result.sizeReports = sizeReports->lines;
    result.folderReads = internal::Directory::openedFolders() - readsBefore;
    result.nameComparisons = DependenciesTreeSeparator::nameComparisons() - comparisonsBefore;
    {
        std::lock_guard guard(statusLines->lock);
        // Closed under the same lock that the copies are made under: a late status either is in
        // all the copied lists it belongs to or is dropped.
        statusLines->open = false;
        result.statuses = statusLines->lines;
        result.statusCpuMs = statusLines->cpuMs;
        result.statusesOnMain = statusLines->onMain;
    }

    for (const AppsContainerPtr &item : topLevel(*manager))
        result.entries.push_back(entryOf(item));
    result.statusHistory = AppReport::shared()->buildStatusHistory();
    if (!options.reportPath.isEmpty() && result.error.isEmpty()) {
        // The support report of this scan, archived as the user would save it.
        SupportReport::Environment report;
        report.separationTexts = [] {
            const auto engine = DependenciesTreeSeparator::currentInstance();
            // Without a current engine the report gets texts built from empty input, so no null
            // pointer is followed.
            return engine ? engine->reportTexts() : SeparationReportTexts::build({});
        };
        report.applications = [manager] { return manager->getList(); };
        report.leftovers = [manager] { return manager->getLeftovers(); };
        // Held by shared_ptr and not as a plain local, because the callback may still come after
        // the wait below has given up and this function has returned.
        auto archived = std::make_shared<std::atomic<int>>(0); // 0 pending, 1 written, -1 failed
        SupportReport(report).buildReportStructureAtPath(options.reportPath, true, [archived](const QUrl &url) {
            archived->store(url.isEmpty() ? -1 : 1);
        });
        // The archive gets its own minute on the running clock: at 45000 ms elapsed the deadline
        // is 105000. A failure is non-zero too and ends the wait early, so the sign has to be
        // checked afterwards.
        if (!waitFor([&] { return archived->load() != 0; }, clock, clock.elapsed() + 60000) || archived->load() < 0)
            result.error = QStringLiteral("the support report was not archived");
    }

    // Done after the entries and the report have been taken from the manager; the local pointer
    // keeps it alive until the return.
    AppsListManager::setShared(nullptr);
    return result;
}

// Each key here is repeated by hand in fromJson, which falls back to a default for a key it does
// not find, so the two must be changed together.
QJsonObject ScanRunResult::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("error"), error);
    o.insert(QStringLiteral("scanMs"), scanMs);
    o.insert(QStringLiteral("sizesMs"), sizesMs);
    // The counters are unsigned 64-bit, a type QJsonValue has no constructor for, hence the casts
    // here and back in fromJson.
    o.insert(QStringLiteral("folderReads"), qint64(folderReads));
    o.insert(QStringLiteral("hashSeed"), hashSeed);
    QJsonArray list;
    for (const ScanEntry &entry : entries)
        list.append(entry.toJson());
    o.insert(QStringLiteral("entries"), list);
    o.insert(QStringLiteral("statuses"), QJsonArray::fromStringList(statuses));
    QJsonArray cpu;
    for (const double ms : statusCpuMs)
        cpu.append(ms);
    o.insert(QStringLiteral("statusCpuMs"), cpu);
    o.insert(QStringLiteral("nameComparisons"), qint64(nameComparisons));
    o.insert(QStringLiteral("statusHistory"), QJsonArray::fromStringList(statusHistory));
    o.insert(QStringLiteral("sizeReports"), QJsonArray::fromStringList(sizeReports));
    o.insert(QStringLiteral("statusesOnMain"), QJsonArray::fromStringList(statusesOnMain));
    return o;
}

// Does not fail on missing or mistyped keys: the times and the hash seed become -1, the counters
// 0, and texts and lists stay empty.
ScanRunResult ScanRunResult::fromJson(const QJsonObject &o)
{
    ScanRunResult result;
    result.error = o.value(QStringLiteral("error")).toString();
    result.scanMs = o.value(QStringLiteral("scanMs")).toDouble(-1);
    result.sizesMs = o.value(QStringLiteral("sizesMs")).toDouble(-1);
    result.folderReads = std::uint64_t(o.value(QStringLiteral("folderReads")).toInteger());
    // The fallback is -1 and not 0, because 0 is a real seed: it is the one in use when Qt's hash
    // randomisation is switched off.
    result.hashSeed = o.value(QStringLiteral("hashSeed")).toInteger(-1);
    for (const QJsonValue &entry : o.value(QStringLiteral("entries")).toArray())
        result.entries.push_back(ScanEntry::fromJson(entry.toObject()));
    for (const QJsonValue &line : o.value(QStringLiteral("statuses")).toArray())
        result.statuses.append(line.toString());
    // Array order is kept in both directions, so each processor time still pairs with the status
    // at the same index.
    for (const QJsonValue &ms : o.value(QStringLiteral("statusCpuMs")).toArray())
        result.statusCpuMs.push_back(ms.toDouble());
    result.nameComparisons = std::uint64_t(o.value(QStringLiteral("nameComparisons")).toInteger());
    for (const QJsonValue &line : o.value(QStringLiteral("statusHistory")).toArray())
        result.statusHistory.append(line.toString());
    for (const QJsonValue &line : o.value(QStringLiteral("sizeReports")).toArray())
        result.sizeReports.append(line.toString());
    for (const QJsonValue &line : o.value(QStringLiteral("statusesOnMain")).toArray())
        result.statusesOnMain.append(line.toString());
    return result;
}

} // namespace purgo::demo
