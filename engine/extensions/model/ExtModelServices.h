#pragma once

#include "engine/files/DepFileItem.h"
#include "engine/files/ExtensionSkipItems.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {
class BundleFilePathPrefixTree;
class SimpleSizeCalculationTask;
}

namespace purgo::extensions {

class GenericExtItem;
class ExtScanner;
class BrowserPluginsExtGroup;

/// What a group needs of the user's skip list of extensions.
class ExtUserSkipListAccess
{
public:
    virtual ~ExtUserSkipListAccess() = default;
    [[nodiscard]] virtual bool containsItem(const GenericExtItem &item) const = 0;
    /// Adds the item's entry, or refreshes the stored one.
    virtual void addExtItem(const std::shared_ptr<GenericExtItem> &item) = 0;
};

/// The services the extension model reaches outside itself, set by the program's start-up
/// wiring (and by tests). Thread-safe: the hooks are read under a lock and called outside it.
class ExtModelServices final
{
public:
    ExtModelServices() = delete;

    /// The user's skip list of the shared extensions manager. Default: a process-wide
    /// `UserExtSkipList`, loaded from the standard user defaults on first use.
    [[nodiscard]] static std::shared_ptr<ExtUserSkipListAccess> userSkipList();
    static void setUserSkipList(std::shared_ptr<ExtUserSkipListAccess> list);

    /// The knowledge base's extension skip list holds the item. Default: the shared base's list.
    using KnowledgeBaseSkipTest = std::function<bool(const KBExtensionsSkipListItemParameters &)>;
    [[nodiscard]] static bool knowledgeBaseSkips(const KBExtensionsSkipListItemParameters &item);
    static void setKnowledgeBaseSkipTest(KnowledgeBaseSkipTest test);

    /// The user's skipped folders and files. Default: the shared skip-list manager's tree.
    using SkipTreeSource = std::function<std::shared_ptr<const BundleFilePathPrefixTree>()>;
    [[nodiscard]] static std::shared_ptr<const BundleFilePathPrefixTree> buildSkipTree();
    static void setSkipTreeSource(SkipTreeSource source);

    /// The cached answer whether the user's folder can be read. Default: true.
    [[nodiscard]] static bool isUserFolderAccessible();
    static void setUserFolderAccessTest(std::function<bool()> test);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasUserFolderAccessTest();

    /// The number of items of the visible groups of the shared extensions manager; nothing until
    /// the manager's wiring sets a source (the container then counts its own visible groups).
    [[nodiscard]] static std::optional<qint64> countOfExtensions();
    static void setCountOfExtensionsSource(std::function<qint64()> source);

    /// The scanner of the web-browser extensions group, made for each of its clearings. Default:
    /// a scanner that finds nothing and completes at once.
    using BrowserScannerFactory = std::function<std::shared_ptr<ExtScanner>(const std::shared_ptr<BrowserPluginsExtGroup> &)>;
    [[nodiscard]] static std::shared_ptr<ExtScanner> buildBrowserScanner(const std::shared_ptr<BrowserPluginsExtGroup> &group);
    static void setBrowserScannerFactory(BrowserScannerFactory factory);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasBrowserScannerFactory();

    /// Queues the measurement of an item's (or a dependency file's) size. Default: the shared
    /// `SimpleSizeCalculation`, which answers on the main queue.
    using SizeCalculator = std::function<void(const std::shared_ptr<SimpleSizeCalculationTask> &)>;
    static void calculateSize(const std::shared_ptr<SimpleSizeCalculationTask> &task);
    static void setSizeCalculator(SizeCalculator calculator);

    /// The files that belong to an item (its dependency items); nothing keeps the current ones.
    /// Default: `separatedDependencyFiles`, the separation engine's answer.
    using DependencySource = std::function<std::optional<std::vector<DepFileItemPtr>>(const GenericExtItem &)>;
    [[nodiscard]] static std::optional<std::vector<DepFileItemPtr>> dependencyFiles(const GenericExtItem &item);
    static void setDependencySource(DependencySource source);

    /// The application's item-selection notice (coalesced by the shell's poster).
    static void postItemSelectionChanged();

    /// Asks for the coalesced group-changed notice. Default: one post of
    /// "GEG: groupDidChangeNotification" at most every 0.1 s, on the main queue.
    static void requestGroupDidChangeNotice();

    /// Restores every default (tests).
    static void resetForTesting();
};

} // namespace purgo::extensions
