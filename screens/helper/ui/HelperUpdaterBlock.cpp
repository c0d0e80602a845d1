/*
 * Turns the updates a scan found into the block's rows, texts and buttons. Each change of the info
 * object passes through the filter below into the configurator's items, and the label, the action
 * button and the rows follow from that list. A row's button acts on one update, while the launch
 * control and the action button share one bulk path. Updates the program can install go to the
 * handOver service; for others a row starts the manual way.
 */
#include "screens/helper/ui/HelperUpdaterBlock.h"

#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/shell-core/NotificationsManager.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "screens/helper/ui/HelperApplicationsBlocks.h"
#include "screens/helper/ui/PGLauncher.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "foundation/base/DisplayNameCacher.h"
#include "platform/Dispatch.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "foundation/utilities/NetworkMonitor.h"

namespace purgo::helper {

namespace {

// Fills only the functions the caller left empty, so one can be replaced while the other keeps its
// default. After this both can be called without a test; calling an empty std::function would
// throw.
HelperUpdatesBlockServices completed(HelperUpdatesBlockServices services)
{
    if (!services.handOver)
        services.handOver = [](const QList<UpdaterItemPtr> &updates) { NotificationsManager::GetInstance().performActionRemove({}, updates); };
    if (!services.isReachable)
        services.isReachable = [] { return NetworkMonitor::shared()->isReachable(); };
    return services;
}

/// The updates the block lists and counts: those this Mac can install one way or another. One
/// refused here (built for another processor, offered over plain http, a release note only) is
/// no available update; the main program's Updates screen lists it with its reason.
std::vector<HelperUpdateItemPtr> availableHere(const std::vector<HelperUpdateItemPtr> &items)
{
    // A null item is dropped, yet an item without an original update is kept, so code reading
    // these items has to test originalItem() itself. One null, one refused and two plain items
    // give two, in their old order.
    std::vector<HelperUpdateItemPtr> available;
    available.reserve(items.size());
    for (const HelperUpdateItemPtr &item : items)
        if (item && (!item->originalItem() || !item->originalItem()->installRefusal()))
            available.push_back(item);
    return available;
}

} // namespace

// --- UpdaterListConfigurator ---------------------------------------------------------------------

UpdaterListConfigurator::UpdaterListConfigurator(HelperUpdatesBlockServices services) : m_services(completed(std::move(services))) {}

CellViewWithActionButton::Content UpdaterListConfigurator::contentFor(const HelperUpdateItem &item)
{
    const QString path = item.originalItem() ? item.originalItem()->path() : QString();
    return {helperItemIcon(path), tq_displayNameAtPath(path), HelperLocalizable::updateButtonTitle(),
            namedImage(QStringLiteral("update_action_icon"))};
}

QWidget *UpdaterListConfigurator::viewForRow(QTableView *, int row)
{
    if (row < 0 || size_t(row) >= items().size())
        return nullptr;
    const ItemPtr &item = items()[size_t(row)];
    auto *cell = new CellViewWithActionButton;
    cell->configure(item, contentFor(*item), false);
    // shared_from_this() needs a shared_ptr to own the configurator already, as make() arranges.
    // The cell gets a weak pointer, so a row does not keep the configurator alive.
    cell->setListener(std::weak_ptr<CellViewWithActionButtonListener>(shared_from_this()));
    return cell;
}

bool UpdaterListConfigurator::cellDidRequestAction(CellViewWithActionButton &cell)
{
    QTableView *table = tableView();
    const int row = table ? rowOfCell(*table, cell) : -1;
    if (row < 0 || size_t(row) >= items().size())
        return false;
    // A copy of the pointer, not a reference: the list may be replaced before the queued call
    // runs. The configurator and the cell may be gone by then too, so both are held weakly and
    // tested.
    const HelperUpdateItemPtr item = items()[size_t(row)];
    std::weak_ptr<UpdaterListConfigurator> weak = weak_from_this();
    QPointer<CellViewWithActionButton> pressed(&cell);
    platform::DispatchQueue::main().async([weak, item, pressed] {
        if (const auto self = weak.lock())
            self->rowAction(item, pressed);
    });
    return true;
}

void UpdaterListConfigurator::rowAction(const HelperUpdateItemPtr &item, QPointer<CellViewWithActionButton> cell)
{
    const std::shared_ptr<ApplicationUpdate> &update = item->originalItem();
    if (update && update->canBeUpdated())
        m_services.handOver({update});
    else if (update)
        update->doManualUpdate();
    if (cell)
        cell->configure(item, contentFor(*item), false);
}

void UpdaterListConfigurator::updateAll(const std::vector<HelperUpdateItemPtr> &items) const
{
    // With one installable update, one that is not and one null item, installable has one entry
    // and listed two, so one is handed over. Without the first, the main program opens; with both
    // lists empty nothing happens.
    QList<UpdaterItemPtr> installable;
    QList<UpdaterItemPtr> listed;
    for (const HelperUpdateItemPtr &item : items) {
        if (!item || !item->originalItem())
            continue;
        listed.append(item->originalItem());
        if (item->originalItem()->canBeUpdated())
            installable.append(item->originalItem());
    }
    // With nothing the program can install, nothing is handed over (its review would offer an
    // Update that cannot run): the main program opens at its Updates screen, which tells for
    // each why and offers the way that can (launching the application, the App Store).
    if (installable.isEmpty()) {
        if (!listed.isEmpty())
            (void)PGLauncher::launchMainApp(UpdaterListConfigurator::updatesScreenSection, false);
        return;
    }
    m_services.handOver(installable);
}

// --- HelperUpdaterBlockPresenter -----------------------------------------------------------------

std::shared_ptr<HelperUpdaterBlockPresenter> HelperUpdaterBlockPresenter::make(HelperUpdatesBlockServices services)
{
    return makeAttached<HelperUpdaterBlockPresenter>(std::make_shared<UpdaterListConfigurator>(std::move(services)));
}

// The base is constructed before the member, so it gets the pointer while it is still set, and the
// move into m_configurator comes last.
HelperUpdaterBlockPresenter::HelperUpdaterBlockPresenter(std::shared_ptr<UpdaterListConfigurator> configurator)
    : HelperDefaultBlockPresenterImpl(configurator, HelperFeature::update, QStringLiteral("CellViewWithActionButton")),
      m_configurator(std::move(configurator))
{
}

void HelperUpdaterBlockPresenter::installLaunchAction()
{
    setLaunchActionTo(&HelperUpdaterBlockPresenter::launchAction);
}

void HelperUpdaterBlockPresenter::launchAction()
{
    // Counts the filtered list. In the other case the alert gets a null parent window if the view
    // does not exist.
    if (m_configurator->numberOfItems() > 0) {
        m_configurator->updateAll(m_configurator->items());
        return;
    }
    if (!PGLauncher::launchMainApp(updatesSection, false))
        PGLauncher::showMainAppNotFoundAlert(vc()->view() ? vc()->view()->window() : nullptr);
}

void HelperUpdaterBlockPresenter::infoDidChange()
{
    const auto updates = std::dynamic_pointer_cast<HelperUpdaterInfo>(info());
    if (!updates)
        return;
    takeScanningState(updates->scanningState());
    // The items are set before they are counted: of five reported updates with two refused, n is
    // 3. Reachability is asked only when n is 0, to choose between the two empty texts.
    m_configurator->setItems(availableHere(updates->updateItems()));
    const qsizetype n = m_configurator->numberOfItems();
    QString text;
    if (n > 0)
        text = HelperLocalizable::appsAmountUpdatesLabelWithAmount(n);
    else if (m_configurator->services().isReachable())
        text = HelperLocalizable::noAppsLabel();
    else
        text = HelperLocalizable::updatesAppsDummyDescriptionNoInternetLabel();
    vc()->setFeatureInfo(text, n == 0);
    if (n > 0) {
        std::weak_ptr<HelperUpdaterBlockPresenter> weak = std::static_pointer_cast<HelperUpdaterBlockPresenter>(shared_from_this());
        std::weak_ptr<HelperUpdaterInfo> weakInfo = updates;
        // The list is filtered afresh at the press. The weak pointers make a press do nothing once
        // the presenter or the info is gone.
        vc()->showActionButton(HelperLocalizable::updateAllButtonTitle(), [weak, weakInfo] {
            const auto self = weak.lock();
            const auto current = weakInfo.lock();
            if (self && current)
                self->m_configurator->updateAll(availableHere(current->updateItems()));
        });
    }
    vc()->setNewCount(updates->state()->labelsCount());
}

} // namespace purgo::helper
