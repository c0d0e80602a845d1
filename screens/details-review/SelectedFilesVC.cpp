/*
 * Builds and drives the panel in which the user reviews what will be removed or updated, starts
 * the run and closes the panel. The constructor lays out the views; configWithData then hands over
 * a data manager, whose operation is built asynchronously, given a listener and checked for
 * whether it can run. The state moves from loading through checking to ready, and each stage
 * refills the list, the purpose line, the counters and the buttons from the same operation and
 * group objects. What depends on the process around the panel, such as the clock, the list and the
 * alerts, comes from an Environment that is completed before set-up begins. Callbacks that may
 * come late hold the panel weakly and do nothing once it is gone.
 */
#include "screens/details-review/SelectedFilesVC.h"

#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "screens/main-window-animations/RemoveAnimationViews.h"
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"
#include "screens/main-window-animations/RemoveAnimationContainer.h"
#include "toolkit/cocoa/Button.h"
#include "engine/removal-tasks/SudoersPermissionFixer.h"
#include "screens/details/RemainsOutlineCells.h"
#include "screens/details/ReviewPanelCells.h"
#include "screens/details/ReviewPanelViews.h"
#include "screens/details/SelectedFilesDialogPurposeViewController.h"
#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-controls/SelectionInfoPresenterFactory.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/UIAccessibilityID.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-animations/AnimationSupport.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/CustomProgressBar.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/desktop/ApplicationActivation.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-engine/TrashFolders.h"
#include "engine/removal-review/SelectedFilesGroups.h"
#include "screens/details-review/ReviewPanelServices.h"
#include "foundation/utilities/AppNotification.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

/// The Return key.
constexpr quint16 ReturnKeyCode = 36;
/// The design's width of the two counters of the bottom bar.
constexpr int TwoSegmentedCounterWidth = 340;
/// The narrowest the progress bar gets when the bar is short of room.
constexpr int ProgressBarMinimumWidth = 48;
/// The bottom bar's margin before the counters when it has no room for their place.
constexpr int BottomBarLeadingMargin = 20;
constexpr int BottomBarNarrowLeadingMargin = 8; // the least margin before the counters
/// The main button's width for a short title, and the space beside a long one.
constexpr int mainButtonMinimumWidth = 150;
// Counted on both sides of the title: a title 130.2 wide gives 131 + 2 * 16 = 163, while one 100
// wide gives 132 and falls back to the minimum of 150.
constexpr int mainButtonTitleMargin = 16;

/// The default list: the review list's data source over an outline in a scroll area.
class OutlineReviewList final : public ReviewListDisplay
{
public:
    // The scroll area is made without a parent and gets one when the panel puts view() into its
    // layout; the outline belongs to the scroll area through setWidget. Both are held as
    // QPointers, since the widget tree may delete them before this object goes.
    explicit OutlineReviewList(SelectedFilesVC &panel)
    {
        m_scrollView = new QScrollArea;
        m_scrollView->setFrameShape(QFrame::NoFrame);
        m_scrollView->setWidgetResizable(true);
        m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_outlineView = new CustomOutlineView;
        m_scrollView->setWidget(m_outlineView);
        // The panel's own background shows through the list.
        m_scrollView->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget turns the background fill of its widget on, so this has to come
        // after that call.
        m_outlineView->setAutoFillBackground(false);
        m_controller = std::make_unique<SelectedFilesDataDisplayController>(m_outlineView, &panel);
    }

    QWidget *view() override { return m_scrollView; }
    // The list interface takes a shared pointer that may be null, but the controller needs a
    // reference; a null strategy leaves the rows as they are.
    void displayGroups(const SelectedFilesGroupsPtr &groups) override
    {
        if (groups)
            m_controller->displayGroups(*groups);
    }
    void expandFirstItemIfOnlyOneVisible() override { m_controller->expandFirstItemIfOnlyOneVisible(); }
    void tryToShowErrorHintAboveFirstErrorRow(int attempts) override { m_controller->tryToShowErrorHintAboveFirstErrorRow(attempts); }
    void setHideErrorsWhileUpdate(bool hide) override { m_controller->setHideErrorsWhileUpdate(hide); }
    [[nodiscard]] SelectedFilesDataDisplayController *controller() const { return m_controller.get(); }

private:
    QPointer<QScrollArea> m_scrollView;
    QPointer<CustomOutlineView> m_outlineView;
    std::unique_ptr<SelectedFilesDataDisplayController> m_controller;
};

// One process-wide set, made on first use. It holds just what setDefaultEnvironment stored; the
// built-in fallbacks are added in completed() and are not written back here.
SelectedFilesVC::Environment &defaults()
{
    static SelectedFilesVC::Environment environment;
    return environment;
}

// Works for any member that tests false while empty, so a std::function and a shared pointer are
// treated alike. A member the caller has set is left alone.
template<typename T>
void takeDefault(T &member, const T &fallback)
{
    if (!member)
        member = fallback;
}

// Fills each member from the first source that has it: the caller's environment, then the
// process-wide default, then the built-in behaviour below. A caller that sets just the clock, for
// example, keeps that clock and still gets a list factory and an alert presenter. The result is a
// copy, so changing the default later does not reach panels that already exist.
SelectedFilesVC::Environment completed(SelectedFilesVC::Environment env)
{
    const auto &fallback = defaults();
    takeDefault(env.clock, fallback.clock);
    takeDefault(env.makeList, fallback.makeList);
    takeDefault(env.tryToMoveToApplications, fallback.tryToMoveToApplications);
    takeDefault(env.makeAlertSheetHost, fallback.makeAlertSheetHost);
    takeDefault(env.fixSudoersPermissions, fallback.fixSudoersPermissions);
    takeDefault(env.volumesWithCorruptedOrLockedTrash, fallback.volumesWithCorruptedOrLockedTrash);
    takeDefault(env.presentAlert, fallback.presentAlert);
    if (!env.clock)
        env.clock = platform::Clock::defaultClock();
    if (!env.tryToMoveToApplications) {
        env.tryToMoveToApplications = [](QWidget *window, std::function<void(bool)> completion) {
            MoveToApplicationsManager::shared().tryToMoveToApplicationsForce(true, window, std::move(completion));
        };
    }
    if (!env.makeList)
        env.makeList = [](SelectedFilesVC &panel) -> std::unique_ptr<ReviewListDisplay> { return std::make_unique<OutlineReviewList>(panel); };
    // The built-in factory gives a null host, so code that asks for one has to cope with having
    // none.
    if (!env.makeAlertSheetHost)
        env.makeAlertSheetHost = [](QWidget *) { return std::shared_ptr<AlertSheetHost>(); };
    if (!env.fixSudoersPermissions) {
        // The fixer is returned as an untyped shared pointer, so the caller can keep it alive
        // while it reports without knowing its type.
        env.fixSudoersPermissions = [](const std::shared_ptr<AlertSheetHost> &window,
                                       std::function<void(SudoriesFixingResultState)> report) -> std::shared_ptr<void> {
            auto fixer = SudoersPermissionFixer::initWithWindow(window);
            fixer->tryToFixSudoersPermissionIssueWithDelegateBlock(std::move(report));
            return fixer;
        };
    }
    if (!env.volumesWithCorruptedOrLockedTrash) {
        env.volumesWithCorruptedOrLockedTrash = [](const QList<QString> &volumes) {
            return TrashPathResolver().volumesWithCorruptedOrLockedTrashWithUrls(volumes);
        };
    }
    if (!env.presentAlert) {
        env.presentAlert = [](const SystemAlertPtr &alert, QWidget *window, SheetCompletion handler) {
            alert->beginSheetModalForWindow(window, std::move(handler));
        };
    }
    return env;
}

/// The picture of a check-box state with the gap before its title.
QImage checkboxPictureWithGap(int state)
{
    // The gap is in logical units while the image size is in device pixels, hence the
    // multiplication. With a ratio of 2, a box 32 pixels wide gives a picture of 32 + 12 = 44
    // pixels, which is 22 logical units.
    constexpr int Gap = 6;
    const QImage box = remainsCheckboxImage(state);
    const qreal ratio = box.devicePixelRatio();
    QImage picture(box.width() + qRound(Gap * ratio), box.height(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the box is drawn at its logical size and fills its
    // part of the picture exactly.
    picture.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents; without the fill the gap would show whatever was in
    // memory.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage(QPointF(0, 0), box);
    return picture;
}

/// The header and result texts: a markup bridge over one default style.
AttributedString renderMarkup(const QString &text, FigmaColor colour, TextAlignment alignment, LineBreakMode lineBreak,
                              FigmaTextStyle style)
{
    const auto bridge = MarkupStyleBridge::attributedString(colour, alignment, lineBreak, std::nullopt, std::nullopt, style);
    return bridge->convertString(text);
}

// Maps one screen state to its name. A value that matches no case gives a null string, which
// context() turns into "no context".
QString screenContext(std::uint32_t state)
{
    switch (state) {
    case ScreenStateApplications:
        return QStringLiteral("Applications");
    case ScreenStateRemains:
        return QStringLiteral("Leftovers");
    case ScreenStateExtensions:
        return QStringLiteral("Extensions");
    case ScreenStateStartupItems:
        return QStringLiteral("StartupItems");
    case ScreenStateUpdater:
        return QStringLiteral("Updater");
    case ScreenStateAdvertisement:
        return QStringLiteral("VornixAdvertisement");
    }
    return {};
}

} // namespace

/// Forwards the model's and the readiness check's calls to the panel while it lives (the model
/// holds its listeners weakly, the panel is a widget).
class SelectedFilesVC::Listener final : public OperationsDisplayInfoListener,
                                        public RemoverDisplayRemovePossibilityCheckListener
{
public:
    // The panel owns its listener and the listener points back through a QPointer, so there is no
    // ownership cycle and a call that arrives after the panel is destroyed is dropped.
    explicit Listener(SelectedFilesVC *panel) : m_panel(panel) {}

    void onOperationsDisplayInfoChanged(const OperationsDisplayInfoPtr &info) override
    {
        if (m_panel)
            m_panel->onOperationsDisplayInfoChanged(info);
    }
    void onRemoverDisplayInfoRemovePossibilityInProgress(const OperationsDisplayInfoPtr &info) override
    {
        if (m_panel)
            m_panel->onRemoverDisplayInfoRemovePossibilityInProgress(info);
    }
    void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const OperationsDisplayInfoPtr &info) override
    {
        if (m_panel)
            m_panel->onRemoverDisplayInfoRemovePossibilityCheckCompleted(info);
    }

private:
    QPointer<SelectedFilesVC> m_panel;
};

// Replaces the whole set, including members left empty in the new one. It affects panels
// constructed afterwards, because each panel completes and copies its environment in its
// constructor.
void SelectedFilesVC::setDefaultEnvironment(Environment environment)
{
    defaults() = std::move(environment);
}

// Returns a copy of what was set, with unset members still empty, so a caller can save it, change
// it and put it back.
SelectedFilesVC::Environment SelectedFilesVC::defaultEnvironment()
{
    return defaults();
}

// The environment is completed in the initialiser list because awakeFromNib already uses its clock
// and its list factory.
SelectedFilesVC::SelectedFilesVC(QWidget *parent, Environment environment)
    : QWidget(parent), m_env(completed(std::move(environment))), m_listener(std::make_shared<Listener>(this))
{
    setObjectName(QStringLiteral("SelectedFilesVC"));
    awakeFromNib();
}

SelectedFilesVC::~SelectedFilesVC()
{
    *m_alive = false;
    m_observers.clear();
    ++m_progressCheckGeneration;
    // Disabling drag and drop reaches beyond this panel, so a panel destroyed before it was closed
    // properly has to turn it on again. The flag is cleared on the closing path too, which keeps
    // the two places from enabling it twice.
    if (m_dragAndDropWasDisabled) {
        m_dragAndDropWasDisabled = false;
        ReviewPanelServices::shared().enableDragAndDrop();
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

void SelectedFilesVC::awakeFromNib()
{
    // Set-up runs once; a second call would add a second layout and register the observers again.
    if (!m_awakeFromNibInitially)
        return;
    // Cleared this early because prepareListToDisplay, called further down, returns at once while
    // the flag is still set.
    m_awakeFromNibInitially = false;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_purposeTitleContainer = new QWidget(this);
    m_purposeTitleContainer->setFixedHeight(56);
    column->addWidget(m_purposeTitleContainer);

    // The header and the list keep their room while the success screen hides them.
    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 10, 20, 6);
    m_underTitleLabel = new TQTextField(header);
    QSizePolicy retained = m_underTitleLabel->sizePolicy();
    retained.setRetainSizeWhenHidden(true);
    m_underTitleLabel->setSizePolicy(retained);
    headerLayout->addWidget(m_underTitleLabel);
    column->addWidget(header);

    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("listContainer"));
    auto *containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    QSizePolicy listPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    listPolicy.setRetainSizeWhenHidden(true);
    m_containerView->setSizePolicy(listPolicy);
    column->addWidget(m_containerView, 1);

    auto *separator = new ColoredView(this);
    separator->setBackgroundColor(color(FigmaColor::stroke_1));
    separator->setFixedHeight(1);
    m_bottomSeparatorBoxView = separator;
    column->addWidget(separator);

    m_bottomBarView = new QWidget(this);
    m_bottomBarView->setFixedHeight(64);
    // The bar never widens the panel: it fits what it shows into the width it is given.
    m_bottomBarView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *bottom = new QHBoxLayout(m_bottomBarView);
    bottom->setContentsMargins(20, 8, 20, 8);
    column->addWidget(m_bottomBarView);

    m_twoSegmentedCounterContainer = new QWidget(m_bottomBarView);
    // A starting width only: fitBottomBar sets it anew whenever the bar's contents or width
    // change.
    m_twoSegmentedCounterContainer->setFixedWidth(TwoSegmentedCounterWidth);
    QSizePolicy counterPolicy = m_twoSegmentedCounterContainer->sizePolicy();
    // A hidden container keeps its place, so the controls to its right do not jump. fitBottomBar
    // relies on this and counts the container as a member of the row even when it is hidden.
    counterPolicy.setRetainSizeWhenHidden(true);
    m_twoSegmentedCounterContainer->setSizePolicy(counterPolicy);
    bottom->addWidget(m_twoSegmentedCounterContainer);

    auto *checkbox = new Button(m_bottomBarView);
    checkbox->setToggle(true);
    // A box that shows its state before the title: ticked while the setting is on.
    checkbox->setImage(checkboxPictureWithGap(ControlStateValue::off));
    checkbox->setAlternateImage(checkboxPictureWithGap(ControlStateValue::on));
    checkbox->setImagePosition(ImagePosition::imageLeft);
    m_showSuccessfulRemoveState = checkbox;
    bottom->addWidget(checkbox);

    m_progressBar = new CustomProgressBar(m_bottomBarView);
    m_progressBar->setClock(m_env.clock);
    m_progressBar->setFixedHeight(8);
    m_progressBar->setMinimumWidth(ProgressBarMinimumWidth);
    m_progressBar->awakeFromNib();
    // The progress bar and the result text both have stretch 1 and share the free width; whichever
    // is hidden leaves its part to the other.
    bottom->addWidget(m_progressBar, 1);

    m_resultStatus = new TQTextField(m_bottomBarView);
    bottom->addWidget(m_resultStatus, 1);

    m_progressIndicator = new PGProgressIndicator(m_bottomBarView);
    m_progressIndicator->setFixedSize(16, 16);
    bottom->addWidget(m_progressIndicator);

    m_quiteButton = new RemoveListCancelButton(m_bottomBarView);
    m_quiteButton->awakeFromNib();
    m_quiteButton->setTitle(SelectedFilesLocalizable::quitButtonTitle());
    m_quiteButton->setVisible(false);
    bottom->addWidget(m_quiteButton);

    m_secondButton = new CustomButton(m_bottomBarView);
    m_secondButton->setObjectName(UIAccessibilityID::buttonRemoveDialogSecondButton());
    m_secondButton->awakeFromNib();
    // The window's label colour: black in light, a light grey in dark.
    m_secondButton->applyStyleModifier(CustomButtonStyleDefaultModifier::textColor(DynamicColor(QColor(Qt::black), QColor(0xE6, 0xEB, 0xF0))));
    bottom->addWidget(m_secondButton);

    m_rigthAnimButton = new AnimateRemoveButton(m_bottomBarView);
    m_rigthAnimButton->awakeFromNib();
    m_rigthAnimButton->setFixedSize(mainButtonMinimumWidth, 40);
    bottom->addWidget(m_rigthAnimButton);
    // The button grows for a long title ("Show All Applications") instead of cutting it.
    // The bar is fitted again for its new width: the counters' room gives way first.
    connect(m_rigthAnimButton, &AnimateRemoveButton::titleChanged, this, [this, button = m_rigthAnimButton.data()] {
        const double titleWidth = button->titleView()->intrinsicWidth();
        // The width is fixed rather than a minimum, so the layout can neither squeeze the title
        // nor stretch the button. The explicit refit is needed because eventFilter ignores a
        // resize of the bar's children.
        button->setFixedWidth(std::max(mainButtonMinimumWidth, int(std::ceil(titleWidth)) + 2 * mainButtonTitleMargin));
        fitBottomBar();
    });

    // Whatever the bar shows or hides, or however wide it is, it is fitted again.
    m_bottomBarView->installEventFilter(this);
    // The children are watched for being shown or hidden; of the events about size, eventFilter
    // acts on those of the bar itself.
    for (QWidget *child : {static_cast<QWidget *>(checkbox), static_cast<QWidget *>(m_progressBar.data()),
                           static_cast<QWidget *>(m_resultStatus.data()), static_cast<QWidget *>(m_progressIndicator.data()),
                           static_cast<QWidget *>(m_quiteButton.data()), static_cast<QWidget *>(m_secondButton.data()),
                           static_cast<QWidget *>(m_rigthAnimButton.data()), m_twoSegmentedCounterContainer.data()})
        child->installEventFilter(this);

    connect(m_secondButton, &Button::activated, this, &SelectedFilesVC::pressSecondButton);
    connect(m_quiteButton, &Button::activated, this, &SelectedFilesVC::onQuiteButtonPressed);
    connect(checkbox, &Button::activated, this, &SelectedFilesVC::onShowSuccessfullRemoveStateCheckboxPressed);

    // 1. The shared size column of the rows starts anew with each panel.
    sizeLabelWidthCellTracker()->resetTracker();
    // 2. The check box shows only at the end of a successful run.
    setViewAlpha(checkbox, 0);
    // Transparency and visibility are tracked separately, and isCheckboxVisible wants both, so
    // showing the box later means undoing both.
    checkbox->setVisible(false);
    // 3. The list.
    if (m_env.makeList)
        m_displayController = m_env.makeList(*this);
    // A factory may return no list or a list without a view. The panel works on without it, and
    // displayGroups then fills the groups directly.
    if (m_displayController && m_displayController->view())
        containerLayout->addWidget(m_displayController->view());
    // 4. The purpose line.
    m_purposeTitleViewController = std::make_unique<SelectedFilesDialogPurposeViewController>();
    addToContainer(m_purposeTitleViewController->view(), m_purposeTitleContainer);
    // 5.
    m_dragAndDropWasDisabled = false;
    // With no position set, fitBottomBar falls back to the ordinary margin of 20.
    m_countersLeading.reset();
    // 6. Notifications.
    auto &center = platform::NotificationCenter::defaultCenter();
    // Shared by the observers and by the main button's action below. A notification is handled on
    // the main queue and may get its turn after the panel was deleted, so the handler checks this
    // pointer first.
    const QPointer<SelectedFilesVC> weak(this);
    const auto observe = [&](const QString &name, std::function<void(SelectedFilesVC &, const platform::Notification &)> handler) {
        // The returned registrations are kept in m_observers, which the destructor clears.
        m_observers.push_back(center.addObserver(
            name, {},
            [weak, handler = std::move(handler)](const platform::Notification &notification) {
                if (weak)
                    handler(*weak, notification);
            },
            platform::DispatchQueue::main()));
    };
    observe(QStringLiteral("EscPressed"), [](SelectedFilesVC &panel, const platform::Notification &) { panel.escPressed(); });
    observe(AppNotification::KeyPressedNotificationName(), [](SelectedFilesVC &panel, const platform::Notification &notification) {
        panel.keyPressed(AppNotification::GetKeyCodeFromNotification(notification));
    });
    // The handler runs after the application has become active, whatever its name says.
    observe(platform::ApplicationActivation::didBecomeActiveNotification,
            [](SelectedFilesVC &panel, const platform::Notification &) { panel.applicationWillBecomeActive(); });
    observe(AppNotification::SettingsDidChangeNotificationName(),
            [](SelectedFilesVC &panel, const platform::Notification &) { panel.onSettingsDidChanged(); });
    // 7.
    prepareListToDisplay();
    // 8. The result text.
    m_resultStatus->setStringValue(QString());
    m_resultStatus->setVisible(false);
    // 9. The main button: its title style, disabled, aimed at the panel.
    const auto buttonTitleStyle = MarkupStyleBridge::attributedString(FigmaColor::text_1, TextAlignment::center, LineBreakMode::byClipping,
                                                                      std::nullopt, std::nullopt, FigmaTextStyle::subtitle_2);
    m_rigthAnimButton->setTitleAttributes(buttonTitleStyle->attributesFor(std::nullopt));
    // The button stays disabled until an operation exists and says that it can run; see
    // initialControlsState.
    setMainButtonEnabled(false);
    m_rigthAnimButton->setTarget(this);
    m_rigthAnimButton->setAction([weak](AnimateRemoveButton &) {
        if (weak)
            weak->pressMainButton();
    });
    // 10. The counter.
    m_selectionInfoPresenter = SelectionInfoPresenterFactory::generateSelectionInfoPresenter();
    addToContainer(m_selectionInfoPresenter->view(), m_twoSegmentedCounterContainer);
    m_displaySelectionInfo = std::make_shared<BaseSelectionInfo>();
    // The presenter is given the shared info object once. Later updates change that same object,
    // so it has to exist before updateTwoSegmentedCounter is first called.
    showWithSelectionDisplayInfo(*m_selectionInfoPresenter, m_displaySelectionInfo);
    updateTwoSegmentedCounter();
    // 11.
    onSettingsDidChanged();
    setProgressBarVisible(false);
}

// Starts loading for the given manager. The request flag is cleared first, since
// prepareListToDisplay would otherwise take the list as already requested; this is also what lets
// the same panel be given another manager. With a null manager nothing is loaded and the views
// stay as they are.
void SelectedFilesVC::configWithData(const std::shared_ptr<SelectedFilesDataManager> &dataManager)
{
    m_dataManager = dataManager;
    m_isDisplayListRequested = false;
    prepareListToDisplay();
}

// The lock is released on return, so the raw pointer is good only while another owner keeps the
// presenter alive. It is null when there is none.
SelectedFilesVCPresenterController *SelectedFilesVC::presenterController() const
{
    return m_presenterController.lock().get();
}

void SelectedFilesVC::setPresenterController(const std::shared_ptr<SelectedFilesVCPresenterController> &presenter)
{
    m_presenterController = presenter;
}

bool SelectedFilesVC::isRemovingByDragAndDrop() const
{
    return m_dataManager && m_dataManager->isRemovingByDragAndDrop();
}

// Before a manager is set the panel answers as if it were opened from the main window, and
// action() below answers as if for a removal, so callers need no null check.
SelectedFilesSource SelectedFilesVC::source() const
{
    return m_dataManager ? m_dataManager->source() : SelectedFilesSource::mainWindow;
}

SelectedFilesAction SelectedFilesVC::action() const
{
    return m_dataManager ? m_dataManager->action() : SelectedFilesAction::remove;
}

// Stores the place wanted for the counters' left edge. It is a wish: fitBottomBar gives up part of
// it when the buttons need the room.
void SelectedFilesVC::setCountersXPosition(double x)
{
    m_countersLeading = x;
    fitBottomBar();
}

bool SelectedFilesVC::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        // Show and Hide count from any watched view, because they change what has to fit. Resize
        // and LayoutRequest count from the bar alone: fitBottomBar itself changes the widths of
        // children, and reacting to those would call it again for its own work.
        if (watched == m_bottomBarView || (event->type() != QEvent::Resize && event->type() != QEvent::LayoutRequest))
            fitBottomBar();
        break;
    default:
        break;
    }
    // The event is only observed here, and the views still receive it.
    return QWidget::eventFilter(watched, event);
}

// Shares the bar's width between the left margin, the counters and the controls. It adds up what
// the shown controls need, takes the margin from the remaining room and gives the counters what is
// left. For example, with a bar of 800, a right margin of 20, counters needing 200, buttons of 100
// and 150 and a spacing of 8, the need is 486 and the room 314; the margin becomes 20 and the
// counters get their full 340.
void SelectedFilesVC::fitBottomBar()
{
    auto *layout = m_bottomBarView ? qobject_cast<QBoxLayout *>(m_bottomBarView->layout()) : nullptr;
    // The changes made below can send events that lead straight back here through eventFilter, so
    // a nested call returns.
    if (!layout || m_fittingBottomBar)
        return;
    m_fittingBottomBar = true;
    // A layout's spacing is negative when the style wants to decide it for each pair of controls.
    // The style is then asked for the distance between two buttons, and as that may be negative
    // too, the result is kept at zero or more.
    const int spacing = std::max(0, layout->spacing() >= 0 ? layout->spacing() : m_bottomBarView->style()->layoutSpacing(
                                                                                    QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal));
    const QMargins margins = layout->contentsMargins();
    // Null until the last steps of set-up; the counters then count as needing no width.
    QWidget *counter = m_selectionInfoPresenter ? m_selectionInfoPresenter->view() : nullptr;
    // Hidden, or fading out on the success screen, the counters keep their place but need no
    // room for their texts: the success screen's long titles take it.
    const bool countersShown = m_twoSegmentedCounterContainer && !m_twoSegmentedCounterContainer->isHidden()
                               && m_state != ReviewPanelState::succeeded && viewAlpha(m_twoSegmentedCounterContainer) > 0.0;
    const int counterNeed = counter && countersShown ? counter->sizeHint().width() : 0;
    // What the shown views need, the counters' container (which keeps its room when hidden)
    // included.
    int need = margins.right() + counterNeed;
    // Starts at one for the counters' container, which the loop skips because its need is already
    // added.
    int shown = 1;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *view = layout->itemAt(i)->widget();
        // isHidden tells what was asked for, while isVisible would be false for every view until
        // the panel itself is on screen. Layout items without a widget are skipped as well.
        if (!view || view == m_twoSegmentedCounterContainer || view->isHidden())
            continue;
        ++shown;
        if (view == m_progressBar)
            need += ProgressBarMinimumWidth;
        else if (view == m_resultStatus)
            need += view->sizeHint().width(); // the result ("Cleaned …") is read whole too
        else {
            // A button or the check box is never cut: it keeps the width its title needs.
            const int whole = std::max(view->minimumWidth(), std::min(view->sizeHint().width(), view->maximumWidth()));
            // The minimum is raised and not lowered here, so a control that once needed more width
            // keeps it even after its title gets shorter.
            if (view->minimumWidth() < whole)
                view->setMinimumWidth(whole);
            need += whole;
        }
    }
    // One gap between each two neighbours: three shown views have two gaps.
    need += spacing * (shown - 1);
    // What is left for the margin once everything has its needed width; it goes negative when the
    // bar is too narrow.
    const int room = m_bottomBarView->width() - need;
    const int preferredLeading = int(m_countersLeading.value_or(BottomBarLeadingMargin));
    // The two bounds are ordered with min and max because the wished position may lie on either
    // side of 20, and std::clamp requires the lower bound first. With a wish of 60, a room of 100
    // gives 60 and a room of 45 gives 45, while a room of 10 gives 20 and counts as too narrow.
    int leading = std::clamp(room, std::min(BottomBarLeadingMargin, preferredLeading), std::max(BottomBarLeadingMargin, preferredLeading));
    // Short of room (large figures in the narrowest window), the counters first take part of
    // the margin before them; where even that is not enough they give way whole rather than run
    // under the button beside them.
    const bool tooNarrow = room < leading;
    // Continuing the example with a bar of 500, the room is 14, so the margin shrinks to 14 and
    // the counters keep their 200. With a bar of 480 the room is -6 and the margin stops at 8.
    if (tooNarrow)
        leading = std::max(BottomBarNarrowLeadingMargin, room);
    // Taking the larger of the two also keeps the upper bound of the clamp below from falling
    // under its lower bound when the texts need more than the design's width.
    const int designWidth = std::max(TwoSegmentedCounterWidth, counterNeed);
    // After a run that left items, the result says what was done: where the bar cannot show it
    // beside the counters, the counters (what was selected) give way rather than cut it or a
    // button.
    const bool resultShown = m_resultStatus && !m_resultStatus->isHidden();
    // The counters get their need plus the room the margin did not use, up to the design width. At
    // a bar width of 480 that is 200 + (-6 - 8) = 186, which is allowed because the bar is too
    // narrow, and the counters are then hidden as 186 is less than 200.
    const int counters = std::clamp(counterNeed + (room - leading), resultShown || tooNarrow ? 0 : counterNeed, designWidth);
    // Margins and width are written only when they differ. Each write asks for a new layout, whose
    // event leads back here, so writing equal values would keep the cycle going.
    if (margins.left() != leading)
        layout->setContentsMargins(leading, margins.top(), margins.right(), margins.bottom());
    if (m_twoSegmentedCounterContainer && m_twoSegmentedCounterContainer->width() != counters)
        m_twoSegmentedCounterContainer->setFixedWidth(counters);
    // Counters squeezed below their texts' width show none of them (on the success screen they
    // give their room to its long titles).
    if (counter && m_twoSegmentedCounterContainer && !m_twoSegmentedCounterContainer->isHidden())
        counter->setVisible(counters >= counter->sizeHint().width());
    m_fittingBottomBar = false;
}

std::optional<QString> SelectedFilesVC::context() const
{
    // Applications is assumed when the presenter or its host is missing; a host with a state that
    // screenContext does not know gives no context at all.
    std::uint32_t state = ScreenStateApplications;
    if (const auto presenter = m_presenterController.lock()) {
        if (const auto *host = presenter->controller())
            state = host->screenState();
    }
    const QString text = screenContext(state);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Starts the load, once per data manager. It needs finished set-up, a manager and no earlier
// request; set-up and configWithData both call it, and whichever comes when the conditions hold
// does the work.
void SelectedFilesVC::prepareListToDisplay()
{
    if (m_awakeFromNibInitially || m_isDisplayListRequested || !m_dataManager)
        return;
    m_isDisplayListRequested = true;

    const bool remove = isRemoveOperations();
    // The groups for before the run come from the manager, while those for during and after it are
    // made here. The latter two sort by the same status and differ in the title over the items not
    // yet or not at all handled.
    m_groupsByType = m_dataManager->provideMainGroupsPresentation();
    m_groupsDuringRemove = std::make_shared<SelectedFilesGroupsByRemoveStatus>();
    m_groupsDuringRemove->notRemovedItemsGroupName = remove ? SelectedFilesLocalizable::removingItems()
                                                            : SelectedFilesLocalizable::updatingItems();
    m_groupsDuringRemove->removedItemsGroupName = remove ? SelectedFilesLocalizable::removedItems()
                                                         : SelectedFilesLocalizable::updatedItems();
    m_groupsAfterRemoveWithErrors = std::make_shared<SelectedFilesGroupsByRemoveStatus>();
    m_groupsAfterRemoveWithErrors->notRemovedItemsGroupName = remove ? SelectedFilesLocalizable::notRemovedItems()
                                                                     : SelectedFilesLocalizable::notUpdatedItems();
    m_groupsAfterRemoveWithErrors->removedItemsGroupName = m_groupsDuringRemove->removedItemsGroupName;

    m_state = ReviewPanelState::loading;
    // Puts the starting titles on the buttons while the operation is still being built, with the
    // main button disabled.
    initialControlsState(false);

    const QString checkboxTitle = remove ? SelectedFilesLocalizable::showSuccessfulRemoveStateCheckboxTitle()
                                         : SelectedFilesLocalizable::showSuccessfulUpdateStateCheckboxTitle();
    const AttributedString title = renderMarkup(MarkupStyleBridge::prepareString(checkboxTitle), FigmaColor::text_3,
                                                TextAlignment::left, LineBreakMode::byTruncatingMiddle, FigmaTextStyle::footnote_2);
    m_showSuccessfulRemoveState->setAttributedTitle(title);
    // A toggle button shows its alternate title while it is on, so both get the same text and
    // ticking the box changes just the picture.
    m_showSuccessfulRemoveState->setAttributedAlternateTitle(title);

    updatePurposeTitleView();

    const QPointer<SelectedFilesVC> weak(this);
    // Started before the build is requested, so the spinner ends up stopped even if the completion
    // is called at once.
    m_progressIndicator->startAnimation();
    m_dataManager->buildOperationsDisplayInfoWithCompletion(
        [weak](const OperationsDisplayInfoPtr &info) {
            if (!weak)
                return;
            weak->m_progressIndicator->stopAnimation();
            weak->buildRemoveArrays(info);
            weak->updatePurposeTitleView();
        },
        {});
}

// Sets the header and both buttons to their state before a run. With check false the main button
// stays disabled; with check true it is enabled only if there is an operation that says it can
// run.
void SelectedFilesVC::initialControlsState(bool check)
{
    updateUnderTitleLabelWithString(m_dataManager ? m_dataManager->dialogTitleAtStart() : QString());
    if (isRemoveOperations())
        setMainButton(SelectedFilesLocalizable::removeAtStart(), 1, false, ReviewMainButtonAction::startRemoving);
    else
        setMainButton(UpdaterLocalizable::updateButtonTitle(), 0, false, ReviewMainButtonAction::startRemoving);
    setMainButtonEnabled(check && m_operationsManager && m_operationsManager->isPossibleToRun());
    setSecondButton(isRemoveFromNotification() ? SelectedFilesLocalizable::closeAtStartForRemoveFromNotification()
                                               : SelectedFilesLocalizable::closeAtStart(),
                    true);
}

// The operation is stored before its listener is attached, because the listener calls compare
// their operation with the stored one and ignore any other. The state is set before the check
// starts, because its completion moves the panel to ready only from checking. A null result drops
// the earlier operation and leaves the main button disabled.
void SelectedFilesVC::buildRemoveArrays(const OperationsDisplayInfoPtr &info)
{
    m_operationsManager = info;
    if (!info)
        return;
    m_state = ReviewPanelState::checking;
    info->setListener(m_listener);
    info->checkPossibilityToRunWithListener(m_listener);
    createStartGroupedRemoveArray(false);
}

// Shows the list as it is before a run. It is called when the operation arrives and again when the
// check completes; only the second call passes expand, so a lone row opens once the check is done.
void SelectedFilesVC::createStartGroupedRemoveArray(bool expand)
{
    initialControlsState(true);
    m_progressBarFinishedEarlier = false;
    setProgressBarVisible(false);
    displayGroups(m_groupsByType);
    if (expand && m_displayController)
        m_displayController->expandFirstItemIfOnlyOneVisible();
    if (!m_dataManager || !m_operationsManager)
        return;
    // The data manager calls back once it has counted what is already gone; everything gone
    // means there is nothing left to do here.
    const QPointer<SelectedFilesVC> weak(this);
    // Held weakly so that a waiting callback does not keep the operation alive.
    const std::weak_ptr<OperationsDisplayInfo> weakInfo = m_operationsManager;
    m_dataManager->ifNeedValidateIsAlreadyFullyRemovedInfo(m_operationsManager, [weak, weakInfo] {
        // The answer may come late. It is used only if the panel still shows the same operation,
        // no run is going or has been made with it, and everything in it counts as done.
        const auto info = weakInfo.lock();
        if (weak && info && info == weak->m_operationsManager && !weak->m_isWorking && !info->isAlreadyUseRemove()
            && info->isAllOperationsPermormedSuccessfuly())
            weak->showFullyRemovedFromNotificationAtStart();
    });
}

void SelectedFilesVC::updateTwoSegmentedCounter()
{
    // The size comes from the main groups when they can build the purpose data, and otherwise
    // stays 0. The item count comes from the operation and is 0 until there is one.
    qint64 size = 0;
    if (const auto builder = std::dynamic_pointer_cast<PurposeViewDataBuilder>(m_groupsByType))
        size = qint64(builder->buildPurposeViewData().selectedSize.value_or(0));
    const qint64 count = m_operationsManager ? m_operationsManager->calculateTotalUniqueItemsCount() : 0;
    m_displaySelectionInfo->updateWithSize(size, count, isRemoveOperations() ? 1 : 2);
    // As wide as the design's where there is room, never narrower than the two counters' texts
    // need: "selected" is never cut.
    fitBottomBar();
}

void SelectedFilesVC::updatePurposeTitleView()
{
    if (!m_purposeTitleViewController)
        return;
    // Groups that cannot build purpose data leave the line as it was.
    if (const auto builder = std::dynamic_pointer_cast<PurposeViewDataBuilder>(m_groupsByType))
        m_purposeTitleViewController->setDisplayInfo(builder->buildPurposeViewData());
}

// Called while the check goes on. Filling the list again from the same groups shows what the check
// has found so far; a call for an operation that has been replaced is ignored.
void SelectedFilesVC::onRemoverDisplayInfoRemovePossibilityInProgress(const OperationsDisplayInfoPtr &info)
{
    if (!info || info != m_operationsManager)
        return;
    displayGroups(m_groupsByType);
    updatePurposeTitleView();
}

void SelectedFilesVC::onRemoverDisplayInfoRemovePossibilityCheckCompleted(const OperationsDisplayInfoPtr &info)
{
    if (!info || info != m_operationsManager)
        return;
    displayGroups(m_groupsByType);
    updatePurposeTitleView();
    // Not the final word: createStartGroupedRemoveArray below sets the button again through
    // initialControlsState, which also asks the operation whether it can run.
    setMainButtonEnabled(true);
    // Moves on from checking alone, so a completion that arrives in another state does not
    // overwrite that state.
    if (m_state == ReviewPanelState::checking)
        m_state = ReviewPanelState::ready;
    createStartGroupedRemoveArray(true);
    updatePurposeTitleView();
    updateTwoSegmentedCounter();
}

// ---------------------------------------------------------------------------------------------
// Closing

void SelectedFilesVC::hideOnMainButtonPressed()
{
    // The flag tells the presenter that the close came from the main button; the quit button, Esc
    // and Return pass false.
    hideAnimationWithCompletion({}, true);
}

void SelectedFilesVC::onQuiteButtonPressed()
{
    hideAnimationWithCompletion({}, false);
}

void SelectedFilesVC::hideAnimationWithCompletion(std::function<void(bool closed)> completion)
{
    hideAnimationWithCompletion(std::move(completion), false);
}

// Closes the panel, asking first if a run is going. The completion gets true once the presenter
// has finished closing, and false when it is not ready, when there is none, when the user decides
// to go on or when the panel disappears during the question.
void SelectedFilesVC::hideAnimationWithCompletion(std::function<void(bool closed)> completion, bool mainButtonAction)
{
    const auto presenter = m_presenterController.lock();
    if (presenter && !presenter->isReadyToWork()) {
        if (completion)
            completion(false);
        return;
    }
    if (m_isWorking) {
        // The run is stopped before the question is shown, so nothing more is started while the
        // user decides; any answer but OK starts it again.
        stopRemoving();
        const QString informative = isRemoveOperations() ? SelectedFilesLocalizable::closeAlertInformativeText()
                                                         : SelectedFilesLocalizable::closeDuringUpdatingAlertInformativeText();
        const auto alert = ColoredAlert::ColoredAlertWithMessageText(SelectedFilesLocalizable::closeAlertMessageText(),
                                                                     SelectedFilesLocalizable::closeAlertOK(),
                                                                     SelectedFilesLocalizable::closeAlertCancel(), informative);
        const QPointer<SelectedFilesVC> weak(this);
        m_env.presentAlert(alert, window(), [weak, completion, mainButtonAction](ModalResponse response) {
            if (!weak) {
                if (completion)
                    completion(false);
                return;
            }
            if (response == ModalResponseCode::ok) {
                // Goes through the whole method again rather than straight to the close, so the
                // presenter's readiness is checked anew after the wait.
                weak->hideAnimationWithCompletion(completion, mainButtonAction);
                return;
            }
            weak->startRemoving();
            if (completion)
                completion(false);
        });
        return;
    }
    // Reached when no run is going, and done even if there is no presenter to close the panel.
    if (m_operationsManager)
        m_operationsManager->stopOperations();
    if (!presenter) {
        if (completion)
            completion(false);
        return;
    }
    const QPointer<SelectedFilesVC> weak(this);
    presenter->processCloseActionWithCompletion(
        [weak, completion] {
            // The panel may be gone by the time the closing ends. Its own flag is then out of
            // reach, and the destructor has already enabled drag and drop; the notice to the
            // services and the completion follow in either case.
            if (weak && weak->m_dragAndDropWasDisabled) {
                weak->m_dragAndDropWasDisabled = false;
                ReviewPanelServices::shared().enableDragAndDrop();
            }
            ReviewPanelServices::shared().onRemoveDialogClosed();
            if (completion)
                completion(true);
        },
        mainButtonAction);
}

// Replaces the offer to remove with an offer to scan. The title and the action change together,
// while whether the button is enabled is left as it was.
void SelectedFilesVC::showFullyRemovedFromNotificationAtStart()
{
    m_state = ReviewPanelState::alreadyRemoved;
    updatePurposeTitleView();
    updateUnderTitleLabelWithString(SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotificationWhenAllFilesRemoved());
    setMainButton(SelectedFilesLocalizable::scan(), 0, false, ReviewMainButtonAction::scanRemainsOfRemovedApplications);
}

void SelectedFilesVC::scanRemainsOfRemovedApplications()
{
    const auto &services = ReviewPanelServices::shared();
    // Taken once at the start, so that each later step works on the same window even after the
    // sheet has ended.
    QWidget *panelWindow = window();
    if (services.isMainWindowOpened()) {
        services.makeMainWindowActive();
        tq_endSheet(panelWindow);
        // A panel without a parent is its own window, and is not closed from here.
        if (panelWindow && panelWindow != this)
            panelWindow->close();
        services.closeFastRemoveCtrl();
        // Posted after the panel and the quick removal are closed, so the rescan starts with the
        // main window in front. Without an open main window a new one is created instead and no
        // notification is sent.
        AppNotification::CreateStartRescanNotification();
    } else {
        services.createWindowController();
        if (panelWindow && panelWindow != this)
            panelWindow->close();
        services.closeFastRemoveCtrl();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys, activation and settings

void SelectedFilesVC::escPressed()
{
    // During a run Esc stops it without a question and leaves the panel open; at other times it
    // closes the panel.
    if (m_isWorking)
        stopRemoving();
    else
        hideAnimationWithCompletion({}, false);
}

// Return works here as a way to dismiss a finished panel, not to start a run: it closes only when
// every operation succeeded and the last try was not stopped.
void SelectedFilesVC::keyPressed(quint16 keyCode)
{
    if (keyCode != ReturnKeyCode || m_isWorking || !m_operationsManager)
        return;
    if (!m_operationsManager->wasStoppedLastTry() && m_operationsManager->isAllOperationsPermormedSuccessfuly())
        hideAnimationWithCompletion({}, false);
}

void SelectedFilesVC::applicationWillBecomeActive()
{
    if (m_operationsManager)
        m_operationsManager->checkAlreadyAlreadyPerformedOperatiosWithCompletion({});
}

// Copies the stored preference into the check box. It runs at set-up and on each settings change,
// so a change made elsewhere shows here too.
void SelectedFilesVC::onSettingsDidChanged()
{
    if (m_showSuccessfulRemoveState)
        m_showSuccessfulRemoveState->setState(ShellDefaults::showSuccessfulRemoveWindow() ? 1 : 0);
}

void SelectedFilesVC::onShowSuccessfullRemoveStateCheckboxPressed()
{
    // Only state 1 counts as on; any other state stores the preference as off.
    ShellDefaults::setShowSuccessfulRemoveWindow(m_showSuccessfulRemoveState->state() == 1);
}

// ---------------------------------------------------------------------------------------------
// Controls

void SelectedFilesVC::updateUnderTitleLabelWithString(const QString &text)
{
    // Keeps the text as given, with its markup; the label gets the rendered form.
    m_headerText = text;
    m_underTitleLabel->setAttributedStringValue(
        renderMarkup(text, FigmaColor::text_3, TextAlignment::left, LineBreakMode::byWordWrapping, FigmaTextStyle::subtitle_2));
}

// Makes the groups the displayed ones and fills them from the operation. The list does the filling
// as part of its rebuild; without a list it is done here, so the groups hold the same items either
// way.
void SelectedFilesVC::displayGroups(const SelectedFilesGroupsPtr &groups)
{
    m_displayedGroups = groups;
    if (m_displayController)
        m_displayController->displayGroups(groups);
    else if (groups && m_operationsManager)
        groups->addItemsFrom(m_operationsManager);
}

// Title, icon and action are set in one call so that the button does what it says; pressMainButton
// later runs the stored action. Setting the title can also change the button's width, through the
// titleChanged connection made in awakeFromNib.
void SelectedFilesVC::setMainButton(const QString &title, int iconState, bool animated, ReviewMainButtonAction action)
{
    m_mainButtonTitle = title;
    m_mainButtonIconState = iconState;
    m_mainButtonAnimated = animated;
    m_mainButtonAction = action;
    m_rigthAnimButton->setTitle(title, qint64(iconState), animated);
}

void SelectedFilesVC::setMainButtonEnabled(bool enabled)
{
    m_rigthAnimButton->setIsEnabled(enabled);
}

bool SelectedFilesVC::isMainButtonEnabled() const
{
    return m_rigthAnimButton->isEnabled();
}

// An empty title means "keep the present one", which lets a caller change just the visibility.
void SelectedFilesVC::setSecondButton(const QString &title, bool visible)
{
    if (!title.isEmpty()) {
        m_secondButtonTitle = title;
        m_secondButton->setTitle(title);
    }
    m_secondButton->setVisible(visible);
}

bool SelectedFilesVC::isSecondButtonVisible() const
{
    // Answers what was asked for rather than what is on screen, so it holds before the panel is
    // first shown. The other visibility queries below work the same way.
    return !m_secondButton->isHidden();
}

void SelectedFilesVC::setProgressBarVisible(bool visible)
{
    m_progressBar->setVisible(visible);
}

bool SelectedFilesVC::isProgressBarVisible() const
{
    return !m_progressBar->isHidden();
}

bool SelectedFilesVC::isResultStatusVisible() const
{
    return !m_resultStatus->isHidden();
}

QString SelectedFilesVC::resultStatusText() const
{
    return m_resultStatus->stringValue();
}

bool SelectedFilesVC::isCheckboxVisible() const
{
    // The box may be faded out without being hidden, so its transparency is looked at too.
    return !m_showSuccessfulRemoveState->isHidden() && viewAlpha(m_showSuccessfulRemoveState) > 0;
}

bool SelectedFilesVC::isQuitButtonVisible() const
{
    return !m_quiteButton->isHidden();
}

bool SelectedFilesVC::isSpinnerAnimating() const
{
    return m_progressIndicator->animate();
}

QWidget *SelectedFilesVC::headerLabel() const
{
    return m_underTitleLabel;
}

AnimateRemoveButton *SelectedFilesVC::mainButtonView() const
{
    return m_rigthAnimButton;
}

// Null when the environment supplied another kind of list, as only the outline list has such a
// controller.
SelectedFilesDataDisplayController *SelectedFilesVC::displayController() const
{
    const auto *list = dynamic_cast<OutlineReviewList *>(m_displayController.get());
    return list ? list->controller() : nullptr;
}

SelectedFilesGroupsPtr SelectedFilesVC::groupsDuringRemove() const
{
    // Null until the first list has been prepared, as are the groups for after the run below.
    return m_groupsDuringRemove;
}

SelectedFilesGroupsPtr SelectedFilesVC::groupsAfterRemoveWithErrors() const
{
    return m_groupsAfterRemoveWithErrors;
}

// Runs the action last given to setMainButton. The check matters because this can be called
// directly, without the button having filtered out the press.
void SelectedFilesVC::pressMainButton()
{
    if (!isMainButtonEnabled())
        return;
    switch (m_mainButtonAction) {
    case ReviewMainButtonAction::none:
        return;
    case ReviewMainButtonAction::startRemoving:
        startRemoving();
        return;
    case ReviewMainButtonAction::stopRemoving:
        stopRemoving();
        return;
    case ReviewMainButtonAction::hideOnMainButtonPressed:
        hideOnMainButtonPressed();
        return;
    case ReviewMainButtonAction::scanRemainsOfRemovedApplications:
        scanRemainsOfRemovedApplications();
        return;
    }
}

QWidget *SelectedFilesVC::panelWindow() const
{
    // Null while the panel is not on screen, so that nothing is attached to a window that does not
    // show it.
    return isVisible() ? window() : nullptr;
}

void SelectedFilesVC::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The colour is resolved on each paint, so a switch between light and dark appearance is
    // picked up by the next repaint.
    painter.fillRect(rect(), color(FigmaColor::bg_3).resolved());
}

void SelectedFilesVC::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The header wraps within the panel's width.
    m_underTitleLabel->setPreferredMaxLayoutWidth(std::max(0, width() - 40));
    m_underTitleLabel->updateGeometry();
    fitBottomBar();
}

void SelectedFilesVC::mousePressEvent(QMouseEvent *event)
{
    // A left press goes on to the window (the main window starts a drag there); the right
    // button is ignored.
    if (event->button() == Qt::LeftButton && window() != this) {
        // An ignored mouse press is passed by Qt to the parent widget. When the panel is itself
        // the window there is nobody to pass it to, and it is accepted below.
        event->ignore();
        return;
    }
    event->accept();
}

CustomProgressBar *SelectedFilesVC::progressBar() const
{
    return m_progressBar;
}

Button *SelectedFilesVC::showSuccessfulRemoveStateCheckbox() const
{
    return m_showSuccessfulRemoveState;
}

ReviewListDisplay *SelectedFilesVC::list() const
{
    // The list remains the panel's; the pointer is null if the environment's factory made none.
    return m_displayController.get();
}

BaseSelectionInfo *SelectedFilesVC::displaySelectionInfo() const
{
    // The same object the counters show, updated in place by updateTwoSegmentedCounter.
    return m_displaySelectionInfo.get();
}

QWidget *SelectedFilesVC::listContainer() const
{
    return m_containerView;
}

QWidget *SelectedFilesVC::counterContainer() const
{
    return m_twoSegmentedCounterContainer;
}

QWidget *SelectedFilesVC::bottomBarView() const
{
    return m_bottomBarView;
}

CustomButton *SelectedFilesVC::secondButtonView() const
{
    return m_secondButton;
}

RemoveAnimationContainer *SelectedFilesVC::animationContainer() const
{
    return m_animationContainer;
}

QWidget *SelectedFilesVC::rootView()
{
    // The panel is a widget itself, so it serves as its own root view.
    return this;
}

} // namespace purgo
