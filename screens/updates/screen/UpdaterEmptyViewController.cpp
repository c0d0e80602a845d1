/*
 * Shows an illustration and, below it, either a select-all check box with a hint and an arrow or a
 * message about the outcome of the scan. The view plays an introduction once per run of the
 * program and then a loop, and builds a new player when the appearance switches between light and
 * dark. The controller reads the scan state to choose the block and the selection state to set the
 * box, the hint and the direction of the arrow. It has to be owned by a shared pointer before its
 * view loads, because loading registers it with the manager and the notification centre.
 */
#include "platform/animation/Layer.h"

#include "toolkit/animations/ArrowGenerator.h"
#include "screens/updates/screen/UpdaterEmptyViewController.h"

#include "screens/updates/screen/UpdaterCells.h"
#include "screens/updates/screen/UpdaterViewBase.h"

#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/views/AnimationPlayerView.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <QtCore/QEvent>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

// The starting size; layoutContent follows the real width later, while the vertical positions
// below stay fixed.
constexpr int kWidth = 588;
constexpr int kHeight = 592;
// The select-all block and the message under the illustration.
constexpr int kCheckboxRowY = 462;
constexpr int kHintY = 494;
// The message starts 8 points above the check box row and overlaps it, which works because
// refreshState shows one of the two blocks at a time.
constexpr int kInfoY = 454;
// Where the horizontal arrow stands in its container, and the container's height.
constexpr double kArrowTimeOffset = 7.0;
// Has to change together with kArrowRestY: -497 + 536 = 39.
constexpr double kHorizontalArrowYOffset = -497.0;
constexpr double kArrowScale = 5.0 / 7.0;
constexpr int kArrowRestY = 39; // where the arrow rests: the generator's line, yOffset + 536
constexpr double kArrowRestX = 165.0;
constexpr int kHorizontalArrowWidth = 41; // the arrow's box, its origin at its top left
constexpr int kHorizontalArrowHeight = 24;
// 39 + 24 + 4 = 67 points: the space above the arrow, its box and a small margin below.
constexpr int kArrowContainerHeight = kArrowRestY + kHorizontalArrowHeight + 4;
constexpr int kArrowGap = 10; // from the arrow's right end to the hint's first letter

// Kept outside the view so that it outlasts it: a view created later in the same run goes straight
// to the loop.
bool g_introductionPlayed = false; // main thread

} // namespace

// ---- the illustration

UpdaterEmptyView::UpdaterEmptyView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdaterEmptyView"));
    resize(kWidth, kHeight);
}

UpdaterEmptyView::~UpdaterEmptyView() = default;

bool UpdaterEmptyView::introductionPlayed()
{
    return g_introductionPlayed;
}

void UpdaterEmptyView::setIntroductionPlayedForTesting(bool played)
{
    g_introductionPlayed = played;
}

// Gives the start of the loop as a fraction of the animation. With 101 frames the last index is
// 100, so a "circles" marker at frame 40 gives 0.4. The divisor is at least 1, which covers an
// animation of one frame or none, and a marker past the end is clamped to 1.
double UpdaterEmptyView::loopStart(const platform::LottieAnimation &animation)
{
    const int last = std::max(1, animation.totalFrames() - 1);
    for (const platform::LottieAnimation::Marker &marker : animation.markers()) {
        if (marker.name == QLatin1String("circles"))
            return std::clamp(double(marker.startFrame) / double(last), 0.0, 1.0);
    }
    return FallbackLoopStart;
}

bool UpdaterEmptyView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        // Without a parent the view is its own window. Work waits until it has been put into one,
        // and ParentChange or Show then starts the picture with the appearance that applies there.
        if (window() != this)
            updateAppearance();
        break;
    case QEvent::Enter:
        // The pointer over the picture plays its loop on.
        if (m_animationView)
            m_animationView->wake();
        break;
    default:
        break;
    }
    return handled;
}

void UpdaterEmptyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePlayer();
}

// The first call finds no stored value and so goes through. Later ones pass only when light and
// dark really switch; other palette changes leave the running player alone.
void UpdaterEmptyView::updateAppearance()
{
    const bool dark = isDarkAppearance(this);
    if (m_isDarkValue && *m_isDarkValue == dark)
        return;
    m_isDarkValue = dark;
    // Deleting the player sets the QPointer to null, which makes startAnimation load the file for
    // the new appearance.
    delete m_animationView.data();
    // Has to be reset before startAnimation, which otherwise returns at once.
    m_startedAnimation = false;
    if (const auto delegate = m_delegate.lock())
        delegate->updaterEmptyViewDidChangeAppearance();
    startAnimation();
}

// Does nothing while an animation is already started. If the file is not found or cannot be
// loaded, m_startedAnimation stays false, so a later call tries again.
void UpdaterEmptyView::startAnimation()
{
    if (m_startedAnimation)
        return;
    if (!m_animationView) {
        const platform::BundlePtr bundle = platform::Bundle::mainBundle();
        // Dark has its own file with the suffix "_dark"; an appearance not yet determined counts
        // as light.
        const QString name = AnimationName + (m_isDarkValue.value_or(false) ? QStringLiteral("_dark") : QString());
        const QString path = bundle ? bundle->pathForResource(name, QStringLiteral("json")) : QString();
        platform::LottieAnimationPtr animation = path.isEmpty() ? nullptr : platform::LottieAnimation::loadedFrom(path);
        if (!animation)
            return;
        auto *player = new AnimationPlayerView(this);
        player->setObjectName(QStringLiteral("animationView"));
        // Lets the pointer through to this view, whose Enter handling wakes the player.
        player->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Its loop rests as the other screens' pictures do.
        player->setRestAfter(animations::BaseEmptyTabAnimationViewImp::PlaySeconds);
        player->setAnimation(std::move(animation));
        player->show();
        m_animationView = player;
        // A new player causes no resize of this view, so it has to be placed here once.
        placePlayer();
    }
    m_startedAnimation = true;
    const double from = loopStart(*m_animationView->animation());
    const QPointer<AnimationPlayerView> player(m_animationView);
    // The introduction has been seen in this run, so playing begins at the loop's start and
    // repeats from there to the end.
    if (g_introductionPlayed) {
        player->play(from, 1.0, true);
        return;
    }
    const QPointer<UpdaterEmptyView> self(this);
    // First run: plays once from the beginning to where the loop starts. The completion holds
    // QPointers because view and player can both be deleted before it is called.
    player->play(0.0, from, false, [self, player, from](bool finished) {
        // Interrupted (a new player, the view gone): nothing more plays.
        if (!finished || !self || !player)
            return;
        // An introduction that ended while the view stood outside a window does not count as seen.
        if (self->window() != self.data())
            g_introductionPlayed = true;
        // Not from inside the player's own completion: it ends its run after calling it.
        platform::onMain([player, from] {
            // Checked again, because a switch of appearance can delete the player between the
            // queueing and this call.
            if (player)
                player->play(from, 1.0, true);
        });
    });
}

// The picture keeps its natural size; it is centred in the view, shifted by VerticalOffset, and
// not scaled when the view is resized.
void UpdaterEmptyView::placePlayer()
{
    if (!m_animationView || !m_animationView->animation())
        return;
    const QSize size = m_animationView->animation()->size();
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(QPoint(width() / 2, int(std::lround(height() / 2.0 + VerticalOffset))));
    m_animationView->setGeometry(frame);
}

// ---- the controller

std::shared_ptr<UpdaterEmptyViewController> UpdaterEmptyViewController::make(ManagerSource managerSource)
{
    // The shared pointer has to exist before view() is called, since viewDidLoad uses
    // shared_from_this, which fails without an owner.
    auto controller = std::make_shared<UpdaterEmptyViewController>();
    // Set before the view loads, because viewDidLoad subscribes to the manager and reads its
    // states. An empty source means the shared manager.
    controller->m_updatesManager = managerSource ? managerSource() : UpdatesManager::shared();
    static_cast<void>(controller->view());
    return controller;
}

UpdaterEmptyViewController::UpdaterEmptyViewController(const QString &nibName) : ViewController(nibName) {}

UpdaterEmptyViewController::~UpdaterEmptyViewController()
{
    // During destruction the weak pointer can no longer be locked, so the raw pointer goes with it
    // to identify the listener.
    if (m_updatesManager)
        m_updatesManager->listeners().removeListener(std::weak_ptr<UpdatesManagerListener>(weak_from_this()), this);
    // The vertical arrow's container lives in a view of the window; it goes with the state.
    if (m_selectedArrowContainerManager)
        delete m_selectedArrowContainerManager->existingContainer();
}

// Created on first use and tied to the controller's view. The destructor and refreshState look at
// the member directly, so that they do not create a manager just to clean up or hide.
UpdaterViewVerticalSelectedArrowContainerManager *UpdaterEmptyViewController::selectedArrowContainerManager()
{
    if (!m_selectedArrowContainerManager) {
        m_selectedArrowContainerManager = std::make_unique<UpdaterViewVerticalSelectedArrowContainerManager>();
        m_selectedArrowContainerManager->setView(view());
    }
    return m_selectedArrowContainerManager.get();
}

void UpdaterEmptyViewController::loadView()
{
    auto *root = new UpdaterEmptyView;
    m_emptyView = root;
    m_arrowContainer = new animations::FlippedView(root);
    m_arrowContainer->setObjectName(QStringLiteral("arrowContainer"));
    m_checkBox = new CheckboxWithAccentBackground(root);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->awakeFromNib();
    m_checkBoxTitle = new TQTextField(root);
    m_checkBoxTitle->setObjectName(QStringLiteral("checkBoxTitle"));
    m_checkboxDescriptionLabel = new TQTextField(root);
    m_checkboxDescriptionLabel->setObjectName(QStringLiteral("checkboxDescriptionLabel"));
    // Holds both message labels, so that refreshState can show or hide them together.
    m_emptyStateInfoContainer = new QWidget(root);
    m_emptyStateInfoContainer->setObjectName(QStringLiteral("emptyStateInfoContainer"));
    m_emptyStateTitleLabel = new TQTextField(m_emptyStateInfoContainer);
    m_emptyStateTitleLabel->setObjectName(QStringLiteral("emptyStateTitleLabel"));
    m_emptyStateDescriptionLabel = new TQTextField(m_emptyStateInfoContainer);
    m_emptyStateDescriptionLabel->setObjectName(QStringLiteral("emptyStateDescriptionLabel"));
    connect(m_checkBox, &Button::activated, this, &UpdaterEmptyViewController::onCheckBoxPressed);
    // The controller learns of resizing, showing and hiding through this filter; without it
    // neither the layout nor viewDidAppear would follow the view.
    root->installEventFilter(this);
    setView(root);
}

void UpdaterEmptyViewController::viewDidLoad()
{
    // The observer's block captures this weak pointer, so the subscription does not keep the
    // controller alive.
    const std::weak_ptr<UpdaterEmptyViewController> self = weak_from_this();
    if (m_updatesManager)
        m_updatesManager->listeners().addListener(shared_from_this());
    m_checkBoxTitle->setAttributedStringValue(
        updaterStyledText(UpdaterLocalizable::tabEmptySpaceCheckboxTitle(), FigmaColor::text_3, FigmaTextStyle::body_303));
    // Gives the label a text for the case where onSelectionUpdated below finds no change and
    // therefore does not reach redrawArrow, which otherwise sets the hint.
    setHint(UpdaterLocalizable::tabEmptySpaceClickTheUpdateButton());
    m_selectionObserver = platform::NotificationCenter::defaultCenter().addObserver(
        UpdatesManager::kSelectionChangedNotification, {},
        [self](const platform::Notification &) {
            if (const auto controller = self.lock())
                controller->onSelectionUpdated();
        },
        platform::DispatchQueue::main());
    // Read once by hand after subscribing, since a selection made earlier sends no further notice.
    onSelectionUpdated();
    refreshState();
    m_emptyView->setDelegate(self);
    // Images handed over before the view was loaded were only stored; this is where they reach the
    // check box.
    applyCheckboxImages();
    layoutContent();
}

bool UpdaterEmptyViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The root's events are watched, not consumed: they still go on to the base class.
    if (watched == m_emptyView) {
        switch (event->type()) {
        case QEvent::Resize:
            layoutContent();
            break;
        case QEvent::Show:
            viewDidAppear();
            break;
        case QEvent::Hide:
            viewDidDisappear();
            break;
        default:
            break;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void UpdaterEmptyViewController::layoutContent()
{
    if (!m_emptyView)
        return;
    const int width = m_emptyView->width();
    const int centre = width / 2;
    // The check box and its title, centred together.
    const QSizeF titleSize = Button::attributedStringSize(m_checkBoxTitle->attributedStringValue(), m_checkBoxTitle->font());
    const int titleWidth = int(std::ceil(titleSize.width())) + 4;
    // Box, gap and title are centred as one row. With a width of 588 and a title of 95.2 points,
    // the title gets 100, the row is 124 wide and starts at 232, and the title starts at 256.
    const int rowWidth = 16 + 8 + titleWidth;
    const int rowLeft = centre - rowWidth / 2;
    m_checkBox->setGeometry(rowLeft, kCheckboxRowY + 2, 16, 16);
    m_checkBoxTitle->setPreferredMaxLayoutWidth(titleWidth);
    // Each line as tall as its text's line (no descender cut), centred where a 20-point line stands.
    const int titleHeight = std::max(20, m_checkBoxTitle->sizeHint().height());
    m_checkBoxTitle->setGeometry(rowLeft + 24, kCheckboxRowY + 10 - titleHeight / 2, titleWidth, titleHeight);
    m_checkboxDescriptionLabel->setPreferredMaxLayoutWidth(width - 40);
    const int hintHeight = std::max(20, m_checkboxDescriptionLabel->sizeHint().height());
    m_checkboxDescriptionLabel->setGeometry(20, kHintY + 10 - hintHeight / 2, width - 40, hintHeight);
    // The horizontal arrow stands at (165, 39) in its container: just left of the hint's text,
    // level with it, pointing at the list.
    const QSizeF hintSize =
        Button::attributedStringSize(m_checkboxDescriptionLabel->attributedStringValue(), m_checkboxDescriptionLabel->font());
    const int hintLeft = centre - int(std::ceil(hintSize.width())) / 2;
    // The container is placed so that the arrow inside it lands beside the hint. For a hint 200
    // wide in a view of 588, the text starts at 194 and the container at -22; the arrow then runs
    // from 143 to 184, 10 points before the text. Its top lies at 453 + 39 = 492, so its middle is
    // at 504, like the hint's. A negative position is therefore normal.
    m_arrowContainer->setGeometry(hintLeft - kArrowGap - int(kArrowRestX) - kHorizontalArrowWidth, kHintY + 10 - kHorizontalArrowHeight / 2 - kArrowRestY,
                                  int(kArrowRestX) + kHorizontalArrowWidth + 4, kArrowContainerHeight);
    // The container's box is much larger than the arrow and can cover its neighbours' area;
    // raised, it paints the arrow above them.
    m_arrowContainer->raise();
    m_emptyStateInfoContainer->setGeometry(20, kInfoY, width - 40, 130);
    m_emptyStateTitleLabel->setPreferredMaxLayoutWidth(width - 40);
    m_emptyStateTitleLabel->setGeometry(0, 0, width - 40, std::max(26, m_emptyStateTitleLabel->sizeHint().height()));
    m_emptyStateDescriptionLabel->setPreferredMaxLayoutWidth(width - 40);
    // Ends at 32 + 96 = 128, inside the 130 points of the container.
    m_emptyStateDescriptionLabel->setGeometry(0, 32, width - 40, 96);
}

void UpdaterEmptyViewController::setHint(const QString &text)
{
    m_checkboxDescriptionLabel->setAttributedStringValue(updaterStyledText(text, FigmaColor::text_8, FigmaTextStyle::body_302, TextAlignment::center));
    // The arrow stands a fixed gap before the hint's first letter, so a hint of another length
    // moves it.
    layoutContent();
}

// Hides both blocks first and then shows the one for the scan state, so nothing remains from the
// previous state. Does nothing until the view is loaded, since the labels do not exist before.
void UpdaterEmptyViewController::refreshState()
{
    if (!isViewLoaded())
        return;
    m_checkBox->setHidden(true);
    m_checkBoxTitle->setHidden(true);
    m_checkboxDescriptionLabel->setHidden(true);
    m_emptyStateInfoContainer->setHidden(true);
    const auto showInfo = [this](const QString &title, const QString &description) {
        m_emptyStateTitleLabel->setAttributedStringValue(updaterStyledText(title, FigmaColor::text_8, FigmaTextStyle::body_104, TextAlignment::center));
        m_emptyStateDescriptionLabel->setAttributedStringValue(
            updaterStyledText(description, FigmaColor::text_8, FigmaTextStyle::body_101, TextAlignment::center, LineBreakMode::byWordWrapping));
        m_emptyStateInfoContainer->setHidden(false);
    };
    // Without a manager the state counts as none, which shows the select-all block.
    const UpdatesScanState::State state = m_updatesManager ? m_updatesManager->scanState()->state() : UpdatesScanState::State::none;
    switch (state) {
    case UpdatesScanState::State::noIntenetConnection:
        showInfo(UpdaterLocalizable::tabEmptyNoInternetConnection(), UpdaterLocalizable::tabEmptyNoInternetConnectionDescription());
        break;
    case UpdatesScanState::State::noUpdates:
        showInfo(UpdaterLocalizable::tabEmptyCongratulations(), UpdaterLocalizable::tabEmptyAllUpdatesInstalled());
        break;
    case UpdatesScanState::State::noUpdateSources:
        showInfo(UpdaterLocalizable::tabEmptyNoUpdateSources(), UpdaterLocalizable::tabEmptyNoUpdateSourcesDescription());
        break;
    // These states have no message of their own, so the select-all block also shows while a scan
    // runs.
    case UpdatesScanState::State::none:
    case UpdatesScanState::State::isScanning:
    case UpdatesScanState::State::foundResults:
        m_checkBox->setHidden(false);
        m_checkBoxTitle->setHidden(false);
        m_checkboxDescriptionLabel->setHidden(false);
        break;
    }
    // The arrow belongs to the select-all block.
    if (m_arrowContainer)
        m_arrowContainer->setHidden(m_checkboxDescriptionLabel->isHidden());
    // The vertical arrow stands in a container outside this view, so hiding the block does not
    // hide it; it has to be told separately.
    if (m_selectedArrowContainerManager)
        if (animations::FlippedView *container = m_selectedArrowContainerManager->existingContainer())
            container->setHidden(m_checkboxDescriptionLabel->isHidden());
}

// Runs on the selection notice, after a click and after new images. Without a manager the list
// counts as empty.
void UpdaterEmptyViewController::onSelectionUpdated()
{
    using SelectionState = UpdatesManager::SelectionState;
    const SelectionState state = m_updatesManager ? m_updatesManager->selectionState() : SelectionState::emptyList;
    const bool changed = state != m_selectionState;
    // Stored before redrawArrow, which picks the arrow and the hint from it.
    m_selectionState = state;
    // A redraw builds a new arrow and starts its drawing over, so it is skipped while the state
    // stays the same; the check box below is set in either case.
    if (changed)
        redrawArrow();
    if (!m_checkBox)
        return;
    const SelectionState now = m_updatesManager ? m_updatesManager->selectionState() : SelectionState::emptyList;
    // With an empty list there is nothing to select, so the box is off and takes no click.
    m_checkBox->setEnabled(now != SelectionState::emptyList);
    switch (now) {
    case SelectionState::all:
        m_checkBox->setNewState(ControlStateValue::on);
        break;
    case SelectionState::some:
        m_checkBox->setNewState(ControlStateValue::mixed);
        break;
    case SelectionState::none:
    case SelectionState::emptyList:
        m_checkBox->setNewState(ControlStateValue::off);
        break;
    }
}

// Replaces the arrow by one for the current selection: a vertical one when everything is selected,
// a horizontal one when some or nothing is, and none for an empty list. The hint is renewed in
// each of these cases.
void UpdaterEmptyViewController::redrawArrow()
{
    using SelectionState = UpdatesManager::SelectionState;
    if (m_arrow) {
        // The old arrow goes first; it may sit in either container, and otherwise both would show
        // after a change of direction.
        m_arrow->removeFromSuperlayer();
        m_arrow = nullptr;
    }
    if (!m_arrowContainer)
        return;
    if (m_selectionState != SelectionState::emptyList) {
        auto generator = animations::ArrowGenerator::create();
        if (m_selectionState != SelectionState::all) {
            // The generator is kept beyond this call so that updaterEmptyViewDidChangeAppearance
            // can reach it.
            m_arrowManagerHorizontal = generator;
            m_arrow = generator->generateHorizontalArrow(m_arrowContainer->layer(), kArrowTimeOffset, kHorizontalArrowYOffset, kArrowScale);
            // Only x is replaced; the y that the generator worked out from the offset stays.
            m_arrow->setPosition(QPointF(kArrowRestX, m_arrow->position().y()));
            m_arrowContainer->layer()->addSublayer(m_arrow);
            m_arrowContainer->layerHost()->animationsDidChange();
        } else {
            m_arrowManagerVertical = generator;
            m_arrow = generator->generateVerticalArrow(m_arrowContainer->layer(), kArrowTimeOffset, kArrowScale);
            // Without a container the arrow is made but not shown. viewDidAppear registers the
            // surrounding view and draws again.
            if (animations::FlippedView *container = selectedArrowContainerManager()->container()) {
                container->layer()->addSublayer(m_arrow);
                container->layerHost()->animationsDidChange();
            }
        }
        ++m_arrowsMade;
    }
    setHint(m_selectionState == SelectionState::all ? UpdaterLocalizable::tabEmptySpaceClickTheUpdateButton()
                                                    : UpdaterLocalizable::tabEmptySpaceSelectToUpdateButton());
}

void UpdaterEmptyViewController::onCheckBoxPressed()
{
    // Without a manager nothing is toggled, and the update below sets the box to off and disabled.
    if (m_updatesManager)
        m_updatesManager->toggleSelection();
    // The box flipped itself on the click; the selection notice sets what it shows.
    onSelectionUpdated();
}

void UpdaterEmptyViewController::viewDidAppear()
{
    QWidget *parent = m_emptyView ? m_emptyView->parentWidget() : nullptr;
    // The view two levels up is registered, or null when there are fewer levels. This comes before
    // the redraw, because the vertical arrow's container is asked for there.
    selectedArrowContainerManager()->registerSuperView(parent ? parent->parentWidget() : nullptr);
    // Called directly, not through onSelectionUpdated, so the arrow is drawn anew at each
    // appearance even if the selection is unchanged.
    redrawArrow();
    // After the arrow: the state also decides whether the arrow's containers show.
    refreshState();
}

void UpdaterEmptyViewController::viewDidDisappear()
{
    // The parents are looked up again, since the view may have been moved or taken out by now; in
    // the latter case null is registered.
    QWidget *parent = m_emptyView ? m_emptyView->parentWidget() : nullptr;
    selectedArrowContainerManager()->registerSuperView(parent ? parent->parentWidget() : nullptr);
}

// Called by the view before its new player starts. Both generators are told, whichever of them
// made the arrow now showing, and the arrow is not built again.
void UpdaterEmptyViewController::updaterEmptyViewDidChangeAppearance()
{
    if (m_arrowManagerVertical)
        m_arrowManagerVertical->updateForCurrentAppearance();
    if (m_arrowManagerHorizontal)
        m_arrowManagerHorizontal->updateForCurrentAppearance();
}

// May be called before the view is loaded: the images are stored and viewDidLoad applies them.
void UpdaterEmptyViewController::setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage)
{
    m_checkboxStatesImages = statesImages;
    m_checkboxState0WithAccent = emphasizedOffImage;
    applyCheckboxImages();
}

void UpdaterEmptyViewController::applyCheckboxImages()
{
    // Waits until the view is loaded and both the state images and the accented off image have
    // been given; until then the check box keeps its own pictures.
    if (!isViewLoaded() || !m_checkBox || !m_checkboxStatesImages || !m_checkboxState0WithAccent)
        return;
    m_checkBox->setImages(*m_checkboxStatesImages, *m_checkboxState0WithAccent);
    // Sets the state again after the images were exchanged, so that the box matches the current
    // selection.
    onSelectionUpdated();
}

// Null until startAnimation has loaded a picture, and for good if its file cannot be loaded. A
// switch of appearance replaces the player, so callers should not keep the pointer.
AnimationPlayerView *UpdaterEmptyView::animationView() const
{
    return m_animationView;
}

// Set by loadView, like the views returned by the getters below. A controller from make has them
// at once, since make loads the view.
UpdaterEmptyView *UpdaterEmptyViewController::updaterEmptyView() const
{
    return m_emptyView;
}

CheckboxWithAccentBackground *UpdaterEmptyViewController::checkBox() const
{
    return m_checkBox;
}

TQTextField *UpdaterEmptyViewController::checkBoxTitle() const
{
    return m_checkBoxTitle;
}

TQTextField *UpdaterEmptyViewController::checkboxDescriptionLabel() const
{
    return m_checkboxDescriptionLabel;
}

QWidget *UpdaterEmptyViewController::emptyStateInfoContainer() const
{
    return m_emptyStateInfoContainer;
}

TQTextField *UpdaterEmptyViewController::emptyStateTitleLabel() const
{
    return m_emptyStateTitleLabel;
}

TQTextField *UpdaterEmptyViewController::emptyStateDescriptionLabel() const
{
    return m_emptyStateDescriptionLabel;
}

animations::FlippedView *UpdaterEmptyViewController::arrowContainer() const
{
    return m_arrowContainer;
}

} // namespace purgo
