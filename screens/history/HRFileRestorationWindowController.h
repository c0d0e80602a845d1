#pragma once

#include "screens/history/HRRestorationInterfaces.h"
#include "engine/history/model/HRSelectionCounter.h"
#include "toolkit/cocoa/View.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

/// The removal-history window: the days on the left, the chosen day's files on the right, a
/// header with title, subtitle and help button, a bottom bar with status line, spinner, "Restore"
/// and "Close", and a round red close button. It turns the user's actions into requests to its
/// action provider (the presenter), through which every alert, restore and removal runs.
///
///     auto controller = HRFileRestorationWindowControllerImpl::create();
///     controller->setActionProvider(presenter);
///     controller->showSessions(sessionViewModels);
namespace purgo {

class ButtonWithTrackingArea;
class ColoredView;
class CustomButton;
class HRGroupsViewController;
class HRLogsListProxy;
class HRRestorationViewController;
class HRStyledLabel;
class PGProgressIndicator;
class TwoStyledButtonWithTrackingArea;

/// A frameless, translucent, resizable top-level without shadow that may become key and main;
/// its content view draws the rounded body.
class HRTransparentWindowKeyMainAcceptable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRTransparentWindowKeyMainAcceptable)

public:
    explicit HRTransparentWindowKeyMainAcceptable(QWidget *parent = nullptr);
    [[nodiscard]] bool canBecomeKeyWindow() const { return true; }
    [[nodiscard]] bool canBecomeMainWindow() const { return true; }
};

/// The window's body: a rounded rectangle (the popup corner radius, 24) filled with `bg_1` and
/// bordered 0.5 points in `stroke_9`, in the colours of the current appearance.
class HRWindowContentView final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRWindowContentView)

public:
    explicit HRWindowContentView(QWidget *parent = nullptr);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void changeEvent(QEvent *event) override;
};

class HRFileRestorationWindowControllerImpl final
    : public QObject,
      public HRFileRestorationWindowController,
      public HRRestorationViewControllerListener,
      public HRSessionsSelectionCounterListener,
      public HRAbilitiesMasterListener,
      public std::enable_shared_from_this<HRFileRestorationWindowControllerImpl>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HRFileRestorationWindowControllerImpl)
    struct Private
    {
    };

public:
    static inline const QString nibName = QStringLiteral("HRFileRestorationWindowController");

    /// Loads the window and its lists.
    [[nodiscard]] static std::shared_ptr<HRFileRestorationWindowControllerImpl> create();
    explicit HRFileRestorationWindowControllerImpl(Private);
    ~HRFileRestorationWindowControllerImpl() override;

    // HRFileRestorationWindowController
    void showProgress(const QString &text) override;
    void showSessions(const QList<HRRemovalLogSessionViewModelPtr> &sessions) override;
    [[nodiscard]] std::shared_ptr<HRFileRestorationWindowControllerActionProvider> actionProvider() const override
    {
        return m_actionProvider.lock();
    }
    void setActionProvider(const std::weak_ptr<HRFileRestorationWindowControllerActionProvider> &provider) override
    {
        m_actionProvider = provider;
    }
    [[nodiscard]] QWidget *window() const override;
    [[nodiscard]] std::function<void()> userWantsCloseBlock() const override { return m_userWantsCloseBlock; }
    void setUserWantsCloseBlock(std::function<void()> block) override { m_userWantsCloseBlock = std::move(block); }
    void showRestorationResult(qint64 total, qint64 failed) override;
    void clearStatus() override;

    // HRRestorationViewControllerListener
    void restore(const QList<HRRemovalLogViewModelPtr> &items) override;
    void removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) override;
    void showCustomAlert(const HRCustomAlert &alert) override;
    // HRSessionsSelectionCounterListener
    void selectionCountChanged(HRSessionViewModelSelectionCounter &counter) override;
    // HRAbilitiesMasterListener
    [[nodiscard]] bool canChangeHistory() override;

    void restoreButtonPressed();
    void closeButtonPressed();
    void closeWindowButtonPressed();
    void helpButtonPressed();
    /// The ticked files of the chosen day, in session and item order.
    [[nodiscard]] QList<HRRemovalLogViewModelPtr> selectedLogs() const;
    void startRestoration(const QList<HRRemovalLogViewModelPtr> &items);
    void finishRestoration();

    [[nodiscard]] HRCurrentOperation currentOperation() const { return m_currentOperation; }
    [[nodiscard]] const std::shared_ptr<HRLogsListProxy> &proxy() const { return m_proxy; }
    [[nodiscard]] const std::shared_ptr<HRSessionViewModelSelectionCounter> &sessionViewModelSelectionCounter() const
    {
        return m_sessionViewModelSelectionCounter;
    }
    [[nodiscard]] const std::shared_ptr<HRRestorationViewController> &filesVC() const { return m_filesVC; }
    [[nodiscard]] const std::shared_ptr<HRGroupsViewController> &groupsVC() const { return m_groupsVC; }
    [[nodiscard]] HRStyledLabel *statusLabel() const;
    [[nodiscard]] PGProgressIndicator *statusProgressIndicator() const;
    [[nodiscard]] TwoStyledButtonWithTrackingArea *restorationButton() const;
    [[nodiscard]] CustomButton *closeWindowButton() const;
    [[nodiscard]] ButtonWithTrackingArea *helpButton() const;
    [[nodiscard]] HRStyledLabel *headerTitle() const;
    [[nodiscard]] HRStyledLabel *headerSubtitle() const;

    /// Delay of the notification posted after a restoration (1 s; tests shorten it).
    void setPostRestorationDelayMs(int delay) { m_postRestorationDelayMs = delay; }

private:
    void windowDidLoad();
    void buildWindow();
    void setStatusText(const QString &text);
    void closeRequest();

    QPointer<HRStyledLabel> m_statusLabel;
    QPointer<PGProgressIndicator> m_statusProgressIndicator;
    QPointer<TwoStyledButtonWithTrackingArea> m_restorationButton;
    QPointer<CustomButton> m_closeWindowButton;
    QPointer<QWidget> m_headerView;
    QPointer<HRStyledLabel> m_headerTitle;
    QPointer<HRStyledLabel> m_headerSubtitle;
    QPointer<QWidget> m_groupsListContainer;
    QPointer<QWidget> m_filesListContainer;
    QPointer<ColoredView> m_rightPanelBackground;
    QPointer<ColoredView> m_rightPanelBottomBarBackground;
    QPointer<ColoredView> m_buttonsSeparator;
    QPointer<ButtonWithTrackingArea> m_helpButton;
    QPointer<ButtonWithTrackingArea> m_closeWindowRedButton;
    std::weak_ptr<HRFileRestorationWindowControllerActionProvider> m_actionProvider;
    std::shared_ptr<HRLogsListProxy> m_proxy;
    HRCurrentOperation m_currentOperation = HRCurrentOperation::noOperation;
    std::function<void()> m_userWantsCloseBlock;
    std::shared_ptr<HRRestorationViewController> m_filesVC;
    std::shared_ptr<HRGroupsViewController> m_groupsVC;
    std::shared_ptr<HRSessionViewModelSelectionCounter> m_sessionViewModelSelectionCounter;
    QPointer<QWidget> m_window;
    int m_postRestorationDelayMs = 1000;
};

} // namespace purgo
