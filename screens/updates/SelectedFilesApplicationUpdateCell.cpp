/*
 * Shows one application in the update list: icon, name and version on the left, and on the right a
 * progress bar, a spinner or a result mark, with a reason and a launch link for some failures.
 * buildForm creates the controls, connects them and then wakes the cell. configureWithItem binds
 * an item and fills the fixed parts; after that the item's listener calls refreshState, which sets
 * the changing parts from a new snapshot. The reason and the link action come from
 * NotUpdatedApplicationInfoBuilder, while a press on the error mark goes to the cell's own
 * listener.
 */
#include "screens/extensions/UnremovedInfo.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "platform/animation/Animation.h"
#include "screens/updates/SelectedFilesApplicationUpdateCell.h"

#include "screens/updates/NotUpdatedApplicationInfoBuilder.h"

#include "engine/texts/UpdaterErrorLocalizable.h"
#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/HoverableViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace purgo {

namespace {

constexpr double kIconSide = 48.0;
constexpr double kLeading = 18.0;
// The icon's leading 18, its side 48 and a gap of 12 make 78, so a change to the icon's size or
// place has to be carried over here.
constexpr double kTextLeading = 78.0;
constexpr double kTrailing = 20.0;
constexpr double kMarkSide = 20.0;
constexpr double kBarWidth = 140.0;
constexpr double kBarHeight = 6.0;
constexpr double kWarningWidth = 360.0;
constexpr double kWarningMargin = 1.0; // above the warning and below the launch link, at the least
constexpr double kNameMinimum = 180.0; // what a wider row keeps for the name before the warning widens
constexpr double kLinkHeight = 21.0;   // the launch link with the point above it
constexpr double kGap = 12.0;

// The application's own picture file when it can be read, else the picture of its path.
QImage iconImage(const UpdateAppDisplayItem &item)
{
    const QString icon = item.getCachedIcon();
    QImage image(icon);
    // Reached with an empty cached icon, or one that QImage cannot read as a picture. The cached
    // path is still preferred to the application's own when there is one.
    if (image.isNull())
        image = WorkspaceIcons::iconForFile(icon.isEmpty() ? item.path() : icon);
    return image;
}

// Whether a failure of this kind is finished outside the program: every kind but those that
// nothing outside mends or that the user chose.
bool warnsOnRow(UpdaterError::Kind kind)
{
    using Kind = UpdaterError::Kind;
    // The kinds left out still get the error mark, but no reason or link on the row. Each kind
    // that passes has a link action other than none in explanationFor.
    return kind != Kind::oldMacOSVersion && kind != Kind::applicationNoLongerExist && kind != Kind::notSignedIn
           && kind != Kind::cancelled;
}

// A quarter-open ring, for when the bundle has no spinner picture.
QImage drawnSpinner()
{
    // 40 pixels at a ratio of 2 make 20 by 20 points, the size of kMarkSide. The ratio is set
    // before the painter starts, because the painter takes its scale from the image.
    QImage image(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(FigmaColor::link_state).resolved(), 2.0, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc starts
    // at the top and runs 270 degrees, leaving the upper right quarter open.
    painter.drawArc(QRectF(2, 2, 16, 16), 90 * 16, 270 * 16);
    return image;
}

} // namespace

// ---- UpdateProgressBar

void UpdateProgressBar::setMinValue(double value)
{
    m_minValue = value;
    // Clamps the stored value again under the new limit. A value cut by a smaller range does not
    // come back when the range grows.
    setDoubleValue(m_value);
}

void UpdateProgressBar::setMaxValue(double value)
{
    m_maxValue = value;
    setDoubleValue(m_value);
}

void UpdateProgressBar::setDoubleValue(double value)
{
    // std::clamp requires the low limit not to exceed the high one, and a new minimum may stand
    // above the old maximum until that is set too.
    const double low = std::min(m_minValue, m_maxValue);
    const double high = std::max(m_minValue, m_maxValue);
    m_value = std::clamp(value, low, high);
    update();
}

void UpdateProgressBar::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const double radius = track.height() / 2.0;
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    painter.fillPath(clip, color(FigmaColor::stroke_1).resolved());
    const double span = m_maxValue - m_minValue;
    // An empty or reversed range counts as no progress, which also avoids dividing by zero. With
    // limits 0 and 1, a value of 0.25 fills 35 of a track 140 wide.
    const double share = span > 0.0 ? (m_value - m_minValue) / span : 0.0;
    if (share <= 0.0)
        return;
    // The fill is a plain rectangle cut to the track's outline, so it follows the round ends at
    // both small and full shares.
    painter.setClipPath(clip);
    painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * share, track.height())),
                     color(FigmaColor::link_state).resolved());
}

// ---- SelectedFilesApplicationUpdateCell

/// Hands the item's changes to the cell while it lives and still shows that item.
class SelectedFilesApplicationUpdateCell::ItemListener final : public UpdateAppDisplayItemListener
{
public:
    explicit ItemListener(SelectedFilesApplicationUpdateCell *cell) : m_cell(cell) {}
    void onUpdateStateChanged(const std::shared_ptr<UpdateAppDisplayItem> &item) override
    {
        // m_cell turns null when the cell is destroyed. The comparison drops changes of an item
        // shown earlier, since configureWithItem does not take the listener off it.
        if (m_cell && m_cell->item() == item)
            m_cell->refreshState();
    }

private:
    QPointer<SelectedFilesApplicationUpdateCell> m_cell;
};

void SelectedFilesApplicationUpdateCell::registerNib()
{
    if (!NibRegistry::hasNib(NibName))
        NibRegistry::registerNib(NibName, &SelectedFilesApplicationUpdateCell::buildForm);
}

SelectedFilesApplicationUpdateCell *SelectedFilesApplicationUpdateCell::make(QWidget *parent)
{
    registerNib();
    auto *cell = new SelectedFilesApplicationUpdateCell(parent);
    // The new cell is its own owner, so buildForm fills this cell instead of creating another.
    NibRegistry::loadNib(NibName, cell);
    return cell;
}

bool SelectedFilesApplicationUpdateCell::buildForm(QObject *owner)
{
    auto *loader = qobject_cast<NibCellOwner *>(owner);
    // A NibCellOwner asks for a new cell, which is handed to it at the end; a cell passed as owner
    // is filled in place. Any other owner gives false.
    auto *cell = loader ? new SelectedFilesApplicationUpdateCell : qobject_cast<SelectedFilesApplicationUpdateCell *>(owner);
    if (!cell)
        return false;
    cell->setObjectName(Identifier);
    cell->resize(600, int(RowHeight));
    cell->m_iconImgView = new ImageView(cell);
    cell->m_nameLabel = new TQTextField(cell);
    cell->m_versionLabel = new TQTextField(cell);
    cell->m_indeterminateProgressIndocator = new PGProgressIndicator(cell);
    cell->m_progressIndicator = new UpdateProgressBar(cell);
    cell->m_resultBtn = new Button(cell);
    cell->m_resultBtn->setImagePosition(ImagePosition::imageOnly);
    cell->m_warningMessageLabel = new TQTextField(cell);
    cell->m_launchBtn = new DarkBlueUnderlineTitleButton(cell);
    cell->m_launchBtn->setAlignment(TextAlignment::left);
    connect(cell->m_resultBtn, &Button::activated, cell, &SelectedFilesApplicationUpdateCell::onResultBtnPressed);
    connect(cell->m_launchBtn, &Button::activated, cell, &SelectedFilesApplicationUpdateCell::onLaunchButtonPressed);
    // The controls are woken before the cell, whose own awakeFromNib hides them, sets the progress
    // range and does the first layout through the pointers set above.
    cell->m_indeterminateProgressIndocator->awakeFromNib();
    cell->m_launchBtn->awakeFromNib();
    cell->awakeFromNib();
    if (loader)
        loader->setTopLevelView(cell);
    return true;
}

SelectedFilesApplicationUpdateCell::SelectedFilesApplicationUpdateCell(QWidget *parent)
    : TableCellView(parent), m_itemListener(std::make_shared<ItemListener>(this))
{
}

SelectedFilesApplicationUpdateCell::~SelectedFilesApplicationUpdateCell() = default;

void SelectedFilesApplicationUpdateCell::awakeFromNib()
{
    TableCellView::awakeFromNib();
    if (m_progressIndicator) {
        m_progressIndicator->setHidden(true);
        m_progressIndicator->setMinValue(0.0);
        // refreshState passes the item's progress on unscaled, so it is read as a share of this
        // range, and values outside 0 to 1 are clamped.
        m_progressIndicator->setMaxValue(1.0);
        m_progressIndicator->setDoubleValue(0.0);
    }
    if (m_resultBtn)
        m_resultBtn->setHidden(true);
    if (m_indeterminateProgressIndocator) {
        if (namedImage(QStringLiteral("circular_progress_image")).isNull())
            m_indeterminateProgressIndocator->setImage(drawnSpinner());
        m_indeterminateProgressIndocator->stopAnimation();
    }
    if (m_warningMessageLabel)
        m_warningMessageLabel->setHidden(true);
    if (m_launchBtn)
        m_launchBtn->setHidden(true);
    layoutView();
}

void SelectedFilesApplicationUpdateCell::layoutView()
{
    const double width = this->width();
    const double middle = height() / 2.0;
    // Works from the right edge inwards: mark, warning, then the name with what is left. At a
    // width of 600 the warning keeps 360 and the name gets 98; at 700 the warning has 378 and the
    // name its full 180; from 862 on the warning stays at 540 and the name takes the rest.
    const double markX = width - kTrailing - kMarkSide;
    // The warning takes what a wider row has beyond the name's room (up to half as much again).
    const double warningWidth = std::clamp(markX - kGap - kTextLeading - kGap - kNameMinimum, kWarningWidth, kWarningWidth * 1.5);
    const double warningX = markX - kGap - warningWidth;
    // Below a width of 502 nothing is left for the name, and the limit keeps its width from
    // turning negative.
    const double textWidth = std::max(0.0, warningX - kGap - kTextLeading);
    if (m_iconImgView)
        m_iconImgView->setGeometry(QRectF(kLeading, middle - kIconSide / 2, kIconSide, kIconSide).toRect());
    // Labels truncate their tails only within a width of their own, and are at least as tall as
    // their lines (no descender cut: "Player" read "Plaver").
    const auto place = [](TQTextField *label, const QRectF &frame) {
        if (!label)
            return;
        label->setPreferredMaxLayoutWidth(frame.width());
        label->setGeometry(QRectF(frame.topLeft(), QSizeF(frame.width(), std::max(frame.height(), double(label->sizeHint().height())))).toRect());
    };
    place(m_nameLabel, QRectF(kTextLeading, middle - 21, textWidth, 20));
    place(m_versionLabel, QRectF(kTextLeading, middle + 2, textWidth, 16));
    // The warning's lines and the launch link under them stand centred in the row; a reason of
    // more lines than the row holds keeps the lines that fit (its tooltip has it whole).
    double warningHeight = 23;
    if (m_warningMessageLabel && !m_warningMessageLabel->isHidden()) {
        // Set before sizeHint is read, because the height of wrapped text depends on the width it
        // wraps in.
        m_warningMessageLabel->setPreferredMaxLayoutWidth(warningWidth);
        // The upper limit is what the link and both margins leave: 80 - 2 - 21 = 57 in a row 80
        // high. The inner std::max keeps it from falling below 23 in a low row, as std::clamp
        // needs.
        warningHeight = std::clamp(double(m_warningMessageLabel->sizeHint().height()), 23.0,
                                   std::max(23.0, height() - 2 * kWarningMargin - kLinkHeight));
    }
    // In a row 80 high, a warning of 23 starts at 18 and one of 57 at 1; the link then covers 59
    // to 79, leaving the lower margin of 1.
    const double warningTop = std::max(kWarningMargin, (height() - warningHeight - kLinkHeight) / 2.0);
    place(m_warningMessageLabel, QRectF(warningX, warningTop, warningWidth, warningHeight));
    if (m_progressIndicator)
        m_progressIndicator->setGeometry(QRectF(width - kTrailing - kBarWidth, middle - kBarHeight / 2, kBarWidth, kBarHeight).toRect());
    // The spinner and the result mark share one frame, as no state uses both.
    if (m_indeterminateProgressIndocator)
        m_indeterminateProgressIndocator->setGeometry(QRectF(markX, middle - kMarkSide / 2, kMarkSide, kMarkSide).toRect());
    if (m_resultBtn)
        m_resultBtn->setGeometry(QRectF(markX, middle - kMarkSide / 2, kMarkSide, kMarkSide).toRect());
    if (m_launchBtn)
        m_launchBtn->setGeometry(QRectF(warningX, warningTop + warningHeight + 1, warningWidth, kLinkHeight - 1).toRect());
}

void SelectedFilesApplicationUpdateCell::configureWithItem(const std::shared_ptr<UpdateAppDisplayItem> &item)
{
    // Set before the listener is attached, since ItemListener compares against it. With a null
    // item the earlier texts stay, but refreshState and both button handlers return early.
    m_item = item;
    if (!item)
        return;
    item->setListener(m_itemListener);
    if (m_iconImgView)
        m_iconImgView->setImage(iconImage(*item));
    if (m_nameLabel) {
        const auto style = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left,
                                                               LineBreakMode::byTruncatingTail, std::nullopt,
                                                               std::nullopt, FigmaTextStyle::body_104);
        // convertString reads tags, so the name goes through prepareString to be taken as plain
        // text. A missing name shows as empty.
        m_nameLabel->setAttributedStringValue(style->convertString(MarkupStyleBridge::prepareString(item->getCachedName().value_or(QString()))));
    }
    if (m_versionLabel) {
        const auto style = MarkupStyleBridge::attributedString(FigmaColor::text_7, TextAlignment::left,
                                                               LineBreakMode::byTruncatingTail, std::nullopt,
                                                               std::nullopt, FigmaTextStyle::footnote_2);
        const QString version = item->updateItem() ? versionChangeText(*item->updateItem()).second : QString();
        m_versionLabel->setAttributedStringValue(style->convertString(MarkupStyleBridge::prepareString(version)));
    }
    refreshState();
}

void SelectedFilesApplicationUpdateCell::refreshState()
{
    if (!m_item)
        return;
    // Whatever depends on the state is put away first, so each branch below only has to show its
    // own part and nothing of an earlier state remains.
    if (m_launchBtn)
        m_launchBtn->setHidden(true);
    if (m_warningMessageLabel) {
        m_warningMessageLabel->setHidden(true);
        m_warningMessageLabel->setStringValue(QString());
    }
    if (m_resultBtn)
        m_resultBtn->setHidden(true);
    if (m_progressIndicator)
        m_progressIndicator->setHidden(true);
    if (m_indeterminateProgressIndocator)
        m_indeterminateProgressIndocator->stopAnimation();

    // State and error come from one snapshot, so the mark and the warning belong to the same
    // reading of the item.
    const UpdateAppDisplayItem::Snapshot now = m_item->snapshot();
    const auto showMark = [this](const QString &imageName) {
        if (!m_resultBtn)
            return;
        m_resultBtn->setImage(namedImage(imageName));
        m_resultBtn->setHidden(false);
    };
    switch (now.state.kind) {
    case UpdateAppDisplayProgress::Kind::updating:
        if (m_progressIndicator) {
            m_progressIndicator->setDoubleValue(now.state.progress);
            m_progressIndicator->setHidden(false);
        }
        return;
    case UpdateAppDisplayProgress::Kind::none:
        if (m_progressIndicator)
            m_progressIndicator->setDoubleValue(0.0);
        return;
    case UpdateAppDisplayProgress::Kind::waiting:
        if (m_indeterminateProgressIndocator)
            m_indeterminateProgressIndocator->startAnimation();
        return;
    case UpdateAppDisplayProgress::Kind::updated:
        showMark(OkImageName);
        return;
    case UpdateAppDisplayProgress::Kind::updateFailed:
        // The one case that goes on past the switch, to add the reason and the link.
        showMark(ErrorImageName);
        break;
    }

    // The warning of an update the user must finish elsewhere.
    const std::optional<UpdaterError> error = now.removeError ? UpdaterError::fromError(*now.removeError) : std::nullopt;
    // An error that is not an UpdaterError keeps the bare mark.
    if (!error || !warnsOnRow(error->kind()))
        return;
    const UpdaterItemPtr &update = m_item->updateItem();
    const bool appStore = update && update->type() == UpdaterItemType::appStore;
    // Why it failed, in the failure's own words, wrapped in the warning's width; the launch link
    // below it is the next step.
    const QString warning = NotUpdatedApplicationInfoBuilder::reasonFor(*error);
    const QString launchTitle = appStore ? UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(std::nullopt)
                                         : UpdaterErrorLocalizable::proposeOpenAppWithAppName(update ? update->name() : QString(), std::nullopt);
    if (m_warningMessageLabel) {
        // In the footnote size of the row's version line: a reason of a few lines fits the row.
        const auto style = MarkupStyleBridge::attributedString(FigmaColor::text_9, TextAlignment::left,
                                                               LineBreakMode::byWordWrapping, std::nullopt,
                                                               std::nullopt, FigmaTextStyle::footnote_2);
        m_warningMessageLabel->setAttributedStringValue(style->convertString(MarkupStyleBridge::prepareString(warning)));
        m_warningMessageLabel->setToolTip(warning);
        m_warningMessageLabel->setHidden(false);
    }
    if (m_launchBtn) {
        m_launchBtn->setTitle(launchTitle);
        m_launchBtn->setHidden(false);
    }
    // Needed on this path because the warning's height follows its new text and moves the launch
    // link. The places of the bar, spinner and mark do not depend on it.
    layoutView();
}

void SelectedFilesApplicationUpdateCell::onLaunchButtonPressed()
{
    if (!m_item || !m_item->updateItem())
        return;
    // Read again at the press instead of kept from refreshState, so the action follows the item's
    // present error, and nothing is launched if there is none.
    const std::optional<platform::Error> stored = m_item->snapshot().removeError;
    const std::optional<UpdaterError> error = stored ? UpdaterError::fromError(*stored) : std::nullopt;
    if (!error)
        return;
    (void)NotUpdatedApplicationInfoBuilder::performLinkAction(NotUpdatedApplicationInfoBuilder::linkActionFor(error->kind()),
                                                              *m_item->updateItem());
}

void SelectedFilesApplicationUpdateCell::onResultBtnPressed()
{
    // The same button carries the OK mark after a successful update, so a press counts only in the
    // failed state.
    if (!m_item || m_item->state().kind != UpdateAppDisplayProgress::Kind::updateFailed)
        return;
    // The listener is held weakly, and once it is gone a press does nothing.
    if (const auto listener = m_listener.lock())
        listener->applicationUpdateCellViewOnErrorButtonPressed(this);
}

// ---- UpdaterWarningLaunchButton

CustomButtonStyleModifierPtr UpdaterWarningLaunchButton::styleModifier() const
{
    // Joins the body_link text style and the link colour into one modifier, made anew for each
    // call.
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        makeFigmaButtonStyle(FigmaTextStyle::body_link),
        std::make_shared<CustomButtonStyleDefaultModifier>(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::link_state)))});
}

void UpdaterWarningLaunchButton::awakeFromNib()
{
    CustomButton::awakeFromNib();
    setUseCursor(Qt::PointingHandCursor);
}

} // namespace purgo
