#pragma once

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>

#include <functional>
#include <memory>

namespace purgo {

class AccessUserFolderVC;
class MarkupStyleBridge;

/// The clickable band of the access view: a light blue fill between two lines; the pointing
/// hand over it, and a click (the release) opens the open panel. It never moves the window.
class AccessUserFolderInnerView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessUserFolderInnerView)

public:
    explicit AccessUserFolderInnerView(QWidget *parent = nullptr);

    void setAccessUserFolderVC(AccessUserFolderVC *controller) { m_accessUserFolderVC = controller; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return false; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<AccessUserFolderVC> m_accessUserFolderVC;
};

/// The page the applications screen shows in place of an application's details while the Home
/// folder cannot be read: the Home folder's icon, a title, a hint with a link to an article on
/// the Home folder and a Confirm button an arrow bounces towards. The button, a click on the
/// icon's band or the wrong-folder alert opens one open panel (never two); choosing exactly the
/// Home folder saves the access through the folder-access facade, any other folder brings the
/// alert, whose button leads back to the panel.
///
///     ScreenControllerFactory::shared().makeAccessUserFolderPane = [] { return AccessUserFolderVC::make(); };
///
/// GUI thread.
class AccessUserFolderVC final : public ViewController,
                                 public AccessUserFolderPane,
                                 public std::enable_shared_from_this<AccessUserFolderVC>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessUserFolderVC)

    struct Private
    {
    };

public:
    /// What the page does outside itself; an empty member takes the default.
    struct Environment
    {
        /// The Home folder. Default: the facade's `getUserFolderPath`.
        std::function<QString()> userFolderPath;
        /// Saves the access to the Home folder. Default: the facade's `saveAccessToUserFolder`.
        std::function<void()> saveAccessToUserFolder;
    };

    /// "AccessUserFolderVC::FolderAddedNotification"; its user info holds the chosen folder under
    /// "Path".
    [[nodiscard]] static QString FolderAddedNotificationName();
    static inline const QString pathKey = QStringLiteral("Path");
    /// The icon's side in points.
    static constexpr int iconSide = 128;

    [[nodiscard]] static std::shared_ptr<AccessUserFolderVC> make(Environment environment = {});
    AccessUserFolderVC(Private, Environment environment);
    ~AccessUserFolderVC() override;

    // RightPaneScreen
    [[nodiscard]] ViewControllerPtr viewController() override { return shared_from_this(); }

    void confirmPressed() { showOpenPanel(); }
    void showOpenPanel() { showOpenPanelWithCompletion({}); }
    /// Opens the panel as a sheet of the view's window, unless one shows or there is no window
    /// (then the completion gets false at once); the completion (when given) gets whether the
    /// user confirmed the Home folder itself.
    void showOpenPanelWithCompletion(std::function<void(bool granted)> completion) override;
    /// The Home folder saves the access; any other path brings the wrong-folder alert.
    void folderAdded(const QString &path);

    /// A new bridge of the hint's styles each time.
    [[nodiscard]] std::shared_ptr<MarkupStyleBridge> atributedBridgeForClickConfirm() const;
    [[nodiscard]] std::shared_ptr<MarkupStyleBridge> atributedBridgeForGrantAccessMesage() const;

    // What is shown, for tests.
    [[nodiscard]] QFileDialog *openPanel() const { return m_openPanel; }
    [[nodiscard]] CustomButton *confirmButton() const { return m_confirmButton; }
    [[nodiscard]] LayerHostView *jumpingArrowToConfirmButton() const { return m_jumpingArrowToConfirmButton; }
    [[nodiscard]] TQTextViewContainer *clickConfirmTextViewContainer() const { return m_clickConfirmTextViewContainer; }
    [[nodiscard]] TQTextField *labelUnderTitle() const { return m_labelUnderTitle; }
    [[nodiscard]] TQTextField *labelConfirm() const { return m_labelConfirm; }
    [[nodiscard]] QLabel *imageViewDisk() const { return m_imageViewDisk; }
    [[nodiscard]] AccessUserFolderInnerView *confirmView() const { return m_confirmView; }
    /// Times the access was saved (tests with the default facade, which saves nothing).
    [[nodiscard]] int savedAccessCount() const { return m_savedAccessCount; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void awakeFromNib();
    void viewDidAppear();
    void showHomeIcon();
    void layoutPage();
    void showWrongFolderAlert();

    Environment m_env;
    QPointer<AccessUserFolderInnerView> m_confirmView;
    QPointer<TQTextField> m_labelUnderTitle;
    QPointer<TQTextField> m_labelConfirm;
    QPointer<QLabel> m_imageViewDisk;
    QPointer<QFileDialog> m_openPanel;
    QPointer<CustomButton> m_confirmButton;
    QPointer<LayerHostView> m_jumpingArrowToConfirmButton;
    QPointer<TQTextViewContainer> m_clickConfirmTextViewContainer;
    platform::ObserverToken m_folderAddedToken;
    bool m_appeared = false;
    int m_savedAccessCount = 0;
};

} // namespace purgo
