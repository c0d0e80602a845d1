/*
 * Builds an index of which applications are nested inside which, and works out which application
 * each nested identifier belongs to. Registration queues one pool task per path; each task reads
 * the bundle's identifier and version, asks the reader for nested applications under a time limit,
 * and merges the answer into maps shared under one lock. Questions first wait for the pool, then
 * work on copies. A generation number ties each reading to the index it was queued for, and the
 * caching reader saves its answers on a separate queue.
 */
#include "engine/leftovers-engine/SubdomainsSearcher.h"

#include "engine/kb/domains/BundleIdentifierStrings.h"
#include "foundation/guard/LimitedTimePerformer.h"
#include "foundation/guard/SimpleLimitedTimePerformer.h"
#include "platform/Bundle.h"
#include "platform/PoolTask.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QVariant>

#include <optional>

namespace purgo {

namespace {

// Read applications and login items pass through the same normalisation because `resolve` compares
// their identifiers exactly.
QString subdomainsNormalised(const QString &bundleId)
{
    return BundleIdentifierStrings::appropriateBundleIdentifierByHandlingGroupPrefix(bundleId).toLower();
}

QString subdomainsVersionOf(const platform::Bundle &bundle)
{
    // The short version wins, and a value that is not a string is passed over, not converted: a
    // numeric short version falls through to CFBundleVersion. An empty string still counts as
    // found.
    for (const QString &key : {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("CFBundleVersion")}) {
        const QVariant value = bundle.objectForInfoDictionaryKey(key);
        if (value.typeId() == QMetaType::QString)
            return value.toString();
    }
    return QStringLiteral("Undefined_version");
}

} // namespace

CachedNestedAppsReader::CachedNestedAppsReader(std::optional<QString> cacheFolder)
    : m_searcher(std::move(cacheFolder)),
      m_saves(QStringLiteral("Nested apps answers"), 4)
{
}

CachedNestedAppsReader::~CachedNestedAppsReader()
{
    waitForSaves();
}

NestedAppsReader::Answer CachedNestedAppsReader::searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier,
                                                                     const QString &version)
{
    // The search hands back its save as a closure; running it through the group is what lets
    // `waitForSaves` know when it has finished.
    return m_searcher.searchSubdomainApps(appFolder, bundleIdentifier, version, [this](std::function<void()> save) {
        m_pendingSaves.async(m_saves, std::move(save));
    });
}

void CachedNestedAppsReader::resetCache()
{
    // Waiting comes first, since a save still queued could otherwise write its answer back after
    // the cache was deleted.
    waitForSaves();
    m_searcher.resetCache();
}

void CachedNestedAppsReader::waitForSaves() const
{
    (void)m_pendingSaves.wait();
}

SubdomainsSearcher::SubdomainsSearcher(Options options)
    : m_reader(options.reader ? std::move(options.reader) : std::make_shared<CachedNestedAppsReader>()),
      m_enabledPreferences(options.enabledPreferences ? std::move(options.enabledPreferences)
                                                      : PreferenceItem<bool>::make(QStringLiteral("SubdomainsSearcher.enabled"), true)),
      m_performer(options.performer ? std::move(options.performer) : SimpleLimitedTimePerformer::shared().performer())
{
}

SubdomainsSearcher::~SubdomainsSearcher()
{
    // Queued tasks hold a bare `this`. Members are destroyed in reverse order, so the lock and the
    // maps would go before the pool; waiting here keeps them alive until the last task ends.
    m_pool.waitForDone();
}

const std::shared_ptr<SubdomainsSearcher> &SubdomainsSearcher::shared()
{
    static const auto instance = std::make_shared<SubdomainsSearcher>();
    return instance;
}

bool SubdomainsSearcher::enabled() const
{
    return m_enabledPreferences->value();
}

void SubdomainsSearcher::setEnabled(bool enabled)
{
    m_enabledPreferences->setValue(enabled);
}

void SubdomainsSearcher::reset()
{
    const std::lock_guard lock(m_lock);
    ++m_generation;
    m_domainsDictionary.clear();
    m_namesDictionary.clear();
    // Forgetting the paths lets the same applications be read again in the new generation. Login
    // items go too, so they must be registered again.
    m_pathsRead.clear();
    m_loginItems.clear();
}

std::uint64_t SubdomainsSearcher::generation() const
{
    const std::lock_guard lock(m_lock);
    return m_generation;
}

void SubdomainsSearcher::resetAllFilesCaches()
{
    m_reader->resetCache();
}

void SubdomainsSearcher::registerWithApps(const QStringList &paths)
{
    // The setting is checked only here: switching it off later does not stop readings already
    // queued.
    if (paths.isEmpty() || !enabled())
        return;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(m_lock);
        // Taken at registration, not when the task runs. If generation 0 is captured and `reset`
        // moves to 1 before the task starts, the task sees 0 != 1 and leaves.
        generation = m_generation;
    }
    for (const QString &path : paths)
        platform::startOnPool(m_pool, [this, path, generation] { readApplication(path, generation); });
}

void SubdomainsSearcher::registerLoginItemWithBundleId(const QString &bundleId, const QString &path)
{
    Q_UNUSED(path);
    const QString normalised = subdomainsNormalised(bundleId);
    const std::lock_guard lock(m_lock);
    m_loginItems.insert(normalised);
}

void SubdomainsSearcher::readApplication(const QString &path, std::uint64_t generation)
{
    {
        const std::lock_guard lock(m_lock);
        if (generation != m_generation || m_pathsRead.contains(path))
            return;
        // Marked before the slow work, so a second task for the same path leaves at once. The mark
        // also stays when the reading fails, so the path is not tried again until `reset`.
        m_pathsRead.insert(path);
    }
    const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path);
    if (!bundle)
        return;
    const std::optional<QString> identifier = m_performer->calculateStringWithMaxTime(
        kIdentifierTimeLimit, QStringLiteral("handle(app path:) bundle.bundleIdentifier, ") + path,
        [bundle] { return bundle->bundleIdentifier(); });
    if (!identifier || identifier->isEmpty())
        return;
    const QString app = subdomainsNormalised(*identifier);
    if (app.contains(QLatin1String("com.apple")))
        return;
    const QString version = subdomainsVersionOf(*bundle);
    const QString folder = bundle->bundlePath();
    const std::shared_ptr<NestedAppsReader> reader = m_reader;
    // A read that overruns (a hung volume) counts as no nested applications.
    const NestedAppsReader::Answer answer =
        m_performer
            ->calculateWithMaxTime<NestedAppsReader::Answer>(
                kNestedReadTimeLimit, QStringLiteral("handle(app path:) nested applications, ") + path,
                [reader, folder, app, version] { return reader->searchSubdomainApps(folder, app, version); })
            .value_or(NestedAppsReader::Answer());

    const std::lock_guard lock(m_lock);
    // Checked again because `reset` may have run during the reading, which holds no lock.
    if (generation != m_generation)
        return;
    // An application without nested ones still gets an entry, because `resolve` must know it was
    // read. Another copy with the same identifier may have filled the entry already, hence the
    // check.
    if (answer.isEmpty() && !m_domainsDictionary.contains(app))
        m_domainsDictionary.insert(app, {});
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        m_domainsDictionary[app].insert(it.key());
        QSet<QString> &names = m_namesDictionary[it.key()];
        for (const QSet<QString> &set : *it)
            names.unite(set);
    }
}

void SubdomainsSearcher::waitForReadings()
{
    m_pool.waitForDone();
}

void SubdomainsSearcher::iterateAllSubdomains(const std::function<void(const QString &, const QSet<QString> &)> &block)
{
    waitForReadings();
    Map copy;
    {
        const std::lock_guard lock(m_lock);
        // The block runs on a copy with the lock released, so it may call methods that take the
        // lock, which is not recursive.
        copy = m_domainsDictionary;
    }
    for (auto it = copy.cbegin(); it != copy.cend(); ++it)
        block(it.key(), *it);
}

QSet<QString> SubdomainsSearcher::namesFor(const QString &bundleId)
{
    waitForReadings();
    const std::lock_guard lock(m_lock);
    return m_namesDictionary.value(bundleId);
}

void SubdomainsSearcher::iterateAllSubdomains(const MapCallback &subdomains, const MapCallback &toBeHidden)
{
    waitForReadings();
    Map domains;
    QSet<QString> loginItems;
    {
        const std::lock_guard lock(m_lock);
        domains = m_domainsDictionary;
        loginItems = m_loginItems;
    }
    Map resolved;
    Map hidden;
    resolve(domains, loginItems, resolved, hidden);
    if (subdomains)
        subdomains(resolved);
    if (toBeHidden)
        toBeHidden(hidden);
}

// Works in three steps: settle which read applications are themselves nested, remove their
// entries, then split off identifiers with several claimants. Edits go to `d` while `domains`
// stays unchanged, so the hash's iteration order does not affect the lookups in the first loop.
void SubdomainsSearcher::resolve(const Map &domains, const QSet<QString> &loginItems, Map &subdomains, Map &toBeHidden)
{
    QSet<QString> readNotLogin;
    for (auto it = domains.cbegin(); it != domains.cend(); ++it) {
        if (!loginItems.contains(it.key()))
            readNotLogin.insert(it.key());
    }
    Map d = domains;
    Map containing; // login item to the applications that contain it
    QSet<QString> dropped;
    for (auto it = domains.cbegin(); it != domains.cend(); ++it) {
        const QSet<QString> nestedLoginItems = QSet<QString>(*it).intersect(loginItems);
        if (!nestedLoginItems.isEmpty()) {
            for (const QString &item : nestedLoginItems)
                containing[item].insert(it.key());
            // An application holding a login item keeps its nested set whole, and the read
            // identifiers in it are not dropped on its account.
            continue;
        }
        // Each nested identifier looked up once, rather than every read one removed from each set.
        QSet<QString> kept;
        for (const QString &nested : *it) {
            // A nested application that was also read is left to its own reading's identifier.
            // With A:{B,C} and B:{} read, A keeps {C} and the entry for B is dropped.
            if (readNotLogin.contains(nested))
                dropped.insert(nested);
            else
                kept.insert(nested);
        }
        d[it.key()] = kept;
    }
    for (auto it = containing.cbegin(); it != containing.cend(); ++it) {
        const QString &item = it.key();
        if (it->size() == 1) {
            const QString &parent = *it->cbegin();
            if (d.contains(item)) {
                dropped.insert(item);
                const QSet<QString> inner = d.value(item);
                // The only container inherits what the login item contains: A:{L} and L:{X} become
                // A:{L,X}, and the entry for L goes.
                if (!inner.isEmpty() && d.contains(parent))
                    d[parent].unite(inner);
            }
        } else {
            dropped.insert(item);
        }
    }
    // Removal waits until here because the merge above still reads the entries of dropped login
    // items.
    for (const QString &key : std::as_const(dropped))
        d.remove(key);

    Map claimants;
    for (auto it = d.cbegin(); it != d.cend(); ++it) {
        for (const QString &nested : *it)
            claimants[nested].insert(it.key());
    }
    toBeHidden.clear();
    for (auto it = claimants.cbegin(); it != claimants.cend(); ++it) {
        // Two claimants make an identifier ambiguous. With A:{L} and B:{L}, L is reported with
        // {A,B} and then taken out of both sets, which may leave them empty.
        if (it->size() >= 2)
            toBeHidden.insert(it.key(), *it);
    }
    for (auto it = d.begin(); it != d.end(); ++it) {
        for (auto hidden = toBeHidden.cbegin(); hidden != toBeHidden.cend(); ++hidden)
            it->remove(hidden.key());
    }
    subdomains = d;
}

} // namespace purgo
