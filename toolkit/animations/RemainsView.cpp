/*
 * Lays the select-all row, the hint text and an arrow over the base remains scene, and swaps hint
 * and arrow when the selection state changes. setupScene builds the base layers, fetches the row
 * from its controller, starts its entrance and ends with rebuildArrowAndHint. A click runs from
 * the checkbox through onCheckboxPressed to selectAllStateDidChange, which reports it and changes
 * the state; setWithState brings in a state from outside. The horizontal arrow is a layer of the
 * scene, but the vertical one needs a container in the superview, so viewDidMoveToWindow must have
 * registered that superview first.
 */
#include "toolkit/animations/RemainsView.h"

#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/Dispatch.h"
#include "platform/animation/Layer.h"

#include <QtCore/QEvent>
#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace purgo::animations {

// ---------------------------------------------------------------------------------------------
// The select-all row

RemainsSelectAllViewController::RemainsSelectAllViewController(QObject *parent)
    : QObject(parent)
{
}

// When RemainsView is destroyed, this controller goes as one of its members, before the QWidget
// base deletes its children. A row already placed in the scene therefore still has its parent here
// and is left to it; a row that was never placed has no other owner.
RemainsSelectAllViewController::~RemainsSelectAllViewController()
{
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QWidget *RemainsSelectAllViewController::view()
{
    if (m_view)
        return m_view;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *checkbox = new CheckboxWithAccentBackground(row);
    checkbox->setFixedSize(16, 16);
    checkbox->awakeFromNib();
    auto *label = new QLabel(row);
    layout->addWidget(checkbox);
    layout->addWidget(label);
    connect(checkbox, &QAbstractButton::clicked, this, [this] {
        if (m_checkbox)
            onCheckboxPressed(m_checkbox);
    });
    // The three pointers must be set before viewDidLoad, which fills the label and the checkbox
    // through them. adjustSize comes last because the row's size depends on the text and font set
    // there.
    m_view = row;
    m_checkbox = checkbox;
    m_label = label;
    viewDidLoad();
    row->adjustSize();
    return row;
}

void RemainsSelectAllViewController::viewDidLoad()
{
    giveImagesToCheckbox();
    QFont font = sceneFont(QStringLiteral("SFProText-Semibold"), 14, SystemFontWeight::Semibold);
    updateLabelColour();
    m_label->setFont(font);
    m_label->setText(CommonLocalizable::remainsSelectAll());
    // On agrees with the initial state selected of RemainsView. A state that was set before the
    // row existed replaces it later, in setupScene.
    m_checkbox->setNewState(ControlState::On);
    m_checkbox->setDelegate(this);
}

void RemainsSelectAllViewController::setDelegate(RemainsSelectAllViewControllerDelegate *delegate)
{
    m_delegate = delegate;
    // The delegate interface is not a QObject, so the cast looks for the QObject part of the same
    // object and the QPointer follows its lifetime. A delegate without such a part leaves the
    // guard null, and delegate() then returns null for it.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
}

RemainsSelectAllViewControllerDelegate *RemainsSelectAllViewController::delegate() const
{
    return m_delegateObject ? m_delegate : nullptr;
}

void RemainsSelectAllViewController::setForegroundColor3(const DynamicColor &colour)
{
    m_foregroundColor3 = colour;
    updateLabelColour();
}

void RemainsSelectAllViewController::updateLabelColour()
{
    if (!m_label)
        return;
    QPalette palette = m_label->palette();
    // resolved() turns the dynamic colour into a fixed one for the palette, so a change of
    // appearance does not reach the label by itself. setupScene registers an update operation that
    // calls this method again.
    palette.setColor(QPalette::WindowText, m_foregroundColor3.resolved());
    m_label->setPalette(palette);
}

void RemainsSelectAllViewController::setCheckboxStatesImages(const std::optional<QHash<int, QImage>> &images)
{
    m_checkboxStatesImages = images;
    giveImagesToCheckbox();
}

void RemainsSelectAllViewController::setCheckboxState0WithAccent(const std::optional<QImage> &image)
{
    m_checkboxState0WithAccent = image;
    giveImagesToCheckbox();
}

void RemainsSelectAllViewController::giveImagesToCheckbox()
{
    // The checkbox, the state images and the accent image can arrive in any order; viewDidLoad and
    // both setters call this, and whichever comes last hands the images over.
    if (m_checkbox && m_checkboxStatesImages && m_checkboxState0WithAccent)
        m_checkbox->setImages(*m_checkboxStatesImages, *m_checkboxState0WithAccent);
}

void RemainsSelectAllViewController::onCheckboxPressed(CheckboxWithAccentBackground *sender)
{
    if (!sender)
        return;
    // With unselected elements left, a box that switched itself on gives On. With none left the
    // result is Off even if the box now shows a check, and the same happens without a delegate.
    RemainsSelectAllViewControllerDelegate *const answering = delegate();
    // The box has switched itself already; with nothing more to select a click deselects all.
    const int value = answering && answering->hasMoreElementsToSelect()
        ? (sender->isChecked() ? ControlState::On : ControlState::Off)
        : ControlState::Off;
    if (answering)
        answering->selectAllStateDidChange(value);
    // The box is set again because its own switch may differ from the computed value, for example
    // checked while the value is Off.
    sender->setNewState(value);
}

bool RemainsSelectAllViewController::hasMoreElementsToSelect()
{
    // Questions pass from this controller to RemainsView and on to its RemainsViewDelegate; if a
    // link is gone, the answer is false.
    RemainsSelectAllViewControllerDelegate *const answering = delegate();
    return answering && answering->hasMoreElementsToSelect();
}

bool RemainsSelectAllViewController::hasInvisibleNotSelectedElements()
{
    RemainsSelectAllViewControllerDelegate *const answering = delegate();
    return answering && answering->hasInvisibleNotSelectedElements();
}

// ---------------------------------------------------------------------------------------------
// The vertical arrow's container

FlippedView::FlippedView(QWidget *parent)
    : QWidget(parent)
    , m_host(new LayerHostView(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_host->setFlipped(true);
    // The arrow rests with the scene it belongs to.
    m_host->setRestAfter(BaseEmptyTabAnimationViewImp::PlaySeconds);
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_host->setGeometry(rect());
}

const platform::LayerPtr &FlippedView::layer() const
{
    return m_host->rootLayer();
}

// No layout manages the host, so it is stretched over the widget by hand whenever placeContainer
// changes the size.
void FlippedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_host->setGeometry(rect());
}

RemainsViewVerticalSelectedArrowContainerManager::RemainsViewVerticalSelectedArrowContainerManager(QWidget *view)
    : m_view(view)
{
    if (view)
        view->installEventFilter(this);
    generate();
}

void RemainsViewVerticalSelectedArrowContainerManager::setRegisteredSuperView(QWidget *superview)
{
    if (superview == m_registeredSuperView)
        return;
    m_registeredSuperView = superview;
    m_container = generate();
}

FlippedView *RemainsViewVerticalSelectedArrowContainerManager::generate()
{
    if (m_container) {
        // A container that lost its parent has no owner left, so it is deleted here before a new
        // one is made.
        if (m_container->parentWidget())
            return m_container;
        delete m_container.data();
        m_container = nullptr;
    }
    if (!m_registeredSuperView || !m_view)
        return nullptr;
    auto *container = new FlippedView(m_registeredSuperView);
    // The superview's resizes move the container, and the scene's own width sets its side, so both
    // widgets are watched.
    m_registeredSuperView->installEventFilter(this);
    container->raise();
    container->show();
    m_container = container;
    placeContainer();
    return container;
}

FlippedView *RemainsViewVerticalSelectedArrowContainerManager::currentContainer()
{
    if (m_container && !m_container->parentWidget())
        generate();
    return m_container;
}

void RemainsViewVerticalSelectedArrowContainerManager::placeContainer()
{
    if (!m_container || !m_view)
        return;
    QWidget *superview = m_container->parentWidget();
    if (!superview)
        return;
    // For a scene 588 wide in a superview of 1000 by 700, the container is 588 square at x = 412
    // and y = 700 - 39 - 588 = 73, so its bottom edge is at 661.
    const int side = m_view->width();
    m_container->setGeometry(superview->width() - side, superview->height() - 39 - side, side, side);
}

bool RemainsViewVerticalSelectedArrowContainerManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_container
        && (watched == m_view || watched == m_container->parentWidget()))
        placeContainer();
    // The event is passed on, so the watched widgets still handle their resize themselves.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The scene

RemainsView::RemainsView(QWidget *parent)
    : RemainsViewBase(parent)
    , m_checkboxViewController(std::make_unique<RemainsSelectAllViewController>())
{
}

RemainsView::~RemainsView()
{
    // The arrow's container lives in the superview; it goes with the scene.
    if (m_selectedArrowContainerManager)
        delete m_selectedArrowContainerManager->container();
}

RemainsViewVerticalSelectedArrowContainerManager *RemainsView::selectedArrowContainerManager()
{
    if (!m_selectedArrowContainerManager)
        m_selectedArrowContainerManager = std::make_unique<RemainsViewVerticalSelectedArrowContainerManager>(this);
    return m_selectedArrowContainerManager.get();
}

// The base measures the hint through this override, so m_state has to be changed before
// bottomLabelTextWidth() is asked for the new width.
QString RemainsView::bottomLabelText() const
{
    switch (m_state) {
    case SelectionState::none:
        return CommonLocalizable::remainsSelectRecommendation();
    case SelectionState::selected:
        return CommonLocalizable::remainsClickRemoveButton();
    }
    return {};
}

void RemainsView::setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage)
{
    m_checkboxViewController->setCheckboxStatesImages(statesImages);
    m_checkboxViewController->setCheckboxState0WithAccent(emphasizedOffImage);
}

double RemainsView::rowBottomDistance() const
{
    return m_rowPlacement ? m_rowPlacement->bottomDistance : 0.0;
}

void RemainsView::setupScene(double timeOffset)
{
    RemainsViewBase::setupScene(timeOffset);
    m_arrowAppearanceOperationAdded = false; // the base set-up emptied the operations

    QWidget *row = m_checkboxViewController->view();
    m_checkboxViewController->setForegroundColor3(config().foregroundColor4);
    m_checkboxViewController->setDelegate(this);
    appendAppearanceUpdateOperation([controller = QPointer<RemainsSelectAllViewController>(
                                         m_checkboxViewController.get())] {
        if (controller)
            controller->updateLabelColour();
    });
    // This has to follow view(), because making the row sets the checkbox to On and would
    // overwrite the remembered state.
    if (m_pendingCheckboxState) {
        if (CheckboxWithAccentBackground *checkbox = m_checkboxViewController->checkbox())
            checkbox->setNewState(*m_pendingCheckboxState);
        m_pendingCheckboxState.reset();
    }
    setRetainedElsewhere(row);
    // Qt hides a widget when its parent changes, hence the show() that follows.
    row->setParent(this);
    row->show();

    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(row->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(1);
        row->setGraphicsEffect(effect);
    }
    // An entrance from an earlier set-up may still be waiting or running with the old placement.
    // Marking that one inactive stops it from moving the row, which now follows the new placement.
    if (m_rowPlacement)
        m_rowPlacement->active = false;
    auto placement = std::make_shared<RowPlacement>();
    m_rowPlacement = placement;

    // At offset 0 the row waits 1814 ms; at an offset of 1 second, 814 ms. From EntranceDelay on
    // there is no wait and the row goes straight to its resting distance.
    const double wait = EntranceDelay - timeOffset;
    if (wait > 0) {
        effect->setOpacity(0);
        placement->bottomDistance = 40;
        // The row fades in while rising 11 points; the wait is not scaled, the fade is.
        const int durationMs = int(std::lround(speedK() * 0.565524 * 1000));
        // The scene or the row may be gone when the block runs, so both are captured weakly. The
        // placement is shared, which keeps it alive for the block even after a new set-up has
        // replaced it in the scene.
        platform::DispatchQueue::main().asyncAfter(
            qint64(std::lround(wait * 1000)),
            [weak = QPointer<RemainsView>(this), weakRow = QPointer<QWidget>(row), placement, durationMs] {
                if (!weak || !weakRow)
                    return;
                auto *fade = qobject_cast<QGraphicsOpacityEffect *>(weakRow->graphicsEffect());
                const double fromDistance = placement->bottomDistance;
                const double fromAlpha = fade ? fade->opacity() : 1.0;
                // The row is the animation's parent, so a row destroyed halfway takes the
                // animation with it.
                auto *entrance = new QVariantAnimation(weakRow);
                entrance->setStartValue(0.0);
                entrance->setEndValue(1.0);
                entrance->setDuration(durationMs);
                entrance->setEasingCurve(QEasingCurve::InOutQuad);
                QObject::connect(entrance, &QVariantAnimation::valueChanged, weakRow,
                                 [weak, weakRow, placement, fromDistance, fromAlpha](const QVariant &value) {
                                     const double f = value.toDouble();
                                     // Starting from 40, the distance is 45.5 at f = 0.5 and 51 at
                                     // the end.
                                     placement->bottomDistance = fromDistance + (51 - fromDistance) * f;
                                     if (weakRow) {
                                         if (auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(
                                                 weakRow->graphicsEffect()))
                                             opacity->setOpacity(fromAlpha + (1 - fromAlpha) * f);
                                     }
                                     if (weak && placement->active)
                                         weak->placeRow();
                                 });
                entrance->start(QAbstractAnimation::DeleteWhenStopped);
            });
    } else {
        placement->bottomDistance = 51;
    }
    // Places the row at once, also while it waits invisibly, since the animation does not move it
    // before the delay has passed.
    placeRow();

    rebuildArrowAndHint(timeOffset);
}

void RemainsView::placeRow()
{
    // A resize can come before set-up, and view() would then make the row too early;
    // isViewLoaded() prevents that.
    QWidget *row = m_checkboxViewController->isViewLoaded() ? m_checkboxViewController->view() : nullptr;
    if (!row || row->parentWidget() != this || !m_rowPlacement || !m_rowPlacement->active)
        return;
    const QSize size = row->sizeHint();
    // In a scene of 588 by 592 with a resting row of 200 by 20, the centre is at 295 and the
    // bottom at 541, which puts the row at x = 195, y = 521.
    const double centreX = width() / 2.0 + 1;
    const double bottom = height() - m_rowPlacement->bottomDistance;
    row->setGeometry(int(std::lround(centreX - size.width() / 2.0)), int(std::lround(bottom - size.height())),
                     size.width(), size.height());
}

void RemainsView::resizeEvent(QResizeEvent *event)
{
    RemainsViewBase::resizeEvent(event);
    placeRow();
}

// Runs at the end of each set-up and again on each change of state, so it first takes the previous
// arrow out of whichever layer holds it.
void RemainsView::rebuildArrowAndHint(double timeOffset)
{
    if (m_arrow)
        m_arrow->removeFromSuperlayer();
    ProposeToSelectAttributes attributes = proposeToSelectAttributes();
    attributes.endAnimationYPosition = 570;
    setProposeToSelectAttributes(attributes);
    // State changes call this repeatedly between set-ups, and the flag keeps them from adding the
    // operation again. The operation reads the generators when it runs, so it reaches the newest
    // ones.
    if (!m_arrowAppearanceOperationAdded) {
        appendAppearanceUpdateOperation([weak = QPointer<RemainsView>(this)] {
            if (!weak)
                return;
            if (weak->m_arrowManagerVertical)
                weak->m_arrowManagerVertical->updateForCurrentAppearance();
            if (weak->m_arrowManagerHorizontal)
                weak->m_arrowManagerHorizontal->updateForCurrentAppearance();
        });
        m_arrowAppearanceOperationAdded = true;
    }

    auto generator = ArrowGenerator::create();
    switch (m_state) {
    case SelectionState::none:
        m_arrowManagerVertical = generator;
        m_arrow = generator->generateHorizontalArrow(layer(), timeOffset, 21, speedK());
        // The label is centred at 296 and is 4 wider than its text, so the arrow's position is 44
        // left of the label's edge whatever the text: for a width of 200 the arrow is at 150 and
        // the edge at 194.
        m_arrow->setPosition(QPointF(250 - bottomLabelTextWidth() / 2, 536));
        layer()->addSublayer(m_arrow);
        break;
    case SelectionState::selected:
        m_arrowManagerHorizontal = generator;
        m_arrow = generator->generateVerticalArrow(layer(), timeOffset, speedK());
        if (FlippedView *container = selectedArrowContainerManager()->currentContainer())
            container->layer()->addSublayer(m_arrow);
        break;
    }

    // A state may be set before setupScene has built the label; the text is then picked up when
    // the label is made.
    if (const platform::LayerPtr &label = bottomLabelLayer()) {
        const QString text = bottomLabelText();
        label->setString(text);
        QFont font = label->font();
        const double height = QFontMetricsF(font).height();
        // A font height of 20 gives exactly defaultHeight plus heightAdditional; a height of 18
        // scales defaultHeight by 0.9 and leaves the addition as it is.
        label->setBounds(QRectF(0, 0, bottomLabelTextWidth() + 4,
                                height / 20 * attributes.defaultHeight + attributes.heightAdditional));
        label->setPosition(QPointF(296, attributes.endAnimationYPosition));
    }
    showArrowContainerWithItsArrowOnly();
}

void RemainsView::showArrowContainerWithItsArrowOnly()
{
    if (!m_selectedArrowContainerManager)
        return;
    // Uses container() rather than currentContainer(), so that a change of visibility never
    // creates a container.
    if (FlippedView *container = m_selectedArrowContainerManager->container())
        container->setVisible(m_state == SelectionState::selected);
}

void RemainsView::setWithState(int state)
{
    // No checkbox exists until the row is made, so the value is kept for setupScene. Unlike a
    // click, this path does not call m_onValueChanged itself.
    if (CheckboxWithAccentBackground *checkbox = m_checkboxViewController->checkbox())
        checkbox->setNewState(state);
    else
        m_pendingCheckboxState = state;
    changeState(state);
}

void RemainsView::changeState(int state)
{
    const SelectionState next = state != ControlState::Off ? SelectionState::selected : SelectionState::none;
    // Values other than Off all count as selected, so going from mixed to on keeps the present
    // arrow and hint.
    if (next == m_state)
        return;
    m_state = next;
    // Passing EntranceDelay as the offset starts the new arrow from the moment of the entrance,
    // not from the beginning of the scene.
    rebuildArrowAndHint(EntranceDelay);
}

void RemainsView::selectAllStateDidChange(int state)
{
    // The callback runs before the scene's own change. If it calls setWithState, the clicked value
    // is still applied afterwards and decides the final state.
    if (m_onValueChanged)
        m_onValueChanged(state);
    changeState(state);
}

bool RemainsView::hasMoreElementsToSelect()
{
    // The locked pointer keeps the delegate alive during the call.
    const auto answering = m_delegate.lock();
    return answering && answering->remainsViewHasMoreElementsToSelect(this);
}

bool RemainsView::hasInvisibleNotSelectedElements()
{
    const auto answering = m_delegate.lock();
    return answering && answering->remainsViewHasInvisibleNotSelectedElements(this);
}

void RemainsView::viewDidMoveToWindow()
{
    RemainsViewBase::viewDidMoveToWindow();
    selectedArrowContainerManager()->setRegisteredSuperView(parentWidget());
    showArrowContainerWithItsArrowOnly();
}

} // namespace purgo::animations
