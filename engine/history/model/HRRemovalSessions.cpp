/*
 * Keeps an item's status and listener behind the item's lock, and maps a status to the text,
 * visibility and colours shown for it. A change goes through `updateStatus`, which stores the
 * value and then calls the listener with the item, whose `status()` gives the new value. The
 * mapping methods take no lock: they work on the copy that `status()` handed out.
 */
#include "engine/history/model/HRRemovalSessions.h"

#include "engine/history/model/HRStringsLocalizable.h"

namespace purgo {

namespace {

/// The palette's colour names (asset-catalog names) that the history's cells use.
const QString FigmaText5 = QStringLiteral("tq_figma_text_5");
const QString FigmaText7 = QStringLiteral("tq_figma_text_7");

} // namespace

// ---------------------------------------------------------------------------------------------
// HRLogItem

HRLogItemListenerPtr HRLogItem::listener() const
{
    std::lock_guard guard(m_itemLock);
    return m_listener.lock();
}

void HRLogItem::setListener(const std::weak_ptr<HRLogItemListener> &listener)
{
    std::lock_guard guard(m_itemLock);
    m_listener = listener;
}

void HRLogItem::notifyListener()
{
    // `listener()` releases the lock before the call, so a listener may use `status()` or
    // `setListener()` here; the mutex is not recursive and would deadlock if still held.
    // `shared_from_this()` needs an item owned by a `shared_ptr`, else it throws
    // `std::bad_weak_ptr`.
    if (const HRLogItemListenerPtr current = listener())
        current->logItemDidChangeStatus(shared_from_this());
}

// ---------------------------------------------------------------------------------------------
// HRRemovalLogStatus

HRRemovalLogStatus HRRemovalLogStatus::restorationNotAvailable(HRRestorationNotAvailableReason reason)
{
    // The constructor leaves both carried values at `undefined`; filling in just the one that
    // belongs to the case keeps the defaulted equality meaningful.
    HRRemovalLogStatus status(Case::restorationNotAvailable);
    status.m_reason = reason;
    return status;
}

HRRemovalLogStatus HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError error)
{
    HRRemovalLogStatus status(Case::restorationCompletedWithError);
    status.m_error = error;
    return status;
}

QString HRRemovalLogStatus::statusText() const
{
    switch (m_case) {
    case Case::restored:
        return HRStringsLocalizable::restoredStatus();
    case Case::restorationNotAvailable:
        return HRStringsLocalizable::notRestorableStatus();
    case Case::restorationCompletedWithError:
        switch (m_error) {
        case HRRemovalLogStatusError::listNotUpdated:
            return HRStringsLocalizable::restoredInPartStatus();
        case HRRemovalLogStatusError::serviceStillOff:
            return HRStringsLocalizable::restoredServiceOffStatus();
        case HRRemovalLogStatusError::undefined:
        case HRRemovalLogStatusError::permissionDenied:
            return {};
        }
        return {};
    case Case::undefined:
    case Case::canBeRestored:
    case Case::customStatus:
        return {};
    }
    return {};
}

// Must stay in step with `statusText()`: the two errors that have a text show the label, the
// others hide it. `customStatus` shows the label although its text is empty there.
bool HRRemovalLogStatus::hidesStatusLabel() const
{
    switch (m_case) {
    case Case::restored:
    case Case::restorationNotAvailable:
    case Case::customStatus:
        return false;
    case Case::restorationCompletedWithError:
        return m_error != HRRemovalLogStatusError::listNotUpdated && m_error != HRRemovalLogStatusError::serviceStillOff;
    case Case::undefined:
    case Case::canBeRestored:
        return true;
    }
    return true;
}

QString HRRemovalLogStatus::statusLabelColor() const
{
    switch (m_case) {
    case Case::restored:
    case Case::customStatus:
        return FigmaText5;
    case Case::undefined:
    case Case::canBeRestored:
    case Case::restorationNotAvailable:
    case Case::restorationCompletedWithError:
        return FigmaText7;
    }
    return FigmaText7;
}

QString HRRemovalLogStatus::sizeLabelColor() const
{
    switch (m_case) {
    case Case::restorationNotAvailable:
        return FigmaText7;
    case Case::undefined:
    case Case::canBeRestored:
    case Case::restored:
    case Case::restorationCompletedWithError:
    case Case::customStatus:
        return FigmaText5;
    }
    return FigmaText5;
}

// ---------------------------------------------------------------------------------------------
// HRRemovalLogImpl

HRRemovalLogStatus HRRemovalLogImpl::status() const
{
    std::lock_guard guard(m_itemLock);
    return m_status;
}

void HRRemovalLogImpl::setStatus(const HRRemovalLogStatus &status)
{
    // A status is three fields: without the lock a reader could pair a new case with an old
    // reason.
    std::lock_guard guard(m_itemLock);
    m_status = status;
}

void HRRemovalLogImpl::updateStatus(const HRRemovalLogStatus &status)
{
    // Stored first, so that the listener finds the new value. With two threads updating at once,
    // the first call may already see the later status.
    setStatus(status);
    notifyListener();
}

} // namespace purgo
