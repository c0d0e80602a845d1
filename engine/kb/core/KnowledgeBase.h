#pragma once

#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBaseDomainNode.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/domains/FileTrees.h"
#include "engine/kb/domains/SystemDomains.h"
#include "engine/kb/store/KnowledgeBaseDefaults.h"
#include "engine/kb/store/KnowledgeBaseUpdater.h"

#include <QtCore/QString>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {


/// What the knowledge base asks of the separation engine during one run: its domains, and the
/// search-rule reports (reached only through the locking proxy while rules run in parallel).
class KnowledgeBaseSeparator : public SearchRuleSeparator
{
public:
    /// The node of the identifier, created when missing; null when none can be made.
    virtual std::shared_ptr<KnowledgeBaseDomainNode> createDomainWithIdentifier(const DomainIdentifierPtr &identifier) = 0;
};

/// Which rule file is loaded.
enum class KnowledgeBaseSource { none, downloaded, embedded };

/// How a `KnowledgeBase` finds and checks its rule file (tests give their own).
struct KnowledgeBaseOptions
{
    /// Null: `KnowledgeBaseDefaults::standard()` when needed.
    std::shared_ptr<KnowledgeBaseDefaults> defaults;
    /// The key downloaded copies are verified with; empty: the bundle's.
    QString publicKeyPath;
    /// Make the updater (the main application's base); the helper's base has none.
    bool withUpdater = true;
    /// Find the main application's copies through `KnowledgeBasePathSearcher` instead of the
    /// stored settings (the helper programs' base).
    bool usePathSearcher = false;
    /// Options handed to the updater (its defaults default to ours).
    KnowledgeBaseUpdaterOptions updaterOptions;
};

/// The process-wide rule base: loads the rule file into a `KnowledgeBaseData`, answers which
/// domains and files belong to which application, runs the search rules of a separation, and
/// keeps the file current through its updater.
///
/// The downloaded copy is used only while its signature verifies against the bundle's key, and
/// only inside the program's own Application Support folder; otherwise the embedded copy; when
/// both fail, an empty base. After an update the file is read again at the next separation.
///
/// Queries are safe from any thread: the model is replaced as a whole under a lock and only read
/// afterwards (apart from the records' `used` marks, which one separation at a time sets).
///
///     const auto kb = KnowledgeBase::sharedInstance();
///     if (kb->isSystemDomainIdentifier(id.get())) ...
namespace internal {
class RuleWalks;
}

class KnowledgeBase final : public KnowledgeBaseUpdaterListener,
                            public SystemDomainsSource,
                            public std::enable_shared_from_this<KnowledgeBase>
{
    struct Private
    {
    };

public:
    using RulePredicate = std::function<bool(const SearchRule &)>;
    using RemovalScriptsList = QList<KnowledgeRecordRemovalScriptsPtr>;

    /// Notification posted after an automatic update installed a new file.
    static inline const QString KnowledgeBaseUpdatedNotification = QStringLiteral("KnowledgeBaseUpdatedNotification");

    KnowledgeBase(Private, KnowledgeBaseOptions options);
    KnowledgeBase(const KnowledgeBase &) = delete;
    KnowledgeBase &operator=(const KnowledgeBase &) = delete;

    /// The process-wide base, created and loaded on first call (thread-safe).
    [[nodiscard]] static std::shared_ptr<KnowledgeBase> sharedInstance();
    /// A base of its own, loaded at once (tests, tools).
    [[nodiscard]] static std::shared_ptr<KnowledgeBase> make(KnowledgeBaseOptions options = {});

    // Queries.
    [[nodiscard]] KnowledgeRecordGroupPtr groupByDomainIdentifier(const DomainIdentifier *identifier) const;
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override;
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier &identifier, bool parentIsSystem) const override
    {
        return isSystemDomainIdentifier(&identifier, parentIsSystem);
    }
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier *identifier) const;
    [[nodiscard]] bool isSystemDomainIdentifier(const DomainIdentifier *identifier, bool ifParentSystemBundle) const;
    [[nodiscard]] bool isCommonDomainIdentifier(const DomainIdentifier *identifier) const;
    [[nodiscard]] bool hideDomainIdentifier(const DomainIdentifier *identifier) const;
    [[nodiscard]] bool hideInRemainsDomainIdentifier(const DomainIdentifier *identifier) const;
    [[nodiscard]] KnowledgeRecordDomainGroupPtr groupBySubdomainIdentifier(const DomainIdentifier *identifier) const;
    [[nodiscard]] KnowledgeRecordDomainGroupPtr groupByPath(const std::optional<QString> &path) const;
    void iterateOverAppsGroupRecordsWithBlock(const std::function<void(const QString &, const KnowledgeRecordDomainGroupPtr &)> &f) const;
    /// For an application: the entry of its identifier. For leftovers: the entries of its
    /// identifier and of identifiers that continue it after a "." (bi:com.example takes
    /// bi:com.example.helper, never bi:com.examples).
    [[nodiscard]] RemovalScriptsList preremovalScriptsForId(const DomainIdentifier *identifier, bool forLeftover) const;
    [[nodiscard]] RemovalScriptsList postremovalScriptsForId(const DomainIdentifier *identifier, bool forLeftover) const;
    [[nodiscard]] KBSeparatorsPtr separators() const;
    [[nodiscard]] std::shared_ptr<MutableSystemSkipList> systemSkipList() const;
    [[nodiscard]] std::shared_ptr<MutableExtensionsSkipList> extensionsSkipList() const;
    [[nodiscard]] std::shared_ptr<const UpdaterKBInfo> updatesSearchInfo() const;
    /// The places of the user's Library the loaded document names (the shipped document's while
    /// none is loaded). Never null.
    [[nodiscard]] LibraryPlacesPtr libraryPlaces() const;
    void enumerateRecordsForFileItem(const FileItem &item, const std::function<void(KnowledgeRecord &)> &f) const;
    /// "<version> [embedded]" or "<version> [downloaded]", after the copy actually loaded.
    [[nodiscard]] QString versionDescription() const;

    // Update control.
    [[nodiscard]] const std::shared_ptr<KnowledgeBaseUpdater> &updater() const { return m_updater; }
    void checkForUpdates();
    [[nodiscard]] bool isCheckingUpdates() const;
    void onKnowledgeBaseUpdated(KnowledgeBaseUpdateSource source) override;
    [[nodiscard]] bool isNeedRecreate() const { return m_isNeedRecreate.load(); }

    // Loading and separation support.
    void parseDataBase();
    /// The helper's name for loading the file again, exactly as `parseDataBase`.
    void refresh() { parseDataBase(); }
    void parseDataFromFileDownloaded(bool downloaded);
    void prepareForUse();
    void prepareForNewSeparation();
    void createDomainsForSeparator(KnowledgeBaseSeparator &separator) const;
    /// Runs the rules the predicate accepts and waits for them; a null predicate runs none. The
    /// rules walk their folders side by side, at most `searchRulesAtOnce` at once, and their
    /// findings reach the separator one rule after another, in the rules' order (see
    /// SearchRuleFindings), through a proxy that serialises the calls under one lock: the same
    /// calls in the same order as when the rules run one after another. Walks started ahead for
    /// this run are taken instead of walking again. The folder trees loaded go with the run.
    void findDependenciesForSeparator(const std::shared_ptr<SearchRuleSeparator> &separator, const RulePredicate &predicate);
    /// Starts the walks of every search rule now, side by side on the pool, for the separation
    /// run that is about to follow: a walk needs nothing of the separation, so it can go on while
    /// the run registers the applications found. The run's `findDependenciesForSeparator` takes
    /// them (unless the rules were read again meanwhile); a later call replaces them. Does
    /// nothing while the rules run one after another.
    void findDependenciesAhead();
    /// Lets go of walks started ahead and not taken yet (a run that ended before taking them):
    /// the next run walks the folders as they are then, or takes walks started for it.
    void dropDependenciesAhead();
    /// At most how many rules walk at once (8); 1 runs them one after another on the
    /// separation's own thread, and nothing ahead.
    void setSearchRulesAtOnce(int count) { m_searchRulesAtOnce.store(std::max(1, count)); }
    [[nodiscard]] int searchRulesAtOnce() const { return m_searchRulesAtOnce.load(); }
    void addNotUsedRecordsToSeparator(SearchRuleSeparator *separator) const;
    void addRecord(KnowledgeRecord &record, SearchRuleSeparator &separator) const;

    [[nodiscard]] KnowledgeBaseDataPtr data() const;
    [[nodiscard]] KnowledgeBaseSource loadedSource() const;

private:
    [[nodiscard]] std::shared_ptr<KnowledgeBaseDefaults> defaults() const;
    /// The path to load and whether it is a downloaded copy.
    [[nodiscard]] std::pair<std::optional<QString>, bool> pathToLoad(bool downloaded) const;
    [[nodiscard]] RemovalScriptsList removalScriptsForId(const DomainIdentifier *identifier, bool forLeftover,
                                                         const QHash<QString, KnowledgeRecordRemovalScriptsPtr> &container) const;
    void setData(KnowledgeBaseDataPtr data, KnowledgeBaseSource source);

    const KnowledgeBaseOptions m_options;
    std::atomic<bool> m_isNeedRecreate{false};
    std::shared_ptr<KnowledgeBaseUpdater> m_updater;
    std::atomic<int> m_searchRulesAtOnce{8};
    std::mutex m_rulesAheadLock;
    std::shared_ptr<internal::RuleWalks> m_rulesAhead; // guarded by m_rulesAheadLock

    mutable std::mutex m_dataLock;
    KnowledgeBaseDataPtr m_data;                     // guarded by m_dataLock
    KnowledgeBaseSource m_source = KnowledgeBaseSource::none; // guarded by m_dataLock
};

/// Where any program of the suite finds the main application's rule files.
class KnowledgeBasePathSearcher final
{
public:
    enum class Source { downloaded, embedded };
    KnowledgeBasePathSearcher() = delete;

    /// true: "auth.cer" in the main application's Application Support folder (existing or not);
    /// false: the resource "auth.cer" of the main application's bundle (the running bundle or
    /// one enclosing it). Nothing when not found.
    [[nodiscard]] static std::optional<QString> findPathWithDownload(bool download);
    [[nodiscard]] static std::optional<QString> findPath(Source source) { return findPathWithDownload(source == Source::downloaded); }
};

} // namespace purgo
