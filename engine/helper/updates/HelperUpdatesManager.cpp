#include "engine/helper/updates/HelperUpdatesManager.h"

#include "engine/helper/model/HelperKnowledgeBase.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/preferences/WrongRemoteVersionChecker.h"
#include "engine/homebrew/HomebrewManager.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <limits>

namespace purgo::helper {

namespace {
Q_LOGGING_CATEGORY(lcHelperUpdates, "purgo.helper.updates")

constexpr int kAppStoreType = 4;

std::optional<QString> defaultKnowledgeBaseFile()
{
    for (const bool downloaded : {true, false}) {
        const std::optional<QString> path = KnowledgeBasePathSearcher::findPathWithDownload(downloaded);
        if (path && QFileInfo::exists(*path))
            return path;
    }
    return std::nullopt;
}

QString defaultCachesFolder()
{
    QString owner;
    if (const auto bundle = platform::Bundle::mainBundle())
        owner = bundle->bundleIdentifier();
    if (owner.isEmpty())
        owner = platform::UserDefaults::standardSuiteName();
    return platform::SystemRoot::resolve(QStringLiteral("~/Library/Caches")) + QLatin1Char('/') + owner;
}

void writeStandardOutputLine(const QString &line)
{
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

/// Four folders above the helper's bundle: the helper lies in the main application's
/// "Contents/Library/LoginItems" folder.
QString mainApplicationPathAboveHelper()
{
    const auto bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return QString();
    QString path = QDir::cleanPath(bundle->bundlePath());
    for (int i = 0; i < 4; ++i)
        path = QFileInfo(path).path();
    return path;
}

HelperUpdatesManager::Environment completed(HelperUpdatesManager::Environment env)
{
    if (!env.clock)
        env.clock = platform::Clock::defaultClock();
    if (!env.reader) {
        AppUpdateReaderBuilder::Environment readers;
        readers.clock = env.clock;
        env.reader = std::make_shared<AppUpdateReaderBuilder>(readers);
    }
    if (!env.isHomebrewReady)
        env.isHomebrewReady = [] { return HomebrewManager::shared().isReady(); };
    if (!env.enumerationRoots)
        env.enumerationRoots = [] { return UpdatesAppUrlsFetcher::defaultRoots(); };
    if (!env.mainApplicationPath)
        env.mainApplicationPath = mainApplicationPathAboveHelper();
    if (!env.mainApplicationSuite)
        env.mainApplicationSuite = platform::UserDefaults::suite(PathsGenerator::mainAppBundleIdentifier());
    if (!env.mainApplicationSuite)
        env.mainApplicationSuite = platform::UserDefaults::standard();
    if (!env.helperSuite)
        env.helperSuite = platform::UserDefaults::standard();
    if (!env.knowledgeBaseFile)
        env.knowledgeBaseFile = defaultKnowledgeBaseFile;
    if (!env.refreshKnowledgeBase)
        env.refreshKnowledgeBase = [] {
            if (const auto knowledgeBase = HelperKnowledgeBase::shared())
                knowledgeBase->refresh();
        };
    if (!env.cacheFolder)
        env.cacheFolder = [] { return UpdateInfoCacheManager::cacheFolderURL(); };
    if (!env.cachesFolder)
        env.cachesFolder = defaultCachesFolder;
    if (!env.writeLine)
        env.writeLine = writeStandardOutputLine;
    return env;
}

} // namespace

// --- ReferenceDate ---

QDateTime ReferenceDate::referenceEpoch()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

QJsonValue ReferenceDate::toJson() const
{
    return QJsonValue(double(referenceEpoch().msecsTo(value)) / 1000.0);
}

std::optional<ReferenceDate> ReferenceDate::fromJson(const QJsonValue &json)
{
    if (!json.isDouble())
        return std::nullopt;
    const double seconds = json.toDouble();
    // QDateTime holds about ±292 million years; far less is ever stored.
    constexpr double limit = 1e14;
    if (!std::isfinite(seconds) || seconds > limit || seconds < -limit)
        return std::nullopt;
    const QDateTime value = referenceEpoch().addMSecs(std::llround(seconds * 1000.0));
    if (!value.isValid())
        return std::nullopt;
    return ReferenceDate{value};
}

// --- HelperUpdatesManager ---

std::shared_ptr<HelperUpdatesManager> HelperUpdatesManager::make()
{
    return make(Environment{});
}

std::shared_ptr<HelperUpdatesManager> HelperUpdatesManager::make(Environment environment)
{
    return std::make_shared<HelperUpdatesManager>(Private{}, completed(std::move(environment)));
}

HelperUpdatesManager::HelperUpdatesManager(Private, Environment environment)
    : m_env(std::move(environment))
    , m_mainApplicationPath(m_env.mainApplicationPath.value_or(QString()))
    , m_queue(queueLabel, m_env.clock)
    , m_intervalsManager(checkInterval, m_env.clock)
    , m_cachedCerModificationDate(
          UserDefault<ReferenceDate>::initCodable(lastCheckKey, ReferenceDate{m_env.clock->now()}, m_env.helperSuite))
    , m_wait(std::make_shared<WaitState>())
    , m_skipList(std::make_shared<UpdatesSkipListImpl>())
{
}

void HelperUpdatesManager::update(Completion completion)
{
    std::weak_ptr<HelperUpdatesManager> weak = weak_from_this();
    m_queue.async([weak, completion = std::move(completion)] {
        if (const auto self = weak.lock())
            self->runCheck(completion);
    });
}

struct HelperUpdatesManager::WaitState
{
    std::mutex lock;
    std::condition_variable ended; // a wait's timer ran or was dropped, or the check was cancelled
};

namespace {

// Held by a wait's timer only: when the timer has run, or the clock dropped it unrun (a stopped
// clock never runs it), the waiter wakes.
template<typename State>
struct WaitRelease
{
    WaitRelease(std::shared_ptr<State> state, std::shared_ptr<int> outcome)
        : state(std::move(state)), outcome(std::move(outcome))
    {
    }
    WaitRelease(const WaitRelease &) = delete;
    WaitRelease &operator=(const WaitRelease &) = delete;
    ~WaitRelease()
    {
        {
            std::lock_guard guard(state->lock);
            if (*outcome == 0)
                *outcome = -1; // dropped unrun
        }
        state->ended.notify_all();
    }
    std::shared_ptr<State> state;
    std::shared_ptr<int> outcome; // 0 waiting, 1 the time is out, -1 the timer was dropped
};

} // namespace

void HelperUpdatesManager::cancel()
{
    {
        std::lock_guard guard(m_wait->lock); // a wait looks at the flag under the lock: none misses it
        m_cancelled = true;
    }
    m_wait->ended.notify_all();
}

bool HelperUpdatesManager::sleepMs(qint64 ms) const
{
    auto outcome = std::make_shared<int>(0);
    platform::Clock::TimerId timer{};
    {
        auto release = std::make_shared<WaitRelease<WaitState>>(m_wait, outcome);
        timer = m_env.clock->scheduleTimer(ms, [release] {
            std::lock_guard guard(release->state->lock);
            *release->outcome = 1;
        });
    }
    bool timeIsOut = false;
    {
        platform::BlockingScope waiting;
        std::unique_lock lock(m_wait->lock);
        m_wait->ended.wait(lock, [&] { return *outcome != 0 || m_cancelled; });
        timeIsOut = *outcome == 1 && !m_cancelled;
    }
    if (!timeIsOut)
        m_env.clock->cancelTimer(timer); // cancelled: no timer is left behind
    return timeIsOut;
}

void HelperUpdatesManager::waitForHomebrew()
{
    const qint64 start = m_env.clock->monotonicNow();
    while (!m_env.isHomebrewReady()) {
        if (m_env.clock->elapsedSince(start) >= m_env.homebrewWaitLimitMs)
            return;
        if (!sleepMs(m_env.homebrewPollMs))
            return;
    }
}

void HelperUpdatesManager::runCheck(const Completion &completion)
{
    if (m_cancelled)
        return;
    {
        std::lock_guard guard(m_lock);
        m_skipList = std::make_shared<UpdatesSkipListImpl>();
    }
    refreshKnowledgeBaseIfChanged();
    waitForHomebrew();
    if (m_cancelled)
        return;
    {
        std::lock_guard guard(m_lock);
        m_items.clear();
    }

    const QStringList candidates = UpdatesAppUrlsFetcher::fetch(m_mainApplicationPath, m_env.enumerationRoots());
    auto checks = std::make_shared<platform::OperationQueue>(concurrentChecks, QStringLiteral("Helper.UpdaterModel.Check"));
    platform::DispatchGroup group;
    std::weak_ptr<HelperUpdatesManager> weak = weak_from_this();
    for (const QString &path : candidates) {
        group.enter();
        checks->addOperation([weak, path, group] {
            if (const auto self = weak.lock())
                self->checkApplication(path);
            group.leave();
        });
    }
    group.notify(m_queue, [weak, completion, checks] {
        const auto self = weak.lock();
        if (!self || self->m_cancelled)
            return;
        Updates items;
        {
            std::lock_guard guard(self->m_lock);
            items = self->m_items;
        }
        std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a->name() < b->name(); });
        {
            std::lock_guard guard(self->m_lock);
            self->m_items = items;
        }
        if (completion)
            completion(items);
    });
}

void HelperUpdatesManager::checkApplication(const QString &path)
{
    if (m_cancelled)
        return;
    std::shared_ptr<UpdatesSkipListImpl> skipList;
    {
        std::lock_guard guard(m_lock);
        skipList = m_skipList;
    }
    if (skipList->isSkipped(path))
        return;
    if (!m_intervalsManager.shouldCheckUpdates(path))
        return;
    const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path);
    if (!bundle)
        return;
    const QString identifier = bundle->bundleIdentifier();
    if (!isSystemSupported(identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier)))
        return;

    const int type = m_env.reader->detectSourceType(*bundle, true);
    if (type == kAppStoreType) {
        AppStoreApiRequestsLimit limit(m_env.clock);
        if (const std::uint32_t seconds = limit.delayBeforeNextRequest())
            if (!sleepMs(qint64(seconds) * 1000) && m_cancelled)
                return;
    }
    const AppUpdateReaderBuilder::Response response = m_env.reader->makeReader(bundle, type);
    if (std::holds_alternative<UpdaterReaderError>(response))
        return;
    if (std::holds_alternative<AppUpdateReaderBuilder::NoUpdates>(response)) {
        m_intervalsManager.updateLastCheckDate(path);
        return;
    }
    const UpdaterItemPtr found = std::get<AppUpdateReaderBuilder::Found>(response).item;
    if (!found)
        return;
    const QString declared = versionChangeText(*found).second;
    const QString foundIdentifier = found->bundleID();
    if (!shouldOffer(foundIdentifier.isEmpty() ? std::nullopt : std::optional<QString>(foundIdentifier), declared)) {
        if (const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(found))
            m_env.writeLine(suppressionLine(*update, declared));
        m_intervalsManager.updateLastCheckDate(path);
        return;
    }
    if (skipList->shouldSkip(declared, found->path()))
        return;
    if (auto update = std::dynamic_pointer_cast<ApplicationUpdate>(found)) {
        std::lock_guard guard(m_lock);
        m_items.push_back(std::move(update));
    }
}

QString HelperUpdatesManager::suppressionLine(const ApplicationUpdate &update, const QString &declaredVersion)
{
    return QStringLiteral("HelperUpdater: Suppressing previously recorded wrong-remote update for ") + update.name()
        + QStringLiteral(" [") + update.bundleID() + QStringLiteral("]. Declared update: ") + declaredVersion
        + QStringLiteral(" (") + update.updateBuild().value_or(QStringLiteral("?")) + QStringLiteral(").");
}

bool HelperUpdatesManager::isSystemSupported(const std::optional<QString> &bundleIdentifier) const
{
    return MinOsVersionChecker::isRequirementSatisfied(bundleIdentifier, m_env.mainApplicationSuite);
}

bool HelperUpdatesManager::shouldOffer(const std::optional<QString> &bundleID, const QString &version) const
{
    return WrongRemoteVersionChecker::isAllowedVersion(m_env.mainApplicationSuite, bundleID, version);
}

void HelperUpdatesManager::refreshKnowledgeBaseIfChanged()
{
    const std::optional<QString> file = knowledgeBaseFilePath();
    if (!file)
        return;
    const QDateTime created = platform::FileSystem::creationDate(*file);
    if (!created.isValid())
        return;
    const QDateTime seen = m_cachedCerModificationDate.wrappedValue().value;
    if (seen.toMSecsSinceEpoch() != created.toMSecsSinceEpoch()) {
        m_env.refreshKnowledgeBase();
        removeUpdaterCache();
    }
    m_cachedCerModificationDate.setWrappedValue(ReferenceDate{created});
}

void HelperUpdatesManager::removeUpdaterCache() const
{
    const std::optional<QString> folder = m_env.cacheFolder();
    if (!folder || folder->isEmpty())
        return;
    const QFileInfo info(*folder);
    if (!info.exists() && !info.isSymLink())
        return;
    // Only the helper's own feed cache: the folder's parents may be links, so the place is
    // judged by where they really lead; the folder itself (a link, too) is removed, not followed.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString caches = QFileInfo(m_env.cachesFolder()).canonicalFilePath();
    if (parent.isEmpty() || caches.isEmpty() || !platform::SystemRoot::isInside(parent, caches)) {
        qCWarning(lcHelperUpdates) << "not removing the feed cache outside the helper's Caches folder:" << *folder;
        return;
    }
    if (const auto removed = platform::FileSystem::removeItem(*folder); !removed)
        qCInfo(lcHelperUpdates) << "could not remove the feed cache:" << removed.error().message();
}

} // namespace purgo::helper
