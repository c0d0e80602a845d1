/*
 * Plays the change from a list of files to the success screen and brings the list back on request.
 * A run first snapshots the list and its header, then animates those pictures in a layer host
 * above the screen while the real views are hidden. The details button is a widget, so a layer
 * outside the host's tree carries its animations and a timer copies the sampled values to it. A
 * delayed step retitles the Remove button and fades two groups of views. Pressing the details
 * button shows the hidden list and header again and takes the screen off its parent.
 */
#include "screens/main-window-animations/RemoveAnimationContainer.h"

#include "platform/animation/LayerTransform.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-animations/AnimationSupport.h"
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/animation/Layer.h"
#include "foundation/utilities/StringExtensions.h"

#include "platform/Dispatch.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QLoggingCategory>

#include <functional>

namespace purgo {

Q_LOGGING_CATEGORY(lcRemoveAnimationContainer, "purgo.remove-animation-container")

namespace {

/// The container's root view: it lays its subviews out through the controller.
class ContainerRootView final : public View
{
    Q_DISABLE_COPY_MOVE(ContainerRootView)

public:
    explicit ContainerRootView(std::function<void()> layout) : m_layout(std::move(layout)) {}
    void layoutView() override
    {
        if (m_layout)
            m_layout();
    }

private:
    std::function<void()> m_layout;
};

// Offsets and durations of the transition, seconds.
constexpr double headerOffset = 0.1034310333333333;
// The header is transparent before its drop ends: both start at about 0.103 s, the fade is over at
// about 0.166 s and the drop at about 0.193 s.
constexpr double headerMoveDuration = 0.09;
constexpr double headerFadeDuration = 0.0623632;
// The list goes first: its fade starts at about 0.067 s and ends at about 0.122 s, shortly after
// the header has begun to move.
constexpr double listFadeOffset = 0.0669424;
constexpr double listFadeDuration = 0.05529716666666666;
// The button starts once the header's drop is over, at about 0.196 s, and is in place at about
// 0.276 s.
constexpr double buttonOffset = 0.19636103333333335;
constexpr double buttonDuration = 0.08;
/// How far the Show details button starts above its place.
constexpr double buttonSlide = -20.0;
/// Where the Show details button stands, from the top of the success screen.
constexpr double buttonTop = 450.0;

} // namespace

RemoveAnimationContainer::RemoveAnimationContainer(QObject *parent)
    : ViewController(NibName, parent), m_buttonLayer(platform::Layer::create(QStringLiteral("show details")))
{
    m_buttonLayer->setOpacity(0); // shown by the run
    // About 60 ticks a second. The timer is started by a run and stopped by applyButtonLayer()
    // once the button's animations have ended.
    m_buttonTimer.setInterval(16);
    connect(&m_buttonTimer, &QTimer::timeout, this, [this] { applyButtonLayer(); });
}

RemoveAnimationContainer::~RemoveAnimationContainer() = default;

void RemoveAnimationContainer::loadView()
{
    // The view may outlive its controller once the panel holds it.
    auto *root = new ContainerRootView([self = QPointer<RemoveAnimationContainer>(this)] {
        // The guarded pointer covers a root view that outlives the controller; the second test
        // covers a layout that arrives before setView() below has been called.
        if (!self || !self->isViewLoaded())
            return;
        const QRect bounds = self->view()->rect();
        if (self->m_resultsAnimationView)
            self->m_resultsAnimationView->setGeometry(bounds);
        if (self->m_layerHost)
            self->m_layerHost->setGeometry(bounds);
        // The button's place depends on the view's size, so a resize has to place it anew even
        // when the timer is not running.
        self->applyButtonLayer();
    });
    m_resultsAnimationView = new SuccessRemoveResultsAnimationView(root);
    m_showDetailsButton = new ShowDetailsButton(root);
    m_layerHost = makeTimelineHost(root);
    // The host lies over the button so that the snapshots cover it while they fade. It lets mouse
    // events through, so the button below can still be clicked.
    m_layerHost->raise();
    m_showDetailsButton->setTitle(SelectedFilesLocalizable::showDetailsButton());
    connect(m_showDetailsButton, &Button::activated, this, [this] { onShowDetailsPressed(); });
    root->resize(600, 560);
    setView(root);
}

platform::LayerPtr RemoveAnimationContainer::layer() const
{
    // Null until loadView() has made the host.
    return m_layerHost ? m_layerHost->rootLayer() : nullptr;
}

void RemoveAnimationContainer::applyButtonLayer()
{
    if (!m_showDetailsButton || !isViewLoaded())
        return;
    // One time serves for sampling and for the end check below, so the tick that finds the
    // animations ended has also applied their final values.
    const double now = platform::currentMediaTime();
    const double opacity = m_buttonLayer->presentedValue(QStringLiteral("opacity"), now).toDouble();
    const auto transform = m_buttonLayer->presentedValue(QStringLiteral("transform"), now).value<platform::LayerTransform>();
    const QSize size = m_showDetailsButton->sizeHint();
    const double height = view()->height();
    // The button stands at 450 but keeps 10 points off the bottom. With a height of 30, a view 560
    // high leaves it at 450, while one 400 high moves it up to 360. The sampled translation is
    // added on top, so a slide that starts at -20 begins at 430 in the first case.
    const double top = std::min(buttonTop, height - size.height() - 10.0);
    const QRectF frame((view()->width() - size.width()) / 2.0 + transform.translationX, top + transform.translationY,
                       size.width(), size.height());
    m_showDetailsButton->setGeometry(frame.toRect());
    setViewAlpha(m_showDetailsButton, opacity);

    bool running = false;
    // Ended animations stay on the layer because they are made to be kept on completion, so each
    // is asked whether it has ended; an empty key list can't be the sign to stop.
    for (const QString &key : m_buttonLayer->animationKeys())
        running = running || !m_buttonLayer->animationForKey(key)->hasEnded(now);
    if (!running)
        m_buttonTimer.stop();
}

QString RemoveAnimationContainer::boldSizeText(const QString &fileSizeText)
{
    // Only a number and a unit parted by a single space are set bold: "1.2 GB" becomes "<b>1.2
    // GB</b>". Text that splits into one part or three comes back unchanged.
    const QStringList parts = fileSizeText.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return fileSizeText;
    return QStringLiteral("<b>") + parts[0] + QLatin1Char(' ') + parts[1] + QStringLiteral("</b>");
}

RemoveAnimationContainer::ResultTexts RemoveAnimationContainer::resultTexts(SuccessOperationsType type, qint64 size,
                                                                            qint64 count,
                                                                            const std::optional<QString> &firstUpdatedAppName)
{
    switch (type) {
    case SuccessOperationsType::remove:
        // The size is raised to at least 0 before the unsigned cast, which would turn -1 into
        // 18446744073709551615.
        return {SelectedFilesLocalizable::successfulyRemovedItems(count),
                boldSizeText(StringFileSize::convertToStringFromFileSize(std::uint64_t(std::max<qint64>(size, 0))))};
    case SuccessOperationsType::update:
        // The name goes into a tagged text: escaped so that it shows as it is.
        return {SelectedFilesLocalizable::successfulyUpdatedItems(
                    MarkupStyleBridge::prepareString(firstUpdatedAppName.value_or(QString())), count),
                QString()};
    }
    // Reached just for a value that is none of the enum's cases; both texts are then empty.
    return {};
}

void RemoveAnimationContainer::runAnimationWithListView(QWidget *listView, QWidget *headerLabel,
                                                        const QList<QWidget *> &viewsToHideOnFisnih,
                                                        const QList<QWidget *> &viewtoShowOnFinish,
                                                        AnimateRemoveButton *removeButton,
                                                        const QString &actionButtonTitle, qint64 operationsType,
                                                        qint64 performesOperationsSize, qint64 performesOperationsCount,
                                                        const std::optional<QString> &firstUpdatedAppName)
{
    // The view is asked for before the outlets are checked below, since loadView() is what fills
    // them.
    QWidget *root = view();
    // Compared as 64-bit numbers before the cast to the enum, so an unknown value is turned away
    // before anything is stored or shown.
    if (operationsType != qint64(SuccessOperationsType::remove) && operationsType != qint64(SuccessOperationsType::update)) {
        qCWarning(lcRemoveAnimationContainer) << "operations type out of range, ignored:" << operationsType;
        return;
    }
    if (performesOperationsSize < 0) {
        qCWarning(lcRemoveAnimationContainer) << "negative size, ignored:" << performesOperationsSize;
        return;
    }
    if (!m_resultsAnimationView || !m_showDetailsButton || !m_layerHost) {
        qCWarning(lcRemoveAnimationContainer) << "the success screen misses an outlet; nothing runs";
        return;
    }
    const auto type = SuccessOperationsType(operationsType);

    // 1, 2: store; snapshot the list and the header.
    m_removedSize = performesOperationsSize;
    m_removedCount = performesOperationsCount;
    // Both pictures must be taken while the real views are still visible, as the end of this
    // method hides them.
    const std::optional<QImage> listImage = makeCapture(listView);
    const std::optional<QImage> headerImage = makeCapture(headerLabel);
    // makeCapture() gives no image for a null view or one of empty size, so this check also covers
    // null arguments and lets the code below use both pointers. On this way out no view has been
    // changed yet.
    if (!listImage || !headerImage || !headerLabel->parentWidget())
        return;

    // 3: the views to show at the end appear transparent.
    for (QWidget *shown : viewtoShowOnFinish) {
        if (!shown)
            continue;
        // Unhidden but transparent: the finish step reads this alpha of 0 as the start of its fade
        // to 1.
        shown->setHidden(false);
        setViewAlpha(shown, 0.0);
    }

    // 4: the header's rectangle in the container's view.
    QWidget *window = headerLabel->window();
    const QPoint headerInWindow = headerLabel->mapTo(window, QPoint(0, 0));
    // Within one window the point is mapped through that window. If the container's view sits in
    // another window, the two share no ancestor, so the way goes through screen coordinates.
    const QPoint headerOrigin = root->window() == window ? root->mapFrom(window, headerInWindow)
                                                         : root->mapFromGlobal(headerLabel->mapToGlobal(QPoint(0, 0)));
    const QRectF headerRect(headerOrigin, QSizeF(headerLabel->size()));

    const platform::LayerPtr rootLayer = layer();
    // Read once so that the header's, the list's and the slide's offsets count from the same
    // moment.
    const double now = rootLayer->currentTime();

    // 5: the list's snapshot, placed where the list stands in its own superview.
    auto imageLayer = platform::Layer::create(QStringLiteral("Image Layer"));
    imageLayer->setBounds(QRectF(listView->rect()));
    imageLayer->setPosition(QPointF(listView->geometry().topLeft()));
    // With the anchor in the corner, the position names the layer's top left point and can be
    // taken straight from the view's geometry.
    imageLayer->setAnchorPoint({0, 0});
    imageLayer->setContents(*listImage);
    imageLayer->setContentsGravity(platform::ContentsGravity::ResizeAspect);

    // 6, 7: the header's snapshot drops and fades.
    auto headerLayer = platform::Layer::create(QStringLiteral("review and confirm"));
    headerLayer->setBounds(headerRect);
    headerLayer->setPosition(headerRect.topLeft());
    headerLayer->setAnchorPoint({0, 0});
    headerLayer->setContents(*headerImage);
    headerLayer->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    // The host's y runs downwards, so a top edge at the root's height, 560 in a view 560 high,
    // puts the picture just below the visible area.
    headerLayer->addAnimation(makeRemovalAnimation(QStringLiteral("position.y"), now + headerOffset, headerMoveDuration,
                                                   double(root->height())),
                              QStringLiteral("positionYAnimation"));
    headerLayer->addAnimation(
        makeRemovalAnimation(QStringLiteral("opacity"), now + headerOffset, headerFadeDuration, 0.0),
        QStringLiteral("opacityAnimation"));
    rootLayer->addSublayer(headerLayer);

    // 8: the list's snapshot fades, above the header's.
    imageLayer->addAnimation(
        makeRemovalAnimation(QStringLiteral("opacity"), now + listFadeOffset, listFadeDuration, 0.0, 1.0),
        QStringLiteral("opacityAnimation2"));
    rootLayer->addSublayer(imageLayer);
    // Comes after both layers and their animations are in the tree, to let the host know that
    // there is something new to play.
    m_layerHost->animationsDidChange();

    // 9: Show details slides in.
    m_buttonLayer->removeAllAnimations();
    m_buttonLayer->setOpacity(0);
    const auto slid = platform::LayerTransform::translation(0, buttonSlide, 0);
    // The layer's own values match the start of the slide, so until the offset has passed the
    // button waits 20 points higher and transparent.
    m_buttonLayer->setTransform(slid);
    m_buttonLayer->addAnimation(makeRemovalAnimation(QStringLiteral("transform"), now + buttonOffset, buttonDuration,
                                                     QVariant::fromValue(platform::LayerTransform()),
                                                     QVariant::fromValue(slid)),
                                QStringLiteral("transformScaleAnimation"));
    m_buttonLayer->addAnimation(makeOpacityAnimation(buttonDuration, buttonOffset, 1.0, *rootLayer),
                                QStringLiteral("opacityAnimation21"));
    // Applied at once so that the button takes its start look now and not a tick later.
    applyButtonLayer();
    m_buttonTimer.start();

    // 10: the finish step retitles the Remove button and cross-fades the two groups.
    QPointer<AnimateRemoveButton> button = removeButton;
    QList<QPointer<QWidget>> toHide;
    for (QWidget *hidden : viewsToHideOnFisnih)
        toHide.append(hidden);
    QList<QPointer<QWidget>> toShow;
    for (QWidget *shown : viewtoShowOnFinish)
        toShow.append(shown);
    platform::DispatchQueue::main().asyncAfter(qRound64(finishStepDelay * 1000.0), [button, actionButtonTitle, toHide,
                                                                                    toShow] {
        // A button that was `animating` loses its icon here, so its animation stops and the whole
        // content cross-fades, not just the label.
        if (button)
            button->setTitle(actionButtonTitle, TrashIconState::hidden, true);
        QList<ViewAnimationGroup::Change> changes;
        // Each fade starts from the alpha the view has at that moment, so a view already dimmed to
        // 0.5 goes from 0.5 to 0 without a jump.
        for (const QPointer<QWidget> &hidden : toHide)
            if (hidden)
                changes.append({viewAlpha(hidden), 0.0, [hidden](double a) { setViewAlpha(hidden, a); }});
        for (const QPointer<QWidget> &shown : toShow)
            if (shown)
                changes.append({viewAlpha(shown), 1.0, [shown](double a) { setViewAlpha(shown, a); }});
        ViewAnimationGroup::run(finishFadeDuration, changes);
    });

    // 11, 12: the success animation.
    const ResultTexts texts = resultTexts(type, m_removedSize, m_removedCount, firstUpdatedAppName);
    m_resultsAnimationView->showResults(texts.size, texts.title, resultsDelay, resultsSpeed);

    // 13: the list and its header leave.
    m_viewsToHide = {listView, headerLabel};
    // Hidden only now that the geometry and pictures have been read. The layers already stand in
    // for both views, and m_viewsToHide keeps them for the way back.
    listView->setHidden(true);
    headerLabel->setHidden(true);
}

void RemoveAnimationContainer::onShowDetailsPressed()
{
    // Despite its name, the list holds the views a run has hidden, and here they are shown again.
    // Views deleted in the meantime are null and are skipped.
    for (const QPointer<QWidget> &hidden : std::as_const(m_viewsToHide))
        if (hidden)
            hidden->setHidden(false);
    // The view is taken off its parent while the controller keeps running, and the check avoids
    // asking for a view that has not been loaded.
    if (isViewLoaded())
        removeFromSuperview(view());
}

SuccessRemoveResultsAnimationView *RemoveAnimationContainer::resultsAnimationView() const
{
    return m_resultsAnimationView;
}

ShowDetailsButton *RemoveAnimationContainer::showDetailsButton() const
{
    return m_showDetailsButton;
}

} // namespace purgo
