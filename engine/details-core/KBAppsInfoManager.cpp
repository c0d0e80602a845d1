/*
 * Holds a table of application descriptions and loads it on demand, first through the updater and,
 * if that fails, from the shipped copy. Callers reach it by preload or promptInfo; both go through
 * ensureLoaded, which lets simultaneous callers share a single run of runLoad. File bytes are
 * decompressed and then read by the one-pass index or, failing that, the full JSON reader. The
 * finished table is published under m_tableMutex as a shared pointer, so readers work on their own
 * reference without holding the lock. Failures are not remembered, so a later call tries again.
 */
#include "engine/details-core/KBAppsInfoManager.h"

#include "engine/details-core/internal/AppsInfoFastReader.h"
#include "engine/details-core/internal/AppsInfoIndex.h"
#include "foundation/links/PGLink.h"
#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/DataDecompressor.h"
#include "platform/Dispatch.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppsInfo, "purgo.details.apps-info")

namespace purgo {

using internal::lowerIdentifier;

/// A loaded table: the index over the decoded document when the one-pass reader took it (the
/// usual case: no string per record until one is asked for), else the table the full JSON
/// reader made.
struct KBAppsInfoManager::LoadedTable
{
    // When this is set it answers everything and `table` stays empty; the members below therefore
    // test it first.
    std::optional<internal::AppsInfoIndex> index;
    AppsInfoTable table;

    LoadedTable() = default;
    // Copying is off because the destructor wipes the index, and a second instance could still be
    // reading the same bytes.
    LoadedTable(const LoadedTable &) = delete;
    LoadedTable &operator=(const LoadedTable &) = delete;
    // Runs when the last holder lets go, so a reader that took the table before it was replaced
    // can finish first.
    ~LoadedTable()
    {
        if (index)
            index->wipe();
    }
    [[nodiscard]] bool isEmpty() const { return index ? index->size() == 0 : table.isEmpty(); }
    [[nodiscard]] std::optional<QString> description(const QString &key) const
    {
        if (index)
            return index->description(key);
        const auto it = table.constFind(key);
        if (it == table.constEnd())
            return std::nullopt;
        return it->description;
    }
};

namespace {

std::mutex g_sharedMutex;
std::shared_ptr<KBAppsInfoManager> g_shared; // guarded by g_sharedMutex

platform::Error tableFormatError(const QString &message)
{
    return PromptInformationErrors::make(PromptInformationError::wrongFormat, message);
}

} // namespace

std::shared_ptr<KBAppsInfoManager> KBAppsInfoManager::make(std::shared_ptr<KBCerUpdater> updater,
                                                           KBCerUpdaterOptions shippedOptions)
{
    // Ownership by shared_ptr is required, as preload calls shared_from_this; the Private argument
    // keeps outside code from constructing a manager any other way.
    return std::make_shared<KBAppsInfoManager>(Private{}, std::move(updater), std::move(shippedOptions));
}

KBAppsInfoManager::KBAppsInfoManager(Private, std::shared_ptr<KBCerUpdater> updater, KBCerUpdaterOptions shippedOptions)
    : m_updater(std::move(updater))
    , m_shippedOptions(std::move(shippedOptions))
{
}

std::shared_ptr<KBAppsInfoManager> KBAppsInfoManager::makeForProduct(KBCerUpdaterOptions options)
{
    const std::optional<QUrl> manifest = PGLinkItem::info(PGLink::aiAppsInfo).url;
    // Gives the updater a trial decode as its test of a download, using the same function that
    // loads the table later, so both apply the same rules.
    options.acceptDownload = [](const QByteArray &data) { return loadedTableFromFileData(data).ok(); };
    std::shared_ptr<KBCerUpdater> updater;
    // `options` is copied here and moved only afterwards; the manager needs its own copy to find
    // the shipped file when there is no manifest address and hence no updater.
    if (manifest)
        updater = std::make_shared<KBCerUpdater>(*manifest, EmbededVersion, CerName, options);
    return make(std::move(updater), std::move(options));
}

std::shared_ptr<KBAppsInfoManager> KBAppsInfoManager::shared()
{
    // The lock is held while the manager is built, so two first callers cannot end up with two
    // different ones.
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared)
        g_shared = makeForProduct();
    return g_shared;
}

void KBAppsInfoManager::setShared(std::shared_ptr<KBAppsInfoManager> manager)
{
    std::lock_guard lock(g_sharedMutex);
    // Setting null is a reset: the next call of shared() builds the product's manager again.
    g_shared = std::move(manager);
}

void KBAppsInfoManager::preload()
{
    // The captured pointer keeps the manager alive until the background load ends, even if the
    // shared one is replaced meanwhile. Nobody waits for this result, so a failure is only logged.
    const std::shared_ptr<KBAppsInfoManager> self = shared_from_this();
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([self] {
        if (const platform::Result<void> loaded = self->ensureLoaded(); !loaded)
            qCInfo(lcAppsInfo) << "apps-info table not loaded:" << loaded.error().toString();
    });
}

KBAppsInfoManager::LoadedTablePtr KBAppsInfoManager::table() const
{
    std::lock_guard lock(m_tableMutex);
    // Returns a second reference, not the member itself: publishing a new table cannot free the
    // one a caller is using.
    return m_appsInfo;
}

bool KBAppsInfoManager::isLoaded() const
{
    std::lock_guard lock(m_tableMutex);
    // A table without records counts as not loaded, so ensureLoaded loads again on the next call.
    return m_appsInfo && !m_appsInfo->isEmpty();
}

int KBAppsInfoManager::loadCount() const
{
    // Counts the runs of runLoad, failed ones included; callers that merely waited for a run do
    // not add to it.
    return m_loads.load();
}

std::optional<QString> KBAppsInfoManager::descriptionForBundleId(const QString &bundleIdentifier) const
{
    // Never starts a load: before a table has been published the answer is simply nothing.
    const LoadedTablePtr loaded = table();
    if (!loaded)
        return std::nullopt;
    // The identifier goes through the same function that makes the keys in
    // decodeTableWithJsonDocument, so differences in case do not matter.
    return loaded->description(lowerIdentifier(bundleIdentifier));
}

platform::Result<PromptInfo> KBAppsInfoManager::promptInfo(const QString &bundleIdentifier)
{
    // Only a failed load is an error. An identifier that the table does not know gives an empty
    // map.
    if (const platform::Result<void> loaded = ensureLoaded(); !loaded)
        return loaded.error();
    PromptInfo info;
    if (const LoadedTablePtr loaded = table()) {
        if (std::optional<QString> description = loaded->description(bundleIdentifier))
            info.emplace(PromptInformationType::kbDescription, std::move(*description));
    }
    return info;
}

// Whoever finds no task creates it and runs the load; the others wait for that task. With three
// callers at once, one load runs and all three return its result.
platform::Result<void> KBAppsInfoManager::ensureLoaded()
{
    if (isLoaded())
        return {};
    std::shared_ptr<LoadTask> task;
    bool runsIt = false;
    {
        // Looking for a task and creating one happen under the same lock; apart, two callers could
        // both find none and both load.
        std::lock_guard lock(m_loaderState);
        if (!m_loadingTask) {
            m_loadingTask = std::make_shared<LoadTask>();
            runsIt = true;
        }
        task = m_loadingTask;
    }
    if (runsIt) {
        // No lock is held during the load, which may take long, so callers arriving meanwhile can
        // still find the task and join it.
        const platform::Result<void> result = runLoad();
        {
            // The result is stored under the mutex that the waiters' condition uses, and before
            // the notification, so no waiter can miss it.
            std::lock_guard lock(task->mutex);
            task->result = result;
        }
        task->finished.notify_all();
        std::lock_guard lock(m_loaderState);
        // Clearing the task lets a call after a failure start afresh. Waiters hold their own
        // reference to the task and still read its result.
        if (m_loadingTask == task)
            m_loadingTask.reset();
        return result;
    }
    platform::BlockingScope waiting;
    std::unique_lock lock(task->mutex);
    // The predicate also covers a result that was stored before this thread began to wait; it
    // would otherwise sleep past the notification.
    task->finished.wait(lock, [&task] { return task->result.has_value(); });
    return *task->result;
}

platform::Result<void> KBAppsInfoManager::runLoad()
{
    // Counted before anything can fail, so each attempt shows.
    ++m_loads;
    const auto publish = [this](LoadedTablePtr table) {
        LoadedTablePtr previous;
        std::lock_guard lock(m_tableMutex);
        previous = std::exchange(m_appsInfo, std::move(table));
        // `previous` is freed after the lock is released (declared before it).
    };
    // The update path: the check, then the file it chooses.
    platform::Result<LoadedTablePtr> updated = [this]() -> platform::Result<LoadedTablePtr> {
        if (!m_updater)
            return PromptInformationErrors::make(PromptInformationError::fileNotFound, QStringLiteral("no updater"));
        if (const platform::Result<void> checked = m_updater->checkForUpdate(); !checked)
            return checked.error();
        const std::optional<QString> path = m_updater->cerFileURL();
        if (!path)
            return PromptInformationErrors::make(PromptInformationError::fileNotFound, QStringLiteral("no apps-info file"));
        // Equal paths mean that the updater chose its downloaded copy, which loadFromFile must
        // read through the updater and not straight from the disk.
        const platform::Result<QString> downloaded = m_updater->downloadedCerURL();
        return loadFromFile(*path, downloaded && *downloaded == *path);
    }();
    // The new table replaces the old one only after it was fully decoded; a failed attempt leaves
    // a published table in place.
    if (updated) {
        publish(std::move(*updated));
        return {};
    }
    qCInfo(lcAppsInfo) << "apps-info update path failed, using the shipped copy:" << updated.error().toString();

    // Without an updater the resource is looked up directly, in the configured bundle or else the
    // main one.
    const std::optional<QString> shipped = m_updater ? m_updater->shippedCerURL() : [this]() -> std::optional<QString> {
        const platform::BundlePtr bundle = m_shippedOptions.bundle ? m_shippedOptions.bundle() : platform::Bundle::mainBundle();
        const QString path = bundle ? bundle->pathForResource(CerName, QStringLiteral("cer")) : QString();
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }();
    if (!shipped)
        return PromptInformationErrors::make(PromptInformationError::fileNotFound, QStringLiteral("no shipped apps-info file"));
    platform::Result<LoadedTablePtr> table = loadFromFile(*shipped, false);
    if (!table)
        return table.error();
    publish(std::move(*table));
    return {};
}

// `downloaded` may be true only when there is an updater, since that branch uses it unchecked;
// runLoad passes true only after testing for one.
platform::Result<KBAppsInfoManager::LoadedTablePtr> KBAppsInfoManager::loadFromFile(const QString &path, bool downloaded)
{
    std::optional<QByteArray> bytes;
    if (downloaded) {
        bytes = m_updater->readDownloadedCopy(path);
        if (!bytes) {
            qCWarning(lcAppsInfo) << "the downloaded apps-info file does not match its signature; deleted";
            m_updater->discardDownloadedCopy();
            return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("unverified download"));
        }
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return platform::Error::platform(platform::Error::IoError,
                                             QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        bytes = file.readAll();
    }
    platform::Result<LoadedTablePtr> table = loadedTableFromFileData(*bytes);
    // Only the downloaded copy is discarded when it cannot be decoded. A shipped file stays,
    // whatever it holds, and just gives the error.
    if (!table && downloaded) {
        qCWarning(lcAppsInfo) << "the downloaded apps-info file cannot be decoded; deleted";
        m_updater->discardDownloadedCopy();
    }
    return table;
}

platform::Result<AppsInfoTable> KBAppsInfoManager::tableFromFileData(const QByteArray &fileData)
{
    std::optional<QByteArray> document = DataDecompressor::decompressData(fileData);
    if (!document)
        return tableFormatError(QStringLiteral("the apps-info file cannot be decoded"));
    platform::Result<AppsInfoTable> table = decodeTable(*document);
    // The decoded text is wiped once the table has strings of its own; the index that decodeTable
    // may have used is gone by then.
    DataChangeCommon::wipe(*document);
    return table;
}

platform::Result<KBAppsInfoManager::LoadedTablePtr> KBAppsInfoManager::loadedTableFromFileData(const QByteArray &fileData)
{
    std::optional<QByteArray> document = DataDecompressor::decompressData(fileData);
    if (!document)
        return tableFormatError(QStringLiteral("the apps-info file cannot be decoded"));
    auto loaded = std::make_shared<LoadedTable>();
    // The usual document in one pass, kept whole (and wiped when the table goes); anything
    // unusual goes to the full JSON reader.
    loaded->index = internal::AppsInfoIndex::read(*document); // shares the bytes, freed here below
    // On this path the document is not wiped here, because the index goes on reading it;
    // LoadedTable's destructor does that later.
    if (loaded->index)
        return LoadedTablePtr(std::move(loaded));
    platform::Result<AppsInfoTable> table = decodeTableWithJsonDocument(*document);
    // Wiped before the result is tested, so that a document refused by the JSON reader is cleared
    // as well.
    DataChangeCommon::wipe(*document);
    if (!table)
        return table.error();
    loaded->table = std::move(*table);
    return LoadedTablePtr(std::move(loaded));
}

platform::Result<AppsInfoTable> KBAppsInfoManager::decodeTable(const QByteArray &document)
{
    // The usual document in one pass; anything unusual goes to the full JSON reader.
    if (const std::optional<internal::AppsInfoIndex> index = internal::AppsInfoIndex::read(document)) {
        AppsInfoTable table;
        table.reserve(index->size());
        // Unlike the loaded table, which keeps the index, this copies each record out into
        // strings.
        index->forEach([&table](QString &&key, QString &&bundleId, QString &&description) {
            table.emplace(std::move(key), AppInfo{std::move(bundleId), std::move(description)});
        });
        return table;
    }
    return decodeTableWithJsonDocument(document);
}

// One unusable record makes the whole document fail, so a table is never partly filled. An empty
// array is valid and gives an empty table.
platform::Result<AppsInfoTable> KBAppsInfoManager::decodeTableWithJsonDocument(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError)
        return tableFormatError(error.errorString());
    if (!json.isArray())
        return tableFormatError(QStringLiteral("the apps-info document is no array"));
    const QJsonArray records = json.array();
    AppsInfoTable table;
    table.reserve(records.size());
    for (const QJsonValue &value : records) {
        if (!value.isObject())
            return tableFormatError(QStringLiteral("an apps-info record is no object"));
        const QJsonObject record = value.toObject();
        const QJsonValue bundleId = record.value(QLatin1String("bundleId"));
        const QJsonValue description = record.value(QLatin1String("description"));
        if (!bundleId.isString() || !description.isString())
            return tableFormatError(QStringLiteral("an apps-info record lacks \"bundleId\" or \"description\""));
        QString identifier = bundleId.toString();
        // The key is the lowered identifier while the entry keeps the original spelling. Records
        // for "com.Example.App" and "com.example.app" thus share a key, and the later one is
        // skipped.
        QString key = lowerIdentifier(identifier);
        if (!table.contains(key)) // the first record of an identifier wins
            table.emplace(std::move(key), AppInfo{std::move(identifier), description.toString()});
    }
    return table;
}

} // namespace purgo
