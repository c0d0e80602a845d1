#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace purgo {

struct SessionLoginItemRecord;
class SystemSkipList;

/// What the dependency model (bundle tree, dependency items, groups and lists) asks of layers
/// above it: the applications list's scan state, the size calculation, the coalesced
/// selection notice, the Dock, the startup programs, the session login items and the knowledge
/// base's system skip list. The start-up wiring installs each; until then each answers its
/// default.
///
/// Thread-safe: installed functions are swapped under a lock and called outside it. Installing
/// an empty function restores the default.
///
///     DependencyModelServices::setAppsListScanningTest([] { return AppsListManager::sharedManager()->isScanning(); });
class DependencyModelServices final
{
public:
    using Test = std::function<bool()>;
    using Action = std::function<void()>;
    using PathTest = std::function<bool(const QString &path)>;
    using FlagAction = std::function<void(bool value)>;
    using LoginItemTest = std::function<bool(const std::shared_ptr<const SessionLoginItemRecord> &record)>;
    using SkipListProvider = std::function<std::shared_ptr<const SystemSkipList>()>;

    DependencyModelServices() = delete;

    /// The applications-list manager is scanning. Default: false.
    [[nodiscard]] static bool isAppsListScanning();
    static void setAppsListScanningTest(Test test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasAppsListScanningTest();

    /// Starts the shared size calculation. Default: nothing.
    static void startSizeCalculation();
    static void setSizeCalculationStarter(Action starter);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSizeCalculationStarter();

    /// The selection of items changed. Default: posts `AppNotification::ItemSelectionChangedNotificationName()` on
    /// the default notification center at once (the shell installs its coalescing poster).
    static void postItemSelectionChanged();
    static void setItemSelectionChangedPoster(Action poster);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasItemSelectionChangedPoster();

    /// The Dock holds an icon of the application at `path`. Default: false.
    [[nodiscard]] static bool isHasInDockApplicationWithPath(const QString &path);
    static void setDockTest(PathTest test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasDockTest();

    /// Marks the startup programs as changed on the extensions model. Default: nothing.
    static void setStartupProgramsWasChanged(bool changed);
    static void setStartupProgramsChangeHandler(FlagAction handler);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasStartupProgramsChangeHandler();

    /// The user's current session login items, refreshed first, still hold `record`.
    /// Default: false.
    [[nodiscard]] static bool sessionLoginItemsHaveRecord(const std::shared_ptr<const SessionLoginItemRecord> &record);
    static void setSessionLoginItemsTest(LoginItemTest test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSessionLoginItemsTest();

    /// The knowledge base's system skip list, for folders the dependency list reads further.
    /// Default: the shared knowledge base's.
    [[nodiscard]] static std::shared_ptr<const SystemSkipList> systemSkipList();
    static void setSystemSkipListProvider(SkipListProvider provider);
};

} // namespace purgo
