#pragma once

#include "engine/apps/AppsSearcherTypes.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/domains/SeparatedBundleItem.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/DependenciesTreeSeparatorDelegate.h"
#include "engine/leftovers-engine/SeparatorMultimap.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/leftovers-separation/ScanningDirectoryNameListener.h"
#include "engine/leftovers-separation/SeparationAppsModel.h"
#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace purgo {

class AppsGroupInfo;
class AppsSearcherBase;
class BundleGroupTree;
class SeparatorByDomain;
class SeparatorByName;
class SubdomainsSearcher;
class UserBundleFilePathPrefixTree;
struct SeparationReportTexts;

/// What the separation engine asks of the rest of the program. Every member left empty takes its
/// default (`withDefaults`); tests give their own.
struct DependenciesTreeSeparatorServices
{
    /// Default: the shared knowledge base.
    std::shared_ptr<KnowledgeBase> knowledgeBase;
    /// Default: the shared index of nested applications.
    std::shared_ptr<SubdomainsSearcher> subdomains;
    /// Starts the application search with the engine as its receiver and returns the searcher
    /// (null when it keeps none). Default: a new `AppsSearcherBase` with its standard services.
    std::function<std::shared_ptr<AppsSearcherBase>(const std::weak_ptr<AppsSearcherDelegate> &delegate)> startAppsSearch;
    /// The game library's identifiers with their paths. Default: the shared game library.
    std::function<void(const std::function<void(const QString &identifier, const QSet<QString> &paths)> &visitor)> enumerateSteamIds;
    /// Preloads the 32-bit-only answers of found applications. Default: the shared collector.
    std::function<void(const QStringList &paths)> loadArchitectures;
    /// One line of the scan's status history. Default: the shared status history.
    std::function<void(const QString &status)> updateStatus;
    /// The extensions manager looks into an application for browser extensions. Default: nothing.
    std::function<void(const QString &appPath)> findSafariExtensionsForAppPath;
    /// The user's skip list as a tree. Default: the shared skip-list manager builds it.
    std::function<std::shared_ptr<UserBundleFilePathPrefixTree>()> buildSkipTree;
    /// The shared flag that a skipped application was met. Default: the shared skip list.
    std::function<void(const QString &path)> onSkippedWithPath;
    /// The identifiers the knowledge base's normaliser changed. Default: the shared record.
    std::function<QStringList()> changedBundleIds;
    /// The rules the bundle tree decides system domains by. Default: the standard rules.
    std::shared_ptr<const BundleTreeRules> treeRules;
    /// The user's home folder (its "Desktop" holds the aliases read). Default: the paths
    /// generator's.
    QString homeDirectory;
    /// How long the result distribution waits for the main queue to take the results over.
    qint64 resultsWaitMs = 10000;
    /// The running suite's own bundle identifiers: their domains (and those below them) are never
    /// reported as remains. Default: the main application's, its menu-bar helper's, its
    /// monitor's and its privileged helper's.
    QStringList ownBundleIdentifiers;

    [[nodiscard]] DependenciesTreeSeparatorServices withDefaults() const;
};

/// The separation engine: decides which found files belong to which application. It keeps a
/// bundle tree whose nodes are the components of identifiers (com → com.acme → com.acme.editor,
/// plus a "custom" branch), hangs every found application on the node of its identifier and
/// every file found in the Library folders on the node of the application it belongs to, then
/// walks the tree and reports each application's files, or each deleted application's remains,
/// to its delegate; finally it turns the scan's application groups into group entries.
///
/// Threads: every run happens on the working queue its caller sets; the knowledge base's search
/// rules reach it from their own threads one call at a time through the locking proxy. Other
/// threads read it only while it is usable: `isCanBeUsed` is atomic, a run turns it off under
/// the write side of a reader-writer lock before changing anything and on at its end, and
/// `getTreeForDomainIdentifier`, `allSeparatedBundles` and `readSeparationState` read under the
/// read side and answer none during a run.
///
///     auto engine = DependenciesTreeSeparator::RecreateInstance();
///     queue.async([=] {
///         engine->setWorkingQueue(queue);
///         engine->prepareForScan();
///         engine->changeSkipUniqueIdentifiers(skipped);
///         engine->tryToFindDependenciesUsingDelegate(delegate);
///     });
class DependenciesTreeSeparator final : public AppsSearcherDelegate,
                                        public BundleTreeListener,
                                        public KnowledgeBaseSeparator,
                                        public std::enable_shared_from_this<DependenciesTreeSeparator>
{
    struct Private
    {
    };

public:
    using Services = DependenciesTreeSeparatorServices;
    using DepItemSet = std::unordered_set<DepFileItemPtr>;
    using AliasBlock = std::function<void(const QString &path, std::int32_t type)>;

    /// Group types the engine gives items it makes itself.
    static constexpr std::int32_t kExecutablesGroup = 0;
    static constexpr std::int32_t kApplicationSupportGroup = 3;
    static constexpr std::int32_t kCrashReportsGroup = 13;
    static constexpr std::int32_t kAliasesGroup = 16;
    static constexpr std::int32_t kBrokenAliasGroup = 17;

    /// A new engine (not usable until a separation ran): the knowledge base made ready, the
    /// tree with its two sub-roots, the two separators with the name tables loaded.
    [[nodiscard]] static std::shared_ptr<DependenciesTreeSeparator> make(Services services = {});
    DependenciesTreeSeparator(Private, Services services);
    ~DependenciesTreeSeparator() override;
    DependenciesTreeSeparator(const DependenciesTreeSeparator &) = delete;
    DependenciesTreeSeparator &operator=(const DependenciesTreeSeparator &) = delete;

    // The process-wide engine (swapped under a lock).
    /// Created on first use with the shared services.
    [[nodiscard]] static std::shared_ptr<DependenciesTreeSeparator> GetInstance();
    /// The shared engine when one was made, else null (makes none).
    [[nodiscard]] static std::shared_ptr<DependenciesTreeSeparator> currentInstance();
    /// A new engine replaces the shared one; the scanning-directory listener carries over.
    static std::shared_ptr<DependenciesTreeSeparator> RecreateInstance();
    /// The scanning-directory listener of the shared engine, and of the first one made when none
    /// exists yet: a view that waits for the scan sets it without making an engine.
    static void setSharedScanningDirectoryNameListener(const std::weak_ptr<ScanningDirectoryNameListener> &listener);
    /// The services of engines made by `GetInstance` and `RecreateInstance` (start-up wiring, tests).
    static void setSharedServices(Services services);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasSharedServices();
    /// The services set last by `setSharedServices` (defaults where none was set).
    [[nodiscard]] static Services sharedServices();
    /// How often, since the process started, the judgement of the files' owners weighed one
    /// product's names against one item's name: it grows with the items and the products that
    /// share a name with each, not with every product.
    [[nodiscard]] static std::uint64_t nameComparisons();
    /// Replaces the shared engine (tests; null: a new one on next use).
    static void setShared(std::shared_ptr<DependenciesTreeSeparator> engine);

    // Set-up of a run (on the working queue).
    void setWorkingQueue(const platform::DispatchQueue &queue);
    [[nodiscard]] platform::DispatchQueue getWorkingQueue() override;
    /// A new empty bundle group tree.
    void prepareForScan();
    /// A new skip tree from the user's skip list and the skipped leftovers' unique identifiers.
    void changeSkipUniqueIdentifiers(const QStringList &skipUniqueIdentifiers);
    /// The model the application groups are made in (held weakly); none: no group entries.
    void setAppsModel(const SeparationAppsModelPtr &model) { m_appsModel = model; }
    void setScanningDirectoryNameListener(const std::weak_ptr<ScanningDirectoryNameListener> &listener);
    [[nodiscard]] std::shared_ptr<ScanningDirectoryNameListener> scanningDirectoryNameListener() const;

    // The two runs.
    /// Full scan: the application search, then the search steps.
    void tryToFindDependenciesUsingDelegate(const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate);
    /// Refresh on the same tree with the applications the user added.
    void addUserSelectedApps(const QStringList &paths, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &usingDelegate);
    void dropUserSelectedApp(const QString &path);
    [[nodiscard]] bool isUserSelectedPath(const std::optional<QString> &path) const;
    [[nodiscard]] bool isNewUserSelectedPath(const std::optional<QString> &path) const;

    // What other threads may ask.
    [[nodiscard]] bool isCanBeUsed() const { return _isCanBeUsed.load(); }
    /// Turns the engine off under the write side of its lock.
    void markAsCannotBeUsed();
    /// The node of the identifier without creating it; null while the engine is not usable.
    [[nodiscard]] BundleTreeNodePtr getTreeForDomainIdentifier(const DomainIdentifierPtr &identifier) const;
    /// Every application bundle that reached the tree in this scan; empty while not usable.
    [[nodiscard]] std::vector<SeparatedBundleItemPtr> allSeparatedBundles() const;

    /// What the support report reads of the last separation.
    struct SeparationState
    {
        RootTreeNodePtr rootTree;
        std::shared_ptr<UserBundleFilePathPrefixTree> skipTree;
        QStringList skipUniqueIdentifiers;
        std::vector<std::shared_ptr<AppsGroupInfo>> createdGroups;
        const DepItemSet *systemItems = nullptr;
        const SeparatorMultimap<DepFileItem> *partlyNotProcessedItems = nullptr;
        const DepItemSet *fullyNotProcessedItems = nullptr;
        const std::unordered_set<FileItemPtr> *savedFileItems = nullptr;
        std::vector<std::pair<QString, std::int32_t>> aliases;
    };
    /// Calls `reader` under the read side of the lock when the engine is usable; false (and no
    /// call) while a run changes it.
    bool readSeparationState(const std::function<void(const SeparationState &state)> &reader) const;
    /// The support report's texts of the last separation; those of empty inputs while a run
    /// changes the engine.
    [[nodiscard]] SeparationReportTexts reportTexts() const;

    // The tree (working queue).
    [[nodiscard]] BundleTreeNodePtr getTreeWithDomainIdentifier(const DomainIdentifierPtr &identifier, bool createIfNotExist);
    /// KnowledgeBaseSeparator: the node, created when missing.
    std::shared_ptr<KnowledgeBaseDomainNode> createDomainWithIdentifier(const DomainIdentifierPtr &identifier) override;
    [[nodiscard]] BundleTreeNodePtr createDomainNodeWithIdentifier(const DomainIdentifierPtr &identifier)
    {
        return getTreeWithDomainIdentifier(identifier, true);
    }
    [[nodiscard]] const RootTreeNodePtr &rootTreeElement() const { return m_rootTreeElement; }
    [[nodiscard]] std::shared_ptr<BundleGroupTree> bundleGroupTree() const;
    [[nodiscard]] std::vector<std::shared_ptr<AppsGroupInfo>> createdGroups() const;
    [[nodiscard]] bool isSkipPath(const QString &path) const;
    [[nodiscard]] bool isSkipDomainIdentifier(const DomainIdentifierPtr &identifier) const;
    /// False for an empty path; otherwise remembers the alias (type 16 or 17).
    bool addAliasPath(const QString &path, int type) override;
    void enumerateAliasesWithBlock(const AliasBlock &block) const;
    void prepareForStartFindAllDependenciesFiles();

    // AppsSearcherDelegate (working queue).
    void onFoundAppsPaths(const QStringList &paths) override;
    void onFoundBundleIdItems(const QList<BundleIdItemPtr> &items) override;
    void onFoundBundleIdItem(const BundleIdItemPtr &item);
    /// The identifiers met without a top domain, with their vendor's where one is known, once
    /// every identifier is in (the search steps' start).
    void addIdentifiersWithoutTopDomain();
    void onStartScanningPath(const QString &path) override;
    void onAppsSearchComplete() override;

    // Registering applications.
    /// Registers the enclosing bundle first; a file name of group type −1 is not registered.
    void addBundleWithPath(const QString &path);
    /// One registration of a bundle read ahead of it: the item (null: nothing to register) and
    /// the domain its Info.plist names, as registering would read them.
    struct PreparedBundle
    {
        QString path;
        BundleDepFileItemPtr item;
        DomainIdentifierPtr domain;
    };
    /// Registers one bundle read ahead (its enclosing bundle was registered before it).
    void addPreparedBundle(const PreparedBundle &prepared);
    /// The bundle item of an application path, read from the disk; needs no engine state.
    [[nodiscard]] BundleDepFileItemPtr makeBundleItem(const QString &path) const;
    /// Every registration `addBundleWithPath` makes for the paths, in its order (an enclosing
    /// bundle before what it holds, and again for each path inside it), not read yet.
    [[nodiscard]] static std::vector<PreparedBundle> registrationsFor(const QStringList &paths);
    /// Reads one registration's bundle item and domain; needs no engine state, so registrations
    /// are read side by side, also beside addPreparedBundle of earlier ones.
    void prepareBundle(PreparedBundle &registration) const;
    void processAppInfo(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree);
    [[nodiscard]] bool isCanShowAppWithInfo(const BundleDepFileItemPtr &item) const;
    [[nodiscard]] bool isCanShowSafariExtensionOfInfo(const BundleDepFileItemPtr &item) const;

    // BundleTreeListener.
    void onAddedSubBundleTree(const BundleTreeNodePtr &node) override;
    void onAddedBundleDepItem(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree) override;

    // The search steps of one separation.
    void findAllDependenciesAndAddItToDelegate();
    /// The names of the bundles inside installed applications (helpers, front ends, helper
    /// processes in a framework folder) name the outermost installed application, for the
    /// crash reports its helpers' processes leave.
    void registerNestedApplicationNames();
    /// What an installed application names as its own under other identifiers: the vendor's
    /// identifiers its Info.plist names, the labels of the launch jobs whose program lies in its
    /// bundle or that name it as their associated bundle. Each such identifier that one
    /// application names is contained in it (its files follow it as a nested bundle's do); each
    /// such launch job's file goes to it.
    void attachNamedHelpers();
    /// What no separator placed and whose name is a deleted product's, as its identifier spells
    /// it ("Amazing Music" of "com.amazing.music", "DeskTool" of "com.acme.DeskTool", "Tool" of
    /// "com.acme.Tool3"), goes to that product: only where the name names one product of one
    /// vendor, and no node of an installed application. A name that is also a maker's with
    /// installed applications goes to that maker instead.
    void placeUnplacedByProductName();
    /// The name an unplaced file goes by: without a dot file's leading dot, a log's mark of a
    /// previous copy (".old", ".1") and its last extension ("kodi.old.log": "kodi"); nothing for a
    /// crash report.
    [[nodiscard]] static QString nameOfUnplacedFile(const DepFileItem &item);
    /// What no separator placed with the name `nameOf` gives it, by path, where that name has four
    /// characters or more (not in the skip list); the names also into `names`.
    [[nodiscard]] std::vector<std::pair<DepFileItemPtr, QString>>
    unplacedItemsNamed(const std::function<QString(const DepFileItem &)> &nameOf, QSet<QString> &names) const;
    /// What no separator placed and whose name is one identifier's component with a short word
    /// glued on or off ("WaveboxApp", "slobs-client", "xbar" of "com.xbarapp", "bruno" of
    /// "com.usebruno"), or a product's component after its maker's name or first word ("Tencent
    /// Lemon", "Waves Central" of "com.WavesAudio.central"), goes to that identifier's node: an
    /// installed application's, or a deleted product's its files or a strong reference show.
    /// A name of fewer than four letters, or one that several identifiers give, names no one.
    void placeUnplacedByGluedName();
    /// What no separator placed and whose name (`nameOfProductIn`), a version at its end aside,
    /// is a deleted product's own component ("OpenRCT2", "DevUtils" of "tonyapp.devutils",
    /// "Writer2024.3" of "com.acme.writer") goes to that product: only a product a strong
    /// reference or a file named by its whole identifier shows, where every identifier giving
    /// the name is that one product (its maker's and its own names alike under other top
    /// domains) and no installed application's name or identifier gives it.
    void placeUnplacedByDeletedProductName();
    /// What no separator placed in the user's Preferences, Caches, HTTP storage or web data
    /// named by an identifier of a top domain and a product only ("org.cryptomator.plist",
    /// "Caches/io.acme"): the identifier's own node (made where none was), an application that
    /// ran under it; never one whose product holds an installed application's name or is held
    /// in it.
    void placeUnplacedTwoPartIdentifiers();
    /// A launch job no separator placed whose label is an identifier of a maker and a product
    /// and whose program lies in an application bundle of that product's name that is gone
    /// ("com.acme.tool.agent" running "/Applications/Tool.app/…"): a deleted product's, on the
    /// node of the label's maker and product (made where none was); never one whose product holds
    /// an installed application's name or is held in it.
    void placeUnplacedLaunchJobsOfGoneApplications();
    /// The records of a maker's identifier that is another of its identifiers' product name with a
    /// role glued on ("com.acme.NotesAgent" beside "com.acme.Notes3"), or that the other is with a
    /// word of its bundle glued on ("com.acme.Notes" beside "com.acme.NotesApp"), on that
    /// product's node: one product, not two. Only where one identifier of the maker fits, neither
    /// holds an application, and neither name holds an installed application's name or is held in it.
    void joinGluedIdentifiersToTheirProduct();
    /// What a maker's node holds that is named by the maker's identifier and a product's name
    /// ("com.acme.notes.host.json" on "com.acme" beside "com.acme.notes3"), on that product's
    /// node: the one product of the maker of that name, with its version or without, that holds
    /// no application; never a name that holds an installed application's name or is held in it.
    void placeMakersRecordsNamedByTheirProduct();
    /// What no separator placed that is a crash reporter's folder named by a product's identifier
    /// with one more component ("com.acme.notes.Widget"), on that product's node: one an
    /// application ran under or one whose application the scan found; never a vendor's node.
    void placeUnplacedCrashRecordsOfAPart();
    /// What a maker's node holds that is a record an application keeps under its identifier,
    /// named by the maker's name without its top domain and one product ("maker.Notes.plist" on
    /// "de.maker"), or by the maker's whole identifier and one product ("Caches/com.maker.Notes"),
    /// on that product's node below the maker (made where none was): each of the maker's gone
    /// products is one, not the maker's. While an application lies below the maker, only the
    /// second, for a product another identifier of the maker names with a role glued on
    /// ("com.maker.NotesUpdate"); never a product whose name holds an installed application's
    /// name or is held in it.
    void placeMakersRecordsOfAProductOnItsNode();
    /// What no separator placed that is a record an application keeps under an identifier of one
    /// word (its preferences, saved state, list of recent documents, caches, HTTP storage, web
    /// data, container: "inkwell.savedState"), on that identifier's node where it is a deleted
    /// product's: one an application ran under, or one its remains were found by the name of;
    /// never one whose name holds an installed application's name or is held in it.
    void placeUnplacedRecordsOfOneWordIdentifiers();
    /// True when a file on the node itself is named by its whole identifier (its preferences,
    /// saved state, caches).
    [[nodiscard]] static bool isNamedByItsOwnIdentifier(const BundleTreeNode &node);
    /// True when the node or one below it holds an application found on the disk (shown or
    /// skipped).
    [[nodiscard]] static bool holdsAnApplication(const BundleTreeNode &node);
    /// The product's name an item's name gives: a crash report's process, a help book's
    /// application ("TextMate Help*2.0" of the help viewer's cache), else its name without its
    /// extension.
    [[nodiscard]] static QString nameOfProductIn(const DepFileItem &item);
    /// What no separator placed and whose name is an installed application's whole name (its
    /// bundle's, its own folder's, the product its package receipt names, an identifier of one
    /// word), or that name with a part's or a settings file's word or a major version after it
    /// ("WaveboxApp", "stremio-server", ".rstudio-desktop", ".kdiff3rc", "SonosV2"), goes to that
    /// application: only where no other installed application's name begins it, and the name has
    /// four letters or more. In a folder named as an installed application's maker, a folder
    /// named as the application goes to it (`placeInstalledFoldersInMakersFolder`).
    void placeUnplacedByInstalledNameWithMore();
    /// What no separator placed right in two or more kinds of places of the user's Library
    /// (Application Support, Caches, Logs, Preferences, HTTP storage, web data, saved state,
    /// containers) or of the home's folders of an application's own ("~/.name", "~/.config/name",
    /// "~/.cache/name", "~/.local/share/name") under one name with no dot, of four letters or
    /// more ("Acme Sync" in Application Support and Logs), is a deleted product's remains, one
    /// entry of that name: never where the name is like anything installed goes by
    /// (`isNamedLikeInstalledSoftware`).
    void placeUnplacedByNameInSeveralPlaces();
    /// What no separator placed, wherever it lies, whose name with no dot is the name the remains
    /// found so far of one deleted product go by (its own identifier component, that without the
    /// release channel or version glued to its end, or the name of a file or folder already placed
    /// there by name; a product a strong reference shows, before any file), whole or as its first
    /// words with more after
    /// them ("paperleaf-reader" beside the remains of "xyz.paperleaf.Paperleaf", "Quarry Backup"
    /// beside those holding "Application Support/Quarry"), goes to those remains: never where the
    /// name is like anything installed goes by (`isNamedLikeInstalledSoftware`), nor where the
    /// name names remains of two products.
    void placeUnplacedByNameOfFoundRemains();
    /// Places a crash report or crash record by the process name its file name begins with
    /// ("<process>_<date>_<host>.ips", "<process>_<host id>.plist"): an application's or a
    /// helper's in it; failing that, a helper's role taken off ("<process> Helper (Renderer)");
    /// failing that, the one domain whose own name is the process's (a deleted product's). A
    /// name several applications carry, or a word of a name, names no one.
    void separateByProcessName(const DepFileItemPtr &item);
    /// An updater's log of a name that names no one ("ShipIt_stdout.log", "…_stderr.log").
    [[nodiscard]] static bool isUpdaterLog(const DepFileItem &item);
    /// Places an updater's log on the product whose identifier its first line names (a domain
    /// below a vendor); unplaced otherwise.
    void separateUpdaterLog(const DepFileItemPtr &item);
    /// The node a process name names (through the bundles nested in an application, the
    /// application's); none when no application has the name; null when several do.
    [[nodiscard]] std::optional<BundleTreeNodePtr> nodeOfProcessName(const QString &process) const;
    void reseparateGroupItems();
    void moveSubAppsDomains();

    // Placing found items (true: placed, or recorded as a system item).
    bool addDepItem(const DepFileItemPtr &item);
    bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &withParentDepItem, bool withSystemOverride,
                    const DomainIdentifierPtr &domainIdentifier);
    bool separatorAddSystemDepItem(const DepFileItemPtr &item);
    bool separatorAddDepItem(const DepFileItemPtr &item, const DepFileItemPtr &withParentDepItem);
    bool separatorAddDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &toDomainIdentifier);
    void separatorSaveFileItemsTree(const FileItemPtr &root);

    // SearchRuleSeparator: the search rules' reports (through the locking proxy).
    void saveFileItemsTree(const FileItemPtr &root) override { separatorSaveFileItemsTree(root); }
    bool addSystemDepItem(const DepFileItemPtr &item) override { return separatorAddSystemDepItem(item); }
    bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &domainIdentifier) override
    {
        return separatorAddDepItem(item, domainIdentifier);
    }
    bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent) override { return separatorAddDepItem(item, parent); }

    bool separateDepItemUsingKnowledgeBase(const DepFileItemPtr &item);
    /// By name and domain: full name, full domain, part domain, part name.
    void separateDepItem(const DepFileItemPtr &item);
    /// True for an entry of the home folder itself or of its ".config", ".cache", ".local/share"
    /// or "Library" folder.
    [[nodiscard]] bool isHomeFolderEntry(const QString &path) const;
    bool separatePackageDepItem(const DepFileItemPtr &item);
    /// What a receipt's bill of materials shows of the application bundles its package installed.
    struct ReceiptBill
    {
        /// The one installed application whose bundle the bill lists (or a path inside it).
        DomainIdentifierPtr installed;
        /// Else the name of the one application bundle it lists that is on the disk no more.
        QString deletedBundleName;
    };
    /// The bill of the receipt at `receipt` (its path without ".plist" or ".bom"): read once a run,
    /// with the receipt's install prefix; nothing when either file cannot be read, when it lists
    /// bundles of two installed applications, or no application bundle.
    [[nodiscard]] const ReceiptBill &receiptBill(const QString &receipt);
    /// The products the receipts read this run name, by the alphanumeric last component of the
    /// receipt's identifier without "pkg" ("com.maker.pkg.MakerTool": "makertool"), with the
    /// installed application whose bundle the bill lists (null for a name two give).
    [[nodiscard]] QHash<QString, DomainIdentifierPtr> receiptProductNames() const;
    /// A receipt goes with the installed application whose bundle its bill lists. False: the bill
    /// names none.
    bool separateReceiptOfInstalledApplication(const DepFileItemPtr &item, const QString &receipt);
    /// A receipt whose bill lists only the bundle of an application that is gone, and that its
    /// identifier ties to no node: with that product's remains where the bundle's name ties them
    /// (never an installed application's node), else a remain of its own under `product`, its
    /// identifier without the packaging word (two components at least).
    bool separateReceiptOfDeletedApplication(const DepFileItemPtr &item, const QString &receipt, const QString &product);
    /// A package receipt ("<package id>.plist", ".bom") by its package identifier without its
    /// "pkg" components, where that names a node: "com.acme.pkg.notes" is "com.acme.notes"'s.
    bool separatePackageReceipt(const DepFileItemPtr &item);
    bool separateDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &toDomainIdentifier);
    void separateDepItemAsSystem(const DepFileItemPtr &item);
    /// ".DS_Store" or ".localized", ignoring case.
    [[nodiscard]] static bool isSystemDepItem(const DepFileItem &item);
    /// Has a file item that exists.
    [[nodiscard]] static bool isCanAddDepItem(const DepFileItem &item);
    void tryReseparateUnusedItems();

    [[nodiscard]] const DepItemSet &systemItems() const { return m_arrSystemItems; }
    [[nodiscard]] const DepItemSet &fullyNotProcessedItems() const { return m_arrFullyNotProcessedItems; }
    [[nodiscard]] const SeparatorMultimap<DepFileItem> &partlyNotProcessedItems() const { return m_arrPartlyNotProcessedItems; }
    [[nodiscard]] const std::unordered_set<FileItemPtr> &savedFileItems() const { return m_arrSavedFileItems; }

    // The result distribution and the application groups.
    /// Notes files of the node's entry that may be another product's (nothing for none).
    void noteUncertain(const BundleTreeNode &owner, const DepItemSet &files, const QString &note) const;
    /// Takes out of `files` the folders given to the application at `appNode` by their name that
    /// hold one named by another identifier, and notes them uncertain under it.
    void keepApartFoldersOfOtherIdentifiers(BundleTreeNode &appNode, DepItemSet &files) const;
    /// Whether an entry's name is a reverse-domain identifier other than the application's own
    /// `ownIdentifier` (lower case), or one above or below it.
    [[nodiscard]] static bool namesAnotherIdentifier(const QString &name, const QString &ownIdentifier);
    /// Reports as its own each folder inside a folder noted uncertain for an installed
    /// application (its maker's) that is named as that application, a version after the name or
    /// not ("JetBrains/Writerside2024.3" of installed Writerside); the uncertain folder is then
    /// listed around it.
    /// Returns the entries it gave by the folder they lie in, each with its application's
    /// identifier.
    std::map<QString, QHash<QString, QString>> reportInstalledFoldersInsideUncertain(const platform::DispatchGroup &dispatchGroup) const;
    /// Notes files a vendor's installed products share as uncertain in each of them, with their
    /// names.
    void noteSharedByInstalled(const BundleTreeNode &vendor, const DepItemSet &files) const;
    /// The items a name matched only in an installed edition, still placed nowhere: uncertain in
    /// the plain product's remains when its identifier shows it was there, else in the edition's.
    void noteEditionOnlyMatches();
    /// Reports every noted uncertain file in its entry's uncertain group, with its reason.
    void reportUncertain(const platform::DispatchGroup &dispatchGroup);
    /// The display name of the node's first visible application, else its level name.
    [[nodiscard]] static QString applicationNameOf(const BundleTreeNode &node);
    /// An identifier as the files named by it write it ("com.other.VaultWorkbench" of
    /// "…/com.other.VaultWorkbench.savedState"): the first spelling with a capital, in the order
    /// of the paths; else the identifier as given.
    [[nodiscard]] static QString identifierAsWritten(const QString &identifier, QStringList paths);
    /// Moves the files of each domain named by a release channel ("….beta") into the installed
    /// edition of that channel of a product it lies below, before the results are handed out.
    void moveEditionsToTheirApplications();
    void addAllDependendenciesUsingDelegate();
    void addAllDependenciesFromTree(const BundleTreeNodePtr &tree, bool hideLeftovers, const platform::DispatchGroup &dispatchGroup);
    /// Drops folders inside other folders of the set and files inside any folder of it; bundle
    /// items always stay.
    [[nodiscard]] static DepItemSet removeDoubleContentFromDependenciesSet(const DepItemSet &set);
    /// The group entries of the scan's application groups (main thread).
    void createAppGroups();

    [[nodiscard]] std::shared_ptr<DependenciesTreeSeparatorDelegate> delegate() const { return m_pDelegate.lock(); }
    [[nodiscard]] const Services &services() const { return m_services; }

private:
    void status(const QString &text) const;
    /// Turns the engine off before a run changes anything.
    void beginRun();
    /// Starts the search rules' walks of this run (once per run), so that they go on while the
    /// applications found are registered; their findings reach the engine in the search steps.
    void startRulesAhead();
    /// While a walk gathers proposals, keeps the files for the judgement (`judgeProposals`);
    /// otherwise hands them to the delegate (`deliver`).
    void report(const DepItemSet &items, const DomainIdentifierPtr &domain, bool skipLeftover,
                const platform::DispatchGroup &dispatchGroup) const;
    /// The files as the delegate takes them: one copy a path, in one order.
    void deliver(const DepItemSet &items, const DomainIdentifierPtr &domain, bool skipLeftover,
                const platform::DispatchGroup &dispatchGroup) const;
    /// The one judgement over every proposal of a walk: for each file, every product with a claim
    /// on it and by what (`SeparationClaims`); a file stays with the product that proposed it only
    /// where that product's claim outranks every other, goes to the installed application whose
    /// claim outranks every other, and is otherwise uncertain for each installed claimant with the
    /// others named. Among deleted products alone the proposals stand.
    void judgeProposals(const platform::DispatchGroup &dispatchGroup);
    /// The installed applications the judgement weighs, read at the start of a walk.
    void prepareJudgement();
    /// True when the judgement can only leave the files with the domain that proposed them (not an
    /// application's, or all records named by the installed application's own identifier): they
    /// are handed out at once.
    [[nodiscard]] bool isDecidedAsProposed(const DepItemSet &files, const DomainIdentifierPtr &domain) const;

    /// A plain file among the executables of an entry that no installed application is (a
    /// privileged helper tool its deleted application left) makes the entry an application only
    /// while a launch job runs it; otherwise it is handed out as one of the entry's remains.
    void handOutUnlaunchedToolsAsRemains(std::vector<DepFileItemPtr> &files, const DomainIdentifierPtr &domain) const;
    /// Starts reading side by side, in the background, the entries that can be an identifier
    /// (shown, two dots, no space) of the folders on the tree placed by a name (a rule judges such
    /// a folder by the identifiers it holds when the results are decided);
    /// `identifierShapedEntriesOfFolder` answers from them until `dropFolderEntriesAhead`.
    void readFolderEntriesAhead();
    void dropFolderEntriesAhead();
    /// The shown entries of the folder at `path` with two dots and no space in their names, from
    /// those read ahead where the folder's are.
    [[nodiscard]] QStringList identifierShapedEntriesOfFolder(const QString &path) const;
    /// The launch jobs the scan found (their property lists), by path.
    [[nodiscard]] std::vector<DepFileItemPtr> launchJobItems() const;
    /// A launch job's property list, read whole up to a limit; none when it cannot be read.
    [[nodiscard]] static std::optional<QVariantMap> readLaunchJob(const QString &path);
    /// The program a launch job runs: its "Program", else the first of its "ProgramArguments".
    [[nodiscard]] static QString programOfLaunchJob(const QVariantMap &job);
    /// A node's own files are reported under its own domain: it is clean and holds a visible
    /// application, or a strong reference and no skipped application.
    /// True for a node of one of the suite's own identifiers or below one.
    [[nodiscard]] bool isOwnSuiteNode(const BundleTreeNode &node) const;
    /// True for a branch of a vendor the vendor's applications do not decide: a bundle
    /// identifier's, with no application of any kind on it, neither the system's nor the suite's.
    [[nodiscard]] bool isAnotherProductCandidate(const BundleTreeNode &node) const;
    /// True when the one strong reference of the branch at `tree` is another node whose files
    /// moved into an application elsewhere (a bundle nested in it).
    [[nodiscard]] static bool isMovedIntoAnotherApplication(const BundleTreeNode &tree, const BundleTreeNodeStatistics::NodeSet &strong);
    /// Takes out of `files` the files of the branch's nodes that are actually system (judged
    /// without the "Display System Applications" setting), except those of the node
    /// `application` and below it: the system's items are neither remains nor another
    /// application's.
    void takeOutSystemBranches(BundleTreeNode &node, const BundleTreeNode *application, DepItemSet &files) const;
    /// Adds the files of the node and the nodes below it, leaving out the suite's own domains.
    void addRemainsToSet(BundleTreeNode &node, DepItemSet &set) const;
    [[nodiscard]] static bool reportsOwnFiles(const BundleTreeNode &node, const BundleTreeNodeStatistics &own, bool clean);
    void reportOwnFilesOfNode(const BundleTreeNodePtr &node, const DepItemSet &files, std::size_t visible,
                              const platform::DispatchGroup &dispatchGroup);

    // Ownership beside an installed application. Below a vendor, an item goes to the remains of
    // a deleted product only with positive evidence that the product is gone; what only the
    // vendor's name or an identifier of the vendor ties to the installed application goes with
    // it only while nothing says another product of the vendor was ever there.
    /// How a branch beside the one installed application of a vendor is decided.
    enum class BesideApplication {
        application, ///< the application's own: it is named after it, alone or with a service role
        product,     ///< another product shown to be one: decided as a node of its own
        component,   ///< a component the vendor's products share (listed, or named after its role)
        uncertain,   ///< an identifier of the vendor and nothing more: no one's
    };
    [[nodiscard]] BesideApplication classifyBesideApplication(const BundleTreeNode &node, const QStringList &appNames) const;
    /// Positive evidence that a branch is a product of its own: an application bundle or a
    /// strong application reference (a container) on it, or a product's name its files give (a
    /// folder placed by the name, the bundle name its saved state or preferences state) that is
    /// neither a service role's nor an installed application's.
    [[nodiscard]] bool hasProductEvidence(const BundleTreeNode &node) const;
    /// True when the only thing a branch holds is one record that an application ran under its
    /// identifier (a saved state, a container, a recent-documents list) and no bundle: beside the
    /// vendor's one installed application that shows a process ran, not that it was another
    /// product than the installed one under an identifier of its own (an extension's container,
    /// a helper application's saved state).
    [[nodiscard]] static bool holdsOnlyOneRecord(const BundleTreeNode &node);
    /// True when a branch of a product's own name, unlike every installed name in `appNames`,
    /// holds two kinds of the records an application keeps under its own main bundle's
    /// identifier (in two places of the Library that hold a process's records: its caches, HTTP
    /// storage, web data, container, saved state, list of recent documents, …): an application
    /// of that identifier ran, and none installed carries it.
    [[nodiscard]] bool ranAsAnotherApplication(const BundleTreeNode &node, const QStringList &appNames) const;
    /// The places of the user's Library the knowledge base names, and what each holds.
    [[nodiscard]] LibraryPlacesPtr libraryPlaces() const;
    /// True when a branch holds a saved application state named by the identifier of the node it
    /// lies on (only an application writes one, under its own bundle's identifier) and that
    /// identifier is an installed application's of the maker with another component between
    /// the maker and the product ("org.acme.tool-stable.tool" beside installed
    /// "org.acme.tool-devel.tool"): another installation of the product ran, and is gone.
    [[nodiscard]] static bool savedStateOfAnotherInstallation(const BundleTreeNode &node);
    /// Takes all of `files` out when the branch of remains at `tree`, below a vendor with
    /// installed applications, holds only one record (`holdsOnlyOneRecord`), and notes them
    /// uncertain in each of those applications.
    void keepApartOneRecordBesideInstalled(BundleTreeNode &tree, DepItemSet &files) const;
    /// Takes all of `files` out when the maker of the remains at `tree`, of a country's domain
    /// ("pfu" of "jp.co.pfu"), is named as a division in the identifier of exactly one installed application
    /// ("com.fujitsu.pfu.scanner"), and notes them uncertain in it.
    void keepApartDivisionOfInstalled(BundleTreeNode &tree, DepItemSet &files) const;
    /// True when all a branch holds is one preferences file.
    [[nodiscard]] static bool holdsOnlyPreferences(const BundleTreeNode &node);
    /// The application's names with a trailing version taken off ("spyder" of "Spyder-6",
    /// "Spyder 6"), added to `appNames`: a version is the product's own.
    static void addNamesWithoutVersion(QStringList &appNames);
    /// True when `node` ran as an application of its own (a strong reference) and its name is
    /// the installed `application`'s with another number at its end or without it
    /// ("com.acme.notes" beside "com.acme.notes2"): another release of the product, installed
    /// on its own and deleted since.
    [[nodiscard]] static bool isAnotherReleaseOfApplication(const BundleTreeNode &node, const BundleTreeNode &application);
    /// True when `node` is another release of one of the applications installed beside it
    /// below `vendor`.
    [[nodiscard]] static bool isAnotherReleaseOfAnApplication(const BundleTreeNode &node, const BundleTreeNode &vendor);
    /// True when `node` is another release of an application the user skipped among `stats`'
    /// skipped ones: not the skipped application's own.
    [[nodiscard]] static bool isAnotherReleaseOfSkipped(const BundleTreeNode &node, const BundleTreeNodeStatisticsPtr &stats);
    /// True when a node beside the installed `application`'s, of the alphanumeric `name`, ran as
    /// an application of its own and holds no bundle: another release of it.
    [[nodiscard]] bool releaseNamedBesideApplication(const QString &name, const DomainIdentifierPtr &application) const;
    /// The installed application a folder in a maker's folder is named as: by its whole name where
    /// one goes by it ("Diff Viewer 21" beside installed "Diff Viewer" and "Diff Viewer 21"), else
    /// by the name without a version after it ("Folx3" of installed Folx), unless a release of
    /// the whole name ran on its own beside it. Null where no installed application, or several,
    /// go by the name.
    [[nodiscard]] DomainIdentifierPtr installedNamedByFolder(const QString &entry, const QHash<QString, DomainIdentifierPtr> &byName) const;
    /// The products below a vendor with no installed application, each shown to be one by a
    /// strong application reference or by files named with its whole identifier in the places
    /// an application's process writes (its preferences, caches, saved state, containers): with
    /// two or more, each is a deleted product of its own rather than one with the vendor. A
    /// branch named like another of them with more ("notesagent" beside "notes") or after a
    /// role is none.
    [[nodiscard]] std::vector<BundleTreeNodePtr> productsOfDeletedVendor(const BundleTreeNode &vendor) const;
    /// An alphanumeric name that is neither a service role nor an installed application's.
    [[nodiscard]] bool isProductName(const QString &name) const;
    /// The node, or one above it below its vendor, is a component: the knowledge base lists it,
    /// or its name is a service role ("com.acme.updater", "com.acme.crashreporter").
    [[nodiscard]] static bool isComponentNode(const BundleTreeNode &node);
    /// Every file of the branch lies in components the knowledge base lists, and there is one.
    [[nodiscard]] static bool holdsOnlyListedComponents(const BundleTreeNode &node);
    /// Decides the branches beside the path from `tree` down to the one visible application
    /// `appNode`, and the own files of the nodes on that path above it, taking out of `files`
    /// what is not surely the application's: another product's branch (answered with the hide
    /// flag to decide it with on its own), an uncertain identifier's (no one's), a shared
    /// component's and the vendor's own items (the application's only while no other product
    /// of the vendor, shown or uncertain, is there; never remains).
    /// The own files of the plain product above an edition the application is (its remains) are
    /// taken out into `plainProducts`.
    [[nodiscard]] std::vector<std::pair<BundleTreeNodePtr, bool>>
    decideBesideApplication(const BundleTreeNodePtr &tree, const BundleTreeNodePtr &appNode, bool hideLeftovers, DepItemSet &files,
                            std::vector<std::pair<BundleTreeNodePtr, DepItemSet>> &plainProducts) const;
    /// The nodes below `node` whose own name is a release channel ("com.acme.browser.nightly"),
    /// not below one another and not moved elsewhere: other editions of the product.
    [[nodiscard]] static std::vector<BundleTreeNodePtr> editionNodesBelow(const BundleTreeNode &node);
    /// The installed edition of the channel beside or below the application
    /// ("com.acme.browser.beta", "com.acme.browserbeta" of "com.acme.browser"), shown or skipped
    /// by the user, or null.
    [[nodiscard]] static BundleTreeNodePtr editionApplicationOf(const BundleTreeNode &application, const QString &channel);
    /// Reports the branch at `child` of an application node that other applications lie below too:
    /// under the application, its editions' branches under their installed edition or as products
    /// of their own. False (nothing done) for a branch of an application, a skipped one or the
    /// system's, left to the walk.
    bool reportBelowApplication(const BundleTreeNodePtr &child, const BundleTreeNodePtr &application,
                                const platform::DispatchGroup &dispatchGroup);
    /// An item placed by its name on a maker's node (a vendor's, below its top domain) whose name
    /// is the maker's, spaces, case and a legal form ("ltd", "Inc") aside: "Many Tricks" and
    /// "Smart Code ltd" of "com.manytricks" and "com.smartcodeltd". It goes with the maker's one
    /// installed application while no other product of the maker is known; a name another
    /// identifier gives too, or a folder holding another identifier's file, is no such item.
    [[nodiscard]] bool isNamedAsItsMaker(const DepFileItem &item, const BundleTreeNode &maker, const BundleTreeNode &application) const;
    /// An application whose identifier ends in a packaging or platform word
    /// ("nl.ultimaker.cura.dmg") is the product the component before it names: an item named
    /// by that component alone ("cura"), at the product's node right above the application, is
    /// the application's.
    [[nodiscard]] static bool isNamedAsItsPackagedProduct(const DepFileItem &item, const BundleTreeNode &product, const BundleTreeNode &application);
    /// The identifiers' nodes by their own names without a legal form, and by the components
    /// below theirs of the identifiers their files are named by; made on first use in a walk.
    [[nodiscard]] const QHash<QString, std::vector<const BundleTreeNode *>> &nodesByOwnName() const;
    /// The one installed application below the vendor whose name the node's name is, alone or
    /// with a role or a version; null for none or several.
    [[nodiscard]] static BundleTreeNodePtr applicationNamedBy(const BundleTreeNode &node, const BundleTreeNode &vendor);

    /// The installed applications a branch of remains may name, gathered at the start of the
    /// walk: alphanumeric names of the visible applications and of those the user skipped (their
    /// executable and bundle names; a name two applications share maps to none), and their
    /// bundle paths, with their domains; the skipped ones' domains apart.
    struct InstalledNames
    {
        QHash<QString, DomainIdentifierPtr> byName;
        QHash<QString, DomainIdentifierPtr> byBundlePath;
        QSet<QString> skipped;
        /// Each installed application by the words that name its product: its identifier's
        /// last component and the words both its identifier and its names hold, each word's
        /// applications in the order of their identifiers.
        QHash<QString, QList<DomainIdentifierPtr>> byProductWord;
    };
    [[nodiscard]] InstalledNames gatherInstalledNames() const;
    /// The makers' nodes of the installed applications ("com.belgal" of "com.belgal.Sketch") by
    /// their alphanumeric names; null for a name two makers share.
    [[nodiscard]] QHash<QString, BundleTreeNodePtr> makersOfInstalledApplications(const InstalledNames &installed);
    /// Whatever the installed applications go by, alphanumeric, four letters or more: their
    /// names, the components of their identifiers and the words of their products, their makers'
    /// names, the names of the bundles inside them; sorted.
    [[nodiscard]] QStringList namesOfInstalledSoftware(const InstalledNames &installed);
    /// True when a shown name, or its first word of four letters or more, holds one of
    /// `installedNames` or is held in one.
    [[nodiscard]] static bool isNamedLikeInstalledSoftware(const QString &shown, const QStringList &installedNames);
    /// In a folder no separator placed that is named as an installed application's maker
    /// (`makers`: the makers' names with their installed applications), places each folder named
    /// as one of those applications, a version after the name or not, on that application
    /// ("Eltima Software/Folx3" of installed Folx, "com.eltima.Folx3").
    void placeInstalledFoldersInMakersFolder(const DepFileItem &folder, const QString &name,
                                             const std::vector<std::pair<QString, DomainIdentifierPtr>> &makers,
                                             const InstalledNames &installed);
    /// The installed applications a node of remains is named like: a vendor's node named with
    /// an installed product's word (`byProductWord`) or an installed application's whole name, or
    /// a product's node of that word holding only its roles; none for any other node.
    [[nodiscard]] QList<DomainIdentifierPtr> installedProductsNamedBy(const BundleTreeNode &node) const;
    /// A node below `vendor` is an installed application's (`installedApplicationOfNode`).
    [[nodiscard]] bool namesInstalledApplicationBelow(const BundleTreeNode &vendor) const;
    /// The installed applications (visible or skipped, not inside another, not the system's)
    /// by bundle path.
    [[nodiscard]] QHash<QString, DomainIdentifierPtr> installedApplicationBundles() const;
    /// The outermost of `installed` whose bundle is `path` or holds it.
    [[nodiscard]] static DomainIdentifierPtr installedApplicationAround(const QHash<QString, DomainIdentifierPtr> &installed, const QString &path);
    /// The installed application a node of remains belongs to: the node holds an application
    /// bundle inside an installed application's bundle, or, below a vendor, its own name is an
    /// installed application's name ("com.qtproject.QtCreator" for "Qt Creator"), or, below a
    /// framework's default identifier, or below a domain named after the application, that name
    /// with a role ("com.electron.docker-frontend", "com.dropbox.DropboxMacUpdate").
    /// Null for none; `ambiguous` is set when the name is more than one application's.
    [[nodiscard]] DomainIdentifierPtr installedApplicationOfNode(const BundleTreeNode &node, bool *ambiguous) const;
    /// A word of the node's identifier, or of one above it below its top domain, that is an
    /// installed application's whole name ("calibre" of "com.calibre-ebook.ebook-viewer"), or
    /// empty: such a node is no one's surely, and never remains while the application is there.
    [[nodiscard]] QString installedNameWordOfNode(const BundleTreeNode &node) const;
    /// Takes out of `files` the files of the branch's nodes that belong to an installed
    /// application; answers them by that application's domain (a null domain for those whose
    /// name is more than one application's: they are reported nowhere).
    [[nodiscard]] std::vector<std::pair<DomainIdentifierPtr, DepItemSet>> installedApplicationsFilesInRemains(BundleTreeNode &tree,
                                                                                                            DepItemSet &files) const;

    const Services m_services;
    InstalledNames m_installedNames;
    /// The last `gatherInstalledNames`, with what it was made from: each application and
    /// whether it was skipped and shown.
    struct InstalledNamesMade
    {
        std::vector<std::tuple<SeparatedBundleItemPtr, bool, bool>> applications;
        InstalledNames names;
    };
    mutable std::optional<InstalledNamesMade> m_installedNamesMade;
    mutable std::mutex m_installedNamesMadeLock;
    /// `nodesByOwnName` of this walk, once made.
    mutable std::optional<QHash<QString, std::vector<const BundleTreeNode *>>> m_nodesByOwnName;
    std::weak_ptr<DependenciesTreeSeparatorDelegate> m_pDelegate;
    std::atomic<bool> _isCanBeUsed{false};
    /// Readers of other threads hold the read side; a run takes the write side to turn off.
    mutable std::shared_mutex m_usableLock;
    std::optional<platform::DispatchQueue> m_pWorkQueue;
    std::shared_ptr<AppsSearcherBase> m_pAppsSearcher;
    bool m_rulesStartedAhead = false; // in this run; on the working queue
    /// By path: every walk over them goes in one order whatever the run.
    QMap<QString, SeparatedBundleItemPtr> m_arrAllAddedApps;
    /// Files the evidence splits between an entry and another product: reported in the entry's
    /// uncertain group with the reason once the walk has handed out the rest.
    struct UncertainFiles
    {
        DomainIdentifierPtr owner;
        DepItemSet files;
        QString note;
        bool skip = false;
    };
    mutable std::vector<UncertainFiles> m_uncertain;
    /// What the walk's rules proposed, in the walk's order, while it gathers (see `report`).
    struct Proposal
    {
        DepItemSet files;
        DomainIdentifierPtr domain;
        bool skip = false;
        bool delivered = false; ///< handed out as proposed, while the walk went on
    };
    mutable std::optional<std::vector<Proposal>> m_proposals;
    /// The installed applications the judgement weighs, by their makers ("com.acme").
    QHash<QString, QStringList> m_judgedInstalled;
    /// Items a name matched only in an edition whose word the name lacks ("Microsoft Edge" and
    /// the installed "Microsoft Edge Beta"), with those editions' nodes.
    std::vector<std::pair<DepFileItemPtr, std::vector<BundleTreeNodePtr>>> m_editionOnlyMatches;
    /// Found identifiers that begin with no top domain, decided when the search steps start.
    std::vector<BundleIdItemPtr> m_identifiersWithoutTopDomain;
    void addFoundBundleIdItem(const BundleIdItemPtr &item);
    /// Bundles found inside other applications (a framework folder's included): not
    /// applications of their own, their names are their application's.
    std::vector<BundleDepFileItemPtr> m_nestedBundles;
    /// The node of each nested bundle's own identifier → its installed application's node.
    QHash<const BundleTreeNode *, BundleTreeNodePtr> m_nestedOwners;
    /// The receipts' bills read in this run, and the installed bundles they are judged by.
    QHash<QString, ReceiptBill> m_receiptBills;
    std::optional<QHash<QString, DomainIdentifierPtr>> m_receiptInstalledBundles;
    /// The programs the launch jobs of this run name (physical paths), read once a tool asks.
    mutable std::optional<QSet<QString>> m_launchedPrograms;
    /// The program each launch job read while the helpers were attached names, by the job's
    /// path (empty for a job that could not be read), so that no job is read twice in a run.
    QHash<QString, QString> m_launchJobPrograms;
    /// The identifier-shaped entries of folders read ahead, by the folder's path, once read.
    std::shared_future<std::shared_ptr<const QHash<QString, QStringList>>> m_folderEntriesAhead;
    QSet<QString> m_arrNewUserSelectedApps;
    QSet<QString> m_arrUserSelectedApps;
    mutable std::mutex m_selectedLock; // guards the two user-selected sets (the skip list drops from the main thread)
    std::unique_ptr<SeparatorByDomain> m_pSeparatorByDomain;
    std::unique_ptr<SeparatorByName> m_pSeparatorByName;
    DepItemSet m_arrFullyNotProcessedItems;
    SeparatorMultimap<DepFileItem> m_arrPartlyNotProcessedItems;
    DepItemSet m_arrSystemItems;
    std::unordered_set<FileItemPtr> m_arrSavedFileItems;
    mutable std::mutex m_groupsLock; // guards createdGroups and the group tree pointer
    std::vector<std::shared_ptr<AppsGroupInfo>> m_createdGroups;
    std::shared_ptr<BundleGroupTree> m_bundleGroupTree;
    std::weak_ptr<ScanningDirectoryNameListener> m_scanningDirectoryNameListener;
    std::weak_ptr<SeparationAppsModel> m_appsModel;
    std::atomic<std::shared_ptr<const QSet<QString>>> m_skipUniqueIdentifiers;
    std::atomic<std::shared_ptr<UserBundleFilePathPrefixTree>> m_skipTree;
    RootTreeNodePtr m_rootTreeElement;
    mutable std::mutex m_aliasesLock; // the application search reports aliases on its own queue
    std::vector<std::pair<QString, std::int32_t>> m_brokenAliasesPathes;
};

using DependenciesTreeSeparatorPtr = std::shared_ptr<DependenciesTreeSeparator>;

namespace internal {
/// True when a node of the branch at `node` holds an application bundle of any kind.
[[nodiscard]] bool hasBundleInBranch(const BundleTreeNode &node);
/// The same result as `removeDoubleContentFromDependenciesSet` by comparing every pair of
/// folders (kept for the benchmark and the tests that compare the two).
[[nodiscard]] DependenciesTreeSeparator::DepItemSet removeDoubleContentPairwise(const DependenciesTreeSeparator::DepItemSet &set);
} // namespace internal

} // namespace purgo
