/*
 * Carries events between a block's view, the feature's category info and the new-items tracker.
 * Row numbers reported by the view are turned into items of the current info and marked as seen in
 * the tracker; changes of the info come back through infoDidChange. Replacing the info always goes
 * through setInfo, which moves both subscriptions before refreshing. The subscriptions need
 * shared_from_this, so configure and attach may run only once a shared pointer owns the presenter.
 */
#include "screens/helper/blocks/HelperBlockPresenter.h"

#include "screens/helper/blocks/HelperCells.h"
#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "screens/helper/blocks/ListConfigurator.h"
#include "platform/Dispatch.h"

namespace purgo::helper {

HelperDefaultBlockPresenterImpl::HelperDefaultBlockPresenterImpl(std::shared_ptr<ListConfigurator> listConfigurator,
                                                                 HelperFeature type, QString cellIdentifier)
    : m_vc(std::make_unique<HelperDefaultBlockVC>()), m_type(type), m_listConfigurator(std::move(listConfigurator)),
      m_cellIdentifier(std::move(cellIdentifier))
{
    // The view at once, so that its parts exist: scanning, disabled and collapsed.
    (void)m_vc->view();
    m_vc->setListConfigurator(m_listConfigurator.get());
    m_vc->setBlockType(m_type);
    if (m_listConfigurator) {
        m_listConfigurator->setTableView(m_vc->tableView());
        m_vc->tableView()->setProperty("registeredCellIdentifier", m_cellIdentifier);
        m_listConfigurator->setChangesListener(m_vc.get());
    }
}

HelperDefaultBlockPresenterImpl::~HelperDefaultBlockPresenterImpl()
{
    // The view holds a raw pointer to the configurator. Members are destroyed in reverse order of
    // declaration, so the presenter's share of the configurator goes before the view does;
    // clearing the pointer keeps the view from using it in between.
    if (m_vc)
        m_vc->setListConfigurator(nullptr);
}

void HelperDefaultBlockPresenterImpl::attach()
{
    // Held weakly, since the presenter owns the view and a strong pointer back would keep both
    // alive for ever. It cannot be done in the constructor, where shared_from_this throws.
    m_vc->setListener(std::weak_ptr<HelperDefaultBlockVCListener>(shared_from_this()));
    installLaunchAction();
}

QWidget *HelperDefaultBlockPresenterImpl::blockView() const
{
    return m_vc ? m_vc->view() : nullptr;
}

std::shared_ptr<NewItemsCountInfo> HelperDefaultBlockPresenterImpl::tracker() const
{
    // Null when there is no info, no storage, or a storage of another kind; callers then skip the
    // tracker.
    return m_info ? std::dynamic_pointer_cast<NewItemsCountInfo>(m_info->newLabelsStorage()) : nullptr;
}

qint64 HelperDefaultBlockPresenterImpl::badgeCount() const
{
    const auto storage = m_info ? m_info->newLabelsStorage() : nullptr;
    return storage ? storage->badgeCount() : 0;
}

void HelperDefaultBlockPresenterImpl::windowWasOpened()
{
    if (const auto storage = tracker())
        storage->clearBadge();
}

void HelperDefaultBlockPresenterImpl::windowWasClosed()
{
    // In a collapsed block the user has seen no rows, so nothing is marked and the order stays.
    if (!m_vc->isExpanded())
        return;
    std::set<int> rows;
    if (const auto range = ScrolledRowsTracker::visibleRowRange(m_vc->tableView()))
        for (int row = range->first; row <= range->second; ++row)
            rows.insert(row);
    // The rows must be turned into items before resort() runs, because afterwards the same numbers
    // may stand for other items.
    const QList<NewItemsTrackablePtr> seen = itemsOfRows(rows);
    if (const auto storage = tracker())
        storage->markSeen(seen);
    if (m_info)
        m_info->resort();
}

QList<NewItemsTrackablePtr> HelperDefaultBlockPresenterImpl::itemsOfRows(const std::set<int> &rows) const
{
    QList<NewItemsTrackablePtr> found;
    for (const int row : rows) {
        if (!m_info)
            break;
        const std::vector<HelperListItemPtr> items = m_info->items(); // afresh for every row
        // The list may have shrunk since the rows were noted, so numbers outside it are skipped.
        // The negative check comes first, as the cast would turn -1 into a huge index.
        if (row < 0 || size_t(row) >= items.size())
            continue;
        if (auto trackable = std::dynamic_pointer_cast<NewItemsTrackable>(items[size_t(row)]))
            found.append(std::move(trackable));
    }
    return found;
}

void HelperDefaultBlockPresenterImpl::configure(const HelperAppModelPtr &appModel)
{
    m_appModel = appModel;
    HelperAppModelCategoryInfoPtr info;
    if (appModel) {
        const auto &scanners = appModel->scanners();
        if (const auto found = scanners.find(m_type); found != scanners.end() && found->second)
            info = found->second->info();
    }
    // With no model, or no scanner for this feature, the info is null; passing it on still ends
    // the old subscriptions.
    setInfo(std::move(info));
}

void HelperDefaultBlockPresenterImpl::setInfo(HelperAppModelCategoryInfoPtr info)
{
    // The old info is kept in a local, so it stays alive until its listeners have been removed.
    HelperAppModelCategoryInfoPtr old = std::exchange(m_info, std::move(info));
    resubscribe(old);
}

void HelperDefaultBlockPresenterImpl::resubscribe(const HelperAppModelCategoryInfoPtr &old)
{
    const auto self = shared_from_this();
    // Removal comes before adding. If the same info is set twice, the reverse order would end with
    // the presenter unsubscribed.
    if (old)
        old->listeners().removeListener(std::static_pointer_cast<HelperAppModelCategoryInfoListener>(self));
    if (m_info)
        m_info->listeners().addListener(std::static_pointer_cast<HelperAppModelCategoryInfoListener>(self));
    // tracker() already reads the new info here, so the old storage has to be reached through the
    // old info.
    if (old)
        if (const auto storage = std::dynamic_pointer_cast<NewItemsCountInfo>(old->newLabelsStorage()))
            storage->listeners().removeListener(std::static_pointer_cast<NewItemsCountInfoListener>(self));
    if (const auto storage = tracker())
        storage->listeners().addListener(std::static_pointer_cast<NewItemsCountInfoListener>(self));
    infoDidChange();
}

void HelperDefaultBlockPresenterImpl::takeScanningState(ScanningState state)
{
    const bool scanning = state == ScanningState::scanning;
    m_isScanning = scanning;
    m_vc->setIsScanning(scanning);
    m_vc->updateScanningState(scanning);
}

void HelperDefaultBlockPresenterImpl::setExpanded(bool expanded, bool animated)
{
    m_vc->setExpanded(expanded, animated);
}

void HelperDefaultBlockPresenterImpl::onBlockExpanded()
{
    // Without a delegate the other blocks are unknown, and expanding this one leaves them as they
    // are.
    const auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    for (const auto &[feature, block] : delegate->featuresBlocks()) {
        if (block && block.get() != static_cast<HelperFeatureBlock *>(this))
            block->setExpanded(false, true);
    }
}

void HelperDefaultBlockPresenterImpl::onHideAllNewLabels()
{
    if (m_info)
        if (const auto storage = m_info->newLabelsStorage())
            storage->clearLabels();
}

void HelperDefaultBlockPresenterImpl::onRowsScrolledOut(const std::set<int> &rows)
{
    // Unlike closing the window, this does not sort again, so rows do not move while the user
    // scrolls.
    const QList<NewItemsTrackablePtr> seen = itemsOfRows(rows);
    if (const auto storage = tracker())
        storage->markSeen(seen);
}

void HelperDefaultBlockPresenterImpl::countsChanged(NewItemsCountInfo &info)
{
    std::weak_ptr<HelperDefaultBlockPresenterImpl> weak = weak_from_this();
    std::weak_ptr<NewItemsCountInfo> storage = info.weak_from_this();
    // The call may arrive on another thread, so the view is touched later on the main queue. Weak
    // pointers let the presenter or the storage disappear meanwhile, and the count is read when
    // the block runs, so it is the current one.
    platform::DispatchQueue::main().async([weak, storage] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (const auto delegate = self->m_delegate.lock())
            delegate->newItemsCountDidChange();
        if (const auto counts = storage.lock())
            self->m_vc->setNewCount(counts->labelsCount());
    });
}

HelperDefaultBlockVC *HelperDefaultBlockPresenterImpl::vc() const
{
    return m_vc.get();
}

void HelperDefaultBlockPresenterImpl::setViewLaunchAction(std::function<void()> action)
{
    m_vc->setLaunchAction(std::move(action));
}

} // namespace purgo::helper
