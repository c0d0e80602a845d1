/*
 * Finds application bundles by combining a Spotlight query with a listing of the two application
 * folders, then hands the merged items to a delegate. findAppsWithDelegate starts the query on the
 * main thread; processResults turns its answers into items, strikes their paths off the listing
 * and sends what is left to the size calculator. Each size task is one entry in a dispatch group,
 * whose notification runs deliver on the main queue once the last task has left. These stages
 * share the item vector and the untracked list, which are touched under m_lock; the lock is
 * released before the delegate or the calculator is called.
 */
#include "engine/helper/applications/HelperSpotlightAppsSearcher.h"

#include "engine/files/MetadataQuery.h"
#include "engine/files/PathsGenerator.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "engine/files/SpotlightEasySearch.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/UrlExtensions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace purgo::helper {

qsizetype numberOccurencesSubstring(const QString &text, const QString &substring)
{
    // An empty substring would match at every position and advance by 0, so the loop below would
    // not end.
    if (substring.isEmpty())
        return 0;
    qsizetype count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(substring, from, Qt::CaseSensitive)) >= 0) {
        ++count;
        // Skips the whole hit: "aa" in "aaa" is found at 0, the search goes on at 2 and the count
        // stays 1.
        from += substring.size();
    }
    return count;
}

// --- FileManagerUtils ---

QString FileManagerUtils::applicationFolderPath()
{
    return platform::SystemRoot::resolve(QStringLiteral("/Applications"));
}

QString FileManagerUtils::systemApplicationFolderPath()
{
    return platform::SystemRoot::resolve(QStringLiteral("/System/Applications"));
}

QStringList FileManagerUtils::applicationsPathsArrayFromApplicationFolder()
{
    QStringList paths = applicationsPathsArrayFromFolder(systemApplicationFolderPath(), 1);
    paths << applicationsPathsArrayFromFolder(applicationFolderPath(), 1);
    return paths;
}

// A folder that does not exist gives an empty listing and so an empty result.
QStringList FileManagerUtils::applicationsPathsArrayFromFolder(const QString &folder, int depth)
{
    QStringList result;
    // The first call passes depth 1, so folders at depth 20 are still listed and those at 21
    // return nothing.
    if (depth > maximumListingDepth)
        return result;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // isDir follows links, so a broken link, which QDir::System lets into the listing, drops
        // out here.
        if (!QFileInfo(path).isDir())
            continue;
        // The resource values of the entry, in the order the rule tests them. An alias file
        // does not exist here, and no folder counts as hard-linked.
        if (platform::FileSystem::isDirectoryHardLink(path))
            continue;
        // Must come before the package and link tests, which would otherwise discard the bundles
        // this search is after. A link to a plain folder is not entered, so links cannot lead the
        // walk in circles.
        if (ApplicationDirectoryUtils::isApplicationAtPath(path)) {
            result.append(path);
            continue;
        }
        if (platform::FileSystem::isPackage(path) || platform::FileSystem::isSymLink(path))
            continue;
        result << applicationsPathsArrayFromFolder(path, depth + 1);
    }
    return result;
}

// --- SpotlightAppItem ---

SpotlightAppItem::SpotlightAppItem(std::uint64_t size, QString path, std::optional<QString> bundleID,
                                   std::optional<QDateTime> modificationDate)
    : m_size(size)
    , m_path(std::move(path))
    , m_bundleID(std::move(bundleID))
    , m_modificationDate(std::move(modificationDate))
{
    // Only an absent identifier is looked up; an empty string passed by the caller is kept as it
    // is. If the bundle cannot be opened or names no identifier, the field stays without a value.
    if (!m_bundleID) {
        if (const auto bundle = platform::Bundle::atPath(m_path)) {
            const QString identifier = bundle->bundleIdentifier();
            if (!identifier.isEmpty())
                m_bundleID = identifier;
        }
    }
    if (!m_modificationDate)
        m_modificationDate = UrlExtensions::filesLastAccessDate(QUrl::fromLocalFile(m_path));
}

// --- HelperSpotlightAppsSearcher ---

namespace {

void startSpotlightEasySearch(const QString &predicate, const QStringList &scopes,
                              std::function<void(HelperSpotlightAppsSearcher::SpotlightResults)> resultBlock)
{
    const SpotlightEasySearchPtr search = SpotlightEasySearch::make();
    // The walk adds up each found bundle's size from what it read instead of reading the bundle
    // again; what it kept for that is dropped once the search delivered.
    search->setKeepsFolderListings(true);
    search->setResultBlock([resultBlock = std::move(resultBlock)](SpotlightEasySearch &, MetadataQuery &query) {
        HelperSpotlightAppsSearcher::SpotlightResults results;
        // Each reader captures its item, because processResults may call it on another queue after
        // this block has returned.
        for (const MetadataItemPtr &item : query.results()) {
            if (item)
                results.push_back([item](const QString &attribute) { return item->valueForAttribute(attribute); });
        }
        resultBlock(std::move(results));
    });
    search->startQuery(predicate, scopes);
}

} // namespace

std::shared_ptr<HelperSpotlightAppsSearcher> HelperSpotlightAppsSearcher::make(Environment environment)
{
    return std::make_shared<HelperSpotlightAppsSearcher>(Private{}, std::move(environment));
}

HelperSpotlightAppsSearcher::HelperSpotlightAppsSearcher(Private, Environment environment)
    : m_env(std::move(environment))
{
    // Only what the caller left out is filled in, so a test can replace the query and keep the
    // real calculator.
    if (!m_env.spotlight)
        m_env.spotlight = startSpotlightEasySearch;
    if (!m_env.sizeCalculator)
        m_env.sizeCalculator = SimpleSizeCalculation::GetInstance();
}

QStringList HelperSpotlightAppsSearcher::searchScopes()
{
    const PathsGenerator &paths = PathsGenerator::GetInstance();
    return {platform::SystemRoot::resolve(QStringLiteral("/Applications")),
            platform::SystemRoot::resolve(QStringLiteral("/System/Applications")), paths.buildUserApplicationsDirectory(),
            paths.buildUserDownloadsDirectory()};
}

void HelperSpotlightAppsSearcher::findAppsWithDelegate(const std::weak_ptr<HelperSpotlightAppsSearcherDelegate> &delegate,
                                                       std::optional<platform::DispatchQueue> queue)
{
    {
        std::lock_guard guard(m_lock);
        m_delegate = delegate;
    }
    // The blocks below hold this pointer, so the searcher lives until its results are processed
    // even if the caller lets go of it.
    const auto self = shared_from_this();
    const QStringList scopes = searchScopes();
    platform::onMain([self, scopes, queue] {
        self->m_env.spotlight(predicate, scopes, [self, queue](SpotlightResults results) {
            if (queue)
                queue->async([self, results = std::move(results)] { self->processResults(results); });
            else
                self->processResults(results);
        });
    });
}

// Merges the query's results with the folder listing. The listing covers only the two application
// folders, so a bundle in the user's Applications or Downloads folder is found through the query
// alone.
void HelperSpotlightAppsSearcher::processResults(const SpotlightResults &results)
{
    QStringList untracked = FileManagerUtils::applicationsPathsArrayFromApplicationFolder();
    std::vector<SpotlightAppItemPtr> found;
    for (const SpotlightResult &result : results) {
        if (!result)
            continue;
        const QVariant path = result(MetadataAttribute::Path);
        const QVariant identifier = result(MetadataAttribute::CFBundleIdentifier);
        const QVariant lastUsed = result(MetadataAttribute::LastUsedDate);
        // "/Applications/A.app/Contents/B.app" holds ".app" twice and is skipped;
        // "/Applications/A.app" holds it once and passes.
        if (path.typeId() != QMetaType::QString
            || numberOccurencesSubstring(path.toString(), QStringLiteral(".app")) > 1)
            continue;
        // A size of exactly 2000 is rejected and 2001 is accepted. The negated comparisons also
        // reject NaN. A rejected bundle keeps its place in the untracked list, if it was listed,
        // and is measured below.
        const QVariant size = result(MetadataAttribute::FSSize);
        // Past 2^64 the conversion below would be undefined.
        if (!platform::PropertyList::isNumber(size) || !(size.toDouble() > 2000.0) || !(size.toDouble() < 18446744073709551616.0))
            continue;
        std::optional<QString> bundleID;
        if (identifier.typeId() == QMetaType::QString)
            bundleID = identifier.toString();
        // Without a valid date the item's constructor falls back to the bundle's last access date.
        std::optional<QDateTime> date;
        if (lastUsed.typeId() == QMetaType::QDateTime && lastUsed.toDateTime().isValid())
            date = lastUsed.toDateTime();
        found.push_back(std::make_shared<const SpotlightAppItem>(std::uint64_t(size.toDouble()), path.toString(),
                                                                 bundleID, date));
        // Compares whole path strings, so a bundle is struck off only when Spotlight spells its
        // path as the listing does.
        untracked.removeAll(path.toString());
    }
    {
        // Both fields must be set before the first size task is added, since a finished task
        // appends only to an existing vector.
        std::lock_guard guard(m_lock);
        m_arrayOfUntrackedApps = untracked;
        m_arrApps = std::move(found);
    }
    for (const QString &path : std::as_const(untracked)) {
        // Entered before the task is handed over, so that a quick completion cannot leave the
        // group first.
        m_group.enter();
        m_env.sizeCalculator->addTask(std::make_shared<SimpleSizeCalculationTask>(shared_from_this(), path));
    }
    m_group.notify(platform::DispatchQueue::main(), [self = shared_from_this()] { self->deliver(); });
}

// The item is built before locking because its constructor reads the bundle and its dates from
// disk. It is appended before the group is left, so deliver cannot run without it.
void HelperSpotlightAppsSearcher::onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task)
{
    auto item = std::make_shared<const SpotlightAppItem>(task->itemSize(), task->itemPath, std::nullopt, std::nullopt);
    {
        std::lock_guard guard(m_lock);
        if (m_arrApps)
            m_arrApps->push_back(std::move(item));
    }
    m_group.leave();
}

void HelperSpotlightAppsSearcher::deliver()
{
    std::shared_ptr<HelperSpotlightAppsSearcherDelegate> delegate;
    std::vector<SpotlightAppItemPtr> items;
    {
        // The items are copied and the delegate is called after the lock is released, since the
        // mutex is not recursive and a delegate may call back into this object.
        std::lock_guard guard(m_lock);
        delegate = m_delegate.lock();
        items = m_arrApps.value_or(std::vector<SpotlightAppItemPtr>());
    }
    // Done ahead of the delegate check, so the kept listings are dropped even when nobody receives
    // the result.
    FolderSizeWalk::releaseKeptFolders();
    if (!delegate)
        return;
    delegate->onSpotlightAppsSearcherDoneWithItems(items);
    // A weak pointer, so that this cleanup does not prolong the searcher's life.
    std::weak_ptr<HelperSpotlightAppsSearcher> weak = weak_from_this();
    platform::onMain([weak] {
        if (const auto self = weak.lock()) {
            std::lock_guard guard(self->m_lock);
            self->m_arrayOfUntrackedApps.reset();
            self->m_arrApps.reset();
        }
    });
}

} // namespace purgo::helper
