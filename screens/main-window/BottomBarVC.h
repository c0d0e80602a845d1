#pragma once

#include "screens/main-window/BottomBarVCDelegate.h"
#include "screens/main-window-controls/CenterColumnController.h"
#include "engine/main-window-core/BottomBarStateConfigurator.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "engine/shell-core/RecommendationsManager.h"
#include "engine/apps/protocols/ScreenState.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-review/RemoveRequests.h"
#include "foundation/utilities/ScanProgressItem.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <array>
#include <memory>
#include <vector>

namespace purgo {

class BlinkingButton;

class BaseSelectionInfo;
class BottomBarVC;
class PGProgressIndicator;
class TQSelectionInfoPresenterImpl;
class TQTextField;
class TwoStyledButtonWithTrackingArea;

/// The recommendations as the bar meets them; each is set by the start-up wiring [nothing].
struct BottomBarRecommendationHooks
{
    /// One check of the recommendations over the bar (the bar is the listener).
    std::function<void(QObject *bar)> tryToShowRecommendation;
    /// Presents a recommendation the bar was told of beside `position` (global coordinates of
    /// the bar's top edge).
    std::function<void(const QPoint &position, int type, const QVariantMap &info)> presentRecommendation;

    [[nodiscard]] static BottomBarRecommendationHooks &shared();
};

/// The bar's background: the bar colour with a one-point line along its top.
class BottomBarView final : public View
{
    Q_OBJECT

public:
    using View::View;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    [[nodiscard]] std::optional<bool> mouseDownCanMoveWindow() const override { return false; }
};

/// The foot of the applications screen: the scan progress, the selection summary or a warning
/// of the screen on show, and the Remove button. It decides nothing: each screen answers
/// `BottomBarStateConfigurator` (asked of the delegate on every refresh) and the bar renders the
/// answers; the button's press goes back to the delegate.
///
///     auto bar = BottomBarVC::make();
///     bar->setDelegate(host);
///     bar->setScreenState(ScreenStateApplications);
///
/// Main thread only.
class BottomBarVC final : public ViewController,
                          public BottomBarRefreshProtocol,
                          public AppsListBottomBar,
                          public AppsRemoveModeManagerListener,
                          public ScanProgressItemListener,
                          public RecommendationListenerProtocol,
                          public std::enable_shared_from_this<BottomBarVC>
{
    Q_OBJECT

    struct Private
    {
    };

public:
    /// The summary's kinds.
    enum class SummaryType : int { applications = 0, files = 1, updates = 2 };

    explicit BottomBarVC(Private);
    ~BottomBarVC() override;

    /// Builds the bar and registers it with the remove-mode manager and its notifications.
    [[nodiscard]] static std::shared_ptr<BottomBarVC> make();

    void setDelegate(std::weak_ptr<BottomBarVCDelegate> delegate) { m_delegate = std::move(delegate); }
    [[nodiscard]] ScreenState screenState() const { return m_screenState; }
    /// Stores the screen and re-renders.
    void setScreenState(ScreenState state);

    /// Re-renders the bar from the screen's answers.
    void updateRemoveStatus() override;
    void update() override { updateRemoveStatus(); }
    void tryToShowRecommendationsAfterSomeDelay() override;

    [[nodiscard]] bool removeButtonEnabled() const { return m_removeButtonEnabled; }
    void setRemoveButtonEnabled(bool enabled);
    [[nodiscard]] bool sizeControlsHidden() const { return m_sizeControlsHidden; }
    void setSizeControlsHidden(bool hidden);

    /// The Remove button's action: tells the delegate.
    void removeButtonPressed();
    /// The Remove button (onboarding overlays highlight it).
    [[nodiscard]] TwoStyledButtonWithTrackingArea *getRemoveButtonForOverlay() const;

    // What is shown, for the column host and tests.
    [[nodiscard]] QString removeButtonTitle() const;
    [[nodiscard]] bool isProgressVisible() const;
    [[nodiscard]] bool isProgressAnimating() const;
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] bool isWarningVisible() const;
    [[nodiscard]] QString warningText() const;
    [[nodiscard]] bool isSizeContainerHidden() const;
    [[nodiscard]] const std::shared_ptr<BaseSelectionInfo> &displaySelectionInfo() const { return m_displaySelectionInfo; }
    /// The recommendation last reported while the alert button was hidden.
    [[nodiscard]] int recommendationType() const { return m_recommType; }
    /// The recommendation alert button, a blinking one, which stays hidden.
    [[nodiscard]] BlinkingButton *alertButton() const;

    /// A recommendation was found: recorded while the alert button is hidden (it stays hidden)
    /// and presented above the bar while the bar shows.
    void showAlertButtonForRecommendationType(int type, const QVariantMap &info) override;
    /// Where a recommendation is presented: above the bar's top edge, near its left end.
    [[nodiscard]] QPoint recommendationPosition() const;

    // AppsRemoveModeManagerListener
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) override;
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &) override {}
    // ScanProgressItemListener
    void onScanProgressChanged(const std::shared_ptr<ScanProgressItem> &) override { updateRemoveStatus(); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    /// The Remove button and its layout twin get `title`; the button widens for a long one.
    void setRemoveButtonTitle(const QString &title);
    /// Gives the Remove button its images, as wide as the button, and its two title styles.
    void configureRemoveButtonLooks();
    void showSelectedFilesCountForCurrentScreen();
    void updateFileInfoControllers();
    void hideAlertButtonWithType(const QVariantMap &userInfo);

    std::weak_ptr<BottomBarVCDelegate> m_delegate;
    ScreenState m_screenState = ScreenStateApplications;
    QPointer<TwoStyledButtonWithTrackingArea> m_removeButton;
    QPointer<QWidget> m_tempForLayoutRemoveButton;
    std::array<QImage, 3> m_removeButtonImages; // active, disabled and hovered, at their own width
    QPointer<QWidget> m_progressInfoContainer;
    QPointer<PGProgressIndicator> m_progressIndicator;
    QPointer<TQTextField> m_progressLabel;
    QPointer<QWidget> m_sizeContainer;
    QPointer<QWidget> m_warningContainer;
    QPointer<TQTextField> m_warningLabel;
    QPointer<BlinkingButton> m_alertButton;
    std::shared_ptr<TQSelectionInfoPresenterImpl> m_selectionInfoPresenter;
    std::shared_ptr<BaseSelectionInfo> m_displaySelectionInfo;
    bool m_sizeControlsHidden = false;
    bool m_removeButtonEnabled = false;
    int m_recommType = -1;
    QVariantMap m_recommInfo;
    std::vector<platform::ObserverToken> m_observations;
};

} // namespace purgo
