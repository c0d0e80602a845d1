#include "screens/main-window-list/ApplicationCellView.h"

#include "screens/details/RemainsOutlineCells.h"
#include "screens/main-window-controls/ListCompanionViews.h"
#include "engine/texts/AppsListLocalizable.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/ui-kit/views/OpaqueDrawingCache.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "engine/apps-model/AppSecurityState.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColourAttribute.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/animation/Animation.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/DateExtensions.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/ValueTracker.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QHash>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <array>

namespace purgo {

namespace {

AttributedString styled(const QString &text, FigmaColor colour, FigmaTextStyle style, TextAlignment alignment)
{
    // Names, dates and sizes are values, never markup.
    return MarkupStyleBridge::attributedString(colour, alignment, LineBreakMode::byTruncatingTail, std::nullopt, std::nullopt, style)
        ->convertString(MarkupStyleBridge::prepareString(text));
}

/// Places a one-line label in its 16-point slot; a font taller than the slot (as the substitute
/// fonts here are) grows the label around the slot's middle instead of cutting its descenders.
void placeLine(QWidget *label, double x, double top, double width)
{
    const int height = std::max(16, label->sizeHint().height());
    label->setGeometry(int(x), int(top) - (height - 16) / 2, int(width), height);
}

std::weak_ptr<AppsContainer> &oneClickItem()
{
    static std::weak_ptr<AppsContainer> item;
    return item;
}

bool userFolderAccessible()
{
    const auto &hook = AppsListHooks::shared().isUserFolderAccessibleCachedValue;
    return !hook || hook();
}

/// An application's icon as its cell shows it. Typing a query shows the same applications
/// again at every key, and reading an icon means reading its bundle's property list and image
/// file: the icons of the applications shown lately are kept. An entry holds its application
/// weakly, so that another one made at the address of a freed one is not taken for it. Main
/// thread.
QImage applicationIcon(const AppsContainerPtr &item)
{
    struct Shown
    {
        std::weak_ptr<AppsContainer> item;
        QImage icon;
    };
    static QHash<const AppsContainer *, Shown> shown;
    constexpr qsizetype MostIcons = 256;
    if (const auto it = shown.constFind(item.get()); it != shown.cend() && it->item.lock() == item)
        return it->icon;
    if (shown.size() >= MostIcons)
        shown.clear();
    const QImage icon = item->getIcon();
    shown.insert(item.get(), Shown{item, icon});
    return icon;
}

QImage remainsIcon(bool selected)
{
    const QString name = selected ? QStringLiteral("remains_item_icon_active") : QStringLiteral("remains_item_icon");
    return namedImageOrDrawn(name, QSize(32, 32), [selected](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(appropriateAppearance_cgColor(color(selected ? FigmaColor::text_3 : FigmaColor::text_8)));
        p.drawRoundedRect(QRectF(5, 8, 22, 18), 3, 3);
        p.drawRoundedRect(QRectF(5, 5, 10, 5), 2, 2);
    });
}

/// The cell as one accessibility element whose children are the cell's own list, in its order;
/// a child without an interface of its own stays a null entry.
class CellAccessible final : public QAccessibleWidget
{
public:
    explicit CellAccessible(ApplicationCellView *cell) : QAccessibleWidget(cell, QAccessible::Cell) {}

    int childCount() const override { return int(cell()->accessibilityChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = cell()->accessibilityChildren();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(cell()->accessibilityChildren().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    ApplicationCellView *cell() const { return static_cast<ApplicationCellView *>(widget()); }
};

QAccessibleInterface *cellAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("purgo::ApplicationCellView"))
        return new CellAccessible(static_cast<ApplicationCellView *>(object));
    return nullptr;
}

void installCellAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(cellAccessibleFactory);
        return true;
    }();
    (void)installed;
}

/// The slide of the icon and texts when the check box comes or goes.
constexpr int checkboxSlideDuration = 300;
/// The room the check box takes in the row: its width and the gap after it.
constexpr double checkboxSlideDistance = 16 + 10;

} // namespace

/// The listener registrations of a cell, kept apart so the cell can be held weakly.
class ApplicationCellView::Links final : public AppsListItemViewListener, public ValueTrackerListener
{
public:
    explicit Links(ApplicationCellView *cell) : cell(cell) {}
    void applistItemParametersChanged() override
    {
        if (cell) {
            cell->updateExpandColapseButtonState();
            cell->updateSecurityState();
        }
    }
    void onValueTracker(ValueTracker &, double value) override
    {
        if (cell)
            cell->onMaxSizeWidth(value);
    }
    QPointer<ApplicationCellView> cell;
    platform::ObserverToken selectionToken;
    platform::ObserverToken oneClickToken;
    platform::ObserverToken ticksToken;
};

const std::shared_ptr<ValueTracker> &ApplicationCellView::sizeLabelMaxWidthTracker()
{
    static const std::shared_ptr<ValueTracker> tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

QString ApplicationCellView::OneClickUninstallAppItemChangedNotificationName()
{
    return QStringLiteral("OneClickUninstallAppItemChangedNotification");
}

void ApplicationCellView::setOneClickUninstallAppItem(const AppsContainerPtr &item)
{
    if (oneClickItem().lock() == item && (item || oneClickItem().expired()))
        return;
    oneClickItem() = item;
    platform::NotificationCenter::defaultCenter().post(OneClickUninstallAppItemChangedNotificationName());
}

QColor ApplicationCellView::selectedSizeColor()
{
    // Dark enough to read on the chosen row's light blue (5:1 on CAE5FF).
    return QColor(0xA8, 0x34, 0x3A);
}

ApplicationCellView::ApplicationCellView(bool groupItem, QWidget *parent)
    : TableCellViewWithTracking(parent), m_links(std::make_shared<Links>(this)), m_groupItem(groupItem)
{
    setObjectName(groupItem ? GroupItemIdentifier : Identifier);
    installCellAccessibility();
    m_iconView = new QLabel(this);
    m_iconView->setScaledContents(true);
    m_nameLabel = new TQTextField(this);
    m_dateLabel = new TQTextField(this);
    m_sizeLabel = new TQTextField(this);
    m_extraInfoLabel = new TQTextField(this);
    m_progressIndicator = new PGProgressIndicator(this);
    m_progressIndicator->resize(14, 14);
    m_badge = new Button(this);
    m_badge->setAttributedTitle(styled(AppsListLocalizable::newItemBadgeTitle(), FigmaColor::text_3, FigmaTextStyle::footnote_3,
                                       TextAlignment::center));
    m_badge->setHidden(true);
    // A click on the badge is a click on its row: the row is selected, which clears the mark
    // (`wasSelected`), instead of the badge taking the click and the row staying unselected.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_insecurityView = new QLabel(this);
    m_insecurityView->setScaledContents(true);
    m_insecurityView->setHidden(true);
    m_insecurityHover = m_insecurityView;
    m_insecurityView->setAttribute(Qt::WA_Hover);
    m_insecurityView->installEventFilter(this);

    connect(m_badge, &Button::activated, this, &ApplicationCellView::newImageClick);
    auto &center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<Links> links = m_links;
    const auto refresh = [links](const platform::Notification &) {
        if (const auto l = links.lock(); l && l->cell)
            l->cell->updateSizeColor();
    };
    m_links->selectionToken = center.addObserver(QStringLiteral("AppItemSelectionDidChangedNotificationName"), {}, refresh);
    m_links->oneClickToken = center.addObserver(OneClickUninstallAppItemChangedNotificationName(), {}, refresh);
    m_links->ticksToken = center.addObserver(AppNotification::ItemSelectionChangedNotificationName(), {},
                                             [links](const platform::Notification &) {
                                                 if (const auto l = links.lock(); l && l->cell)
                                                     l->cell->updateCheckbox();
                                             });
    sizeLabelMaxWidthTracker()->registerListener(m_links);
    resize(360, groupItem ? 48 : 66);
}

ApplicationCellView::~ApplicationCellView()
{
    if (const AppsContainerPtr old = m_appItem.lock())
        old->removeViewListener(m_links);
}

bool ApplicationCellView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_insecurityHover && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        hoverChanged(event->type() == QEvent::Enter);
    return TableCellViewWithTracking::eventFilter(watched, event);
}

void ApplicationCellView::hoverChanged(bool inside)
{
    const AppsContainerPtr item = m_appItem.lock();
    if (!m_delegate || !item)
        return;
    if (inside)
        m_delegate->applicationCellViewHoverInAppItem(*this, item);
    else
        m_delegate->applicationCellViewHoverOutAppItem(*this, item);
}

void ApplicationCellView::displayAppsContainer(const AppsContainerPtr &item, bool isLeftOvers)
{
    m_isLeftOvers = isLeftOvers;
    if (m_isCheckboxVisible && !m_checkbox)
        makeCheckbox();
    if (const AppsContainerPtr old = m_appItem.lock(); old && old != item)
        old->removeViewListener(m_links);
    m_appItem = item;
    if (!item)
        return;
    item->addViewListener(m_links);
    m_yCenter = item->isLastInGroupContainer() ? -lastCellInGroupVerticalCorection / 2 : 0;

    // The parts below each lay the cell out again as they change; laid out once at the end, the
    // places are the same.
    m_layoutDeferred = true;
    m_badge->setHidden(!item->isNewest());
    updateLabels();
    updateIcon(true);
    const auto container = item->dependenciesContainer();
    m_checkboxEnabled = container && container->isCanChangeSelection();
    if (m_checkbox)
        m_checkbox->setEnabled(m_checkboxEnabled);
    updateCheckbox();
    onSelectedAppItemDidChanged();
    updateExpandColapseButtonState();
    updateSecurityState();
    m_layoutDeferred = false;
    layoutContent();
}

void ApplicationCellView::refreshShownValues()
{
    const bool sizeShown = !m_sizeLabel->isHidden();
    const QString size = m_sizeText.value;
    updateLabels();
    if (sizeShown != !m_sizeLabel->isHidden() || size != m_sizeText.value)
        layoutContent();
}

void ApplicationCellView::updateLabels()
{
    const AppsContainerPtr item = m_appItem.lock();
    if (!item)
        return;
    setStyledText(m_nameLabel, m_nameText, item->displayName(), int(FigmaColor::text_5), int(FigmaTextStyle::footnote_2), TextAlignment::left);
    m_nameLabel->setToolTip(item->displayName());

    const std::optional<QDateTime> lastUse = item->getLastAccessDate();
    const QString date = lastUse ? DateExtra::localizedShortStringDate(*lastUse) : QString();
    m_dateLabel->setHidden(date.isEmpty());
    setStyledText(m_dateLabel, m_dateText, date, int(FigmaColor::text_8), int(FigmaTextStyle::footnote_1), TextAlignment::left);

    const auto container = item->dependenciesContainer();
    const bool calculated = container && container->isSizeCalculated();
    const bool accessible = userFolderAccessible();
    m_sizeLabel->setHidden(!calculated || !accessible);
    if (calculated && accessible)
        m_progressIndicator->stopAnimation();
    else if (!calculated && accessible)
        m_progressIndicator->startAnimation();
    else
        m_progressIndicator->stopAnimation();
    updateSizeColor();

    QString extra;
    FigmaColor extraColour = FigmaColor::text_6;
    if (item->isGroupContainer()) {
        if (calculated)
            extra = AppsListLocalizable::applicationsCountString(int(item->displayCountOfChildren()));
    } else if (!item->isLeftover()) {
        const auto permissions = item->permissionsItem();
        const auto info = permissions ? permissions->permissions() : nullptr;
        if (info && info->permissionsAmount() >= 1) {
            extra = AppsListLocalizable::permissionsAmountLabelWithPermissionsAmount(int(info->permissionsAmount()));
            extraColour = FigmaColor::other_permission_label;
        }
    }
    m_extraInfoLabel->setHidden(extra.isEmpty());
    setStyledText(m_extraInfoLabel, m_extraText, extra, int(extraColour), int(FigmaTextStyle::footnote_1), TextAlignment::right);
    m_extraInfoLabel->setToolTip(extra);
}

void ApplicationCellView::setStyledText(TQTextField *label, StyledLabelText &last, const QString &value, int colour, int style,
                                       TextAlignment alignment)
{
    // The label takes a text equal to its own without laying it out again.
    restyle(last, value, colour, style, alignment);
    label->setAttributedStringValue(last.made);
}

void ApplicationCellView::restyle(StyledLabelText &last, const QString &value, int colour, int style, TextAlignment alignment)
{
    const int appearance = int(AppAppearance::resolving());
    const bool interpolation = MarkupStyleBridge::useSystemFontInterpolation();
    if (last.value == value && last.colour == colour && last.style == style && last.alignment == alignment && last.appearance == appearance
        && last.interpolation == interpolation)
        return;
    last = StyledLabelText{value, colour, style, alignment, appearance, interpolation,
                           styled(value, FigmaColor(colour), FigmaTextStyle(style), alignment)};
}

void ApplicationCellView::updateSizeColor()
{
    const AppsContainerPtr item = m_appItem.lock();
    const auto container = item ? item->dependenciesContainer() : nullptr;
    const QString size = container ? StringFileSize::convertToStringFromFileSize(std::uint64_t(std::max<std::int64_t>(0, container->getTotalSize()))) : QString();
    // The label shows the styled size in the colour below only: it is given that one text, so
    // that a label whose text and colour stay the same is not laid out again.
    restyle(m_sizeText, size, int(m_isSelected ? FigmaColor::text_3 : FigmaColor::text_6), int(FigmaTextStyle::footnote_2),
            TextAlignment::right);
    // The fixed size colours are the light rows' own; on a dark row the size reads in the
    // catalogue's text colour, or a lighter red when the user chose the row, and a switch of
    // appearance recolours it when it draws.
    const DynamicColor sizeColour = isUserSelectedCell()
        ? DynamicColor(selectedSizeColor(), QColor(0xF4, 0x8A, 0x8F))
        : DynamicColor(QColor(95, 97, 102), color(m_isSelected ? FigmaColor::text_3 : FigmaColor::text_6).dark());
    AttributedString shown = m_sizeText.made;
    addAttribute(shown, TextAttribute::foregroundColor, colourAttribute(sizeColour));
    m_sizeLabel->setTextColor(std::nullopt);
    m_sizeLabel->setAttributedStringValue(shown);
    layoutContent();
}

void ApplicationCellView::updateIcon(bool force)
{
    const AppsContainerPtr item = m_appItem.lock();
    if (!item)
        return;
    // The label keeps the picture of the image it showed last: the same image (the same cache
    // key, so the same pixels) in the same place is not converted again.
    const auto show = [this](const QImage &image, bool remains) {
        if (m_shownIcon && m_shownIcon->key == image.cacheKey() && m_shownIcon->remains == remains)
            return;
        m_iconView->setScaledContents(!remains);
        if (remains)
            m_iconView->setAlignment(Qt::AlignCenter);
        m_iconView->setPixmap(QPixmap::fromImage(image));
        m_shownIcon = ShownIcon{image.cacheKey(), remains};
    };
    if (item->isLeftover())
        show(remainsIcon(m_isSelected), true);
    else if (force)
        show(applicationIcon(item), false);
}

CheckboxWithAccentBackground *ApplicationCellView::makeCheckbox()
{
    // The box shows in expert mode and on the remains screen only: a cell makes it when it is
    // first shown (or asked for), below the other parts as if made first, in the state it would
    // have had all along.
    m_checkbox = makeRemainsCheckbox(this);
    m_checkbox->lower();
    // Made with the "checkbox1" picture (or its drawn stand-in when there is none) in the on
    // state, which is what `updateCheckbox` would give it again.
    m_cachedOnCheckboxImageName = QStringLiteral("checkbox1");
    connect(m_checkbox, &Button::activated, this, &ApplicationCellView::checkboxClicked);
    m_checkbox->setHidden(!m_isCheckboxVisible);
    m_checkbox->setEnabled(m_checkboxEnabled);
    m_checkbox->updateWithEmphasizeState(m_isSelected);
    updateCheckbox();
    layoutContent();
    return m_checkbox;
}

CheckboxWithAccentBackground *ApplicationCellView::checkbox() const
{
    return m_checkbox ? m_checkbox : const_cast<ApplicationCellView *>(this)->makeCheckbox();
}

void ApplicationCellView::updateCheckbox()
{
    if (!m_checkbox)
        return; // made with the model's state when it is needed
    const AppsContainerPtr item = m_appItem.lock();
    const auto container = item ? item->dependenciesContainer() : nullptr;
    int state = container ? container->getRemoveState() : 0;
    QString onImage = QStringLiteral("checkbox1");
    if (state == -1 && m_host && m_host->nextActionIsDeselectForContainer(item)) {
        onImage = QStringLiteral("checkbox2");
        state = 1;
    }
    if (onImage != m_cachedOnCheckboxImageName) {
        const QImage image = namedImage(onImage);
        if (!image.isNull())
            m_checkbox->setImage(image, ControlStateValue::on, false);
        m_cachedOnCheckboxImageName = onImage;
    }
    m_checkbox->setNewState(state == -1 ? ControlStateValue::mixed : state == 1 ? ControlStateValue::on : ControlStateValue::off);
}

void ApplicationCellView::checkboxClicked()
{
    if (!m_delegate || !m_delegate->applicationCellViewPerformSelectAction(*this))
        updateCheckbox();
}

void ApplicationCellView::newImageClick()
{
    m_badge->setHidden(true);
    if (const AppsContainerPtr item = m_appItem.lock())
        item->setIsNewest(false);
    layoutContent();
}

void ApplicationCellView::onSelectedAppItemDidChanged()
{
    setOneClickUninstallAppItem(m_host && m_host->isApplicationsOnScreen() ? m_host->getSelectedAppItem() : nullptr);
    updateSizeColor();
}

bool ApplicationCellView::isUserSelectedCell() const
{
    const AppsContainerPtr item = m_appItem.lock();
    return item && m_host && m_host->getSelectedAppItem() == item;
}

QWidget *ApplicationCellView::getSecurityPopoverOwnerView() const
{
    return m_insecurityView;
}

void ApplicationCellView::setIsCheckboxVisible(bool visible, bool animated)
{
    if (visible == m_isCheckboxVisible)
        return;
    // A box not made yet stands for one shown while the cell is to show it.
    const bool wasHidden = m_checkbox ? m_checkbox->isHidden() : !m_isCheckboxVisible;
    m_isCheckboxVisible = visible;
    if (visible && !m_checkbox)
        makeCheckbox();
    if (m_checkbox)
        m_checkbox->setHidden(!visible);
    if (wasHidden != !visible)
        postAccessibilityLayoutChanged();

    // A slide already running ends where it is; the new one starts from the content's place now.
    const double from = (m_slide ? m_slideOffset : 0.0) + (visible ? -checkboxSlideDistance : checkboxSlideDistance);
    if (m_slide)
        m_slide->stop();
    if (m_checkbox)
        m_checkbox->setGraphicsEffect(nullptr);
    if (!animated) {
        m_slideOffset = 0;
        layoutContent();
        return;
    }
    m_slideOffset = from;
    QGraphicsOpacityEffect *fade = nullptr;
    if (visible) {
        fade = new QGraphicsOpacityEffect(m_checkbox);
        fade->setOpacity(0.0);
        m_checkbox->setGraphicsEffect(fade);
    }
    layoutContent();
    auto *slide = new QVariantAnimation(this);
    slide->setDuration(checkboxSlideDuration);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setStartValue(from);
    slide->setEndValue(0.0);
    const QPointer<QGraphicsOpacityEffect> fadeRef = fade;
    connect(slide, &QVariantAnimation::valueChanged, this, [this, from, fadeRef](const QVariant &value) {
        m_slideOffset = value.toDouble();
        if (fadeRef)
            fadeRef->setOpacity(1.0 - m_slideOffset / from);
        layoutContent();
    });
    connect(slide, &QVariantAnimation::finished, this, [this] {
        m_slideOffset = 0;
        if (m_checkbox)
            m_checkbox->setGraphicsEffect(nullptr);
        layoutContent();
    });
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

QList<QWidget *> ApplicationCellView::accessibilityChildren() const
{
    QList<QWidget *> children;
    if (m_isCheckboxVisible)
        children.append(checkbox());
    children.append(m_iconView);
    const bool disclosure = m_disclosure && !m_disclosure->isHidden();
    if (disclosure)
        children.append(m_disclosure);
    children.append({m_nameLabel, m_sizeLabel, m_dateLabel});
    if (disclosure)
        children.append(m_extraInfoLabel);
    return children;
}

void ApplicationCellView::postAccessibilityLayoutChanged()
{
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void ApplicationCellView::setBackgroundStyle(BackgroundStyle)
{
    TableCellViewWithTracking::setBackgroundStyle(BackgroundStyle::normal);
    const bool selected = getRowViewSelectedState(this);
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    updateSizeColor();
    updateIcon(false);
    if (m_checkbox)
        m_checkbox->updateWithEmphasizeState(selected);
}

void ApplicationCellView::makeDisclosureButton()
{
    // Only a group's row shows the button: a cell makes it when it first shows a group.
    m_disclosure = makeRemainsDisclosureButton(this);
    m_disclosure->stackUnder(m_iconView); // where it stands when made with the other parts
    connect(m_disclosure, &CustomDisclosureButton::action, this, [this] {
        if (m_delegate)
            m_delegate->onApplicationCellViewShowHideButtonPressed(*this);
        updateExpandColapseButtonState();
    });
}

void ApplicationCellView::updateExpandColapseButtonState()
{
    const AppsContainerPtr item = m_appItem.lock();
    const bool group = item && item->isGroupContainer();
    if (group && !m_disclosure)
        makeDisclosureButton();
    const bool changed = group != m_isGroupContainer;
    m_isGroupContainer = group;
    if (m_disclosure) {
        m_disclosure->setIsExpanded(item && item->isExpanded());
        m_disclosure->setHidden(!m_isGroupContainer);
    }
    if (changed)
        postAccessibilityLayoutChanged();
    layoutContent();
}

void ApplicationCellView::updateSecurityState()
{
    const AppsContainerPtr item = m_appItem.lock();
    const auto info = item ? item->displayInfo() : nullptr;
    const std::int64_t state = info ? std::int64_t(info->securityState()) : 0;
    m_insecure = item && !item->isGroupContainer() && !item->isLeftover() && AppSecurityStateObjC::isInsecureFor(state);
    m_insecurityView->setHidden(!m_insecure);
    if (m_insecure)
        m_insecurityView->setPixmap(QPixmap::fromImage(AppSecurityStateObjC::warningImageFor(state)));
    layoutContent();
}

void ApplicationCellView::onMaxSizeWidth(double width)
{
    // The name column ends where the widest size of the remains list begins, and never moves back.
    const double needed = 12 + width + 30;
    if (needed > m_nameTrailing) {
        m_nameTrailing = needed;
        layoutContent();
    }
}

void ApplicationCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

void ApplicationCellView::layoutContent()
{
    if (m_layoutDeferred)
        return;
    const double w = width();
    const double midY = height() / 2.0 + m_yCenter;
    double x = contentsMargins().left() + CommonComponentsDrawer::tableViewBorderOffset + 12;
    if (m_isCheckboxVisible) {
        if (m_checkbox)
            m_checkbox->move(int(x), int(midY - 8));
        x += checkboxSlideDistance;
    }
    // During the check box's slide the left part stands off its place by the slide's offset.
    x += m_slideOffset;
    if (m_isGroupContainer) {
        if (m_disclosure)
            m_disclosure->setGeometry(int(x), int(midY - 8), 16, 16);
        x += 16 + 8;
    } else {
        x += m_groupItem ? 0 : 1;
    }
    const int iconSide = m_groupItem ? 24 : 32;
    m_iconView->setGeometry(int(x), int(midY - iconSide / 2.0), iconSide, iconSide);
    x += iconSide + 10;

    // Right side: size (or spinner), then the extra info and the warning icon to its left.
    double right = w - CommonComponentsDrawer::tableViewBorderOffset - 14;
    const int sizeWidth = m_sizeLabel->isHidden() ? 0 : m_sizeLabel->sizeHint().width();
    if (!m_sizeLabel->isHidden()) {
        placeLine(m_sizeLabel, right - sizeWidth, midY - 8, sizeWidth);
        if (m_isLeftOvers)
            sizeLabelMaxWidthTracker()->updateValue(sizeWidth);
    }
    m_progressIndicator->move(int(right - 14), int(midY - 7));
    double nameEnd = std::min(right - sizeWidth - 12, w - (m_isLeftOvers ? m_nameTrailing : 0));
    const bool hasDate = !m_dateLabel->isHidden();
    bool extraOnSecondLine = false;
    if (!m_extraInfoLabel->isHidden()) {
        // The name comes first: in a narrow row the label goes to the line below, after the date,
        // where it fits whole; only where it fits neither way does it give way to the name's own
        // width down to a third of the room, cut (its tooltip keeps the text) rather than laid
        // over the icon.
        const double room = std::max(0.0, nameEnd - x - 10 - (m_insecure ? 16 + 8 : 0));
        const double nameNeeds = m_nameLabel->sizeHint().width() + (m_badge->isHidden() ? 0 : m_badge->sizeHint().width() + 16);
        const double extraNeeds = m_extraInfoLabel->sizeHint().width();
        const double dateNeeds = hasDate ? m_dateLabel->sizeHint().width() + 10 : 0.0;
        // A group's count of applications says more than its date: where the two do not fit on
        // the line below together, the count takes it alone.
        const bool countBeforeDate = m_isGroupContainer && nameEnd - x >= extraNeeds;
        if (room - nameNeeds < extraNeeds && (nameEnd - x - dateNeeds >= extraNeeds || countBeforeDate)) {
            extraOnSecondLine = true;
            if (hasDate && nameEnd - x - dateNeeds < extraNeeds)
                m_dateLabel->setHidden(true);
            placeLine(m_extraInfoLabel, nameEnd - extraNeeds, midY + 2, int(extraNeeds));
        } else {
            const int extraWidth = int(std::clamp(room - nameNeeds, std::min(extraNeeds, room / 3), extraNeeds));
            placeLine(m_extraInfoLabel, nameEnd - extraWidth, midY - 8, extraWidth);
            nameEnd -= extraWidth + 10;
        }
    }
    if (m_insecure) {
        m_insecurityView->setGeometry(int(nameEnd - 16), int(midY - 8), 16, 16);
        nameEnd -= 16 + 8;
    }
    const bool twoLines = !m_dateLabel->isHidden() || extraOnSecondLine;
    const double nameY = twoLines ? midY - 17 : midY - 8;
    double nameWidth = std::max(0.0, nameEnd - x);
    if (!m_badge->isHidden()) {
        const double badgeWidth = m_badge->sizeHint().width() + 10;
        nameWidth = std::max(0.0, std::min(nameWidth - badgeWidth - 6, double(m_nameLabel->sizeHint().width())));
        m_badge->setGeometry(int(x + nameWidth + 6), int(nameY - 1), int(badgeWidth), 18);
    }
    placeLine(m_nameLabel, x, nameY, nameWidth);
    placeLine(m_dateLabel, x, midY + 2,
              std::max(0.0, (extraOnSecondLine ? m_extraInfoLabel->x() - 10.0 : nameEnd) - x));
}

namespace {

/// The pictures of the rows' backgrounds in the states and sizes met lately.
OpaqueDrawingCache &rowPictures()
{
    static OpaqueDrawingCache pictures;
    return pictures;
}

} // namespace

ApplicationCellView *ApplicationRowView::cellView() const
{
    for (QObject *child : children())
        if (auto *cell = qobject_cast<ApplicationCellView *>(child))
            return cell;
    return nullptr;
}

int ApplicationRowView::backgroundType() const
{
    const ApplicationCellView *cell = cellView();
    const AppsContainerPtr item = cell ? cell->appItem() : nullptr;
    if (!item)
        return 0;
    if (item->isGroupContainer())
        return item->isExpanded() && item->displayCountOfChildren() > 0 ? 1 : 0;
    if (item->isGroupContainerItem())
        return item->isLastInGroupContainer() ? 3 : 2;
    return 0;
}

void ApplicationRowView::setNextRowSelected(bool selected)
{
    if (selected != m_nextRowSelected) {
        m_nextRowSelected = selected;
        update();
    }
}

void ApplicationRowView::setEmphasized(bool emphasized)
{
    if (emphasized != m_emphasized) {
        m_emphasized = emphasized;
        update();
    }
}

void ApplicationRowView::drawRect(QPainter &painter, const QRectF &)
{
    const auto type = CellBackgroundType(backgroundType());
    const bool selected = isSelected();
    // The card's antialiased border costs most of a list's paint: the picture of each state is
    // drawn once and copied (the same pixels; see OpaqueDrawingCache). It depends on the state
    // and on the colours of both appearances and which of them each part resolves with.
    std::array<quint64, 6 + 2 * 5> key{};
    key[0] = quint64(type);
    key[1] = selected;
    key[2] = m_emphasized;
    key[3] = m_nextRowSelected;
    key[4] = quint64(AppAppearance::resolving());
    key[5] = quint64(AppAppearance::effective());
    const FigmaColor parts[] = {FigmaColor::bg_3, FigmaColor::stroke_1, FigmaColor::bg_4, FigmaColor::bg_6, FigmaColor::other_5};
    for (std::size_t index = 0; index < std::size(parts); ++index) {
        const DynamicColor colour = color(parts[index]);
        key[6 + 2 * index] = colour.light().rgba64();
        key[7 + 2 * index] = colour.dark().rgba64();
    }
    const QRectF bounds = rect();
    const bool emphasized = m_emphasized;
    const bool nextRowSelected = m_nextRowSelected;
    rowPictures().paint(painter, size(), QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(sizeof(quint64) * key.size())), [&](QPainter &p) {
        drawBackground(p, bounds, type, selected, emphasized, nextRowSelected);
    });
}

qint64 ApplicationRowView::pictureCopies()
{
    return rowPictures().copies();
}

void ApplicationRowView::drawBackground(QPainter &painter, const QRectF &bounds, CellBackgroundType type, bool selected,
                                       bool emphasized, bool nextRowSelected)
{
    const double border = CommonComponentsDrawer::tableViewBorderOffset;
    CommonComponentsDrawer::drawCellBackgroundInRect(painter, bounds, false, color(FigmaColor::bg_3), type);
    if (selected) {
        const DynamicColor fill = color(emphasized ? FigmaColor::bg_4 : FigmaColor::other_5);
        const EdgeInsets inset{3, border, 3, border};
        if (int(type) != 3) {
            CommonComponentsDrawer::drawCellBackgroundInRect(painter, bounds, color(FigmaColor::bg_3), type, inset,
                                                             color(FigmaColor::stroke_1), fill, emphasized);
        } else {
            CommonComponentsDrawer::drawCellBackgroundInRect(painter, bounds, color(FigmaColor::bg_3), type, inset,
                                                             color(FigmaColor::stroke_1), color(FigmaColor::bg_6), emphasized);
            const QRectF cover = emphasized ? QRectF(18.5, 0.5, bounds.width() - 37, bounds.height() - 13)
                                            : QRectF(19, 0, bounds.width() - 38, bounds.height() - 12);
            painter.fillRect(cover, appropriateAppearance_cgColor(fill));
        }
    }
    if ((int(type) == 1 || int(type) == 2) && !selected && !nextRowSelected) {
        const double left = int(type) == 2 ? 38 : 18;
        painter.fillRect(QRectF(left, bounds.height() - 1, bounds.width() - 18 - left, 1),
                         appropriateAppearance_cgColor(color(FigmaColor::stroke_1)));
    }
}

void ApplicationGroupRowView::drawRect(QPainter &painter, const QRectF &)
{
    CommonComponentsDrawer::drawSectionInRect(painter, rect(), color(FigmaColor::bg_3), color(FigmaColor::bg_5), color(FigmaColor::stroke_1),
                                              EdgeInsets{3, 0, 3, 0});
}

} // namespace purgo
