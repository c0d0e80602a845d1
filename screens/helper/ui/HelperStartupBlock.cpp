/*
 * Shows the startup programs in the helper as a table of rows with a switch each. The presenter's
 * infoDidChange hands the scanned controllers to the configurator, which builds the rows; a row
 * follows its controller through a listener and turns a click on the switch into a request to it.
 * From system version 13.0 on, a click on an application login item also leaves a note with the
 * configurator, which shows a popover once the controller has settled in the new state. Controller
 * notices pass through the main queue, so the views change a little later than the controller.
 */
#include "screens/helper/ui/HelperStartupBlock.h"

#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "engine/extensions/model/ExtItem.h"
#include "screens/extensions/LoginItemPopover.h"
#include "engine/helper/startup/HelperStartupItemsScanner.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "screens/helper/ui/HelperApplicationsBlocks.h"
#include "screens/helper/ui/PGLauncher.h"
#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/SystemUtilities.h"

#include <algorithm>

namespace purgo::helper {

namespace {

constexpr int kStartupIconLeft = 12;
constexpr int kStartupIconSize = 16;
// The icon ends at 12 + 16 = 28, which leaves a gap of 6 before the title.
constexpr int kStartupTitleLeft = 34;
constexpr int kStartupIndicatorSize = 14;
constexpr QSize kStartupSwitchSize{32, 18};
constexpr int kStartupTrailing = 10;
constexpr int kStartupDotSize = 8;

// Runs for the configurator and again for each row. The second pass changes nothing, because the
// functions are already set, so a row made on its own gets the same defaults.
HelperStartupListServices completed(HelperStartupListServices services)
{
    if (!services.isVentura)
        services.isVentura = [] { return OSVersion::isCurrentVersionAtLeast(QStringLiteral("13.0"), false); };
    if (!services.showPopover)
        services.showPopover = [](QWidget *view, bool hideAnchor, bool wasEnabled, const QRectF &rect) {
            return LoginItemPopover::showLoginItemPopover(view, hideAnchor, wasEnabled, rect);
        };
    return services;
}

AttributedString rowTitle(const QString &text)
{
    TextStyleData style;
    style.name = QStringLiteral("SF Pro Text");
    style.weight = FigmaFontWeight::medium;
    style.size = 12;
    style.kern = 0;
    style.lineHeight = 19;
    // The line height of 19 is given here as well as in the style, since only the font is taken
    // from the style. A name too long for its row is cut at the end.
    const auto bridge = MarkupStyleBridge::makeStyle(color(FigmaColor::helper_row_text_title).resolved(), style.makeFont().font, 0.0f,
                                                     19, TextAlignment::left, LineBreakMode::byTruncatingTail);
    return bridge->convertString(MarkupStyleBridge::prepareString(text));
}

} // namespace

// --- StartupProgramCellView ----------------------------------------------------------------------

/// Brings the controller's notices to the row on the main queue; the row may be gone by then.
class StartupProgramCellView::Relay final : public extensions::StartupItemControllerListener
{
public:
    // Controllers take their listeners as weak pointers, but the row is a widget and has no shared
    // owner. The relay is the shared object in its place, owned by the row.
    explicit Relay(StartupProgramCellView *cell) : m_cell(cell) {}
    void startupItemControllerStateDidChange(extensions::StartupItemController &) override
    {
        // The block captures a copy of the guarded pointer and not the relay, which may be
        // destroyed together with the row before the block runs. The pointer is then null and the
        // notice is dropped.
        QPointer<StartupProgramCellView> cell = m_cell;
        platform::DispatchQueue::main().async([cell] {
            if (cell)
                cell->updateState();
        });
    }

private:
    QPointer<StartupProgramCellView> m_cell;
};

StartupProgramCellView::StartupProgramCellView(const HelperStartupListServices &services, QWidget *parent)
    : PGTableCellViewWithTrackingArea(parent), m_services(completed(services)), m_iconImgView(new ImageView(this)),
      m_titleLabel(new TQTextField(this)), m_switcher(new TQSwitch(this)), m_progressIndicator(new PGProgressIndicator(this)),
      m_newBadgeView(new ColoredView(this)), m_relay(std::make_shared<Relay>(this))
{
    setObjectName(QStringLiteral("StartupProgramCellView"));
    // The icon, the title and the dot let mouse events through, so that these reach the row
    // beneath them.
    m_iconImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_newBadgeView->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_switcher, &TQSwitch::action, this, &StartupProgramCellView::onStateChanged);
    awakeFromNib();
}

StartupProgramCellView::~StartupProgramCellView()
{
    // The controller may outlive the row, so the relay is taken off its list here. If the
    // controller is already gone there is nothing to undo.
    if (const auto item = m_item.lock())
        item->removeListener(m_relay.get());
}

void StartupProgramCellView::awakeFromNib()
{
    PGTableCellViewWithTrackingArea::awakeFromNib();
    // The constructor already runs this method; a later call repeats only the base part and does
    // not reset the switch, the indicator or the dot.
    if (m_awoken)
        return;
    m_awoken = true;
    m_switcher->awakeFromNib();
    m_progressIndicator->awakeFromNib();
    m_newBadgeView->setBackgroundColor(color(FigmaColor::other_green));
    // Half of the dot's size of 8, which makes it a circle.
    m_newBadgeView->setCornerRadius(4.0);
    m_newBadgeView->setBorderColor(QColor(Qt::transparent));
    AppAppearance::objcWithAppAppearance([this] {
        m_switcher->setColors(color(FigmaColor::switcher_bg2), color(FigmaColor::switcher_circle2), color(FigmaColor::switcher_bg1),
                              color(FigmaColor::switcher_circle1));
    });
    m_switcher->setControlEnabled(true);
    m_progressIndicator->setAnimate(false);
    m_newBadgeView->setVisible(false);
}

void StartupProgramCellView::setItem(const HelperStartupItemControllerPtr &item)
{
    // The old controller is left before the new one is joined, so setting the same one twice still
    // ends with one registration. The row holds the controller weakly and does not keep it alive;
    // null just detaches the row.
    if (const auto old = m_item.lock())
        old->removeListener(m_relay.get());
    m_item = item;
    if (item)
        item->addListener(std::weak_ptr<extensions::StartupItemControllerListener>(m_relay));
}

void StartupProgramCellView::configure(const HelperStartupItemControllerPtr &item)
{
    setItem(item);
    updateState();
    // With no controller the icon and title keep what they showed before.
    if (!item)
        return;
    const auto inner = item->innerObject();
    m_iconImgView->setImage(helperItemIcon(inner ? inner->buildIcon(false) : QString()));
    m_titleLabel->setAttributedStringValue(rowTitle(inner ? inner->shortName() : QString()));
    // A second layout is needed: the one in updateState ran before the title was set, and the
    // title's height comes from its text.
    layoutView();
}

void StartupProgramCellView::updateState()
{
    const auto item = m_item.lock();
    if (!item)
        return;
    // The dot and the switch are read afresh from the controller each time, so repeated or late
    // notices do no harm.
    m_newBadgeView->setVisible(item->isNew());
    const bool loading = item->isLoading();
    m_switcher->setControlEnabled(!loading);
    // While loading, the switch is locked but not moved, because a loading controller reports off
    // and the switch would jump back. Its position is taken from the controller again once loading
    // ends.
    if (loading) {
        m_progressIndicator->setVisible(true);
        m_progressIndicator->setAnimate(true);
    } else {
        m_progressIndicator->setAnimate(false);
        m_progressIndicator->setVisible(false);
        m_switcher->setIsOn(item->enabled());
    }
    m_titleLeadingActive = loading;
    layoutView();
}

void StartupProgramCellView::mouseOverStateDidChange()
{
    // Entering the row counts as seeing the item; leaving it changes nothing. The update that
    // follows reads the new mark again and so can hide the dot at once.
    if (!isMouseOverCell())
        return;
    if (const auto item = m_item.lock())
        item->markAsSeen();
    updateState();
}

void StartupProgramCellView::onStateChanged()
{
    const auto item = m_item.lock();
    if (!item)
        return;
    // The note must be left before the request below. It records the state before the click and
    // makes the configurator listen in time for the change. For an item that is off in row 2 it
    // holds off, 2 and the controller. An item no longer in the list gets no note, but its request
    // is still sent.
    if (const auto listener = m_listener.lock();
        listener && m_services.isVentura() && item->kind() == extensions::StartupItemsExtGroupItemKind::applicationLoginItem) {
        const auto &items = listener->rowItems();
        const auto found = std::find(items.begin(), items.end(), item);
        if (found != items.end())
            listener->setInfoForPopover(
                StartupProgramCellViewListener::LoginItemChangesInfo{item->enabled(), int(found - items.begin()), item});
    }
    // A loading controller counts as off, so the request asks for on (and is ignored).
    item->setEnabledStateWithWindow(nullptr, !item->enabled());
}

void StartupProgramCellView::layoutView()
{
    PGTableCellViewWithTrackingArea::layoutView();
    const int h = height();
    m_iconImgView->setGeometry(kStartupIconLeft, (h - kStartupIconSize) / 2, kStartupIconSize, kStartupIconSize);
    // The row is laid out from the right, and each step uses the position set before it. At a
    // width of 300 the switch starts at 258 and the dot at 242; the title runs from 34 with a
    // width of 202, or from 54 with 182 while loading. Room for the dot is kept even when it is
    // hidden.
    m_switcher->setGeometry(width() - kStartupTrailing - kStartupSwitchSize.width(), (h - kStartupSwitchSize.height()) / 2,
                            kStartupSwitchSize.width(), kStartupSwitchSize.height());
    m_newBadgeView->setGeometry(m_switcher->x() - 8 - kStartupDotSize, (h - kStartupDotSize) / 2, kStartupDotSize, kStartupDotSize);
    m_progressIndicator->setGeometry(kStartupTitleLeft, (h - kStartupIndicatorSize) / 2, kStartupIndicatorSize, kStartupIndicatorSize);
    // While loading the name moves right to make room for the indicator.
    const int titleLeft = m_titleLeadingActive ? kStartupTitleLeft + kStartupIndicatorSize + 6 : kStartupTitleLeft;
    const int titleHeight = m_titleLabel->sizeHint().height();
    // In a very narrow row the width would be negative, so it stops at 0.
    m_titleLabel->setGeometry(titleLeft, (h - titleHeight) / 2, std::max(0, m_newBadgeView->x() - 6 - titleLeft), titleHeight);
}

// --- HelperStartupListConfigurator ---------------------------------------------------------------

HelperStartupListConfigurator::HelperStartupListConfigurator(HelperStartupListServices services)
    : m_services(completed(std::move(services)))
{
}

HelperStartupListConfigurator::~HelperStartupListConfigurator()
{
    // Uses the plain pointer, as shared_from_this would throw in a destructor.
    if (m_infoForPopover && m_infoForPopover->item)
        m_infoForPopover->item->removeListener(this);
}

QWidget *HelperStartupListConfigurator::viewForRow(QTableView *, int row)
{
    // The sign is tested first, because a negative row cast to size_t would become a huge index.
    if (row < 0 || size_t(row) >= items().size())
        return nullptr;
    // The row has no parent yet; the caller takes it over.
    auto *cell = new StartupProgramCellView(m_services);
    cell->configure(items()[size_t(row)]);
    cell->setListener(std::weak_ptr<StartupProgramCellViewListener>(shared_from_this()));
    return cell;
}

void HelperStartupListConfigurator::setInfoForPopover(std::optional<LoginItemChangesInfo> info)
{
    // The old controller is left before the new one is joined. When the same item is clicked
    // twice, the other order could remove the registration just made. An empty value ends the
    // listening.
    std::optional<LoginItemChangesInfo> old = std::exchange(m_infoForPopover, std::move(info));
    if (old && old->item)
        old->item->removeListener(this);
    if (m_infoForPopover && m_infoForPopover->item)
        m_infoForPopover->item->addListener(std::weak_ptr<extensions::StartupItemControllerListener>(shared_from_this()));
}

void HelperStartupListConfigurator::startupItemControllerStateDidChange(extensions::StartupItemController &)
{
    // Showing the popover removes this listener from the controller. Waiting for the main queue
    // keeps that removal out of the controller's own round of notices.
    std::weak_ptr<HelperStartupListConfigurator> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak] {
        if (const auto self = weak.lock())
            self->showLoginItemPopoverIfNeeded();
    });
}

void HelperStartupListConfigurator::showLoginItemPopoverIfNeeded()
{
    if (!m_services.isVentura() || !m_infoForPopover || !m_infoForPopover->item || !m_infoForPopover->previousRow)
        return;
    const auto &item = m_infoForPopover->item;
    // The note stays while the item loads, and also if the change did not come from the user or
    // the state is still the old one. A request to switch on that ends in off thus shows no
    // popover.
    if (item->isLoading() || !item->isValueWasChangedInAppByUser() || item->enabled() == m_infoForPopover->previousState)
        return;
    // The item is a reference into the note, which the next call clears, so state and row are
    // copied out first. Clearing the note also makes further notices for this click show nothing.
    const bool enabled = item->enabled();
    const int row = *m_infoForPopover->previousRow;
    setInfoForPopover(std::nullopt);
    if (m_popover) {
        m_popover->close();
        m_popover.reset();
    }
    QTableView *table = tableView();
    if (!table || !table->model())
        return;
    // The rectangle is in the coordinates of the viewport, which is why the viewport is passed as
    // the view. A row 300 wide with its top at 64 gives an anchor at 272, 56 of size 14 by 30,
    // which lies over the switch.
    const QRect rowRect = table->visualRect(table->model()->index(row, 0));
    const QRectF anchor(rowRect.width() - 28, rowRect.top() - 8, 14, 30);
    m_popover = m_services.showPopover(table->viewport(), false, enabled, anchor);
}

// --- HelperStartupItemsBlockPresenter ------------------------------------------------------------

std::shared_ptr<HelperStartupItemsBlockPresenter> HelperStartupItemsBlockPresenter::make(HelperStartupListServices services)
{
    return makeAttached<HelperStartupItemsBlockPresenter>(std::make_shared<HelperStartupListConfigurator>(std::move(services)));
}

// The base is initialised first and takes its own copy of the pointer before the member moves it,
// so both share one configurator.
HelperStartupItemsBlockPresenter::HelperStartupItemsBlockPresenter(std::shared_ptr<HelperStartupListConfigurator> configurator)
    : HelperDefaultBlockPresenterImpl(configurator, HelperFeature::startupPrograms, QStringLiteral("StartupProgramCellView")),
      m_configurator(std::move(configurator))
{
}

void HelperStartupItemsBlockPresenter::installLaunchAction()
{
    setLaunchActionTo(&HelperStartupItemsBlockPresenter::launchAction);
}

void HelperStartupItemsBlockPresenter::launchAction()
{
    // The alert is shown without a window if the block has no view.
    if (!PGLauncher::launchMainApp(startupSection, false))
        PGLauncher::showMainAppNotFoundAlert(vc()->view() ? vc()->view()->window() : nullptr);
}

QString HelperStartupItemsBlockPresenter::activeText(qint64 countOfActive)
{
    // One and zero have texts of their own; other counts, such as 5, go into the text with an
    // amount.
    if (countOfActive == 1)
        return HelperLocalizable::singleAppActiveLabel();
    if (countOfActive == 0)
        return HelperLocalizable::noActiveLabel();
    return HelperLocalizable::appsActiveWithAmount(countOfActive);
}

void HelperStartupItemsBlockPresenter::infoDidChange()
{
    // Missing info or info of another type gives null here, and the block keeps what it shows.
    const auto startup = std::dynamic_pointer_cast<HelperStartupItemsInfo>(info());
    if (!startup)
        return;
    takeScanningState(startup->scanningState());
    // One copy of the list serves both the empty flag and the rows, so the two always agree.
    const std::vector<HelperStartupItemControllerPtr> controllers = startup->controllers();
    vc()->setFeatureInfo(activeText(startup->countofActive()), controllers.empty());
    m_configurator->setItems(controllers);
    vc()->setNewCount(startup->state()->labelsCount());
}

} // namespace purgo::helper
