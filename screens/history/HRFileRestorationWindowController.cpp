/*
 * Builds the removal-history window in code, fills in its texts and images, and routes user
 * actions between two list controllers and an action provider. Construction runs in two steps,
 * first the widgets and then everything that needs a shared owner, and both finish before `create`
 * returns. Restores, removals and close requests follow one pattern: the current operation is
 * recorded or read, the provider is asked, and its callback finishes the work if the controller
 * still lives. That operation value is the shared state that blocks history changes while work
 * runs. The selection counter drives the Restore button, and the groups list drives what the files
 * list shows.
 */
#include "engine/history/model/HRDateGroups.h"

#include "screens/history/HRGroupsViewController.h"
#include "screens/history/HRRestorationViewController.h"
#include "screens/history/HRFileRestorationWindowController.h"

#include "foundation/links/PGLink.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "screens/history/HRHistoryHooks.h"
#include "screens/history/HRHistoryWidgets.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ColourAttribute.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/NotificationCenter.h"
#include "platform/animation/Animation.h"
#include "platform/desktop/Workspace.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

// `buildWindow` fixes these three sizes and lets the lists take the rest. At the initial 960 x 620
// the body is 620 - 124 = 496 high and the right panel 960 - 250 = 710 wide. Of those 496 points
// the files list gets 496 - 12 - 1 - 64 = 419, after the top gap, the separator and the bottom
// bar.
constexpr int HeaderHeight = 124;
constexpr int GroupsWidth = 250;
constexpr int BottomBarHeight = 64;

/// The "Close" button: the kit's push button on a rounded, bordered card.
class HRCloseButton final : public CustomButton
{
public:
    explicit HRCloseButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override
    {
        // The card is painted first because the base class then draws the button over it; in the
        // reverse order the filled card would cover the title.
        CommonComponentsDrawer::drawRectangleWithRect(painter, QRectF(rect()), 8, color(FigmaColor::bg_2),
                                                      color(FigmaColor::stroke_1), 1);
        CustomButton::drawRect(painter, dirtyRect);
    }
};

/// A panel whose lower right corner follows the window's rounded body.
class HRCornerPanel final : public ColoredView
{
public:
    explicit HRCornerPanel(QWidget *parent = nullptr) : ColoredView(parent) {}
    void drawRect(QPainter &painter, const QRectF &) override
    {
        // Without a background colour nothing is painted, so the panel stays see-through until
        // `windowDidLoad` sets one.
        if (!backgroundColor())
            return;
        const double r = CommonComponentsDrawer::popupWindowsCornerRadius;
        const QRectF box(rect());
        QPainterPath path;
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.right(), box.bottom() - r);
        // The arc starts at three o'clock and sweeps 90 degrees clockwise, as negative angles do
        // in Qt, so it joins the right edge to the bottom edge. With a radius of 24 in a 100 x 100
        // panel, its box starts at (52, 52) and the curve runs from (100, 76) to (76, 100). The
        // other three corners stay square because they don't touch the window's lower right
        // corner.
        path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(box.bottomLeft());
        path.closeSubpath();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, backgroundColor()->resolved());
        painter.restore();
    }
};

/// The header: title, help button right after it, subtitle below, the red close button in the
/// upper left corner.
class HRHeaderView final : public View
{
public:
    explicit HRHeaderView(QWidget *parent = nullptr) : View(parent)
    {
        // The header is the Qt parent of all four children and deletes them. They are public
        // fields so that `buildWindow` can keep pointers to them and connect the buttons.
        title = new HRStyledLabel(this);
        subtitle = new HRStyledLabel(this);
        help = new ButtonWithTrackingArea(this);
        help->setImagePosition(ImagePosition::imageOnly);
        redClose = new ButtonWithTrackingArea(this);
        redClose->setImagePosition(ImagePosition::imageOnly);
    }
    void layoutView() override { arrange(); }

    // Positions everything from the labels' size hints, so it must run again whenever a text
    // changes as well as on a resize. For a title hint of 200 x 20 the title lands at (32, 45),
    // the help button at (241, 46) and the subtitle at y 68.
    void arrange()
    {
        redClose->setGeometry(20, 20, 14, 14);
        const QSize titleSize = title->sizeHint();
        const int helpSize = 20;
        const int titleLeft = 32;
        const int helpCentreY = 56;
        // The title ends 9 points before the help button and sits 1 point above its centre.
        title->setGeometry(titleLeft, helpCentreY - 1 - titleSize.height() / 2, titleSize.width(), titleSize.height());
        // `QRect::right()` is the last column inside the rectangle, one less than left plus width,
        // hence the extra 1 before the gap of 9: 32 + 200 - 1 + 1 + 9 = 241.
        help->setGeometry(title->geometry().right() + 1 + 9, helpCentreY - helpSize / 2, helpSize, helpSize);
        const QSize subtitleSize = subtitle->sizeHint();
        // The subtitle keeps the title's left margin on both sides. The width is held at zero or
        // more for a header narrower than 64 points, such as one not yet laid out.
        subtitle->setGeometry(titleLeft, title->geometry().bottom() + 4, std::max(0, width() - 2 * titleLeft),
                              subtitleSize.height());
    }

    HRStyledLabel *title;
    HRStyledLabel *subtitle;
    ButtonWithTrackingArea *help;
    ButtonWithTrackingArea *redClose;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        View::resizeEvent(event);
        arrange();
    }
};

MarkupStyleBridgePtr restoreButtonStyle(FigmaColor colour)
{
    auto bridge = historyBridge(colour, FigmaTextStyle::button_text_subtitle_2, TextAlignment::center,
                                LineBreakMode::byWordWrapping);
    // The offset is set on the default tag, so it applies to text without markup of its own. The
    // enabled and disabled titles both come from this function and so differ in colour alone,
    // which keeps the text from shifting when the button changes state.
    bridge->setBaselineOffset(2.75f, MarkupStyleBridge::DefaultTag());
    return bridge;
}

} // namespace

// --- window and content view -------------------------------------------------------------------

HRTransparentWindowKeyMainAcceptable::HRTransparentWindowKeyMainAcceptable(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // The content view paints a rounded body, so the window itself must be translucent; otherwise
    // the four corners outside the curve would show as opaque squares.
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt delivers move events to this widget just while a mouse button is held.
    setMouseTracking(true);
}

HRWindowContentView::HRWindowContentView(QWidget *parent) : View(parent) {}

void HRWindowContentView::drawRect(QPainter &painter, const QRectF &)
{
    CommonComponentsDrawer::drawRectangleWithRect(painter, QRectF(rect()), CommonComponentsDrawer::popupWindowsCornerRadius,
                                                  color(FigmaColor::bg_1), color(FigmaColor::stroke_9), 0.5);
}

void HRWindowContentView::changeEvent(QEvent *event)
{
    // The base class handles the event first. Then a palette or style change forces a repaint,
    // since the body's colours are looked up while drawing and an unchanged widget would keep
    // showing the old appearance.
    View::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

// --- controller ----------------------------------------------------------------------------------

std::shared_ptr<HRFileRestorationWindowControllerImpl> HRFileRestorationWindowControllerImpl::create()
{
    // The work is split from the constructor because `weak_from_this` yields an empty pointer
    // until a `shared_ptr` owns the object. `windowDidLoad` hands out such weak pointers, so it
    // must run after `make_shared`, and after `buildWindow`, whose widgets it fills.
    auto controller = std::make_shared<HRFileRestorationWindowControllerImpl>(Private{});
    controller->buildWindow();
    controller->windowDidLoad();
    return controller;
}

HRFileRestorationWindowControllerImpl::HRFileRestorationWindowControllerImpl(Private) {}

HRFileRestorationWindowControllerImpl::~HRFileRestorationWindowControllerImpl()
{
    // The window is created without a parent, so no other QObject deletes it and the controller
    // has to. If it was destroyed earlier, the QPointer is null and the delete does nothing.
    delete m_window.data();
}

// Creates the widget tree and its connections but sets no texts, images or colours. The header
// sits above a row holding the groups container and the right panel; the right panel stacks the
// files container, the separator and the bottom bar. The two containers stay empty here and
// receive the list controllers' views in `windowDidLoad`.
void HRFileRestorationWindowControllerImpl::buildWindow()
{
    auto *window = new HRTransparentWindowKeyMainAcceptable;
    window->setObjectName(nibName);
    window->resize(960, 620);
    window->setMinimumSize(760, 480);
    auto *content = new HRWindowContentView(window);
    auto *windowLayout = new QVBoxLayout(window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(content);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new HRHeaderView(content);
    header->setFixedHeight(HeaderHeight);
    column->addWidget(header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The stretch of 1 gives the body all height beyond the fixed header, so resizing the window
    // changes the lists and leaves the header alone.
    column->addLayout(body, 1);
    auto *groups = new View(content);
    groups->setFixedWidth(GroupsWidth);
    body->addWidget(groups);
    // This panel and the bottom bar inside it both reach the window's lower right corner, so both
    // need the rounded class. A plain rectangle in either place would paint over the curve.
    auto *right = new HRCornerPanel(content);
    body->addWidget(right, 1);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addSpacing(12);
    auto *files = new View(right);
    rightColumn->addWidget(files, 1);
    auto *separator = new ColoredView(right);
    separator->setFixedHeight(1);
    rightColumn->addWidget(separator);
    auto *bottomBar = new HRCornerPanel(right);
    bottomBar->setFixedHeight(BottomBarHeight);
    rightColumn->addWidget(bottomBar);
    auto *bar = new QHBoxLayout(bottomBar);
    // The vertical margins leave 64 - 24 = 40 points, enough for the buttons' height of 36.
    bar->setContentsMargins(24, 12, 24, 12);
    bar->setSpacing(12);
    auto *status = new HRStyledLabel(bottomBar);
    status->setMinimumWidth(80);
    status->setShowsExpansionToolTip(true);
    // The label takes the width the fixed items leave. In a panel 710 wide with the spinner shown,
    // that is 710 - 48 for margins - 48 for four gaps - 258 for spinner, buttons and grip = 356
    // points. At the minimum window width of 760 it falls to 156.
    bar->addWidget(status, 1);
    auto *spinner = new PGProgressIndicator(bottomBar);
    spinner->setFixedSize(20, 20);
    bar->addWidget(spinner);
    auto *restoreButton = new TwoStyledButtonWithTrackingArea(bottomBar);
    restoreButton->setImagePosition(ImagePosition::imageOverlaps);
    restoreButton->setFixedSize(130, 36);
    bar->addWidget(restoreButton);
    auto *close = new HRCloseButton(bottomBar);
    close->setFixedSize(96, 36);
    bar->addWidget(close);
    // A frameless window has no system border to drag, so the grip provides the resizing by mouse.
    // It stands last in the bar and at its bottom edge, nearest the window's corner.
    auto *grip = new QSizeGrip(bottomBar);
    grip->setFixedSize(12, 12);
    bar->addWidget(grip, 0, Qt::AlignBottom);

    // The widgets belong to the window's tree, and these members are QPointers that only observe
    // them. They turn null if a widget is destroyed, so they never dangle.
    m_window = window;
    m_headerView = header;
    m_headerTitle = header->title;
    m_headerSubtitle = header->subtitle;
    m_helpButton = header->help;
    m_closeWindowRedButton = header->redClose;
    m_groupsListContainer = groups;
    m_filesListContainer = files;
    m_rightPanelBackground = right;
    m_rightPanelBottomBarBackground = bottomBar;
    m_buttonsSeparator = separator;
    m_statusLabel = status;
    m_statusProgressIndicator = spinner;
    m_restorationButton = restoreButton;
    m_closeWindowButton = close;

    connect(restoreButton, &Button::activated, this, &HRFileRestorationWindowControllerImpl::restoreButtonPressed);
    // Close, the round red button and Escape all end in `closeRequest`, so none of them can get
    // past the provider's confirmation.
    connect(close, &Button::activated, this, &HRFileRestorationWindowControllerImpl::closeButtonPressed);
    connect(header->redClose, &Button::activated, this, &HRFileRestorationWindowControllerImpl::closeWindowButtonPressed);
    // Escape is the Close button's key: a close request like the buttons'.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(escape, &QShortcut::activated, this, &HRFileRestorationWindowControllerImpl::closeButtonPressed);
    connect(header->help, &Button::activated, this, &HRFileRestorationWindowControllerImpl::helpButtonPressed);
}

void HRFileRestorationWindowControllerImpl::windowDidLoad()
{
    m_closeWindowButton->setTitle(HRStringsLocalizable::closeButtonTitle());
    // The card under the title is a translucent navy: on the dark bar the light title reads, on the
    // light bar the title takes the light appearance's dark text.
    AttributedString closeTitle = historyStyledText(HRStringsLocalizable::closeButtonTitle(), FigmaColor::text_1,
                                                    FigmaTextStyle::body_302, TextAlignment::center);
    addAttribute(closeTitle, TextAttribute::foregroundColor,
                 colourAttribute(DynamicColor(color(FigmaColor::text_5).light(), color(FigmaColor::text_1).dark())));
    m_closeWindowButton->setAttributedTitle(closeTitle);

    m_helpButton->setToolTip(HRStringsLocalizable::helpButtonTooltip());
    m_helpButton->setTrackingEnabled(true);
    const QImage question = namedImage(QStringLiteral("history_question_base"));
    // The same picture serves the normal and the hovered state, so hovering leaves the help
    // button's image unchanged; the red button below gets a second picture for hovering.
    m_helpButton->setImage(question);
    m_helpButton->setMainImage(question);
    m_helpButton->setHoveredImage(question);

    m_closeWindowRedButton->setTrackingEnabled(true);
    const QImage red = namedImage(QStringLiteral("btn_red"));
    m_closeWindowRedButton->setImage(red);
    m_closeWindowRedButton->setMainImage(red);
    m_closeWindowRedButton->setHoveredImage(namedImage(QStringLiteral("btn_red_select")));

    m_restorationButton->setTrackingEnabled(true);
    m_restorationButton->configure(namedImage(QStringLiteral("bottom_bar_uninstall_btn")),
                                   namedImage(QStringLiteral("bottom_bar_uninstall_btn_alternate")),
                                   restoreButtonStyle(FigmaColor::button_text_1),
                                   restoreButtonStyle(FigmaColor::button_text_disabled), false,
                                   namedImage(QStringLiteral("bottom_bar_uninstall_btn_hover")));
    // Starts disabled because no file can be ticked yet. From here on `selectionCountChanged`
    // alone decides the state within this class.
    m_restorationButton->setEnabled(false);
    m_restorationButton->updateAttributedTitle(HRStringsLocalizable::restoreButtonTitle());

    // The files controller is made first because the groups controller needs it as its listener.
    // This object owns both, while the references back to it are passed as weak pointers, so the
    // three don't keep each other alive.
    m_filesVC = std::make_shared<HRRestorationViewController>();
    m_groupsVC = std::make_shared<HRGroupsViewController>();
    m_groupsVC->setListener(m_filesVC);
    m_groupsVC->setAbilitiesMaster(weak_from_this());
    addToContainer(m_filesVC->view(), m_filesListContainer);
    addToContainer(m_groupsVC->view(), m_groupsListContainer);
    m_filesVC->setListener(weak_from_this());

    clearStatus();
    m_statusProgressIndicator->stopAnimation();

    // With no name from the hook the subtitle is built from an empty string instead of being left
    // out.
    const QString appName = HRPromotionHooks::currentAppName().value_or(QString());
    m_headerTitle->setAttributedStringValue(historyStyledText(HRStringsLocalizable::windowTitle(), FigmaColor::text_1,
                                                              FigmaTextStyle::subtitle_1, TextAlignment::left));
    m_headerSubtitle->setAttributedStringValue(historyStyledText(HRStringsLocalizable::windowSubtitleWith(appName),
                                                                 FigmaColor::text_2, FigmaTextStyle::footnote_2,
                                                                 TextAlignment::left, LineBreakMode::byWordWrapping));
    // Setting the texts changed the labels' size hints but not the header's size, so no resize
    // event is due and the layout has to be asked for. The cast holds because `buildWindow` stores
    // an `HRHeaderView` in this member.
    static_cast<HRHeaderView *>(m_headerView.data())->arrange();

    m_rightPanelBackground->setBackgroundColor(color(FigmaColor::bg_10));
    m_rightPanelBottomBarBackground->setBackgroundColor(color(FigmaColor::bg_7));
    m_buttonsSeparator->setBackgroundColor(color(FigmaColor::stroke_1));

    ResponderAssigner::linkRespondersWithLeft(m_groupsVC, m_filesVC);
    ResponderAssigner::linkRespondersWithLeft(m_filesVC, m_groupsVC);
}

void HRFileRestorationWindowControllerImpl::showProgress(const QString &text)
{
    m_filesVC->showProgress(text, true);
}

// An empty list ends the progress display and puts the empty-history text in the groups list.
// Otherwise the sessions are grouped by day and handed on, with the counter set up before the
// list.
void HRFileRestorationWindowControllerImpl::showSessions(const QList<HRRemovalLogSessionViewModelPtr> &sessions)
{
    if (sessions.isEmpty()) {
        m_filesVC->showProgress(QString(), false);
        m_groupsVC->showStatus(HRStringsLocalizable::historyEmptyProgressStateString());
        return;
    }
    auto counter = HRSessionViewModelSelectionCounterImpl::create(sessions);
    counter->setListener(weak_from_this());
    // The order matters. `showGroups` selects the first day, which makes the groups controller
    // tell its counter about the choice, and `selectionCountChanged` accepts calls from this
    // stored counter alone. Storing it also keeps it alive, since the groups controller holds it
    // weakly.
    m_sessionViewModelSelectionCounter = counter;
    m_groupsVC->setSessionViewModelSelectionCounter(counter);
    m_proxy = std::make_shared<HRLogsListProxyImpl>(sessions);
    m_groupsVC->showGroups(HRDateGroupComposer().composeGroups(sessions));
}

void HRFileRestorationWindowControllerImpl::setStatusText(const QString &text)
{
    m_statusLabel->setAttributedStringValue(
        historyStyledText(text, FigmaColor::text_9, FigmaTextStyle::footnote_2, TextAlignment::left));
}

// Writes one line for each outcome that occurred. With a total of 5 and 2 failed it shows a line
// for 3 restored and one for 2 failed; with 5 of 5 failed just the error line; with a total of 0
// the text becomes empty.
void HRFileRestorationWindowControllerImpl::showRestorationResult(qint64 total, qint64 failed)
{
    const qint64 restored = total - failed;
    QStringList lines;
    if (restored >= 1)
        lines.append(HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(restored));
    if (failed >= 1)
        lines.append(HRStringsLocalizable::restoredWithErrorBottomStatusWithCount(failed));
    // `finishRestoration` leaves the status text alone, so a result shown before the completion
    // callback survives it.
    setStatusText(lines.join(QLatin1Char('\n')));
}

void HRFileRestorationWindowControllerImpl::clearStatus()
{
    setStatusText(QString());
}

QList<HRRemovalLogViewModelPtr> HRFileRestorationWindowControllerImpl::selectedLogs() const
{
    QList<HRRemovalLogViewModelPtr> selected;
    const HRRemovalLogGroupViewModelPtr group = m_groupsVC->selectedGroup();
    // No chosen day gives an empty list, so ticks in other days never reach a restore started by
    // the button.
    if (!group)
        return selected;
    for (const HRRemovalLogSessionViewModelPtr &session : group->sessions())
        for (const HRLogViewModelPtr &log : session->logs())
            if (const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(log); file && file->selected())
                selected.append(file);
    return selected;
}

void HRFileRestorationWindowControllerImpl::restoreButtonPressed()
{
    startRestoration(selectedLogs());
}

// Common path for the Restore button and for requests from the lists. It shows the busy state and
// passes the items on; the restoring itself is the provider's work.
void HRFileRestorationWindowControllerImpl::startRestoration(const QList<HRRemovalLogViewModelPtr> &items)
{
    HRPromotionHooks::notifyRecoveryUsed();
    // Set before the provider is called. A callback that runs at once resets the value in
    // `finishRestoration`, and assigning it afterwards would leave the window marked as busy.
    m_currentOperation = HRCurrentOperation::restoring;
    showProgress(HRStringsLocalizable::restorationProgressStateString());
    setStatusText(HRStringsLocalizable::restoringFilesProgressStateString());
    m_statusProgressIndicator->startAnimation();
    const auto provider = m_actionProvider.lock();
    if (!provider)
        return;
    // The callback holds a weak pointer, so a pending restore doesn't keep a closed window's
    // controller alive. The items are captured by value because the counter needs the same list
    // when the work is done.
    provider->restoreLogs(items, [self = weak_from_this(), items] {
        const auto controller = self.lock();
        if (!controller)
            return;
        // The counter hears of the restored items before `finishRestoration` redraws the lists.
        if (controller->m_sessionViewModelSelectionCounter)
            controller->m_sessionViewModelSelectionCounter->itemsWereRestored(items);
        controller->finishRestoration();
    });
}

void HRFileRestorationWindowControllerImpl::finishRestoration()
{
    // Back to idle first, so anything that asks `canChangeHistory` during the refresh below gets
    // the state after the restore.
    m_currentOperation = HRCurrentOperation::noOperation;
    m_statusProgressIndicator->stopAnimation();
    if (RestorationOutlineView *outline = m_filesVC->outlineView()) {
        // The rows show their new statuses where they stood: the view stays on the restored files.
        const QPointF shown = outline->visibleRect().topLeft();
        outline->reloadOutline();
        outline->scrollPoint(shown);
    }
    // Each day counts what it still holds in the Trash.
    if (m_groupsVC)
        m_groupsVC->refreshCounts();
    m_filesVC->hideProgress();
    if (const std::optional<QString> name = HRPromotionHooks::shared().checkInstalledNotificationName)
        QTimer::singleShot(m_postRestorationDelayMs, [name = *name] {
            platform::NotificationCenter::defaultCenter().post(name);
        });
}

void HRFileRestorationWindowControllerImpl::restore(const QList<HRRemovalLogViewModelPtr> &items)
{
    startRestoration(items);
}

void HRFileRestorationWindowControllerImpl::removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all,
                                                       HRClearCompletion completion)
{
    m_currentOperation = HRCurrentOperation::removingLogsFiles;
    const auto provider = m_actionProvider.lock();
    if (!provider)
        return;
    // The provider answers with true when the history was cleared. On false the counter and the
    // status text stay as they were, and just the operation is reset.
    provider->clearHistory(groups, all, [self = weak_from_this(), groups, completion](bool cleared) {
        const auto controller = self.lock();
        if (controller) {
            if (cleared) {
                if (controller->m_sessionViewModelSelectionCounter)
                    controller->m_sessionViewModelSelectionCounter->forgetGroups(groups);
                controller->clearStatus();
            }
            controller->m_currentOperation = HRCurrentOperation::noOperation;
        }
        // Runs outside the controller check, so the caller gets its answer even if this object is
        // gone, and after the reset, so the caller finds the window idle.
        if (completion)
            completion(cleared);
    });
}

void HRFileRestorationWindowControllerImpl::showCustomAlert(const HRCustomAlert &alert)
{
    if (const auto provider = m_actionProvider.lock())
        provider->showCustomAlert(alert);
}

void HRFileRestorationWindowControllerImpl::selectionCountChanged(HRSessionViewModelSelectionCounter &counter)
{
    // `showSessions` replaces the counter, and an older one may still report. Comparing addresses
    // keeps its selection from switching the button for the new sessions.
    if (&counter != m_sessionViewModelSelectionCounter.get())
        return;
    m_restorationButton->setEnabled(counter.hasSelectionInChosenGroup());
}

// Lets the menus offer changes only while no operation runs and at least one day is listed.
// `groups()` is an optional: it has no value after the history was cleared, and that counts as
// nothing to change.
bool HRFileRestorationWindowControllerImpl::canChangeHistory()
{
    if (m_currentOperation != HRCurrentOperation::noOperation)
        return false;
    return m_groupsVC && m_groupsVC->groups() && !m_groupsVC->groups()->isEmpty();
}

void HRFileRestorationWindowControllerImpl::closeRequest()
{
    const auto provider = m_actionProvider.lock();
    if (!provider)
        return;
    // Nothing is closed here. The provider gets the running operation to base its decision on, and
    // its answer may come later, when the controller could be gone. With a yes the owner's block
    // runs, and closing the window is up to that block.
    provider->confirmClose(m_currentOperation, [self = weak_from_this()](bool mayClose) {
        const auto controller = self.lock();
        if (mayClose && controller && controller->m_userWantsCloseBlock)
            controller->m_userWantsCloseBlock();
    });
}

void HRFileRestorationWindowControllerImpl::closeButtonPressed()
{
    closeRequest();
}

void HRFileRestorationWindowControllerImpl::closeWindowButtonPressed()
{
    closeRequest();
}

void HRFileRestorationWindowControllerImpl::helpButtonPressed()
{
    // A link without a URL makes the button do nothing. The cast discards the result of opening on
    // purpose, as a failure isn't reported to the user.
    if (const std::optional<QUrl> url = PGLinkItem::info(PGLink::restoreHelp).url)
        static_cast<void>(platform::Workspace::openURL(*url));
}

// The controller keeps ownership and deletes the window in its destructor, so callers must not
// hold the pointer beyond the controller's life. Like the widget getters below, it returns null
// once the widget is destroyed.
QWidget *HRFileRestorationWindowControllerImpl::window() const
{
    return m_window;
}

HRStyledLabel *HRFileRestorationWindowControllerImpl::statusLabel() const
{
    return m_statusLabel;
}

PGProgressIndicator *HRFileRestorationWindowControllerImpl::statusProgressIndicator() const
{
    return m_statusProgressIndicator;
}

TwoStyledButtonWithTrackingArea *HRFileRestorationWindowControllerImpl::restorationButton() const
{
    return m_restorationButton;
}

CustomButton *HRFileRestorationWindowControllerImpl::closeWindowButton() const
{
    return m_closeWindowButton;
}

ButtonWithTrackingArea *HRFileRestorationWindowControllerImpl::helpButton() const
{
    return m_helpButton;
}

HRStyledLabel *HRFileRestorationWindowControllerImpl::headerTitle() const
{
    return m_headerTitle;
}

HRStyledLabel *HRFileRestorationWindowControllerImpl::headerSubtitle() const
{
    return m_headerSubtitle;
}

} // namespace purgo
