/*
 * Scans the startup group and publishes the switchable items, with their active count, on the main
 * thread. A scan first claims the info's scan state, then refreshes the group; when that ends, the
 * items are filtered, wrapped in controllers and handed to the tracker on the scan's thread, and
 * one main-thread block stores the list, resets the state and calls the completion. The tracker
 * must come before the storing, because the display order asks each controller whether it is new.
 * Between scans the info listens to its controllers and recounts the active ones when a switch
 * ends.
 */
#include "engine/helper/startup/HelperStartupItemsScanner.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/files/PathsGenerator.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"

#include <algorithm>

namespace purgo::helper {

// --- HelperStartupItemsInfo ---

std::shared_ptr<HelperStartupItemsInfo> HelperStartupItemsInfo::make(platform::UserDefaultsPtr suite)
{
    return std::make_shared<HelperStartupItemsInfo>(Private{}, std::move(suite));
}

// Objects must be owned by a shared_ptr, which is why `make` is the way in: `replaceItems` and the
// state callback both use `shared_from_this`.
HelperStartupItemsInfo::HelperStartupItemsInfo(Private, platform::UserDefaultsPtr suite)
    : m_state(NewItemsCountInfo::make(trackerPrefix, true, std::move(suite)))
{
}

HelperStartupItemsInfo::~HelperStartupItemsInfo()
{
    // Controllers are shared and may outlive this object. The raw pointer serves here because
    // `shared_from_this` no longer works in a destructor.
    for (const auto &controller : m_items)
        controller->removeListener(this);
}

std::vector<HelperListItemPtr> HelperStartupItemsInfo::items() const
{
    return {m_items.begin(), m_items.end()};
}

std::vector<HelperStartupItemControllerPtr> HelperStartupItemsInfo::controllers() const
{
    return m_items;
}

qint64 HelperStartupItemsInfo::countofActive() const
{
    return m_countofActive;
}

void HelperStartupItemsInfo::trackItems(const std::vector<HelperStartupItemControllerPtr> &controllers)
{
    // The storage goes in first, so that every controller can answer `isNew` by the time
    // `updateItems` sorts. Controllers hold it weakly; `m_state` keeps it alive.
    for (const auto &controller : controllers)
        controller->setNewStateStorage(m_state);
    m_state->updateWithItems(controllers);
}

void HelperStartupItemsInfo::updateItems(std::vector<HelperStartupItemControllerPtr> controllers)
{
    // Listening starts before the count is taken: a switch that ends during the count queues a
    // recount to this same thread, so its result is not lost.
    replaceItems(controllers);
    // Tells the listeners only when the number changed, so a stored list causes one notification
    // with an equal count and two with a different one.
    storeCountOfActive(std::count_if(controllers.begin(), controllers.end(),
                                     [](const auto &controller) { return controller->isActive(); }));
    sortForDisplay(controllers);
    replaceItems(std::move(controllers));
    notifyListeners();
}

void HelperStartupItemsInfo::endScan()
{
    endScanState();
    notifyListeners();
}

void HelperStartupItemsInfo::resort()
{
    std::vector<HelperStartupItemControllerPtr> sorted = m_items;
    sortForDisplay(sorted);
    replaceItems(std::move(sorted));
    notifyListeners();
}

void HelperStartupItemsInfo::sortForDisplay(std::vector<HelperStartupItemControllerPtr> &controllers)
{
    // New and active marks can change on other threads while the sort runs. Comparing fixed copies
    // keeps the order consistent, which `std::stable_sort` requires of its comparator.
    struct Key
    {
        HelperStartupItemControllerPtr controller;
        bool isNew;
        bool active;
        QString name;
    };
    std::vector<Key> keys;
    keys.reserve(controllers.size());
    for (auto &controller : controllers) {
        const bool isNew = controller->isNew();
        const bool active = controller->isActive();
        const QString name = controller->name().toLower();
        // The marks and the name are read before this move, which leaves the vector's own pointer
        // null until the list is rebuilt below.
        keys.push_back({std::move(controller), isNew, active, name});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.isNew != b.isNew)
            return a.isNew;
        // Both sides have the same new mark here, so new items skip this test and go by name
        // alone. New "beta" (off) with Alpha (on), gamma (off) and Delta (on) gives beta, Alpha,
        // Delta, gamma.
        if (!a.isNew && a.active != b.active)
            return a.active;
        return a.name < b.name;
    });
    controllers.clear();
    for (Key &key : keys)
        controllers.push_back(std::move(key.controller));
}

void HelperStartupItemsInfo::replaceItems(std::vector<HelperStartupItemControllerPtr> controllers)
{
    // Removal comes before the additions, so a controller present in both the old and the new list
    // does not keep its earlier registration beside the new one.
    for (const auto &controller : m_items)
        controller->removeListener(this);
    m_items = std::move(controllers);
    const std::weak_ptr<extensions::StartupItemControllerListener> self =
        std::static_pointer_cast<HelperStartupItemsInfo>(shared_from_this());
    for (const auto &controller : m_items)
        controller->addListener(self);
}

void HelperStartupItemsInfo::storeCountOfActive(qint64 count)
{
    if (count == m_countofActive)
        return;
    m_countofActive = count;
    notifyListeners();
}

void HelperStartupItemsInfo::recountActive()
{
    storeCountOfActive(std::count_if(m_items.begin(), m_items.end(),
                                     [](const auto &controller) { return controller->isActive(); }));
}

void HelperStartupItemsInfo::startupItemControllerStateDidChange(extensions::StartupItemController &controller)
{
    // A switching item counts as not active. Skipping this call keeps the number from dipping
    // during the switch; the call that comes with loading over does the recount.
    if (controller.isLoading())
        return;
    // The call can arrive on the switch's thread, while the list belongs to the main thread. The
    // weak pointer lets the info go away before the queued recount runs.
    std::weak_ptr<HelperStartupItemsInfo> weak = std::static_pointer_cast<HelperStartupItemsInfo>(shared_from_this());
    platform::onMain([weak] {
        if (const auto self = weak.lock())
            self->recountActive();
    });
}

// --- HelperStartupItemsScanner ---

namespace {

// Fills in only what the caller left out, so a test can replace one part and keep the rest.
// `trackerSuite` passes through untouched, since null already means the standard suite there.
HelperStartupItemsScanner::Environment completed(HelperStartupItemsScanner::Environment env)
{
    if (!env.group)
        env.group = HelperStartupItemsScanner::makeGroup();
    if (env.monitorBundleIdentifier.isEmpty())
        env.monitorBundleIdentifier = WatcherSettings::GetInstance().getMonitorAppBundleID();
    if (env.helperBundleIdentifier.isEmpty()) {
        // Without a main bundle the identifier stays empty.
        if (const auto bundle = platform::Bundle::mainBundle())
            env.helperBundleIdentifier = bundle->bundleIdentifier();
    }
    if (env.privilegedHelperLabel.isEmpty())
        env.privilegedHelperLabel = UpdaterXPCProtocol::serviceName;
    return env;
}

} // namespace

std::shared_ptr<HelperStartupItemsScanner> HelperStartupItemsScanner::make(Environment environment)
{
    return std::make_shared<HelperStartupItemsScanner>(Private{}, completed(std::move(environment)));
}

HelperStartupItemsScanner::HelperStartupItemsScanner(Private, Environment environment)
    : m_group(std::move(environment.group))
    , m_info(HelperStartupItemsInfo::make(std::move(environment.trackerSuite)))
    , m_monitorBundleIdentifier(std::move(environment.monitorBundleIdentifier))
    , m_helperBundleIdentifier(std::move(environment.helperBundleIdentifier))
    , m_privilegedHelperLabel(std::move(environment.privilegedHelperLabel))
{
}

std::shared_ptr<HelperStartupItemsExtGroup> HelperStartupItemsScanner::makeGroup()
{
    const QString home = PathsGenerator::GetInstance().getHomeDirectory();
    return HelperGenericExtGroup::create<HelperStartupItemsExtGroup>(
        extensions::ExtGroupStartupItems, platform::SystemRoot::resolve(QStringLiteral("/Applications")),
        home + QStringLiteral("/Library/LaunchAgents"));
}

void HelperStartupItemsScanner::scan(bool silent, Completion completion)
{
    // A request during a running scan is dropped, not queued: its completion runs at once, before
    // `scan` returns, and the running scan keeps its own silent or visible state.
    if (!m_info->beginScan(silent)) {
        if (completion)
            completion();
        return;
    }
    // The refresh does not keep the scanner alive. If the scanner is gone when it ends, nothing is
    // stored and the completion is not called.
    std::weak_ptr<HelperStartupItemsScanner> weak = weak_from_this();
    m_group->refreshWithCompletion([weak, completion = std::move(completion)] {
        if (const auto self = weak.lock())
            self->onScanFinished(completion);
    });
}

void HelperStartupItemsScanner::onScanFinished(const Completion &completion)
{
    std::vector<HelperStartupItemControllerPtr> controllers;
    for (const extensions::GenericExtItemPtr &item : m_group->allItems()) {
        if (!item->canBeDisabled())
            continue;
        // Null stands for one of the suite's own programs. Those are left out before tracking, so
        // they never reach the tracker as new items either.
        if (auto controller = HelperStartupItemController::make(item, m_monitorBundleIdentifier, m_helperBundleIdentifier,
                                                                   m_privilegedHelperLabel))
            controllers.push_back(std::move(controller));
    }
    m_info->trackItems(controllers);
    // The blocks read the list on the main thread: it is handed over there, whole, and the
    // waiting model hears of the end only once it is stored.
    platform::onMain([info = m_info, controllers = std::move(controllers), completion]() mutable {
        info->updateItems(std::move(controllers));
        // Both steps run in one main-thread block, so a queued listener call sees the finished
        // list together with the state `none`. The completion comes last and can rely on both.
        info->endScan();
        if (completion)
            completion();
    });
}

} // namespace purgo::helper
