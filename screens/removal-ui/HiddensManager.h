#pragma once

#include "screens/details/AppDependenciesHost.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"

#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/Error.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The accessory of the offer to show hidden files: a "how to" link button and a do-not-show
/// check box, which is removed (and the bottom spacing reduced by 27) unless asked for.
class RevealInFinderHiddensAlertVC final : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevealInFinderHiddensAlertVC)

public:
    static constexpr double suppressionButtonSpace = 27.0;

    explicit RevealInFinderHiddensAlertVC(QObject *parent = nullptr);

    [[nodiscard]] QPushButton *howToButton() const { return m_howToButton; }
    [[nodiscard]] QCheckBox *suppressionButton() const { return m_suppressionButton; }
    [[nodiscard]] double windowBottomSpacing() const { return m_windowBottomSpacing; }
    [[nodiscard]] bool showSuppressionButton() const { return m_showSuppressionButton; }
    void setShowSuppressionButton(bool show) { m_showSuppressionButton = show; }
    /// Opens the address, or does nothing for none (set by the manager).
    void setOpenURL(std::function<void(const QUrl &url)> open) { m_openURL = std::move(open); }

    void loadView() override;
    void viewDidLoad() override;
    void howToButtonPressed();

private:
    QPointer<QPushButton> m_howToButton;
    QPointer<QCheckBox> m_suppressionButton;
    double m_windowBottomSpacing = 47.0;
    bool m_showSuppressionButton = false;
    std::function<void(const QUrl &url)> m_openURL;
};

/// What the manager reaches outside itself; empty members take the defaults.
struct HiddensEnvironment
{
    /// Runs an installed script. Default: the AppleScripts manager's executor.
    UserAppleScriptExecutorPtr executor;
    /// Whether the program may write in the user's home folder. Default: access() on it.
    std::function<bool()> isUserFolderAccessible;
    /// Shows an alert as a sheet of a window. Default: the alert's own sheet.
    std::function<void(const SystemAlertPtr &alert, QWidget *window, SheetCompletion answer)> presentSheet;
    /// Selects an item in the file manager. Default: the workspace.
    std::function<void(const QUrl &url)> revealUrl;
    /// Opens an address (help pages, privacy panes). Default: the workspace.
    std::function<void(const QUrl &url)> openURL;
    /// Whether the program is the active application. Default: Qt's application state.
    std::function<bool()> isApplicationActive;
    /// Activates the program again, ignoring other applications. Default: raises the window the
    /// reveal started from.
    std::function<void(QWidget *window)> activateApplication;
    /// The system version file's "ProductVersion" at creation. Default: the root's.
    std::optional<QString> systemVersion;
    /// The program's name in the permission texts. Default: the main bundle's name.
    std::optional<QString> appName;
};

/// Shows a hidden file in the file manager: asks whether hidden files are shown, offers to
/// switch the visibility on, switches it with a script, reveals the file and explains a refused
/// automation or accessibility permission with a sheet that opens the matching privacy pane.
/// Main thread only; one reveal at a time (later requests are dropped meanwhile).
///
///     if (HiddensManager::sharedManager()->isItemHidden(path))
///         HiddensManager::sharedManager()->showHiddenFileAt(path, window);
class HiddensManager final : public HiddenItemRevealer, public std::enable_shared_from_this<HiddensManager>
{
public:
    using ErrorCompletion = std::function<void(std::optional<platform::Error> error)>;

    static inline const QString automationPane =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");
    static inline const QString accessibilityPane =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");

    [[nodiscard]] static std::shared_ptr<HiddensManager> sharedManager();
    explicit HiddensManager(HiddensEnvironment environment = {});

    [[nodiscard]] bool isUpdating() const { return m_isUpdating.load(); }
    [[nodiscard]] SystemAlertPtr currentDisplayingAlert() const { return m_currentDisplayingAlert; }
    [[nodiscard]] RevealInFinderHiddensAlertVC *accessoryViewController() const { return m_accessoryViewController; }
    /// 0 on macOS 13 and later, 1 before; fixed at creation.
    [[nodiscard]] int scriptType() const { return m_scriptType; }

    // HiddenItemRevealer
    [[nodiscard]] bool isItemHidden(const QString &path) const override;
    void showHiddenFileAt(const QString &path, QWidget *window) override;

    void showFileInFinder(const QString &path);
    void loadHiddenFilesVisibilityStateWithCompletion(std::function<void(bool shown, std::optional<platform::Error>)> completion);
    void showAlertOfferUserToTurnOnHiddenFilesVisibilityWith(const QString &path, QWidget *window,
                                                             std::function<void(bool accepted)> completion);
    void showAlertHiddenFilesIsTurnedOnWithWindow(QWidget *window);
    void setVisibleHiddenFilesWithCompletion(ErrorCompletion completion);
    void executeAppleScriptForSwitchingVisibility(const QString &name, ErrorCompletion completion);
    void executeAppleScript(const QString &name,
                            std::function<void(std::optional<QVariant> result, std::optional<platform::Error>)> completion);
    [[nodiscard]] static bool doScriptWithNameChangesFocus(const QString &name);
    /// The installed script's path; empty with `error` set when the folder is unknown.
    [[nodiscard]] static QString scriptFilePathWithName(const QString &name, platform::Error *error);
    void displayInformationAboutAccessError(const std::optional<platform::Error> &error, QWidget *window);

    /// Makes sure the file at `path` is the shipped script `name`: used when it is a regular file
    /// of the user (no link, not writable by group or others) with the shipped bytes, otherwise
    /// replaced atomically from the resource while the home folder is accessible.
    [[nodiscard]] platform::Result<bool> installScript(const QString &name, const QString &path) const;

private:
    [[nodiscard]] bool isNewSystem() const { return m_scriptType == 0; }
    [[nodiscard]] QString appName() const;
    void present(const SystemAlertPtr &alert, QWidget *window, SheetCompletion answer);
    void open(const QUrl &url) const;

    HiddensEnvironment m_environment;
    std::atomic_bool m_isUpdating = false;
    SystemAlertPtr m_currentDisplayingAlert;
    QPointer<RevealInFinderHiddensAlertVC> m_accessoryViewController;
    int m_scriptType = 0;
};

} // namespace purgo
