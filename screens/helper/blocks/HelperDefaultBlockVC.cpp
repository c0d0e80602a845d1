/*
 * Runs one collapsible block: a header with title, badge, status and buttons above a table of
 * rows. buildView creates the widgets and viewDidLoad gives them their starting state; after that
 * the setters change flags and finish in layoutHeader, which places everything by hand from those
 * flags. The height takes one path, from setExpanded through blockHeight to applyHeight. The root
 * view reports showing, hiding, layout and screen changes back to the controller, and user actions
 * go to a weakly held listener or to stored callbacks. Setters call view() before touching
 * widgets, because these exist only after loadView.
 */
#include "screens/helper/blocks/HelperDefaultBlockVC.h"

#include "screens/helper/blocks/HelperCells.h"
#include "screens/helper/blocks/HelperControls.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "platform/animation/Animation.h"
#include "platform/desktop/ApplicationActivation.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <cmath>

namespace purgo::helper {

namespace {

// Header metrics in points. The first row spans 10 to 30 and the description 32 to 53; the title's
// left edge, 40, is the side margin 12, the icon 20 and a gap of 8.
constexpr int kBlockSide = 12;
constexpr int kBlockIconSize = 20;
constexpr int kBlockTitleLeft = 40;
constexpr int kBlockRowOneTop = 10;
constexpr int kBlockRowOneHeight = 20;
constexpr int kBlockDescriptionTop = 32;
constexpr int kBlockDescriptionHeight = 21;
constexpr int kBlockExpandSize = 24;
constexpr int kBlockIndicatorSize = 16;
constexpr int kBlockBadgeHeight = 18;
constexpr int kBlockBadgeGap = 6;
constexpr int kBlockActionHeight = 22;
constexpr int kBlockActionWidth = 100;

// The header's texts for one feature, and the name under which namedImage finds its icon.
struct FeatureLook
{
    QString title;
    QString description;
    QString icon;
};

FeatureLook lookOf(HelperFeature feature)
{
    switch (feature) {
    case HelperFeature::startupPrograms:
        return {HelperLocalizable::startupProgramsCategoryName(), HelperLocalizable::startupAppsTabDescriptionLabel(),
                QStringLiteral("startup_tab_icon")};
    case HelperFeature::update:
        return {HelperLocalizable::updateCategoryName(), HelperLocalizable::updatesTabDescriptionLabel(),
                QStringLiteral("updates_tab_icon")};
    case HelperFeature::unusedApps:
        return {HelperLocalizable::unusedAppsCategoryName(), HelperLocalizable::unusedAppsTabDescriptionLabel(),
                QStringLiteral("unused_tab_icon")};
    }
    // The switch has no default, so a compiler can warn about a feature added without a look. A
    // value outside the enum gets empty texts.
    return {};
}

AttributedString styled(const QString &text, FigmaTextStyle style, FigmaColor colour, TextAlignment alignment)
{
    // Tail truncation applies to every text styled here, so one that does not fit ends in an
    // ellipsis.
    const auto bridge = MarkupStyleBridge::attributedString(colour, alignment, LineBreakMode::byTruncatingTail, std::nullopt,
                                                            std::nullopt, style);
    return bridge->convertString(MarkupStyleBridge::prepareString(text));
}

/// How far a line that ends `fromBottom` points above a rounded panel's bottom edge stays inside
/// each side, so that it ends on the corner's curve (the panel clips what it holds to its shape).
int separatorInsetInRoundedPanel(double radius, double fromBottom)
{
    // From the radius upwards the panel's side is straight, and the line can take the full width.
    if (radius <= 0 || fromBottom >= radius)
        return 0;
    // With radius 8 and a line ending 3 above the bottom, rise is 5, the root of 64 - 25 is about
    // 6.24 and the inset 1.76 becomes 2. A line on the very bottom, or below it, gets the full 8.
    const double rise = radius - std::max(0.0, fromBottom);
    return int(std::ceil(radius - std::sqrt(std::max(0.0, radius * radius - rise * rise))));
}

/// The block's root: a coloured panel that tells its controller when it shows, hides, lays out
/// and changes screens.
class BlockRootView final : public ColoredView
{
public:
    explicit BlockRootView(HelperDefaultBlockVC *controller) : m_controller(controller) {}

    void viewDidChangeBackingProperties() override
    {
        ColoredView::viewDidChangeBackingProperties();
        if (m_controller)
            m_controller->onScreenChanged();
    }
    void layoutView() override
    {
        ColoredView::layoutView();
        if (m_layout)
            m_layout();
    }
    // Hides QWidget::setLayout on purpose of type: it takes a function to run after each layout,
    // not a QLayout, since the children are placed by hand.
    void setLayout(std::function<void()> layout) { m_layout = std::move(layout); }

protected:
    void showEvent(QShowEvent *event) override
    {
        ColoredView::showEvent(event);
        if (m_controller)
            m_controller->viewDidAppear();
    }
    void hideEvent(QHideEvent *event) override
    {
        // The controller hears of the hiding before the base class handles the event; on showing,
        // the order is the reverse.
        if (m_controller)
            m_controller->viewWillDisappear();
        ColoredView::hideEvent(event);
    }

private:
    // Held weakly, so events that arrive after the controller is gone are handled by the base
    // class alone.
    QPointer<HelperDefaultBlockVC> m_controller;
    std::function<void()> m_layout;
};

} // namespace

HelperDefaultBlockVC::HelperDefaultBlockVC(QObject *parent) : ViewController(QStringLiteral("HelperDefaultBlockVC"), parent)
{
    // m_listConfigurator is never null: it points to the empty configurator until a real one is
    // set, so the code can use it unchecked.
    m_listConfigurator = &m_emptyConfigurator;
}

HelperDefaultBlockVC::~HelperDefaultBlockVC() = default;

void HelperDefaultBlockVC::loadView()
{
    buildView();
}

void HelperDefaultBlockVC::buildView()
{
    auto *root = new BlockRootView(this);
    root->setObjectName(QStringLiteral("HelperDefaultBlockVC"));
    m_root = root;
    // Creation order is stacking order among siblings. The hide and launch buttons come after the
    // badge, the icon and the title, and so lie above them and take their clicks.
    m_iconImgView = new ImageView(root);
    m_titleLabel = new TQTextField(root);
    m_badgeContainer = new ColoredView(root);
    m_badgeLabel = new TQTextField(m_badgeContainer);
    m_hideNewLabelBtn = new CustomButton(root);
    m_launchButton = new CustomButton(root);
    m_descriptionLabel = new TQTextField(root);
    m_featureInfoLabel = new TQTextField(root);
    m_progressIndicator = new PGProgressIndicator(root);
    m_actionButton = new HelperSectionActionButton(root);
    m_expandCollapseBtn = new Button(root);
    m_expandCollapseIcon = new ImageView(m_expandCollapseBtn);
    // The arrow image covers the whole button and would otherwise take its presses.
    m_expandCollapseIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_separator = new ColoredView(root);
    m_tableView = new QTableView(root);
    for (QWidget *passive : std::initializer_list<QWidget *>{m_iconImgView, m_titleLabel, m_badgeContainer, m_badgeLabel,
                                                              m_descriptionLabel, m_featureInfoLabel, m_separator})
        passive->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hideNewLabelBtn->awakeFromNib();
    m_launchButton->awakeFromNib();
    m_launchButton->setUseCursor(Qt::PointingHandCursor);
    m_actionButton->setImagePosition(ImagePosition::imageOverlaps);
    m_actionButton->awakeFromNib();
    m_progressIndicator->awakeFromNib();

    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    // The stretched last section makes the rows fill the table's width, although the header itself
    // is hidden.
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setShowGrid(false);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setAutoFillBackground(false);
    m_tableView->viewport()->setAutoFillBackground(false);
    // Together with the two fill settings above, this lets the root's rounded background show
    // through the list.
    m_tableView->setStyleSheet(QStringLiteral("QTableView { background: transparent; }"));

    connect(m_expandCollapseBtn, &Button::activated, this, &HelperDefaultBlockVC::onExpandCollapseBtnPressed);
    connect(m_hideNewLabelBtn, &Button::activated, this, &HelperDefaultBlockVC::onHideAllNewLabelsPressed);
    connect(m_launchButton, &Button::activated, this, &HelperDefaultBlockVC::onLaunchButtonPressed);
    connect(m_actionButton, &Button::activated, this, &HelperDefaultBlockVC::actionBtnPressed);
    // Set after the widgets exist, because layoutHeader reads most of them without a null check.
    root->setLayout([this] { layoutHeader(); });
    setView(root);
}

void HelperDefaultBlockVC::viewDidLoad()
{
    // Has to be set before the call below, which passes its argument to the indicator but leaves
    // the title and the badge to read this flag.
    m_isScanning = true;
    updateScanningState(true);

    m_featureInfoText.clear();
    m_featureInfoLabel->setAttributedStringValue({});
    reloadListTable(*m_tableView, *m_listConfigurator);

    m_root->setBackgroundColor(color(FigmaColor::helper_row_bg_state));
    m_root->setBorderColor(color(FigmaColor::helper_row_stroke_state));
    m_root->setCornerRadius(8);

    m_badgeContainer->setBackgroundColor(color(FigmaColor::other_green));
    // Half the badge's height of 18, which makes its ends round.
    m_badgeContainer->setCornerRadius(9);
    m_badgeContainer->setBorderColor(QColor(Qt::transparent));
    m_badgeContainer->setVisible(false);
    m_hideNewLabelBtn->setVisible(false);

    m_hideNewLabelBtn->setUseCursor(Qt::PointingHandCursor);

    // Comes before setExpanded, because the collapsed height includes the separator's thickness.
    updateSeparatorThickness();
    m_separator->setBackgroundColor(color(FigmaColor::helper_row_stroke_state));

    setExpanded(false, false);

    m_actionButton->setVisible(false);
    m_actionBtnLeadingConstraintActive = false;

    // The notification's block runs on the main queue and may come up after the controller is
    // gone, so it holds it weakly.
    QPointer<HelperDefaultBlockVC> self(this);
    m_activeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationActivation::didBecomeActiveNotification, {},
        [self](const platform::Notification &) {
            if (self)
                self->didBecomeActive();
        },
        platform::DispatchQueue::main());
    layoutHeader();
}

void HelperDefaultBlockVC::setListConfigurator(ListConfigurator *configurator)
{
    // The configurator is not owned. It has to outlive its use here, or be replaced first; null
    // brings back the empty one.
    m_listConfigurator = configurator ? configurator : &m_emptyConfigurator;
    // Before the view is built there is nothing to reload; viewDidLoad fills the table from
    // whatever is set by then.
    if (m_tableView)
        reloadListTable(*m_tableView, *m_listConfigurator);
}

// --- states --------------------------------------------------------------------------------------

void HelperDefaultBlockVC::setBlockType(HelperFeature feature)
{
    (void)view();
    // Stored first, since updateTitle does nothing while no type is set.
    m_blockType = feature;
    updateTitle();
    const FeatureLook look = lookOf(feature);
    // The arrow alone shows on the expand button: it is named by the feature it opens.
    m_expandCollapseBtn->setAccessibleName(look.title);
    m_iconImgView->setImage(namedImage(look.icon));
    m_descriptionLabel->setAttributedStringValue(
        styled(look.description, FigmaTextStyle::body_200, FigmaColor::helper_text_row_title, TextAlignment::left));
    layoutHeader();
}

void HelperDefaultBlockVC::updateScanningState(bool scanning)
{
    (void)view();
    // Switched off first, so that a repeated call with true goes from off to on again, as when the
    // block reappears during a scan.
    m_progressIndicator->setAnimate(false);
    m_progressIndicator->setAnimate(scanning);
    // The indicator and the info text share the place left of the arrow, so exactly one of them is
    // shown.
    m_progressIndicator->setVisible(scanning);
    m_featureInfoLabel->setVisible(!scanning);
    // Only a scan that starts with an empty list closes and disables the block; a rescan with rows
    // leaves an open list open. The end of a scan does not enable it again here: setFeatureInfo
    // does, when its result is not empty.
    if (scanning && m_listConfigurator->numberOfItems() == 0) {
        m_isDisabled = true;
        setExpanded(false, true);
        m_expandCollapseBtn->setEnabled(!m_isDisabled);
        updateTitle();
    }
    updateTitle();
    updateBadge();
}

void HelperDefaultBlockVC::setFeatureInfo(const QString &text, bool isEmpty)
{
    (void)view();
    m_featureInfoText = text;
    m_featureInfoEmpty = isEmpty;
    m_featureInfoLabel->setAttributedStringValue(styled(text, FigmaTextStyle::body_302,
                                                        isEmpty ? FigmaColor::helper_text_disable : FigmaColor::helper_text_row_title,
                                                        TextAlignment::left));
    // Set before setExpanded, which picks the arrow image by this flag.
    m_isDisabled = isEmpty;
    // Never opens a closed block: an open one stays open and gets the height for its present rows,
    // and an empty result closes it.
    setExpanded(!isEmpty && m_isExpanded, true);
    m_expandCollapseBtn->setEnabled(!m_isDisabled);
    updateTitle();
    layoutHeader();
}

void HelperDefaultBlockVC::showActionButton(const QString &title, std::function<void()> action)
{
    (void)view();
    m_actionButton->setTitle(title);
    m_actionButton->setVisible(true);
    // Makes layoutHeader reserve room for the button; visibility alone would leave the description
    // running beneath it.
    m_actionBtnLeadingConstraintActive = true;
    m_actionBtnBlock = std::move(action);
    layoutHeader();
}

double HelperDefaultBlockVC::blockHeight(bool expanded) const
{
    if (expanded) {
        // An empty list still takes the height of one row, and a list longer than maxVisibleRows
        // scrolls. With rows of 40 points, 0 or 1 items give 40 for the list part.
        const qsizetype rows = std::clamp<qsizetype>(m_listConfigurator->numberOfItems(), 1, maxVisibleRows);
        return m_listConfigurator->rowHeight() * double(rows) + scrollViewTopConstant + listBottomInset;
    }
    // Closed, the panel ends with the separator. The table is not hidden; the root's height alone
    // cuts it off.
    return m_separatorHeight + separatorTopConstant;
}

void HelperDefaultBlockVC::setExpanded(bool expanded, bool animated)
{
    (void)view();
    const bool old = m_isExpanded;
    m_isExpanded = expanded;
    // The listener is told on every call with true, even when the block was open already, as
    // setFeatureInfo may cause.
    if (expanded)
        if (const auto listener = m_listener.lock())
            listener->onBlockExpanded();
    applyHeight(blockHeight(expanded), animated);
    if (m_isDisabled)
        m_arrowImageName = expanded ? QStringLiteral("expanded_icon_disabled") : QStringLiteral("collapsed_icon_disabled");
    else
        m_arrowImageName = expanded ? QStringLiteral("expanded_icon") : QStringLiteral("collapsed_icon");
    m_expandCollapseIcon->setImage(namedImage(m_arrowImageName));
    // Only a real opening with new items moves the list to its top; a repeated call leaves the
    // user's scroll position alone.
    if (!old && expanded && m_newCount > 0)
        m_tableView->scrollToTop();
}

void HelperDefaultBlockVC::applyHeight(double height, bool animated)
{
    m_heightConstant = height;
    // Widget heights are whole, and halves round up: 60.5 becomes 61. The exact value stays in
    // m_heightConstant.
    const int target = int(std::lround(height));
    // An animation still running would go on setting its own heights over the new one. stop()
    // merely schedules its deletion, so it is deleted here at once.
    if (m_heightAnimation) {
        m_heightAnimation->stop();
        delete m_heightAnimation;
    }
    // An unchanged height brings no resize, so the header is laid out explicitly on this path.
    if (!animated || m_root->height() == target) {
        m_root->setFixedHeight(target);
        layoutHeader();
        return;
    }
    auto *animation = new QVariantAnimation(m_root);
    animation->setDuration(int(expandAnimationMs));
    // Starts from the height of the moment. A closing turned round at 120 points grows again from
    // 120, without a jump.
    animation->setStartValue(m_root->height());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, m_root, [root = m_root](const QVariant &value) {
        if (root)
            root->setFixedHeight(value.toInt());
    });
    m_heightAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HelperDefaultBlockVC::updateTitle()
{
    if (!m_blockType || !m_titleLabel)
        return;
    // A first scan disables an empty block, but its title keeps the normal colour until the scan
    // is over.
    const bool greyed = m_isDisabled && !m_isScanning;
    m_titleLabel->setAttributedStringValue(styled(lookOf(*m_blockType).title, FigmaTextStyle::body_302,
                                                  greyed ? FigmaColor::helper_text_disable : FigmaColor::helper_text_row_title,
                                                  TextAlignment::left));
    layoutHeader();
}

void HelperDefaultBlockVC::updateBadge()
{
    if (!m_badgeContainer)
        return;
    // A count is held back during a scan and appears with the first update after it.
    const bool hidden = m_newCount == 0 || m_isScanning;
    m_badgeContainer->setVisible(!hidden);
    m_hideNewLabelBtn->setVisible(!hidden);
    m_titleToBadgeHorizontalConstraintActive = !hidden;
    m_badgeLabel->setAttributedStringValue(styled(QStringLiteral("+") + QString::number(m_newCount), FigmaTextStyle::body_303,
                                                  FigmaColor::button_labelnew_txt, TextAlignment::center));
    layoutHeader();
}

void HelperDefaultBlockVC::setNewCount(qint64 count)
{
    (void)view();
    const qint64 old = m_newCount;
    m_newCount = count;
    updateBadge();
    // The tracker lives only while there are new items. It is made when the count leaves 0 and
    // dropped when it returns there; a change from 3 to 5 keeps the same one, and with it any
    // scroll in progress.
    if (old > 0 && count == 0)
        m_tracker.reset();
    if (old == 0 && count > 0 && !m_tracker)
        m_tracker = std::make_unique<ScrolledRowsTracker>(m_tableView, this);
}

void HelperDefaultBlockVC::listSizeDidChange()
{
    // A closed block's height does not depend on its rows, and blockHeight counts them afresh when
    // it opens.
    if (m_isExpanded)
        applyHeight(blockHeight(true), false);
}

void HelperDefaultBlockVC::rowsDidScrollOut(const std::set<int> &rows)
{
    if (const auto listener = m_listener.lock())
        listener->onRowsScrolledOut(rows);
}

// --- actions -------------------------------------------------------------------------------------

void HelperDefaultBlockVC::onExpandCollapseBtnPressed()
{
    if (!m_expandCollapseBtn->isEnabled())
        return;
    setExpanded(!m_isExpanded, true);
}

void HelperDefaultBlockVC::onHideAllNewLabelsPressed()
{
    if (const auto listener = m_listener.lock())
        listener->onHideAllNewLabels();
}

void HelperDefaultBlockVC::onLaunchButtonPressed()
{
    // Runs a copy, so the action may replace m_launchAction while it runs.
    if (const std::function<void()> action = m_launchAction)
        action();
}

void HelperDefaultBlockVC::actionBtnPressed()
{
    QPointer<HelperDefaultBlockVC> self(this);
    // The action runs on the next turn of the main queue, after the press has been handled. It may
    // destroy the controller, hence the second check of self below.
    platform::DispatchQueue::main().async([self] {
        if (!self)
            return;
        if (const std::function<void()> block = self->m_actionBtnBlock)
            block();
        if (self && self->m_actionButton)
            self->m_actionButton->updateTrackingAreas();
    });
}

void HelperDefaultBlockVC::didBecomeActive()
{
    // The pointer may have moved while the application was inactive.
    if (m_actionButton)
        m_actionButton->updateTrackingAreas();
}

void HelperDefaultBlockVC::onScreenChanged()
{
    // Changes before the block has first appeared in a window are ignored; viewDidAppear computes
    // the thickness itself.
    if (!m_subscribedOnScreenChanges)
        return;
    updateSeparatorThickness();
    adjustColumnWidths();
}

void HelperDefaultBlockVC::adjustColumnWidths()
{
    // An unset preference reads as an empty string and also leaves the columns alone.
    if (platform::UserDefaults::standard()->value(QStringLiteral("AppleShowScrollBars")).toString() != QLatin1String("Always"))
        return;
    QPointer<QTableView> table(m_tableView);
    // The width is read one turn later, when layout work already under way has finished, and the
    // table may be gone by then.
    platform::DispatchQueue::main().async([table] {
        if (!table || !table->model())
            return;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            table->setColumnWidth(column, table->width());
    });
}

double HelperDefaultBlockVC::separatorThickness(std::optional<double> devicePixelRatio)
{
    // At a ratio of 2 half a point is one device pixel; at 1 the line needs a whole point. An
    // unknown ratio counts as high.
    return !devicePixelRatio || *devicePixelRatio > 1.0 ? 0.5 : 1.0;
}

void HelperDefaultBlockVC::updateSeparatorThickness()
{
    // Stays empty only when neither the window nor the application has a screen.
    std::optional<double> ratio;
    if (QWidget *window = m_root ? m_root->window() : nullptr; window && window->screen())
        ratio = window->screen()->devicePixelRatio();
    else if (const QScreen *primary = QGuiApplication::primaryScreen())
        ratio = primary->devicePixelRatio();
    const double thickness = separatorThickness(ratio);
    const bool changed = thickness != m_separatorHeight;
    m_separatorHeight = thickness;
    m_root->setBorderWidth(thickness);
    // Only the closed height contains the thickness, so an open block needs no new height.
    if (changed && !m_isExpanded)
        applyHeight(blockHeight(false), false);
    layoutHeader();
}

void HelperDefaultBlockVC::viewDidAppear()
{
    // Repeats the current state to restart the indicator's animation after the block was hidden.
    updateScanningState(m_isScanning);
    if (!m_subscribedOnScreenChanges && m_root && windowOf(m_root))
        m_subscribedOnScreenChanges = true;
    updateSeparatorThickness();
}

void HelperDefaultBlockVC::viewWillDisappear()
{
    if (const auto listener = m_listener.lock())
        listener->onBlockViewWillDisappear();
}

// --- layout --------------------------------------------------------------------------------------

void HelperDefaultBlockVC::layoutHeader()
{
    if (!m_root || !m_titleLabel)
        return;
    // The block asks for the width its description needs whole, beside the action button when
    // that shows, so the window widens rather than cut it (a narrower block still ends it with
    // "…"). Asked first: a block that grows lays itself out again at once.
    const int actionWidth = std::max(kBlockActionWidth, m_actionButton->sizeHint().width());
    StyledTextLayout naturalDescription(m_descriptionLabel->attributedStringValue());
    naturalDescription.layout(0);
    // A description 200.3 wide counts as 201 and asks for 40 + 201 + 12 = 253; an action button of
    // 100 adds 106.
    m_root->setMinimumWidth(kBlockTitleLeft + int(std::ceil(naturalDescription.size().width()))
                            + (m_actionBtnLeadingConstraintActive ? 6 + actionWidth : 0) + kBlockSide);
    const int w = m_root->width();
    m_iconImgView->setGeometry(kBlockSide, kBlockRowOneTop, kBlockIconSize, kBlockIconSize);

    const QSize title = m_titleLabel->sizeHint();
    // Items are centred on the row: a title 16 high starts at 10 + 2 = 12. A taller item, such as
    // the arrow button of 24, starts above the row, at 8.
    m_titleLabel->setGeometry(kBlockTitleLeft, kBlockRowOneTop + (kBlockRowOneHeight - title.height()) / 2, title.width(), title.height());
    // Covers icon and title as one click area. For a title 100 wide it is 28 + 100 = 128 wide and
    // ends where the title does, at 140.
    m_launchButton->setGeometry(kBlockSide, kBlockRowOneTop, kBlockTitleLeft - kBlockSide + title.width(), kBlockRowOneHeight);

    const QSize badgeText = m_badgeLabel->sizeHint();
    // Six points on each side of the text, but never narrower than high: a text of 5 gives 18, one
    // of 14 gives 26.
    const int badgeWidth = std::max(kBlockBadgeHeight, badgeText.width() + 12);
    const int badgeLeft = kBlockTitleLeft + title.width() + kBlockBadgeGap;
    m_badgeContainer->setGeometry(badgeLeft, kBlockRowOneTop + (kBlockRowOneHeight - kBlockBadgeHeight) / 2, badgeWidth, kBlockBadgeHeight);
    // Relative to the badge container, the label's parent, unlike the positions around it.
    m_badgeLabel->setGeometry((badgeWidth - badgeText.width()) / 2, (kBlockBadgeHeight - badgeText.height()) / 2, badgeText.width(),
                              badgeText.height());
    m_hideNewLabelBtn->setGeometry(m_badgeContainer->geometry());

    // In a block 400 wide the arrow button starts at 364, and the info text and the indicator both
    // end at 360.
    const int expandLeft = w - kBlockSide - kBlockExpandSize;
    m_expandCollapseBtn->setGeometry(expandLeft, kBlockRowOneTop + (kBlockRowOneHeight - kBlockExpandSize) / 2, kBlockExpandSize, kBlockExpandSize);
    m_expandCollapseIcon->setGeometry(0, 0, kBlockExpandSize, kBlockExpandSize);

    const QSize info = m_featureInfoLabel->sizeHint();
    const int infoRight = expandLeft - 4;
    m_featureInfoLabel->setGeometry(infoRight - info.width(), kBlockRowOneTop + (kBlockRowOneHeight - info.height()) / 2, info.width(),
                                    info.height());
    m_progressIndicator->setGeometry(infoRight - kBlockIndicatorSize, kBlockRowOneTop + (kBlockRowOneHeight - kBlockIndicatorSize) / 2,
                                     kBlockIndicatorSize, kBlockIndicatorSize);

    int descriptionRight = w - kBlockSide;
    if (m_actionBtnLeadingConstraintActive) {
        const int actionLeft = w - kBlockSide - actionWidth;
        m_actionButton->setGeometry(actionLeft, kBlockDescriptionTop + (kBlockDescriptionHeight - kBlockActionHeight) / 2, actionWidth,
                                    kBlockActionHeight);
        descriptionRight = actionLeft - 6;
    }
    // At 400 wide the description gets 348 points, or 242 beside an action button of 100. The
    // lower bound of 1 keeps the width positive in a very narrow block.
    const int descriptionWidth = std::max(1, descriptionRight - kBlockTitleLeft);
    if (m_descriptionWidth != descriptionWidth) {
        m_descriptionWidth = descriptionWidth;
        // Has to precede the size hint below, whose height is asked for with this width in place.
        m_descriptionLabel->setPreferredMaxLayoutWidth(descriptionWidth);
    }
    const int descriptionHeight = m_descriptionLabel->sizeHint().height();
    m_descriptionLabel->setGeometry(kBlockTitleLeft, kBlockDescriptionTop + (kBlockDescriptionHeight - descriptionHeight) / 2,
                                    descriptionWidth, descriptionHeight);

    const int separatorTop = int(separatorTopConstant);
    // Geometry is whole, so a thickness of 0.5 still gets a view 1 high.
    const int separatorThickness = std::max(1, int(std::ceil(m_separatorHeight)));
    const int separatorInset = separatorInsetInRoundedPanel(m_root->cornerRadius(), m_root->height() - separatorTop - separatorThickness);
    m_separator->setGeometry(separatorInset, separatorTop, std::max(0, w - 2 * separatorInset), separatorThickness);
    const int listTop = int(scrollViewTopConstant);
    // Always the open height, even while the block is closed or moving, so the rows keep their
    // layout during the animation and are merely uncovered.
    const int listHeight = std::max(0, int(std::lround(blockHeight(true) - scrollViewTopConstant - listBottomInset)));
    m_tableView->setGeometry(0, listTop, w, listHeight);
}

ListConfigurator *HelperDefaultBlockVC::listConfigurator() const
{
    return m_listConfigurator;
}

// Null while there are no new items. The pointer becomes invalid when setNewCount brings the count
// back to 0, so it should not be kept.
ScrolledRowsTracker *HelperDefaultBlockVC::tracker() const
{
    return m_tracker.get();
}

// This accessor and those after it do not build the view, unlike the setters; the widgets they
// return belong to the view tree, not to the caller.
ColoredView *HelperDefaultBlockVC::rootView() const
{
    return m_root;
}

QTableView *HelperDefaultBlockVC::tableView() const
{
    return m_tableView;
}

TQTextField *HelperDefaultBlockVC::titleLabel() const
{
    return m_titleLabel;
}

TQTextField *HelperDefaultBlockVC::descriptionLabel() const
{
    return m_descriptionLabel;
}

TQTextField *HelperDefaultBlockVC::featureInfoLabel() const
{
    return m_featureInfoLabel;
}

PGProgressIndicator *HelperDefaultBlockVC::progressIndicator() const
{
    return m_progressIndicator;
}

HelperSectionActionButton *HelperDefaultBlockVC::actionButton() const
{
    return m_actionButton;
}

Button *HelperDefaultBlockVC::expandCollapseBtn() const
{
    return m_expandCollapseBtn;
}

ColoredView *HelperDefaultBlockVC::separator() const
{
    return m_separator;
}

TQTextField *HelperDefaultBlockVC::badgeLabel() const
{
    return m_badgeLabel;
}

} // namespace purgo::helper
