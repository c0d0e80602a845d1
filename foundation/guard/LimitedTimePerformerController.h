#pragma once

#include "foundation/guard/FreezeReport.h"
#include "foundation/guard/LimitedTimePerformerManager.h"
#include "platform/Bundle.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace purgo {

/// What the watchdog needs of an alert (the alerts package's alert object). The window is the
/// QWidget of the sheet's parent, passed as a QObject so that this engine code needs no widgets.
class LimitedTimePerformerAlert
{
public:
    static constexpr int FirstButtonResponse = 1000;

    virtual ~LimitedTimePerformerAlert() = default;
    virtual void setMessageText(const QString &text) = 0;
    virtual void setInformativeText(const QString &text) = 0;
    /// Buttons answer 1000, 1001, … in the order added.
    virtual void addButtonWithTitle(const QString &title) = 0;
    virtual void setShowsSuppressionButton(bool shows) = 0;
    virtual void setSuppressionButtonTitle(const QString &title) = 0;
    virtual void setSuppressionButtonChecked(bool checked) = 0;
    /// Whether the checkbox exists (is shown) and whether it is switched on.
    [[nodiscard]] virtual bool hasSuppressionButton() const = 0;
    [[nodiscard]] virtual bool isSuppressionButtonChecked() const = 0;
    /// Shows the alert as a sheet on `window`; `completion` gets the response once.
    virtual void beginSheetModalForWindow(QObject *window, std::function<void(int response)> completion) = 0;
    /// Closes the sheet if shown.
    virtual void endSheetModal() = 0;
};
using LimitedTimePerformerAlertPtr = std::shared_ptr<LimitedTimePerformerAlert>;

/// The texts of the stuck-scan alert and of the Safe Mode menu item (table
/// "LimitedTimePerformerControllerLocalizable" of the developer utilities' resource bundle
/// "TQDevUtilities_TQDevUtilities.bundle"; the English texts when the bundle or a key is missing).
class LimitedTimePerformerControllerLocalizable final
{
public:
    static inline const QString TableName = QStringLiteral("LimitedTimePerformerControllerLocalizable");
    static inline const QString ResourceBundleName = QStringLiteral("TQDevUtilities_TQDevUtilities.bundle");

    /// The resource bundle: in the main bundle's resources folder, else in the resources folder
    /// beside the running executable's folder. Null when neither holds it.
    [[nodiscard]] static platform::BundlePtr resourceBundle();

    [[nodiscard]] static QString safeModeMenuItemTitle();
    [[nodiscard]] static QString safeModeAlertTitle();
    [[nodiscard]] static QString safeModeAlertDescriptionWithAppName(const QString &appName);
    [[nodiscard]] static QString safeModeAlertWaitButton();
    [[nodiscard]] static QString safeModeAlertContinueButton();
    [[nodiscard]] static QString safeCheckBoxTitle();
};

/// The main application's entry for scan operations that may hang, and its stuck-scan alert.
///
/// Routes each operation by the path it works on: outside the user's Library folder a normal
/// scan runs it directly; files in "Library/Mobile Documents" and "Library/CloudStorage" run one
/// at a time with a limit of their own, and the first overrun there stops cloud operations until
/// the next scan; everything else goes through the manager. As the manager's listener it records
/// operations that hang in a normal scan as failed and shows the alert as a sheet; either answer
/// makes the next scan safe, and "Continue" restarts the application.
///
/// Operations run on scan threads; hooks, the alert, the report and `frozenIdentifiers` belong to
/// the main thread.
class LimitedTimePerformerController final : public LimitedTimePerformerManagerListener,
                                             public std::enable_shared_from_this<LimitedTimePerformerController>
{
    struct Private {};

public:
    static constexpr qint64 RelaunchDelayMs = 3000;
    static inline const QString DefaultAppName = QStringLiteral("Vornix Pro");

    struct Configuration
    {
        std::shared_ptr<LimitedTimePerformerManager> manager; ///< null: the shared manager
        QString home;                                        ///< empty: the paths manager's
        std::shared_ptr<LimitedTimePerformer> mobileDataPerformer; ///< null: a new one
        /// "CFBundleName" of the main bundle, or "Vornix Pro"; empty: read from the bundle.
        QString appName;
        /// Gathers the facts of the report; null: from this system.
        std::function<FreezeReportFacts(const QStringList &frozenIdentifiers)> reportFacts;
        /// Runs a task on the main thread after a delay; null: the main queue.
        std::function<void(qint64 delayMs, std::function<void()> task)> afterOnMain;
        /// Runs a task on the main thread later; null: platform::onMain.
        std::function<void(std::function<void()> task)> onMain;
    };

    /// The single instance, created on first use (also creating the manager).
    [[nodiscard]] static std::shared_ptr<LimitedTimePerformerController> shared();
    /// A controller of its own (tests); registers with its manager's listeners.
    [[nodiscard]] static std::shared_ptr<LimitedTimePerformerController> make(Configuration configuration);
    LimitedTimePerformerController(Private, Configuration configuration);
    ~LimitedTimePerformerController() override;

    // Hooks of the application (main thread).
    std::function<QObject *()> getWindowForAlert;
    std::function<void()> relaunchBlock;
    std::function<void(const QString &report)> createEmail;
    /// Makes a new alert object (the alerts package's factory); without it no alert is shown.
    std::function<LimitedTimePerformerAlertPtr()> alertFactory;

    // Guarded operations (scan threads).
    bool performWithMaxTime(double maxTime, const QString &identifier, const QString &scanItemId,
                            const std::function<void()> &block);
    [[nodiscard]] qint64 calculateIntWithMaxTime(double maxTime, qint64 defaultValue, const QString &identifier,
                                                 const QString &scanItemId, const std::function<qint64()> &block);
    template<typename T>
    [[nodiscard]] std::optional<T> calculateWithMaxTime(double maxTime, const QString &identifier,
                                                        const QString &scanItemId, const std::function<T()> &block);

    // Safe mode.
    void onScanStarted();
    [[nodiscard]] bool isSafe() const { return m_manager->isSafe(); }
    void switchIsSafe() { m_manager->setIsSafe(!m_manager->isSafe()); }
    [[nodiscard]] std::optional<QString> safeStateDescription() const { return m_manager->safeStateDescription(); }
    [[nodiscard]] QUrl failedIdentifiersURL() const { return m_manager->failedIdentifiersURL(); }
    void makeOnlyNextScanSafe() { m_manager->makeOnlyNextScanSafe(); }
    void disableMakeOnlyNextScanSafe() { m_manager->disableMakeOnlyNextScanSafe(); }
    /// Switches persistent safe mode off and deletes the failed-identifiers file.
    void reset();
    void setWithAdditionalRestartAction(std::function<void()> action) { m_additionalRestartAction = std::move(action); }
    void setWithAdditionalWaitAction(std::function<void()> action) { m_additionalWaitAction = std::move(action); }

    // The stuck-scan state (main thread).
    [[nodiscard]] bool isScanStuck() const { return !m_frozenIdentifiers.isEmpty(); }
    [[nodiscard]] const QStringList &frozenIdentifiers() const { return m_frozenIdentifiers; }
    [[nodiscard]] const LimitedTimePerformerAlertPtr &frozenIdentifiersAlert() const { return m_frozenIdentifiersAlert; }
    void forceShowAlert();
    void updateFrozenIdentifiers(const QStringList &identifiers);
    void handleAlertResponse(int response);
    [[nodiscard]] QString makeFreezeReport() const;

    // LimitedTimePerformerManagerListener
    void frozenIdentifiersDidUpdate(LimitedTimePerformerManager &manager, const QStringList &identifiers) override;

    [[nodiscard]] const std::shared_ptr<LimitedTimePerformerManager> &manager() const { return m_manager; }
    [[nodiscard]] const QString &userLibrary() const { return m_userLibrary; }
    [[nodiscard]] const QString &mobileDataPath() const { return m_mobileDataPath; }
    [[nodiscard]] const QString &cloudStoragePath() const { return m_cloudStoragePath; }

private:
    void updateFrozenIdentifiersAlert(const QStringList &oldList, const QStringList &newList);
    void showAlert();
    LimitedTimePerformerAlertPtr makeFrozenIdentifiersAlert();

    const std::shared_ptr<LimitedTimePerformerManager> m_manager;
    const QString m_userLibrary;
    const QString m_mobileDataPath;
    const QString m_cloudStoragePath;
    const std::shared_ptr<LimitedTimePerformer> m_mobileDataPerformer;
    std::mutex m_mobileDataPerformerLock; // Held while a cloud operation runs.
    bool m_mobileDataFreezed = false;     // Guarded by m_mobileDataPerformerLock.
    std::function<void()> m_additionalRestartAction;
    std::function<void()> m_additionalWaitAction;
    LimitedTimePerformerAlertPtr m_frozenIdentifiersAlert;
    QStringList m_frozenIdentifiers;
    const QString m_appName;
    const std::function<FreezeReportFacts(const QStringList &)> m_reportFacts;
    const std::function<void(qint64, std::function<void()>)> m_afterOnMain;
    const std::function<void(std::function<void()>)> m_onMain;
};

template<typename T>
std::optional<T> LimitedTimePerformerController::calculateWithMaxTime(double maxTime, const QString &identifier,
                                                                      const QString &scanItemId,
                                                                      const std::function<T()> &block)
{
    if (m_manager->isFailedIdentifier(identifier))
        return std::nullopt;
    // Prefixes are compared as text: a sibling "Library…" folder counts as inside.
    if (!m_manager->isCurrentlyScanSafe() && !scanItemId.startsWith(m_userLibrary))
        return std::optional<T>(block());
    if (scanItemId.startsWith(m_mobileDataPath) || scanItemId.startsWith(m_cloudStoragePath)) {
        std::lock_guard guard(m_mobileDataPerformerLock);
        if (m_mobileDataFreezed)
            return std::nullopt;
        bool started = false;
        std::optional<T> value = m_mobileDataPerformer->calculateWithMaxTime<T>(maxTime, identifier, block, &started);
        if (!value && started) { // a refused calculation never ran: not a failure of its own
            m_manager->addFailedIdentifier(identifier);
            m_mobileDataFreezed = true;
        }
        return value;
    }
    return m_manager->calculateWithMaxTime<T>(maxTime, identifier, block);
}

} // namespace purgo
