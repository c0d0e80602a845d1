#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBase.h"

#include "engine/kb/domains/DomainRecords.h"
#include "engine/kb/store/RuleFileSignature.h"
#include "engine/files/FileItem.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo {

KnowledgeBase::KnowledgeBase(Private, KnowledgeBaseOptions options)
    : m_options(std::move(options))
    , m_data(KnowledgeBaseData::makeEmpty())
{
}

std::shared_ptr<KnowledgeBase> KnowledgeBase::make(KnowledgeBaseOptions options)
{
    auto base = std::make_shared<KnowledgeBase>(Private{}, std::move(options));
    base->parseDataBase();
    if (base->m_options.withUpdater) {
        KnowledgeBaseUpdaterOptions updaterOptions = base->m_options.updaterOptions;
        if (!updaterOptions.defaults)
            updaterOptions.defaults = base->m_options.defaults;
        if (updaterOptions.publicKeyPath.isEmpty())
            updaterOptions.publicKeyPath = base->m_options.publicKeyPath;
        base->m_updater = KnowledgeBaseUpdater::make(base->weak_from_this(), std::move(updaterOptions));
    }
    return base;
}

std::shared_ptr<KnowledgeBase> KnowledgeBase::sharedInstance()
{
    static std::once_flag once;
    static std::shared_ptr<KnowledgeBase> instance;
    std::call_once(once, [] { instance = make(); });
    return instance;
}

std::shared_ptr<KnowledgeBaseDefaults> KnowledgeBase::defaults() const
{
    if (m_options.defaults)
        return m_options.defaults;
    return std::make_shared<KnowledgeBaseDefaults>(KnowledgeBaseDefaults::standard());
}

KnowledgeBaseDataPtr KnowledgeBase::data() const
{
    std::lock_guard guard(m_dataLock);
    return m_data;
}

LibraryPlacesPtr KnowledgeBase::libraryPlaces() const
{
    const KnowledgeBaseDataPtr loaded = data();
    return loaded ? loaded->libraryPlaces() : LibraryPlaces::shipped();
}

KnowledgeBaseSource KnowledgeBase::loadedSource() const
{
    std::lock_guard guard(m_dataLock);
    return m_source;
}

void KnowledgeBase::setData(KnowledgeBaseDataPtr data, KnowledgeBaseSource source)
{
    std::lock_guard guard(m_dataLock);
    m_data = std::move(data);
    m_source = source;
}

// ---- loading ----

void KnowledgeBase::parseDataBase()
{
    m_isNeedRecreate = false;
    parseDataFromFileDownloaded(true);
}

void KnowledgeBase::parseDataFromFileDownloaded(bool downloaded)
{
    const auto [path, isDownloadedCopy] = pathToLoad(downloaded);
    KnowledgeBaseDataPtr loaded;
    KnowledgeBaseSource source = KnowledgeBaseSource::embedded;
    if (path && isDownloadedCopy) {
        // A downloaded copy counts only while its signature verifies; the bytes checked are the
        // bytes decoded, so the file cannot be swapped in between.
        source = KnowledgeBaseSource::downloaded;
        loaded = KnowledgeBaseData::initWithStoredData(RuleFileSignature::readVerifiedRuleFile(*path, m_options.publicKeyPath));
    } else {
        loaded = KnowledgeBaseData::initWithPath(path);
    }

    if (loaded->isParsed()) {
        setData(loaded, source);
        DomainIdentifierBuilder::shared()->setCustomDomainIdentifierProvider(
            std::make_shared<CustomDomainIdentifierProviderFromKnowledgeBase>(loaded));
        return;
    }
    setData(loaded, KnowledgeBaseSource::none);
    if (downloaded)
        parseDataFromFileDownloaded(false);
}

std::pair<std::optional<QString>, bool> KnowledgeBase::pathToLoad(bool downloaded) const
{
    if (m_options.usePathSearcher) {
        if (downloaded) {
            const std::optional<QString> path = KnowledgeBasePathSearcher::findPath(KnowledgeBasePathSearcher::Source::downloaded);
            if (path && QFileInfo::exists(*path))
                return {path, true};
        }
        return {KnowledgeBasePathSearcher::findPath(KnowledgeBasePathSearcher::Source::embedded), false};
    }
    const std::shared_ptr<KnowledgeBaseDefaults> defs = defaults();
    const std::optional<QString> path = defs->getKnowledgeBasePathDownloaded(downloaded);
    const std::optional<QString> embedded = defs->embeddedKnowledgeBasePath();
    return {path, path && (!embedded || *path != *embedded)};
}

void KnowledgeBase::prepareForUse()
{
    if (m_isNeedRecreate.load())
        parseDataBase();
}

void KnowledgeBase::prepareForNewSeparation()
{
    prepareForUse();
    data()->clearUsedMarks();
}

// ---- queries ----

KnowledgeRecordGroupPtr KnowledgeBase::groupByDomainIdentifier(const DomainIdentifier *identifier) const
{
    return data()->groupByDomainIdentifier(identifier);
}

bool KnowledgeBase::isSystemDomainIdentifier(const DomainIdentifier &identifier) const
{
    return isSystemDomainIdentifier(&identifier);
}

bool KnowledgeBase::isSystemDomainIdentifier(const DomainIdentifier *identifier) const
{
    const KnowledgeRecordGroupPtr group = groupByDomainIdentifier(identifier);
    return group && group->isSystemBundleIfParentUnknown();
}

bool KnowledgeBase::isSystemDomainIdentifier(const DomainIdentifier *identifier, bool ifParentSystemBundle) const
{
    const KnowledgeRecordGroupPtr group = groupByDomainIdentifier(identifier);
    return group ? group->isSystemBundleIfParentBundleSystem(ifParentSystemBundle) : ifParentSystemBundle;
}

bool KnowledgeBase::isCommonDomainIdentifier(const DomainIdentifier *identifier) const
{
    const KnowledgeRecordGroupPtr group = groupByDomainIdentifier(identifier);
    return group && group->isCommonDomain();
}

bool KnowledgeBase::hideDomainIdentifier(const DomainIdentifier *identifier) const
{
    const KnowledgeRecordGroupPtr group = groupByDomainIdentifier(identifier);
    return group && group->hide();
}

bool KnowledgeBase::hideInRemainsDomainIdentifier(const DomainIdentifier *identifier) const
{
    const KnowledgeRecordGroupPtr group = groupByDomainIdentifier(identifier);
    return group && group->hideInRemains();
}

KnowledgeRecordDomainGroupPtr KnowledgeBase::groupBySubdomainIdentifier(const DomainIdentifier *identifier) const
{
    if (!identifier || identifier->uniqueIdentifier().isEmpty())
        return nullptr;
    return data()->domainGroupRecordByAppUniqueIdentifier().value(identifier->uniqueIdentifier());
}

KnowledgeRecordDomainGroupPtr KnowledgeBase::groupByPath(const std::optional<QString> &path) const
{
    if (!path)
        return nullptr;
    return data()->domainGroupRecordByPath().value(*path);
}

void KnowledgeBase::iterateOverAppsGroupRecordsWithBlock(
    const std::function<void(const QString &, const KnowledgeRecordDomainGroupPtr &)> &f) const
{
    const KnowledgeBaseDataPtr current = data();
    const auto &map = current->domainGroupRecordByAppUniqueIdentifier();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        f(it.key(), it.value());
}

KnowledgeBase::RemovalScriptsList
KnowledgeBase::removalScriptsForId(const DomainIdentifier *identifier, bool forLeftover,
                                   const QHash<QString, KnowledgeRecordRemovalScriptsPtr> &container) const
{
    if (!identifier)
        return {};
    const QString &key = identifier->uniqueIdentifier();
    if (!forLeftover) {
        if (const KnowledgeRecordRemovalScriptsPtr entry = container.value(key))
            return {entry};
        return {};
    }
    // The identifier itself and identifiers that continue it after a ".": a plain prefix test
    // would also hand over another application's scripts (bi:com.examples for bi:com.example).
    RemovalScriptsList list;
    const QString continued = key + QLatin1Char('.');
    for (auto it = container.constBegin(); it != container.constEnd(); ++it) {
        if (it.key() == key || it.key().startsWith(continued))
            list.append(it.value());
    }
    return list;
}

KnowledgeBase::RemovalScriptsList KnowledgeBase::preremovalScriptsForId(const DomainIdentifier *identifier,
                                                                        bool forLeftover) const
{
    const KnowledgeBaseDataPtr current = data();
    return removalScriptsForId(identifier, forLeftover, current->preremovalScriptsByDomainId());
}

KnowledgeBase::RemovalScriptsList KnowledgeBase::postremovalScriptsForId(const DomainIdentifier *identifier,
                                                                         bool forLeftover) const
{
    const KnowledgeBaseDataPtr current = data();
    return removalScriptsForId(identifier, forLeftover, current->postremovalScriptsByDomainId());
}

KBSeparatorsPtr KnowledgeBase::separators() const { return data()->separators(); }
std::shared_ptr<MutableSystemSkipList> KnowledgeBase::systemSkipList() const { return data()->mutableSystemSkipList(); }
std::shared_ptr<MutableExtensionsSkipList> KnowledgeBase::extensionsSkipList() const { return data()->mutableSkipList(); }
std::shared_ptr<const UpdaterKBInfo> KnowledgeBase::updatesSearchInfo() const { return data()->updatesSearchInfo(); }

void KnowledgeBase::enumerateRecordsForFileItem(const FileItem &item, const std::function<void(KnowledgeRecord &)> &f) const
{
    data()->enumerateRecordsForFileItem(item, f);
}

QString KnowledgeBase::versionDescription() const
{
    const qint64 version = defaults()->getKnowledgeBaseVersion();
    const bool downloaded = loadedSource() == KnowledgeBaseSource::downloaded;
    return QStringLiteral("%1 [%2]").arg(version).arg(downloaded ? QStringLiteral("downloaded") : QStringLiteral("embedded"));
}

// ---- updates ----

void KnowledgeBase::checkForUpdates()
{
    if (m_updater)
        m_updater->checkForUpdates();
}

bool KnowledgeBase::isCheckingUpdates() const { return m_updater && m_updater->isCheckingUpdates(); }

void KnowledgeBase::onKnowledgeBaseUpdated(KnowledgeBaseUpdateSource source)
{
    m_isNeedRecreate = true;
    if (source == KnowledgeBaseUpdateSource::automatic)
        platform::NotificationCenter::defaultCenter().post(KnowledgeBaseUpdatedNotification);
}

// ---- separation ----

void KnowledgeBase::createDomainsForSeparator(KnowledgeBaseSeparator &separator) const
{
    const KnowledgeBaseDataPtr current = data();
    for (const KnowledgeRecordGroupPtr &group : current->recordGroups()) {
        const std::shared_ptr<KnowledgeBaseDomainNode> node = separator.createDomainWithIdentifier(group->domainIdentifier());
        if (!node)
            continue;
        if (group->isSeparateApp() == KBTriState::yes)
            node->markAsTreeWithStrongAppReference();
        if (group->isCommonDomain())
            node->markAsCommonDomain();
        if (!group->sharedComponent().isEmpty())
            node->markAsSharedComponent(group->sharedComponent());
        if (const DomainIdentifierPtr &parent = group->parentDomainIdentifier())
            node->addParentDomainIdentifier(parent, QStringLiteral("KB parent domain = %1").arg(parent->uniqueIdentifier()));
    }
}

namespace internal {

/// The walks of the search rules of one rule set for one separation run, side by side on the
/// pool: each rule's findings are kept until the run takes them, which it does in the rules'
/// order, waiting for a walk that has not ended yet. The folder trees the walks load are shared
/// among them (one load per folder and depth) and go with the walks.
class RuleWalks final : public std::enable_shared_from_this<RuleWalks>
{
public:
    RuleWalks(KnowledgeBaseDataPtr rules, int atOnce)
        : data(std::move(rules)), m_slots(data->searchRules().size()),
          m_queue(atOnce, QStringLiteral("com.quillory.knowledgebase.rules"))
    {
    }

    /// Starts the walk of every rule the predicate accepts (all without one).
    void start(const KnowledgeBase::RulePredicate &predicate)
    {
        const std::shared_ptr<MutableSystemSkipList> skipList = data->mutableSystemSkipList();
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            const std::shared_ptr<SearchRule> &rule = data->searchRules()[i];
            if (!rule || (predicate && !predicate(*rule)))
                continue;
            m_slots[i].walked = true;
            // Each walk holds what it uses, so nothing it reads can go before it ends.
            m_queue.addOperation([self = shared_from_this(), i, skipList] {
                const SystemSkipList *skip = skipList.get();
                const SearchRuleFileFactory factory = [&self, skip](const QString &path, qint64 deep) {
                    return self->m_trees.cachedFileItemWithPath(path, deep, [skip](const QString &p, qint64 d) {
                        return FileItem::createTreeForPath(p, int(d), skip);
                    });
                };
                Slot &slot = self->m_slots[i];
                slot.findings = self->data->searchRules()[i]->findDependencies(DepFileItemPtr(), skip, factory);
                slot.done.signal();
            });
        }
    }

    /// The findings of rule `index` once its walk has ended; null when it was not walked.
    [[nodiscard]] const SearchRuleFindings *findingsOf(std::size_t index)
    {
        if (index >= m_slots.size() || !m_slots[index].walked)
            return nullptr;
        Slot &slot = m_slots[index];
        if (!slot.taken) {
            (void)slot.done.wait();
            slot.taken = true;
        }
        return &*slot.findings;
    }

    /// Waits for every walk still going, so that nothing of the run is left on the pool.
    void waitForAll()
    {
        for (Slot &slot : m_slots) {
            if (slot.walked && !slot.taken) {
                (void)slot.done.wait();
                slot.taken = true;
            }
        }
    }

    const KnowledgeBaseDataPtr data;

private:
    struct Slot
    {
        bool walked = false;
        bool taken = false; // read by the run only
        platform::DispatchSemaphore done;
        std::optional<SearchRuleFindings> findings; // written by the walk before `done`
    };
    std::vector<Slot> m_slots;
    CachedFileTree m_trees;
    platform::OperationQueue m_queue;
};

} // namespace internal

void KnowledgeBase::findDependenciesAhead()
{
    const int atOnce = searchRulesAtOnce();
    if (atOnce <= 1)
        return;
    auto walks = std::make_shared<internal::RuleWalks>(data(), atOnce);
    walks->start(nullptr);
    std::lock_guard guard(m_rulesAheadLock);
    m_rulesAhead = std::move(walks);
}

void KnowledgeBase::dropDependenciesAhead()
{
    std::shared_ptr<internal::RuleWalks> walks;
    {
        std::lock_guard guard(m_rulesAheadLock);
        walks = std::exchange(m_rulesAhead, nullptr);
    }
    // Walks still going hold themselves and end on the pool.
}

void KnowledgeBase::findDependenciesForSeparator(const std::shared_ptr<SearchRuleSeparator> &separator,
                                                 const RulePredicate &predicate)
{
    std::shared_ptr<internal::RuleWalks> walks;
    {
        std::lock_guard guard(m_rulesAheadLock);
        walks = std::exchange(m_rulesAhead, nullptr);
    }
    if (!predicate || !separator)
        return;
    const KnowledgeBaseDataPtr current = data();
    // Walks started ahead of rules read again since are of no use.
    if (walks && walks->data != current)
        walks.reset();
    const int atOnce = searchRulesAtOnce();
    // The predicate is asked once per rule: before the walks start, or, for walks of every rule
    // started ahead, before a rule's findings are handed over.
    const bool walkedAhead = walks != nullptr;
    if (!walks && atOnce > 1) {
        walks = std::make_shared<internal::RuleWalks>(current, atOnce);
        walks->start(predicate);
    }
    auto proxy = std::make_shared<SearchRuleSeparatorThreadSafeProxy>(separator);
    const auto &rules = current->searchRules();
    if (walks) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (walkedAhead && (!rules[i] || !predicate(*rules[i])))
                continue;
            if (const SearchRuleFindings *findings = walks->findingsOf(i))
                findings->handTo(*proxy);
        }
        // Walks ahead of rules the predicate left out end before the run does.
        walks->waitForAll();
        return;
    }
    // One rule after another on this thread.
    const std::shared_ptr<MutableSystemSkipList> skipList = current->mutableSystemSkipList();
    const SystemSkipList *skip = skipList.get();
    CachedFileTree trees;
    const SearchRuleFileFactory factory = [&trees, skip](const QString &path, qint64 deep) {
        return trees.cachedFileItemWithPath(path, deep, [skip](const QString &p, qint64 d) { return FileItem::createTreeForPath(p, int(d), skip); });
    };
    for (const std::shared_ptr<SearchRule> &rule : rules) {
        if (rule && predicate(*rule))
            rule->findDependenciesForSeparator(*proxy, skip, factory);
    }
}

void KnowledgeBase::addNotUsedRecordsToSeparator(SearchRuleSeparator *separator) const
{
    if (!separator)
        return;
    const KnowledgeBaseDataPtr current = data();
    for (const KnowledgeRecordPtr &head : current->recordsByFileNames()) {
        for (KnowledgeRecord *record = head.get(); record; record = record->nextRecord().get()) {
            if (!record->used())
                addRecord(*record, *separator);
        }
    }
}

void KnowledgeBase::addRecord(KnowledgeRecord &record, SearchRuleSeparator &separator) const
{
    record.setUsed(true);
    const std::shared_ptr<MutableSystemSkipList> skipList = systemSkipList();
    const FileItemPtr item = FileItem::createTreeForPath(record.path(), 0, skipList.get());
    if (!item)
        return;
    const DepFileItemPtr depItem = DepFileItem::make(item, record.dependecyType());
    if (record.isSystemItem())
        (void)separator.addSystemDepItem(depItem);
    else
        (void)separator.addDepItem(depItem, record.domainIdentifier());
}

// ---- path searcher ----

std::optional<QString> KnowledgeBasePathSearcher::findPathWithDownload(bool download)
{
    if (download) {
        const std::optional<QString> folder = PathsGenerator().buildMainAppFolderPathInApplicationSupport();
        if (!folder)
            return std::nullopt;
        return *folder + QStringLiteral("/auth.cer");
    }
    // The main application is the running bundle or a bundle that encloses it (the helpers
    // live inside the main application's bundle).
    const QString mainId = PathsGenerator::mainAppBundleIdentifier();
    const platform::BundlePtr running = platform::Bundle::mainBundle();
    if (!running)
        return std::nullopt;
    QString candidate = running->bundlePath();
    while (!candidate.isEmpty()) {
        if (candidate.endsWith(QLatin1String(".app"))) {
            const platform::Bundle bundle(candidate);
            if (bundle.bundleIdentifier() == mainId) {
                const QString path = bundle.pathForResource(QStringLiteral("auth"), QStringLiteral("cer"));
                if (path.isEmpty())
                    return std::nullopt;
                return path;
            }
        }
        const QString parent = QFileInfo(candidate).path();
        if (parent == candidate)
            break;
        candidate = parent;
    }
    return std::nullopt;
}

} // namespace purgo
