/*
 * Draws the bar under the columns and keeps its progress text, selection counters, warning and
 * Remove button in step with the current screen. updateRemoveStatus is the centre of it: screen
 * changes, mode changes and duplicate notifications lead there, and it asks the delegate for a
 * configurator that supplies what to show. A press goes back to the delegate, which decides what
 * is removed. The button's title determines its width, and the width determines its stretched
 * images, so title, looks and enabled state have to be set in that order. Recommendations run
 * through hooks that other code fills in.
 */
#include "screens/main-window/BottomBarVC.h"

#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-controls/SelectionInfoPresenterFactory.h"
#include "engine/texts/BottomBarLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonExtras.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/FooterCounter.h"
#include "toolkit/common-controls/SelectionInfoFooter.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"
#include "platform/animation/Animation.h"
#include "engine/removal-review/TrashManager.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

/// The design's width of the Remove button, and the indent its layout twin keeps either side of a
/// title.
constexpr int RemoveButtonMinimumWidth = 140;
// Counted twice, once for each side of the title.
constexpr int RemoveButtonTitlePadding = 15;

MarkupStyleBridgePtr buttonStyle(FigmaColor colour)
{
    return MarkupStyleBridge::attributedString(colour, TextAlignment::center, LineBreakMode::byWordWrapping, std::nullopt,
                                               std::nullopt, FigmaTextStyle::button_text_subtitle_2);
}

/// `image` drawn `width` points wide: its left and right halves keep their shape (the rounded ends)
/// and the column between them is stretched. An image at least that wide is returned as it is.
QImage stretchedToWidth(const QImage &image, int width)
{
    // Both widths are in points here, not pixels, so a high-density image is judged by the size it
    // is drawn at.
    if (image.isNull() || width <= image.deviceIndependentSize().width())
        return image;
    const double ratio = image.devicePixelRatio();
    // An image of 140 points at ratio 2 is 280 pixels wide. Stretched to 180 points, the result
    // has 360 pixels: the left 140 go to x = 0, the right 140 to x = 220, and the column at 140
    // fills the 80 pixels between.
    const int outWidth = int(std::ceil(width * ratio));
    // Painted pixel for pixel: the painter would scale a high-density source down.
    QImage source = image;
    source.setDevicePixelRatio(1.0);
    const int cap = source.width() / 2;
    QImage out(outWidth, image.height(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the finished image gets its ratio and is
        // returned.
        QPainter painter(&out);
        painter.drawImage(QPoint(0, 0), source, QRect(0, 0, cap, source.height()));
        painter.drawImage(QPoint(outWidth - (source.width() - cap), 0), source,
                          QRect(cap, 0, source.width() - cap, source.height()));
        painter.drawImage(QRect(cap, 0, outWidth - source.width(), source.height()), source,
                          QRect(cap, 0, 1, source.height()));
    }
    // Set last, so the 360 pixels of the example count as 180 points again when the button draws
    // them.
    out.setDevicePixelRatio(ratio);
    return out;
}

} // namespace

void BottomBarView::drawRect(QPainter &painter, const QRectF &)
{
    painter.fillRect(rect(), color(FigmaColor::bg_10).resolved());
    // Painted after the background, which would cover it otherwise.
    painter.fillRect(QRectF(0, 0, width(), 1.0), color(FigmaColor::stroke_1).resolved());
}

BottomBarVC::BottomBarVC(Private) : ViewController(QString()) {}

BottomBarVC::~BottomBarVC() = default;

// Builds the view before registering as a listener, because a mode change goes straight to the
// size container. The registration needs a shared_ptr to the bar, so it cannot be done in the
// constructor.
std::shared_ptr<BottomBarVC> BottomBarVC::make()
{
    auto bar = std::make_shared<BottomBarVC>(Private{});
    (void)bar->view();
    AppsRemoveModeManager::shared()->addListener(bar);
    return bar;
}

void BottomBarVC::loadView()
{
    auto *root = new BottomBarView;
    root->setFixedHeight(64);
    auto *layout = new QHBoxLayout(root);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(12);

    m_progressInfoContainer = new QWidget(root);
    auto *progressLayout = new QHBoxLayout(m_progressInfoContainer);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressIndicator = new PGProgressIndicator(m_progressInfoContainer);
    m_progressIndicator->setFixedSize(16, 16);
    m_progressLabel = new TQTextField(m_progressInfoContainer);
    m_progressLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    progressLayout->addWidget(m_progressIndicator, 0, Qt::AlignVCenter);
    progressLayout->addWidget(m_progressLabel, 1, Qt::AlignVCenter);
    layout->addWidget(m_progressInfoContainer, 1);

    m_sizeContainer = new QWidget(root);
    auto *sizeLayout = new QHBoxLayout(m_sizeContainer);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sizeContainer, 0);

    m_warningContainer = new QWidget(root);
    auto *warningLayout = new QHBoxLayout(m_warningContainer);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    m_warningLabel = new TQTextField(m_warningContainer);
    m_warningLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    warningLayout->addWidget(m_warningLabel, 1, Qt::AlignVCenter);
    layout->addWidget(m_warningContainer, 1);

    layout->addStretch(0);
    m_alertButton = new BlinkingButton(root);
    m_alertButton->hide();
    // Never shown: it carries the plain title as a property, which removeButtonTitle reads back.
    m_tempForLayoutRemoveButton = new QWidget(root);
    m_tempForLayoutRemoveButton->hide();
    m_removeButton = new TwoStyledButtonWithTrackingArea(root);
    m_removeButton->setFixedSize(RemoveButtonMinimumWidth, 40);
    m_removeButton->setImagePosition(ImagePosition::imageOverlaps);
    layout->addWidget(m_removeButton);
    setView(root);
}

// Connects the button, fills the counters and subscribes to notifications. The images must be
// loaded before the first updateRemoveStatus, because a title wider than the button makes it
// stretch them again.
void BottomBarVC::viewDidLoad()
{
    m_progressInfoContainer->hide();
    m_alertButton->hide();
    m_removeButton->setAccessibleName(QStringLiteral("buttonShowSelectedItems"));
    m_removeButton->setObjectName(QStringLiteral("buttonShowSelectedItems"));
    QObject::connect(m_removeButton, &Button::activated, this, [this] { removeButtonPressed(); });

    m_selectionInfoPresenter = SelectionInfoPresenterFactory::generateSelectionInfoPresenter();
    // The presenter's view sits inside the size container, so two switches act on it: the
    // container follows the mode, the view itself follows the selection. The counters are seen
    // when neither is hidden.
    m_sizeContainer->layout()->addWidget(m_selectionInfoPresenter->view());
    m_displaySelectionInfo = std::make_shared<BaseSelectionInfo>();
    m_selectionInfoPresenter->show(m_displaySelectionInfo);

    // The order matters: configureRemoveButtonLooks reads index 0 as the normal image, 1 as the
    // alternate and 2 as the hover image.
    m_removeButtonImages = {namedImage(QStringLiteral("bottom_bar_uninstall_btn")),
                            namedImage(QStringLiteral("bottom_bar_uninstall_btn_alternate")),
                            namedImage(QStringLiteral("bottom_bar_uninstall_btn_hover"))};
    // Needed once here because setRemoveButtonTitle skips the looks while the width stays the
    // same, and a short title never changes it.
    configureRemoveButtonLooks();
    updateRemoveStatus();

    auto &centre = platform::NotificationCenter::defaultCenter();
    // The handlers hold the bar through a guarded pointer, so one that runs after the bar is
    // destroyed does nothing.
    const QPointer<BottomBarVC> self(this);
    const auto refresh = [self](const platform::Notification &) {
        if (self)
            self->updateRemoveStatus();
    };
    // Delivered on the main queue because the refresh touches widgets.
    m_observations.push_back(centre.addObserver(QStringLiteral("DuplicateItemSelectionChangedNotification"), {}, refresh,
                                             platform::DispatchQueue::main()));
    m_observations.push_back(centre.addObserver(QStringLiteral("DuplicatesContainerDataChangedNotification"), {}, refresh,
                                             platform::DispatchQueue::main()));
    m_observations.push_back(centre.addObserver(
        QStringLiteral("HideRecommendationWithType"), {},
        [self](const platform::Notification &notification) {
            if (self)
                self->hideAlertButtonWithType(notification.userInfo);
        },
        platform::DispatchQueue::main()));

    m_sizeContainer->setHidden(!AppsRemoveModeManager::shared()->isExpertModeTurnOn());
}

// The state is stored first because both updates read it.
void BottomBarVC::setScreenState(ScreenState state)
{
    m_screenState = state;
    updateRemoveStatus();
    updateFileInfoControllers();
}

void BottomBarVC::setRemoveButtonEnabled(bool enabled)
{
    m_removeButtonEnabled = enabled;
    m_removeButton->setEnabled(enabled);
}

// Hides the presenter's view, not the container around it, which has its own rule in
// updateFileInfoControllers.
void BottomBarVC::setSizeControlsHidden(bool hidden)
{
    m_sizeControlsHidden = hidden;
    if (m_selectionInfoPresenter)
        m_selectionInfoPresenter->view()->setHidden(hidden);
}

// Brings the whole bar up to date. A running scan comes first, then the selection counters, then
// the warning; whichever applies, the button's title and state are set at the end. It can be
// called at any time, as it starts by making sure the view exists.
void BottomBarVC::updateRemoveStatus()
{
    (void)view();
    const auto delegate = m_delegate.lock();
    const std::shared_ptr<BottomBarStateConfigurator> configurator =
        delegate ? delegate->bottomBarGetStateConfigurator(*this) : nullptr;
    // Hidden on every refresh and shown again in the one branch that has a text, so an old warning
    // cannot stay.
    m_warningContainer->hide();

    // Without a delegate or configurator the button reads "Remove" and is disabled. The size
    // controls are left as they were.
    if (!configurator) {
        setRemoveButtonTitle(BottomBarLocalizable::remove());
        setRemoveButtonEnabled(false);
        m_progressInfoContainer->hide();
        m_progressIndicator->stopAnimation();
        return;
    }

    const std::shared_ptr<ScanProgressItem> progress = configurator->scanProgressItem();
    if (progress && progress->isScanning()) {
        // The bar becomes the listener of the scan so that progress changes can reach it. While a
        // scan runs, each refresh sets the same listener again.
        progress->setListener(std::static_pointer_cast<ScanProgressItemListener>(shared_from_this()));
        m_progressInfoContainer->show();
        m_progressIndicator->startAnimation();
        m_progressLabel->setAttributedStringValue(
            MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byTruncatingTail,
                                                std::nullopt, std::nullopt, FigmaTextStyle::footnote_2)
                ->convertString(progress->progressDescription()));
        setSizeControlsHidden(true);
    } else {
        m_progressInfoContainer->hide();
        m_progressIndicator->stopAnimation();
        if (configurator->selectedFilesInfoIsVisible()) {
            // The comparison depends on the order of the enum: the advertisement state and
            // whatever follows it show no counters, nor does the startup screen.
            if (m_screenState == ScreenStateStartupItems || m_screenState >= ScreenStateAdvertisement)
                setSizeControlsHidden(true);
            else
                showSelectedFilesCountForCurrentScreen();
        } else {
            // A warning is looked for just when nothing is being scanned and the selection info is
            // not to be shown.
            if (const std::optional<QString> warning = configurator->warningText()) {
                m_warningContainer->show();
                m_warningLabel->setAttributedStringValue(
                    MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left,
                                                        LineBreakMode::byTruncatingTail, std::nullopt, 20.0,
                                                        FigmaTextStyle::body_302)
                        ->convertString(*warning));
            }
            setSizeControlsHidden(true);
        }
    }

    // Keep this order: a new title can give the button new looks, and they take effect with the
    // setEnabled call that follows.
    setRemoveButtonTitle(configurator->actionTitle());
    setRemoveButtonEnabled(configurator->isActionEnabled());
}

void BottomBarVC::setRemoveButtonTitle(const QString &title)
{
    m_removeButton->updateAttributedTitle(title);
    m_tempForLayoutRemoveButton->setProperty("title", title);
    // The button is as wide as the design's, or as its title needs: a title is never wrapped.
    const double titleWidth = Button::attributedStringSize(m_removeButton->attributedTitle(), m_removeButton->font()).width();
    // A title 96.3 wide needs 97 + 30 = 127 and gets the minimum of 140; one 131.2 wide gets 132 +
    // 30 = 162. Rounding up keeps a fraction of a point from being cut off.
    const int width = std::max(RemoveButtonMinimumWidth, int(std::ceil(titleWidth)) + 2 * RemoveButtonTitlePadding);
    // An unchanged width needs no new images, so the three stretched copies are not made on every
    // refresh.
    if (width == m_removeButton->width())
        return;
    m_removeButton->setFixedWidth(width);
    configureRemoveButtonLooks();
}

void BottomBarVC::configureRemoveButtonLooks()
{
    // The looks take effect at the next `setEnabled`, which follows every title change.
    const int width = m_removeButton->width();
    // Stretches from the loaded originals each time, never from an earlier result, so repeated
    // width changes do not add up and a narrower title gets a fitting image again.
    m_removeButton->configure(stretchedToWidth(m_removeButtonImages[0], width),
                              stretchedToWidth(m_removeButtonImages[1], width), buttonStyle(FigmaColor::button_text_1),
                              buttonStyle(FigmaColor::button_text_disabled), false,
                              stretchedToWidth(m_removeButtonImages[2], width));
}

void BottomBarVC::showSelectedFilesCountForCurrentScreen()
{
    const std::optional<CategorySelectionInfo> info = TrashManager::sharedInstance()->selectionInfoForScreenState(m_screenState);
    // No info and an empty selection look the same: the counters disappear rather than show zero.
    if (!info || info->isEmpty()) {
        setSizeControlsHidden(true);
        return;
    }
    // The application flag is looked at first, then the update flag; with neither set the count is
    // shown as files.
    const SummaryType type = info->isApplications ? SummaryType::applications
                             : info->isUpdates    ? SummaryType::updates
                                                  : SummaryType::files;
    m_displaySelectionInfo->updateWithSize(info->size, info->count, int(type));
    setSizeControlsHidden(false);
}

// On the applications and startup screens the container is there in expert mode alone; on the
// other screens it is there in both modes.
void BottomBarVC::updateFileInfoControllers()
{
    if (m_screenState == ScreenStateApplications || m_screenState == ScreenStateStartupItems)
        m_sizeContainer->setHidden(!AppsRemoveModeManager::shared()->isExpertModeTurnOn());
    else
        m_sizeContainer->setHidden(false);
}

void BottomBarVC::appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager)
{
    m_sizeContainer->setHidden(!manager.isExpertModeTurnOn());
    updateRemoveStatus();
}

void BottomBarVC::removeButtonPressed()
{
    if (const auto delegate = m_delegate.lock())
        delegate->bottomBarOnActionButtonPressed(*this);
}

// Created on first use and shared by all bars. A hook left unset is simply not called.
BottomBarRecommendationHooks &BottomBarRecommendationHooks::shared()
{
    static BottomBarRecommendationHooks hooks;
    return hooks;
}

void BottomBarVC::tryToShowRecommendationsAfterSomeDelay()
{
    const QPointer<BottomBarVC> self(this);
    // The bar and the hook are both tested when the block runs on the main queue, not when it is
    // posted, since the bar may be gone by then.
    platform::onMain([self] {
        if (const auto &check = BottomBarRecommendationHooks::shared().tryToShowRecommendation; self && check)
            check(self.data());
    });
}

// While the alert button is showing, the current recommendation stays and the new one is dropped.
// Otherwise type and info are stored even if nothing is presented, and hideAlertButtonWithType
// compares against that type later.
void BottomBarVC::showAlertButtonForRecommendationType(int type, const QVariantMap &info)
{
    if (!m_alertButton->isHidden())
        return;
    m_recommType = type;
    m_recommInfo = info;
    if (const auto &present = BottomBarRecommendationHooks::shared().presentRecommendation; present && view()->isVisible())
        present(recommendationPosition(), type, info);
}

// Screen coordinates of a point at the bar's top edge, 30 from its left. The cast is needed
// because view() is not const.
QPoint BottomBarVC::recommendationPosition() const
{
    return const_cast<BottomBarVC *>(this)->view()->mapToGlobal(QPoint(30, 0));
}

BlinkingButton *BottomBarVC::alertButton() const
{
    return m_alertButton;
}

void BottomBarVC::hideAlertButtonWithType(const QVariantMap &userInfo)
{
    // Empty info hides the button for whatever type is stored. Info without a "type" entry reads
    // as type 0, so it hides the button just when the stored type is 0.
    if (userInfo.isEmpty() || userInfo.value(QStringLiteral("type")).toInt() == m_recommType)
        m_alertButton->hide();
}

TwoStyledButtonWithTrackingArea *BottomBarVC::getRemoveButtonForOverlay() const
{
    return m_removeButton;
}

// Gives the plain title from the layout twin, as the button itself holds a styled one. Empty
// before the view is loaded.
QString BottomBarVC::removeButtonTitle() const
{
    return m_tempForLayoutRemoveButton ? m_tempForLayoutRemoveButton->property("title").toString() : QString();
}

// Tests isHidden rather than isVisible, so the answer is the bar's own choice even while its
// window is not on screen. The warning and size container queries do the same.
bool BottomBarVC::isProgressVisible() const
{
    return m_progressInfoContainer && !m_progressInfoContainer->isHidden();
}

bool BottomBarVC::isProgressAnimating() const
{
    return m_progressIndicator && m_progressIndicator->animate();
}

// The text of the last scan stays in the label after its container is hidden, so ask
// isProgressVisible to know whether it applies.
QString BottomBarVC::progressText() const
{
    return m_progressLabel ? m_progressLabel->attributedStringValue().string : QString();
}

bool BottomBarVC::isWarningVisible() const
{
    return m_warningContainer && !m_warningContainer->isHidden();
}

// Keeps the last warning even when it is no longer shown; isWarningVisible tells the two apart.
QString BottomBarVC::warningText() const
{
    return m_warningLabel ? m_warningLabel->attributedStringValue().string : QString();
}

bool BottomBarVC::isSizeContainerHidden() const
{
    // A container that has not been built yet counts as hidden.
    return !m_sizeContainer || m_sizeContainer->isHidden();
}

} // namespace purgo
