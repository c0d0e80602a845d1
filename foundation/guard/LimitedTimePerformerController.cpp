/*
 * Turns the manager's reports of hanging scan operations into failed-identifier records and a
 * stuck-scan alert, and acts on the user's answer. A report enters through
 * frozenIdentifiersDidUpdate, moves to the main thread, is compared there with the list held so
 * far, and shows or closes the alert when that list starts or stops being empty. The answer makes
 * the next scan safe and may then create a report and relaunch. Objects come from make, because
 * listener registration and the weak references in deferred tasks need shared ownership. The alert
 * texts are looked up in a resource bundle, with English built in as the fallback.
 */
#include "foundation/guard/LimitedTimePerformerController.h"

#include "foundation/base/BundleInfo.h"
#include "foundation/base/LocalizationManager.h"
#include "foundation/base/StringFormat.h"
#include "foundation/guard/internal/GuardPaths.h"
#include "platform/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// Texts

namespace {

QString text(const QString &key, const QString &english)
{
    // The bundle is looked up again for each text, so nothing here depends on when the first text
    // is asked for.
    const platform::BundlePtr bundle = LimitedTimePerformerControllerLocalizable::resourceBundle();
    if (!bundle)
        return english;
    return TQLocalizationManager::shared().localizedStringForKey(
        *bundle, key, english, LimitedTimePerformerControllerLocalizable::TableName);
}

QString text(const char *key, const char *english)
{
    return text(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString homeFolderOr(const QString &home)
{
    return home.isEmpty() ? internal::GuardPaths::current().home : home;
}

QString appNameOr(const QString &name)
{
    if (!name.isEmpty())
        return name;
    return bundleinfo::bundleName(bundleinfo::mainBundleInfo()).value_or(LimitedTimePerformerController::DefaultAppName);
}

} // namespace

platform::BundlePtr LimitedTimePerformerControllerLocalizable::resourceBundle()
{
    QStringList folders;
    if (const platform::BundlePtr main = platform::Bundle::mainBundle())
        folders.append(main->resourcesPath());
    // applicationDirPath needs an application object, so this second candidate is left out when
    // none exists yet.
    if (QCoreApplication::instance())
        folders.append(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
    for (const QString &folder : std::as_const(folders)) {
        // An empty folder would turn into a path at the file system root, so it is skipped.
        if (folder.isEmpty())
            continue;
        // cleanPath resolves the ".." as text: "/x/bin/../Resources" plus the bundle name becomes
        // "/x/Resources/" plus that name.
        if (auto bundle = platform::Bundle::atPath(QDir::cleanPath(folder + QLatin1Char('/') + ResourceBundleName)))
            return bundle;
    }
    return nullptr;
}

QString LimitedTimePerformerControllerLocalizable::safeModeMenuItemTitle()
{
    return text("SafeModeMenuItemTitle", "Safe Mode");
}

QString LimitedTimePerformerControllerLocalizable::safeModeAlertTitle()
{
    return text("SafeModeAlertTitle", "Information about some folders cannot be obtained");
}

QString LimitedTimePerformerControllerLocalizable::safeModeAlertDescriptionWithAppName(const QString &appName)
{
    const QString english = QStringLiteral("You should restart %@ to skip such folders and complete the scan.");
    QString format = text(QStringLiteral("SafeModeAlertDescription"), english);
    // The translation is checked against the English format because both must take the same single
    // argument. With the name "Demo", the English text begins "You should restart Demo to skip".
    if (!StringFormat::isCompatible(english, format))
        format = english; // a faulty translation never breaks the alert
    return StringFormat::format(format, {appName});
}

QString LimitedTimePerformerControllerLocalizable::safeModeAlertWaitButton()
{
    return text("SafeModeAlertWaitButton", "Wait more");
}

QString LimitedTimePerformerControllerLocalizable::safeModeAlertContinueButton()
{
    return text("SafeModeAlertContinueButton", "Continue");
}

QString LimitedTimePerformerControllerLocalizable::safeCheckBoxTitle()
{
    return text("SafeCheckBoxTitle", "Send report to help us resolve the issue ASAP");
}

// ---------------------------------------------------------------------------------------------
// Creation

std::shared_ptr<LimitedTimePerformerController> LimitedTimePerformerController::shared()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // empty configuration selects the default for each dependency; the public hooks stay unset
    // until the application assigns them.
    static const std::shared_ptr<LimitedTimePerformerController> instance = make({});
    return instance;
}

std::shared_ptr<LimitedTimePerformerController> LimitedTimePerformerController::make(Configuration configuration)
{
    auto controller = std::make_shared<LimitedTimePerformerController>(Private{}, std::move(configuration));
    // Registration waits until make_shared has returned: inside the constructor no shared pointer
    // owns the object yet, so none could be handed to the listeners.
    controller->m_manager->listeners().addListener(
        std::static_pointer_cast<LimitedTimePerformerManagerListener>(controller));
    return controller;
}

// The home folder is read three times and therefore not moved, unlike the members used once. For
// the home "/Users/a" the cloud paths are "/Users/a/Library/Mobile Documents" and
// "/Users/a/Library/CloudStorage"; both lie under m_userLibrary, which calculateWithMaxTime tests
// first.
LimitedTimePerformerController::LimitedTimePerformerController(Private, Configuration configuration)
    : m_manager(configuration.manager ? std::move(configuration.manager) : LimitedTimePerformerManager::shared())
    , m_userLibrary(QDir(homeFolderOr(configuration.home)).filePath(QStringLiteral("Library")))
    , m_mobileDataPath(QDir(homeFolderOr(configuration.home)).filePath(QStringLiteral("Library/Mobile Documents")))
    , m_cloudStoragePath(QDir(homeFolderOr(configuration.home)).filePath(QStringLiteral("Library/CloudStorage")))
    , m_mobileDataPerformer(configuration.mobileDataPerformer ? std::move(configuration.mobileDataPerformer)
                                                              : std::make_shared<LimitedTimePerformer>())
    , m_appName(appNameOr(configuration.appName))
    , m_reportFacts(configuration.reportFacts ? std::move(configuration.reportFacts)
                                              : [](const QStringList &ids) { return FreezeReportFacts::gather(ids); })
    , m_afterOnMain(configuration.afterOnMain
                        ? std::move(configuration.afterOnMain)
                        : [](qint64 delayMs, std::function<void()> task) {
                              platform::DispatchQueue::main().asyncAfter(delayMs, std::move(task));
                          })
    , m_onMain(configuration.onMain ? std::move(configuration.onMain)
                                    : [](std::function<void()> task) { platform::onMain(std::move(task)); })
{
}

LimitedTimePerformerController::~LimitedTimePerformerController()
{
    // During destruction weak_from_this() has already expired and can't be locked, so the raw
    // pointer is passed along with it.
    m_manager->listeners().removeListener(weak_from_this(), this);
}

// ---------------------------------------------------------------------------------------------
// Operations

bool LimitedTimePerformerController::performWithMaxTime(double maxTime, const QString &identifier,
                                                        const QString &scanItemId, const std::function<void()> &block)
{
    // The block is wrapped to return true, so false covers every case without a value: a known
    // failed identifier, an overrun or a refused start. The wrapper holds a copy of the block
    // because an overrunning calculation goes on after this method has returned; whatever the
    // block refers to must live that long too. Where the block is run directly, on the calling
    // thread, its exceptions reach the caller.
    return calculateWithMaxTime<bool>(maxTime, identifier, scanItemId, std::function<bool()>([block] {
                                          block();
                                          return true;
                                      }))
        .value_or(false);
}

qint64 LimitedTimePerformerController::calculateIntWithMaxTime(double maxTime, qint64 defaultValue,
                                                               const QString &identifier, const QString &scanItemId,
                                                               const std::function<qint64()> &block)
{
    // The caller can't tell a missing value from a block that returned defaultValue itself, so the
    // default should be a number the block doesn't produce if the difference matters.
    return calculateWithMaxTime<qint64>(maxTime, identifier, scanItemId, block).value_or(defaultValue);
}

void LimitedTimePerformerController::onScanStarted()
{
    {
        // The lock is held for the whole of a cloud operation, so a scan start waits for one that
        // is under way. It is released before the manager is called.
        std::lock_guard guard(m_mobileDataPerformerLock);
        m_mobileDataFreezed = false;
    }
    m_manager->onScanStarted();
}

void LimitedTimePerformerController::reset()
{
    m_manager->setIsSafe(false);
    QFile::remove(m_manager->failedIdentifiersURL().toLocalFile());
}

// ---------------------------------------------------------------------------------------------
// Frozen identifiers and the alert

void LimitedTimePerformerController::frozenIdentifiersDidUpdate(LimitedTimePerformerManager &manager,
                                                                const QStringList &identifiers)
{
    // In a safe scan the report is dropped whole: nothing is recorded as failed and no alert
    // appears. The test is made when the report arrives, not later when the main-thread task runs.
    if (manager.isCurrentlyScanSafe())
        return;
    const std::weak_ptr<LimitedTimePerformerController> weak = weak_from_this();
    // The identifiers are copied into the task, and the weak reference lets the controller be
    // destroyed before the task runs, which then does nothing.
    m_onMain([weak, identifiers] {
        if (const auto self = weak.lock())
            self->updateFrozenIdentifiers(identifiers);
    });
}

void LimitedTimePerformerController::updateFrozenIdentifiers(const QStringList &identifiers)
{
    // Only differences reach the manager. Going from [a, b] to [b, c] adds c as failed and removes
    // a, since a has come back; b is left alone.
    const QStringList oldList = m_frozenIdentifiers;
    for (const QString &identifier : identifiers) {
        if (!oldList.contains(identifier))
            m_manager->addFailedIdentifier(identifier);
    }
    for (const QString &identifier : oldList) {
        if (!identifiers.contains(identifier))
            m_manager->removeFailedIdentifier(identifier);
    }
    // Stored before the alert is touched, so that a response delivered while the sheet is being
    // closed finds the new, empty list and is ignored by handleAlertResponse.
    m_frozenIdentifiers = identifiers;
    updateFrozenIdentifiersAlert(oldList, identifiers);
}

void LimitedTimePerformerController::updateFrozenIdentifiersAlert(const QStringList &oldList,
                                                                  const QStringList &newList)
{
    // Only the change between empty and not empty matters: [] to [a] shows the alert, [a] to [a,
    // b] leaves it as it is, and [a, b] to [] closes it. Dropping the object makes the next freeze
    // build a new alert with its checkbox switched on again.
    if (!oldList.isEmpty() && newList.isEmpty()) {
        if (m_frozenIdentifiersAlert)
            m_frozenIdentifiersAlert->endSheetModal();
        m_frozenIdentifiersAlert.reset();
    } else if (oldList.isEmpty() && !newList.isEmpty()) {
        showAlert();
    }
}

void LimitedTimePerformerController::forceShowAlert()
{
    showAlert();
}

void LimitedTimePerformerController::showAlert()
{
    QObject *const window = getWindowForAlert ? getWindowForAlert() : nullptr;
    if (!window)
        return;
    const LimitedTimePerformerAlertPtr alert = makeFrozenIdentifiersAlert();
    if (!alert)
        return;
    const std::weak_ptr<LimitedTimePerformerController> weak = weak_from_this();
    // The controller keeps the alert, so a strong reference in the completion could make the two
    // own each other.
    alert->beginSheetModalForWindow(window, [weak](int response) {
        if (const auto self = weak.lock())
            self->handleAlertResponse(response);
    });
}

LimitedTimePerformerAlertPtr LimitedTimePerformerController::makeFrozenIdentifiersAlert()
{
    // While a freeze lasts the same object is reused, which keeps forceShowAlert from building a
    // second alert.
    if (m_frozenIdentifiersAlert)
        return m_frozenIdentifiersAlert;
    if (!alertFactory)
        return nullptr;
    LimitedTimePerformerAlertPtr alert = alertFactory();
    if (!alert)
        return nullptr;
    alert->setMessageText(LimitedTimePerformerControllerLocalizable::safeModeAlertTitle());
    alert->setInformativeText(LimitedTimePerformerControllerLocalizable::safeModeAlertDescriptionWithAppName(m_appName));
    // Order matters: the first button answers FirstButtonResponse (1000), which
    // handleAlertResponse takes as the wish to restart. "Wait more" answers 1001.
    alert->addButtonWithTitle(LimitedTimePerformerControllerLocalizable::safeModeAlertContinueButton());
    alert->addButtonWithTitle(LimitedTimePerformerControllerLocalizable::safeModeAlertWaitButton());
    alert->setShowsSuppressionButton(true);
    alert->setSuppressionButtonChecked(true);
    alert->setSuppressionButtonTitle(LimitedTimePerformerControllerLocalizable::safeCheckBoxTitle());
    m_frozenIdentifiersAlert = alert;
    return alert;
}

void LimitedTimePerformerController::handleAlertResponse(int response)
{
    // The operations may have come back before the answer arrives; then there is nothing left to
    // restart for.
    if (m_frozenIdentifiers.isEmpty())
        return;
    // Done before the branches because it holds for both answers, and must be in place before
    // relaunchBlock can run.
    m_manager->makeOnlyNextScanSafe();
    const bool reportWanted = m_frozenIdentifiersAlert && m_frozenIdentifiersAlert->hasSuppressionButton()
                              && m_frozenIdentifiersAlert->isSuppressionButtonChecked();
    if (response == LimitedTimePerformerAlert::FirstButtonResponse) {
        if (m_additionalRestartAction)
            m_additionalRestartAction();
        if (reportWanted) {
            if (createEmail)
                createEmail(makeFreezeReport());
            const std::weak_ptr<LimitedTimePerformerController> weak = weak_from_this();
            // With a report wanted, the relaunch comes 3000 ms later, leaving time for
            // createEmail's work. relaunchBlock is read when the task runs, so a hook changed
            // meanwhile takes effect.
            m_afterOnMain(RelaunchDelayMs, [weak] {
                if (const auto self = weak.lock(); self && self->relaunchBlock)
                    self->relaunchBlock();
            });
        } else if (relaunchBlock) {
            relaunchBlock();
        }
    } else {
        // Waiting leaves the frozen list and the alert object in place, so further updates don't
        // show the sheet again unless the list empties first; forceShowAlert can.
        if (m_additionalWaitAction)
            m_additionalWaitAction();
        if (reportWanted && createEmail)
            createEmail(makeFreezeReport());
    }
}

QString LimitedTimePerformerController::makeFreezeReport() const
{
    // The namespace must be written out, as the member of the same name hides the free function.
    return purgo::makeFreezeReport(m_reportFacts(m_frozenIdentifiers));
}

} // namespace purgo
