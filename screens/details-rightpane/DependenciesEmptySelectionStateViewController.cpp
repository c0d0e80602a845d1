/*
 * Draws the right pane's nothing-selected page and switches it between a written explanation and
 * an illustration. Content is pulled: updateContent reads the state from a weakly held data source
 * and decides whether a rebuild is due; update then fills the widgets and, given a source, ends in
 * relayout, which places them by hand. Show, hide and resize events of the root view come in
 * through the event filter and drive the arrow's bookkeeping and the layout. Until the view is
 * loaded, update and updateContent return early.
 */
#include "screens/details-rightpane/DependenciesEmptySelectionStateViewController.h"

#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/bouncing-arrows/BouncingArrow.h"
#include "screens/permissions/DnDHintViewController.h"
#include "platform/animation/Animation.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

namespace purgo {

namespace {

constexpr int PlaceholderIconSize = 96;
constexpr int PlaceholderTextWidth = 420;
constexpr int PlaceholderHintHeight = 132;

AttributedString centred(const QString &markup, FigmaTextStyle style, FigmaColor colour)
{
    return MarkupStyleBridge::attributedString(colour, TextAlignment::center, LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                               style)
        ->convertString(markup);
}

} // namespace

DependenciesEmptySelectionStateViewController::DependenciesEmptySelectionStateViewController(const QString &nibName)
    : ViewController(nibName)
{
}

DependenciesEmptySelectionStateViewController::~DependenciesEmptySelectionStateViewController() = default;

// The child widgets belong to the root through Qt's parent link, and the members pointing at them
// turn null when it is destroyed. setView has to come before updateContent, which gives up while
// no view is loaded.
void DependenciesEmptySelectionStateViewController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("DependenciesEmptySelectionStateViewController"));
    myBackgroundView = new DependenciesEmptySelectionBGView(root);
    appImage = new ImageView(root);
    rightPanelTitle = new TQTextField(root);
    textLabel = new TQTextField(root);
    m_dndHintView = new QWidget(root);
    setView(root);
    root->installEventFilter(this);

    // What the form's awake does.
    myBackgroundView->awakeFromNib();
    appImage->setImage(namedImage(QStringLiteral("magnet1")));
    reloadAnimation();
    updateContent();
}

void DependenciesEmptySelectionStateViewController::viewDidLoad()
{
    appImage->hide();
    textLabel->hide();
    rightPanelTitle->hide();
    m_dndHintView->hide();
    // Resets the change marker, so a source that reports state 3, say, counts as changed in the
    // next call and its face is built again after the hiding above.
    setStateID(-1);
    updateContent();
    m_dndHintViewController = std::make_shared<DnDHintViewController>();
    addToContainer(m_dndHintViewController->view(), m_dndHintView);
    relayout();
}

// An expired or null source makes updateContent return at once, so whatever is on display stays.
void DependenciesEmptySelectionStateViewController::setController(const std::weak_ptr<DependenciesEmptySelectionStateDataSource> &controller)
{
    m_controller = controller;
    updateContent();
}

void DependenciesEmptySelectionStateViewController::setStateID(std::int64_t stateID)
{
    if (m_stateID == stateID)
        return;
    // The number serves purely as a change marker: update never reads it and asks the source for
    // the content instead.
    m_stateID = stateID;
    update();
}

void DependenciesEmptySelectionStateViewController::setShouldDescribeReasonOfBeingEmpty(bool describe)
{
    if (m_shouldDescribeReasonOfBeingEmpty == describe)
        return;
    m_shouldDescribeReasonOfBeingEmpty = describe;
    update();
}

void DependenciesEmptySelectionStateViewController::updateContent()
{
    const auto source = m_controller.lock();
    if (!source || !isViewLoaded())
        return;
    const std::int64_t stateID = source->stateID();
    const bool describe = source->shouldDescribeReasonOfBeingEmpty();
    // Both values are compared before either is stored, and the fields are written directly
    // instead of through the setters, so a change in both costs one rebuild, not two.
    const bool changed = stateID != m_stateID || describe != m_shouldDescribeReasonOfBeingEmpty;
    m_stateID = stateID;
    m_shouldDescribeReasonOfBeingEmpty = describe;
    // The explanation is refreshed on each call, as its texts and icon may differ under an
    // unchanged state number. The illustration is left alone unless something changed: state 2
    // followed by state 2 rebuilds the explanation but not the picture.
    if (changed || m_shouldDescribeReasonOfBeingEmpty)
        update();
}

void DependenciesEmptySelectionStateViewController::update()
{
    if (!isViewLoaded() || !appImage)
        return;
    ++m_rebuildCount;
    const auto source = m_controller.lock();
    if (m_shouldDescribeReasonOfBeingEmpty) {
        appImage->show();
        textLabel->show();
        rightPanelTitle->show();
        m_dndHintView->hide();
        setCurrentAnimatedView(nullptr);
        if (!source || !textLabel)
            return;
        // A missing icon or title leaves the former one in place, while a missing description
        // clears the text.
        const std::optional<QString> description = source->buildRightPanelDescriptionLabel();
        if (const std::optional<QImage> icon = source->buildRightPanelIcon())
            appImage->setImage(*icon);
        if (const std::optional<QString> title = source->buildRightPanelTitle())
            rightPanelTitle->setAttributedStringValue(centred(*title, FigmaTextStyle::title_2, FigmaColor::text_3));
        textLabel->setAttributedStringValue(centred(description.value_or(QString()), FigmaTextStyle::body_302, FigmaColor::text_7));
        relayout();
        return;
    }
    appImage->hide();
    textLabel->hide();
    rightPanelTitle->hide();
    if (!source) {
        m_dndHintView->hide();
        return;
    }
    QWidget *illustration = source->rightPanelEmptyView();
    m_dndHintView->setVisible(source->shouldShowDnDHint());
    if (illustration) {
        // Read before the view joins the pane, because relayout later overwrites its geometry and
        // needs this size as the upper limit.
        m_illustrationSize = illustration->size();
        addToTheCenterOfContainer(illustration, view());
    }
    if (auto *remains = qobject_cast<animations::RemainsView *>(illustration)) {
        if (RemainsEmptyViewSelectionManager *manager = source->remainsEmptyViewSelectionManager())
            manager->setRemainsView(remains);
    }
    // The page takes the view over here: it is deleted once another one, or null, replaces it. The
    // source must therefore not count on it afterwards.
    setCurrentAnimatedView(illustration);
    relayout();
}

void DependenciesEmptySelectionStateViewController::setCurrentAnimatedView(QWidget *view)
{
    QWidget *previous = m_currentAnimatedView;
    m_currentAnimatedView = view;
    // Passing the view already in place keeps it. Otherwise the old one leaves the pane at once,
    // but its deletion waits for the event loop, so code of its own still on the stack can finish.
    if (previous && previous != view) {
        previous->hide();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
}

quint64 DependenciesEmptySelectionStateViewController::bouncingArrowType() const
{
    const auto source = m_controller.lock();
    return source && source->isLeftoversOnScreen() ? BouncingArrow::SelectRemains : BouncingArrow::SelectApplication;
}

void DependenciesEmptySelectionStateViewController::reloadAnimation()
{
    if (!m_shouldShowAnimation)
        return;
    UserDefaultsSettings::setArrowType(bouncingArrowType(), false);
}

void DependenciesEmptySelectionStateViewController::viewWillAppear()
{
    // Must precede reloadAnimation, which writes the setting only while this flag is on.
    m_shouldShowAnimation = UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(bouncingArrowType());
    reloadAnimation();
    // The native window handle may not exist yet; the connection is then tried again at the next
    // show. The flag keeps repeated shows from connecting twice.
    if (!m_observingScreen && view()->window()->windowHandle()) {
        m_observingScreen = true;
        connect(view()->window()->windowHandle(), &QWindow::screenChanged, this, [this] { reloadAnimation(); });
    }
}

void DependenciesEmptySelectionStateViewController::viewWillDisappear()
{
    // Cleared first, so the call below and later screen changes write nothing until the page is
    // shown again.
    m_shouldShowAnimation = false;
    reloadAnimation();
}

void DependenciesEmptySelectionStateViewController::relayout()
{
    QWidget *root = isViewLoaded() ? view() : nullptr;
    if (!root)
        return;
    const QRect bounds = root->rect();
    myBackgroundView->setGeometry(bounds);
    myBackgroundView->lower();
    // The illustration follows the pane's size: in a larger pane it keeps the size its scene is
    // drawn for, centred (its title stays above its picture); in a smaller one it takes the
    // pane's size in that direction and centres its parts in what it is given.
    if (m_currentAnimatedView && m_currentAnimatedView->parentWidget() == root) {
        // Each direction is limited separately: a 500 by 400 illustration in a 600 by 300 pane
        // gets 500 by 300. With no known size it fills the pane.
        QRect frame(QPoint(0, 0), m_illustrationSize.isEmpty() ? bounds.size() : m_illustrationSize.boundedTo(bounds.size()));
        frame.moveCenter(bounds.center());
        m_currentAnimatedView->setGeometry(frame);
    }
    // A pane 800 wide gives 420 with 190 on either side; one 400 wide gives 352 with margins of
    // 24.
    const int width = qMin(PlaceholderTextWidth, qMax(0, bounds.width() - 48));
    const int left = (bounds.width() - width) / 2;
    // The wrap width has to be set before the size hints are read, since the heights depend on it.
    rightPanelTitle->setPreferredMaxLayoutWidth(width);
    textLabel->setPreferredMaxLayoutWidth(width);
    const int titleHeight = rightPanelTitle->sizeHint().height() + 8; // room for the title's tall glyphs
    const int textHeight = textLabel->sizeHint().height();
    const int total = PlaceholderIconSize + 24 + titleHeight + 12 + textHeight;
    // With a title height of 30 and a text height of 40 the total is 202, so a pane 600 high
    // starts the icon at 199. A pane shorter than the total starts at 0 and lets the bottom
    // overflow.
    int y = qMax(0, (bounds.height() - total) / 2);
    appImage->setGeometry((bounds.width() - PlaceholderIconSize) / 2, y, PlaceholderIconSize, PlaceholderIconSize);
    y += PlaceholderIconSize + 24;
    rightPanelTitle->setGeometry(left, y, width, titleHeight);
    y += titleHeight + 12;
    textLabel->setGeometry(left, y, width, textHeight);
    const int hintWidth = qMin(bounds.width() - 48, 420);
    m_dndHintView->setGeometry((bounds.width() - hintWidth) / 2, bounds.height() - PlaceholderHintHeight - 32, hintWidth, PlaceholderHintHeight);
    // Keeps the hint above an illustration that was added to the pane after it.
    m_dndHintView->raise();
}

bool DependenciesEmptySelectionStateViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view()) {
        switch (event->type()) {
        case QEvent::Show:
            viewWillAppear();
            break;
        case QEvent::Hide:
            viewWillDisappear();
            break;
        case QEvent::Resize:
            relayout();
            break;
        default:
            break;
        }
    }
    // The event is passed on in every case, so the view still handles it itself.
    return ViewController::eventFilter(watched, event);
}

} // namespace purgo
