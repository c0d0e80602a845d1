/*
 * Turns removal sessions and their log items into view models that carry selection and display
 * state without keeping the model objects alive. The factory builds the item view models first,
 * then the session view model around them, and finally links the items back to it. A selection
 * change runs from an item to its view listener and on to the session view model, which updates
 * the counter before telling its own listener. Status notices come from the log item, possibly on
 * another thread, so the item links and a removed file's changeable copies are guarded by mutexes.
 */
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRViewModels.h"

#include "platform/Dispatch.h"
#include "foundation/utilities/SystemUtilities.h"

#include <algorithm>
#include <utility>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// HRLogViewModel

std::shared_ptr<HRRemovalLogSessionListener> HRLogViewModel::sessionListener() const
{
    std::lock_guard guard(m_linksLock);
    // The caller gets a strong pointer and uses it after the mutex is released, so a listener may
    // call back into this object without a deadlock.
    return m_sessionListener.lock();
}

void HRLogViewModel::setSessionListener(const std::weak_ptr<HRRemovalLogSessionListener> &listener)
{
    std::lock_guard guard(m_linksLock);
    m_sessionListener = listener;
}

std::shared_ptr<HRRemovalLogViewModelListener> HRLogViewModel::viewListener() const
{
    std::lock_guard guard(m_linksLock);
    return m_viewListener.lock();
}

void HRLogViewModel::setViewListener(const std::weak_ptr<HRRemovalLogViewModelListener> &listener)
{
    std::lock_guard guard(m_linksLock);
    m_viewListener = listener;
}

HRCustomActionPerformerPtr HRLogViewModel::contextMenuActionsPerformer() const
{
    std::lock_guard guard(m_linksLock);
    return m_contextMenuActionsPerformer;
}

void HRLogViewModel::setContextMenuActionsPerformer(HRCustomActionPerformerPtr performer)
{
    // The mutex is not recursive: a performer whose destructor reached back into these accessors
    // would deadlock if it were released under the guard.
    HRCustomActionPerformerPtr old;
    {
        std::lock_guard guard(m_linksLock);
        old = std::exchange(m_contextMenuActionsPerformer, std::move(performer));
    }
    // `old` is released here, outside the lock.
}

// ---------------------------------------------------------------------------------------------
// HRRemovalLogViewModelImpl

std::shared_ptr<HRRemovalLogViewModelImpl> HRRemovalLogViewModelImpl::create(const HRRemovalLogPtr &original)
{
    auto model = std::make_shared<HRRemovalLogViewModelImpl>(Private{}, original);
    // Registration needs a weak pointer to the model, and no shared owner exists inside the
    // constructor, so it waits until make_shared has returned.
    if (original)
        original->setListener(std::weak_ptr<HRLogItemListener>(model));
    return model;
}

// The item describes the move back out of the Trash, so its destination is the original place and
// its source is the file in the Trash. A null item gives empty URLs, a default status and size 0.
HRRemovalLogViewModelImpl::HRRemovalLogViewModelImpl(Private, const HRRemovalLogPtr &original)
    : m_originalUrl(original ? original->destURL() : QUrl()), m_trashUrl(original ? original->sourceURL() : QUrl()),
      m_status(original ? original->status() : HRRemovalLogStatus()), m_original(original),
      m_size(original ? original->size() : 0)
{
}

bool HRRemovalLogViewModelImpl::isRestorable() const
{
    switch (status().kind()) {
    case HRRemovalLogStatus::Case::canBeRestored:
    case HRRemovalLogStatus::Case::restorationCompletedWithError:
        return true;
    case HRRemovalLogStatus::Case::undefined:
    case HRRemovalLogStatus::Case::restored:
    case HRRemovalLogStatus::Case::restorationNotAvailable:
    case HRRemovalLogStatus::Case::customStatus:
        return false;
    }
    // Reached only by a value outside the listed cases; without a default label the compiler can
    // warn when a case is added.
    return false;
}

bool HRRemovalLogViewModelImpl::isAvailable() const
{
    return status().kind() != HRRemovalLogStatus::Case::restorationNotAvailable;
}

bool HRRemovalLogViewModelImpl::selected() const
{
    return m_selected;
}

void HRRemovalLogViewModelImpl::setSelected(bool value)
{
    if (!isRestorable() || value == m_selected)
        return;
    // Stored before anyone is told, so a listener that reads selected() sees the new value.
    // Repeated values are dropped above because each notice moves the session's count by one.
    m_selected = value;
    tellSelectionChanged(value);
}

void HRRemovalLogViewModelImpl::deselect()
{
    // The status is not tested as in setSelected: a file just restored is no longer restorable, so
    // setSelected(false) would leave it selected and counted.
    if (!m_selected)
        return;
    m_selected = false;
    tellSelectionChanged(false);
}

void HRRemovalLogViewModelImpl::tellSelectionChanged(bool value)
{
    if (const auto view = viewListener())
        view->selectionChanged(value);
    if (const auto session = sessionListener())
        session->selectionChanged(value);
}

HRRemovalLogStatus HRRemovalLogViewModelImpl::status() const
{
    std::lock_guard guard(m_fieldsLock);
    return m_status;
}

QUrl HRRemovalLogViewModelImpl::originalUrl() const
{
    std::lock_guard guard(m_fieldsLock);
    return m_originalUrl;
}

QUrl HRRemovalLogViewModelImpl::trashUrl() const
{
    std::lock_guard guard(m_fieldsLock);
    return m_trashUrl;
}

QString HRRemovalLogViewModelImpl::title() const
{
    return DisplayPathUtility::convertPath(originalUrl().toLocalFile());
}

std::optional<qint64> HRRemovalLogViewModelImpl::sessionID() const
{
    const auto session = sessionListener();
    return session ? session->uniqueID() : std::nullopt;
}

void HRRemovalLogViewModelImpl::logItemDidChangeStatus(const HRLogItemPtr &item)
{
    const auto file = std::dynamic_pointer_cast<HRRemovalLog>(item);
    if (!file || file != m_original.lock())
        return;
    // The item is read before the lock is taken, so no call into it runs while the mutex is held,
    // and the three copies are then replaced together.
    const QUrl dest = file->destURL();
    const QUrl source = file->sourceURL();
    const HRRemovalLogStatus status = file->status();
    std::lock_guard guard(m_fieldsLock);
    m_originalUrl = dest;
    m_trashUrl = source;
    m_status = status;
}

// ---------------------------------------------------------------------------------------------
// HRCustomLogViewModelImpl

std::shared_ptr<HRCustomLogViewModelImpl> HRCustomLogViewModelImpl::create(const HRCustomLogPtr &original)
{
    auto model = std::make_shared<HRCustomLogViewModelImpl>(Private{}, original);
    if (original)
        original->setListener(std::weak_ptr<HRLogItemListener>(model));
    return model;
}

HRCustomLogViewModelImpl::HRCustomLogViewModelImpl(Private, const HRCustomLogPtr &original)
    : m_url(original ? original->url() : std::nullopt), m_original(original)
{
}

QUrl HRCustomLogViewModelImpl::originalUrl() const
{
    return m_url.value_or(QUrl::fromLocalFile(QStringLiteral("/")));
}

QString HRCustomLogViewModelImpl::title() const
{
    const HRCustomLogPtr log = m_original.lock();
    return log ? log->logTitle() : QStringLiteral("?");
}

QString HRCustomLogViewModelImpl::statusText() const
{
    const HRCustomLogPtr log = m_original.lock();
    return log ? log->statusText() : QStringLiteral("?");
}

void HRCustomLogViewModelImpl::logItemDidChangeStatus(const HRLogItemPtr &item)
{
    const auto custom = std::dynamic_pointer_cast<HRCustomLog>(item);
    if (!custom || custom != m_original.lock())
        return;
    // The weak capture does not prolong the view model's life while the notice is queued. The view
    // listener is looked up when the notice runs, so one set in the meantime is the one told.
    const std::weak_ptr<HRCustomLogViewModelImpl> weakSelf = weak_from_this();
    platform::onMain([weakSelf] {
        if (const auto self = weakSelf.lock()) {
            if (const auto view = self->viewListener())
                view->itemChanged();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// ExpandableItem

void ExpandableItem::setExpanded(bool value)
{
    // Stored first, so isExpanded() already gives the new value inside the callbacks. Setting the
    // same value again still tells the listeners.
    m_isExpanded = value;
    m_listeners.invoke([value](ExpansionStateListener &listener) { listener.expansionStateChanged(value); });
}

// ---------------------------------------------------------------------------------------------
// HRRemovalLogSessionViewModelImpl

HRRemovalLogSessionViewModelImpl::HRRemovalLogSessionViewModelImpl(const HRRemovalLogSessionPtr &session,
                                                                   QList<HRLogViewModelPtr> logs)
    : m_removalDate(session ? session->removalDate() : QDateTime()), m_logs(std::move(logs)), m_session(session)
{
}

std::optional<qint64> HRRemovalLogSessionViewModelImpl::uniqueID() const
{
    const HRRemovalLogSessionPtr session = m_session.lock();
    return session ? std::optional<qint64>(session->uniqueID()) : std::nullopt;
}

bool HRRemovalLogSessionViewModelImpl::hasRestorableItems() const
{
    return std::any_of(m_logs.cbegin(), m_logs.cend(), [](const HRLogViewModelPtr &log) { return log && log->isRestorable(); });
}

int HRRemovalLogSessionViewModelImpl::selectionState() const
{
    const auto counter = selectionCounter();
    const std::optional<qint64> id = uniqueID();
    if (!counter || !id)
        return 0;
    const qint64 selected = counter->selectedCount(*this, *id);
    // Tested before the comparison below, because 0 selected of 0 selectable would otherwise give
    // 1, the state for a full selection.
    if (selected == 0)
        return 0;
    const qint64 selectable = counter->selectableCount(*this, *id);
    // With 3 selectable files, 3 selected leave 0 and give 1, while 2 selected leave 1 and give
    // -1.
    return selectable - selected < 1 ? 1 : -1;
}

void HRRemovalLogSessionViewModelImpl::selectionChanged(bool selected)
{
    const std::optional<qint64> id = uniqueID();
    // A session that was not yet added to a group has no group ID, so its changes are neither
    // counted nor announced.
    if (!id || !m_groupID)
        return;
    // Counting comes first because selectionState() below reads the counter's new value.
    if (const auto counter = selectionCounter())
        counter->itemSelectionChanged(*m_groupID, *id, selected);
    if (const auto sessionListener = listener())
        sessionListener->sessionSelectionChanged(shared_from_this(), selectionState());
}

// ---------------------------------------------------------------------------------------------
// HRRemovalLogGroupViewModelImpl

HRRemovalLogSessionViewModelPtr HRRemovalLogGroupViewModelImpl::add(const HRRemovalLogSessionViewModelPtr &session)
{
    // A null session, or one without the mutable interface, gets no ID but is appended all the
    // same.
    if (auto *mutableSession = dynamic_cast<HRRemovalLogSessionViewModelMutable *>(session.get()))
        mutableSession->setGroupID(m_groupID);
    m_sessions.append(session);
    return session;
}

// ---------------------------------------------------------------------------------------------
// HRRemovalLogViewModelFactoryImpl

HRLogViewModelPtr HRRemovalLogViewModelFactoryImpl::viewModel(const HRLogItemPtr &item)
{
    if (const auto custom = std::dynamic_pointer_cast<HRCustomLog>(item))
        return HRCustomLogViewModelImpl::create(custom);
    if (const auto file = std::dynamic_pointer_cast<HRRemovalLog>(item))
        return HRRemovalLogViewModelImpl::create(file);
    return nullptr;
}

HRRemovalLogSessionViewModelPtr HRRemovalLogViewModelFactoryImpl::makeSessionViewModel(const HRRemovalLogSessionPtr &session)
{
    QList<HRLogViewModelPtr> items;
    if (session) {
        for (const HRLogItemPtr &item : session->logs()) {
            if (HRLogViewModelPtr model = viewModel(item))
                items.append(std::move(model));
        }
    }
    // The list is copied rather than moved because the loop below still needs it. The links come
    // last, since they point to the finished session view model.
    auto sessionModel = std::make_shared<HRRemovalLogSessionViewModelImpl>(session, items);
    for (const HRLogViewModelPtr &item : items)
        item->setSessionListener(std::weak_ptr<HRRemovalLogSessionListener>(sessionModel));
    return sessionModel;
}

// ---------------------------------------------------------------------------------------------
// Constants

const QList<HRRemovalLogStatus> &measuredStatuses()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<HRRemovalLogStatus> statuses{
        HRRemovalLogStatus::undefined(),
        HRRemovalLogStatus::canBeRestored(),
        HRRemovalLogStatus::restored(),
        HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::undefined),
        HRRemovalLogStatus::restorationNotAvailable(HRRestorationNotAvailableReason::undefined),
    };
    return statuses;
}

const QString &HRStartupItemActionPerformerNotifications::loginItemStateChangedNotification()
{
    static const QString name = QStringLiteral("HRStartupItemActionPerformerChangedLoginItemStateWithoutModelRepresentation");
    return name;
}

} // namespace purgo
