/*
 * Switches promotion downloads and their cache between normal and test mode, the mode being a
 * stored key that is looked up afresh. A switch stores the key, wipes the data of the mode being
 * left, alerts and asks the program to end; a reset wipes the test data and asks the same. Wiping
 * uses the key prefixes set by configure, then the cache folder. One mutex guards hooks, prefixes
 * and services and is released before a hook runs. Until setHooks is called, alerts and the
 * request to end are merely logged.
 */
#include "engine/promotion/PromoModeManager.h"

#include "engine/files/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "engine/promotion/PromoLink.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcPromoMode, "purgo.promotion.testmode")

namespace purgo {

namespace {

/// Removes a file, a link (never its target) or a whole folder; errors are ignored.
void removeItemQuietly(const QString &path)
{
    // The link test has to come first: isDir follows links, so a link to a folder would otherwise
    // reach removeRecursively and lose the target's contents. A missing path ends in a failed
    // remove, which is ignored.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

bool beginsWithAny(const QString &text, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

PromoModeManager::PromoModeManager(platform::UserDefaultsPtr defaults)
    : m_defaults(std::move(defaults))
{
}

std::shared_ptr<PromoModeManager> PromoModeManager::shared()
{
    static std::once_flag once;
    static std::shared_ptr<PromoModeManager> manager;
    std::call_once(once, [] { manager = std::make_shared<PromoModeManager>(); });
    return manager;
}

platform::UserDefaultsPtr PromoModeManager::defaults() const
{
    return m_defaults ? m_defaults : platform::UserDefaults::standard();
}

void PromoModeManager::setHooks(Hooks hooks)
{
    QMutexLocker lock(&m_mutex);
    m_hooks = std::move(hooks);
}

bool PromoModeManager::hasHooks() const
{
    QMutexLocker lock(&m_mutex);
    return m_hooks.showModalAlert && m_hooks.terminate;
}

void PromoModeManager::configure(const QStringList &keysPrefixes, const QList<OnLaunchTestModeServicePtr> &services)
{
    // Read once, so that keeping the services and running their checks follow the same answer.
    // Outside test mode a list kept by an earlier call stays.
    const bool testMode = isTestMode();
    {
        QMutexLocker lock(&m_mutex);
        m_isConfigured = true;
        m_keysPrefixes = keysPrefixes;
        if (testMode)
            m_testServices = services;
    }
    if (!testMode)
        return;
    // The task holds its own copy of the list, so it neither needs the mutex nor depends on the
    // manager still existing.
    platform::DispatchQueue::global(platform::QualityOfService::Background).async([services] {
        for (const OnLaunchTestModeServicePtr &service : services) {
            if (service)
                service->performOnLaunchCheck();
        }
    });
}

void PromoModeManager::config()
{
    configure({QStringLiteral("PROMO_MANAGER"), QStringLiteral("KOVALA_DIALOG_DATA")},
              {std::make_shared<CheckUpdatesChannelService>(), std::make_shared<CheckApplicationsSourceService>()});
}

QStringList PromoModeManager::keysPrefixes() const
{
    QMutexLocker lock(&m_mutex);
    return m_keysPrefixes;
}

QList<OnLaunchTestModeServicePtr> PromoModeManager::testServices() const
{
    QMutexLocker lock(&m_mutex);
    return m_testServices;
}

bool PromoModeManager::isConfigured() const
{
    QMutexLocker lock(&m_mutex);
    return m_isConfigured;
}

bool PromoModeManager::isTestMode() const
{
    return defaults()->contains(TestModeKey);
}

void PromoModeManager::setTestMode(bool on)
{
    const bool wasOn = isTestMode();
    if (wasOn == on)
        return;
    const platform::UserDefaultsPtr suite = defaults();
    if (on)
        suite->set(TestModeKey, QStringLiteral("TestMode"));
    else
        suite->remove(TestModeKey);
    suite->synchronize();
    // The key has already changed here, so wipe is given the old mode instead of asking
    // isTestMode. Turning the mode on gives wasOn false and cleans the normal folder; turning it
    // off gives true and removes the test folder. The request to end comes last, as nothing after
    // it can be relied on to run.
    wipe(wasOn);
    alert(on ? QStringLiteral("Test mode turned on") : QStringLiteral("Test mode turned off"),
          QStringLiteral("Application will be closed to apply changes"));
    terminate();
}

void PromoModeManager::onTestModeStateChange()
{
    setTestMode(!isTestMode());
}

void PromoModeManager::resetTestModeData()
{
    if (!isTestMode())
        return;
    wipe(true);
    terminate();
}

void PromoModeManager::wipe(bool testFolder)
{
    const QStringList prefixes = keysPrefixes();
    const platform::UserDefaultsPtr suite = defaults();
    const QVariantMap values = suite->persistentValues();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // The mode key begins with "IsPromo", which neither prefix from config matches, so the
        // chosen mode survives the wipe.
        if (beginsWithAny(it.key(), prefixes))
            suite->remove(it.key());
    }
    suite->synchronize();

    const std::optional<QString> folder = promoCacheFolderPathWithTestMode(testFolder);
    if (!folder)
        return;
    // The test folder lies inside the normal one, which also holds the program's own files, so
    // just the test folder may go as a whole.
    if (testFolder)
        removeItemQuietly(*folder);
    else
        cleanNormalFolder(*folder);
}

void PromoModeManager::cleanNormalFolder(const QString &folder) const
{
    QDir dir(folder);
    // A link is refused even when it leads to a folder, so the clean-up does not reach files
    // elsewhere.
    if (!dir.exists() || !QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink()) {
        // Nothing to list: the program's own files (rule file, statistics) are never removed
        // wholesale because a listing failed.
        qCInfo(lcPromoMode) << "the promotion cache folder cannot be listed; nothing removed:" << folder;
        return;
    }
    // Without NoDotAndDotDot the entries "." and ".." would match neither list below and raise
    // alerts.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        // Kept names are tested first, so a name matching both lists stays. "UsageOld" is kept
        // through "Usage", "NewsFeed.xml" goes through "News", and "Notes.txt" matches neither and
        // is reported.
        if (beginsWithAny(name, keptNamePrefixes()))
            continue;
        if (beginsWithAny(name, removedNamePrefixes())) {
            removeItemQuietly(path);
            continue;
        }
        alert(QStringLiteral("We have to handle this url: ") + path, QString());
    }
}

const QStringList &PromoModeManager::keptNamePrefixes()
{
    static const QStringList names{
        QStringLiteral("KnowledgeBase.xml"), QStringLiteral("LastScanReport"), QStringLiteral("Usage"),
        QStringLiteral("Amplitude"),         QStringLiteral("Removed"),        QStringLiteral(".DS_Store"),
        QStringLiteral("SkippedIdentifiers"), QStringLiteral("auth.cer"),      QStringLiteral(".dat"),
        QStringLiteral("InstalledApps"),     QStringLiteral("SubdomainAppsSearcher"), QStringLiteral("ContentInfo"),
        QStringLiteral("LocalizationStrings"), QStringLiteral("Updated"),
    };
    return names;
}

const QStringList &PromoModeManager::removedNamePrefixes()
{
    static const QStringList names{QStringLiteral("Kovala"), QStringLiteral("News"), QStringLiteral("Rate"),
                                   QStringLiteral("ExtraTools")};
    return names;
}

std::optional<QString> PromoModeManager::promoCacheFolderPathWithTestMode(bool testMode)
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    const QString identifier = main ? main->bundleIdentifier() : QString();
    if (identifier.isEmpty()) {
        qCCritical(lcPromoMode) << "the main bundle has no identifier; no promotion cache folder";
        return std::nullopt;
    }
    std::optional<QString> folder =
        PathsGenerator().buildApplicationFolderPathInApplicationSupportWithBundleID(identifier);
    if (!folder)
        return std::nullopt;
    if (testMode)
        return *folder + QStringLiteral("/test-promo");
    return folder;
}

QUrl PromoModeManager::urlAccordingToTestMode(const QUrl &url) const
{
    if (!isTestMode())
        return url;
    const QString host = PromoServer::host();
    // With an empty host the pattern would be a bare "/pro-support", which also matches inside
    // "/beta/pro-support" and on other servers.
    if (host.isEmpty())
        return url;
    QString text = url.toString(QUrl::FullyEncoded);
    // HOST/pro-support/a.xml becomes HOST/beta/pro-support/a.xml. A second pass finds nothing to
    // replace there, because the host is then followed by "/beta".
    text.replace(host + QStringLiteral("/pro-support"), host + QStringLiteral("/beta/pro-support"));
    return QUrl(text);
}

QUrl PromoModeManager::updateURLAccordingToPromoTestMode(const QUrl &url)
{
    return shared()->urlAccordingToTestMode(url);
}

QList<PromoModeManager::ShortcutItem> PromoModeManager::shortcutItems()
{
    // The weak pointer lets the menu items outlive the manager without prolonging its life. On a
    // manager not held by a shared_ptr it is empty, and both actions do nothing.
    const std::weak_ptr<PromoModeManager> weak = weak_from_this();
    ShortcutItem testMode;
    testMode.title = QStringLiteral("Test Mode");
    testMode.keyEquivalent = QStringLiteral("T");
    testMode.action = [weak] {
        if (const auto self = weak.lock())
            self->onTestModeStateChange();
    };
    ShortcutItem reset;
    reset.title = QStringLiteral("Reset Promo Data");
    reset.keyEquivalent = QStringLiteral("R");
    reset.action = [weak] {
        if (const auto self = weak.lock())
            self->resetTestModeData();
    };
    return {testMode, reset};
}

std::optional<PromoModeManager::TestModeMark> PromoModeManager::testModeMark() const
{
    if (!isTestMode())
        return std::nullopt;
    return TestModeMark{};
}

void PromoModeManager::alert(const QString &message, const QString &informativeText) const
{
    // Copied out and called unlocked: a modal alert may stay open for long, and QMutex is not
    // recursive, so a hook calling hasHooks would deadlock under the lock.
    std::function<void(const QString &, const QString &)> show;
    {
        QMutexLocker lock(&m_mutex);
        show = m_hooks.showModalAlert;
    }
    if (show)
        show(message, informativeText);
    else
        qCWarning(lcPromoMode) << message << informativeText;
}

void PromoModeManager::terminate() const
{
    std::function<void()> quit;
    {
        QMutexLocker lock(&m_mutex);
        quit = m_hooks.terminate;
    }
    // Without a hook this returns and the program runs on, so callers must not assume that it ends
    // here.
    if (quit)
        quit();
    else
        qCWarning(lcPromoMode) << "no way to end the program is set; the change applies at the next start";
}

} // namespace purgo
