#pragma once

#include "engine/history/model/HRRemovalSessions.h"
#include "foundation/base/WeakDelegates.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {
class HRCustomLog;
using HRCustomLogPtr = std::shared_ptr<HRCustomLog>;
} // namespace purgo

/// What the history window shows of the model: a view model per log item (selection, texts,
/// context actions), per session (its items, expansion, tri-state selection) and per day.
///
///     HRRemovalLogViewModelFactoryImpl factory;
///     auto sessionViewModel = factory.makeSessionViewModel(session);
///     sessionViewModel->logs().first()->setSelected(true); // restorable files only
///
/// Everything runs on the main thread, except `logItemDidChangeStatus`, which arrives on the
/// thread that changed the item (the restore queue); a removed file's copied fields sit under
/// a small lock of their own for that reason.
namespace purgo {

/// The one entry of a row's context menu: its title, the name of its action, and the action
/// (run on the main thread). The widgets turn it into a menu.
struct HRContextMenuItem
{
    QString title;
    QString actionName;
    std::function<void()> action;
};

/// Builds a row's context menu and carries out its entry.
class HRCustomActionPerformer
{
public:
    virtual ~HRCustomActionPerformer() = default;
    /// A new description on every call; none when the row offers no menu.
    [[nodiscard]] virtual std::optional<HRContextMenuItem> menu() = 0;
};
using HRCustomActionPerformerPtr = std::shared_ptr<HRCustomActionPerformer>;

/// The cell of an item, and the session view model of its items.
class HRRemovalLogViewModelListener
{
public:
    virtual ~HRRemovalLogViewModelListener() = default;
    virtual void selectionChanged(bool selected) = 0;
    virtual void itemChanged() = 0;
};

class HRRemovalLogSessionListener : public HRRemovalLogViewModelListener
{
public:
    [[nodiscard]] virtual std::optional<qint64> uniqueID() const = 0;
};

/// Every item view model. Listeners are held weakly, the performer strongly.
class HRLogViewModel
{
public:
    virtual ~HRLogViewModel() = default;

    [[nodiscard]] virtual bool isRestorable() const = 0;
    [[nodiscard]] virtual bool isAvailable() const = 0;
    [[nodiscard]] bool isActive() const { return isRestorable() || isAvailable(); }
    [[nodiscard]] virtual bool selected() const = 0;
    virtual void setSelected(bool value) = 0;
    [[nodiscard]] virtual HRRemovalLogStatus status() const = 0;
    [[nodiscard]] virtual QUrl originalUrl() const = 0;
    [[nodiscard]] virtual quint64 size() const = 0;
    [[nodiscard]] virtual bool isFileLog() const = 0;
    [[nodiscard]] virtual QString title() const = 0;
    [[nodiscard]] virtual QString statusText() const = 0;

    [[nodiscard]] std::shared_ptr<HRRemovalLogSessionListener> sessionListener() const;
    void setSessionListener(const std::weak_ptr<HRRemovalLogSessionListener> &listener);
    [[nodiscard]] std::shared_ptr<HRRemovalLogViewModelListener> viewListener() const;
    void setViewListener(const std::weak_ptr<HRRemovalLogViewModelListener> &listener);
    [[nodiscard]] HRCustomActionPerformerPtr contextMenuActionsPerformer() const;
    /// Replaces (and releases) the stored performer.
    void setContextMenuActionsPerformer(HRCustomActionPerformerPtr performer);

protected:
    HRLogViewModel() = default;

private:
    mutable std::mutex m_linksLock;
    std::weak_ptr<HRRemovalLogSessionListener> m_sessionListener;
    std::weak_ptr<HRRemovalLogViewModelListener> m_viewListener;
    HRCustomActionPerformerPtr m_contextMenuActionsPerformer;
};
using HRLogViewModelPtr = std::shared_ptr<HRLogViewModel>;

/// A removed file.
class HRRemovalLogViewModel : public HRLogViewModel
{
public:
    [[nodiscard]] virtual QUrl trashUrl() const = 0;
    [[nodiscard]] virtual HRRemovalLogPtr original() const = 0;
    virtual void deselect() = 0;
    /// The `uniqueID` of the session listener; none without one.
    [[nodiscard]] virtual std::optional<qint64> sessionID() const = 0;
};
using HRRemovalLogViewModelPtr = std::shared_ptr<HRRemovalLogViewModel>;

/// A custom action (Dock state, startup program).
class HRCustomLogViewModel : public HRLogViewModel
{
public:
    [[nodiscard]] virtual std::optional<QUrl> url() const = 0;
    [[nodiscard]] virtual HRCustomLogPtr original() const = 0;
};
using HRCustomLogViewModelPtr = std::shared_ptr<HRCustomLogViewModel>;

class HRRemovalLogViewModelImpl final : public HRRemovalLogViewModel,
                                        public HRLogItemListener,
                                        public std::enable_shared_from_this<HRRemovalLogViewModelImpl>
{
    struct Private
    {
    };

public:
    /// Copies the item's fields and registers as its listener.
    [[nodiscard]] static std::shared_ptr<HRRemovalLogViewModelImpl> create(const HRRemovalLogPtr &original);
    HRRemovalLogViewModelImpl(Private, const HRRemovalLogPtr &original);

    /// Restorable: `canBeRestored`, or a restore that ended with an error.
    [[nodiscard]] bool isRestorable() const override;
    /// Anything but `restorationNotAvailable`.
    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] bool selected() const override;
    /// Applied only while restorable; a change tells the view listener, then the session.
    void setSelected(bool value) override;
    [[nodiscard]] HRRemovalLogStatus status() const override;
    [[nodiscard]] QUrl originalUrl() const override;
    [[nodiscard]] quint64 size() const override { return m_size; }
    [[nodiscard]] bool isFileLog() const override { return true; }
    /// The display form of the original path.
    [[nodiscard]] QString title() const override;
    [[nodiscard]] QString statusText() const override { return status().statusText(); }
    [[nodiscard]] QUrl trashUrl() const override;
    [[nodiscard]] HRRemovalLogPtr original() const override { return m_original.lock(); }
    /// Whatever the status.
    void deselect() override;
    [[nodiscard]] std::optional<qint64> sessionID() const override;

    /// Copies the fields of its own item again; tells nobody.
    void logItemDidChangeStatus(const HRLogItemPtr &item) override;

private:
    void tellSelectionChanged(bool value);

    bool m_selected = false;
    mutable std::mutex m_fieldsLock; // the copied fields: written on the restore queue
    QUrl m_originalUrl;
    QUrl m_trashUrl;
    HRRemovalLogStatus m_status;
    const std::weak_ptr<HRRemovalLog> m_original;
    const quint64 m_size;
};

class HRCustomLogViewModelImpl final : public HRCustomLogViewModel,
                                       public HRLogItemListener,
                                       public std::enable_shared_from_this<HRCustomLogViewModelImpl>
{
    struct Private
    {
    };

public:
    [[nodiscard]] static std::shared_ptr<HRCustomLogViewModelImpl> create(const HRCustomLogPtr &original);
    HRCustomLogViewModelImpl(Private, const HRCustomLogPtr &original);

    [[nodiscard]] bool isRestorable() const override { return false; }
    [[nodiscard]] bool isAvailable() const override { return false; }
    [[nodiscard]] bool selected() const override { return false; }
    void setSelected(bool) override {}
    [[nodiscard]] HRRemovalLogStatus status() const override { return HRRemovalLogStatus::customStatus(); }
    /// `url`, or the file URL of "/" without one.
    [[nodiscard]] QUrl originalUrl() const override;
    [[nodiscard]] quint64 size() const override { return 0; }
    [[nodiscard]] bool isFileLog() const override { return false; }
    /// The record's title; "?" once the record is gone.
    [[nodiscard]] QString title() const override;
    /// The record's status text; "?" once the record is gone.
    [[nodiscard]] QString statusText() const override;
    [[nodiscard]] std::optional<QUrl> url() const override { return m_url; }
    [[nodiscard]] HRCustomLogPtr original() const override { return m_original.lock(); }

    /// Tells the view listener `itemChanged` later on the main queue.
    void logItemDidChangeStatus(const HRLogItemPtr &item) override;

private:
    const std::optional<QUrl> m_url;
    const std::weak_ptr<HRCustomLog> m_original;
};

/// Told when an expandable item opens or closes.
class ExpansionStateListener
{
public:
    virtual ~ExpansionStateListener() = default;
    virtual void expansionStateChanged(bool expanded) = 0;
};

class ExpandableItem
{
public:
    virtual ~ExpandableItem() = default;
    [[nodiscard]] WeakDelegates<ExpansionStateListener> &listeners() { return m_listeners; }
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    /// Stores the value and tells every listener.
    void setExpanded(bool value);

private:
    WeakDelegates<ExpansionStateListener> m_listeners;
    bool m_isExpanded = false;
};

class HRRemovalLogSessionViewModel;
using HRRemovalLogSessionViewModelPtr = std::shared_ptr<HRRemovalLogSessionViewModel>;

/// The counter as session view models see it.
class HRSessionViewModelSelectionCounterListener
{
public:
    virtual ~HRSessionViewModelSelectionCounterListener() = default;
    virtual void itemSelectionChanged(qint64 groupID, qint64 sessionID, bool selected) = 0;
    [[nodiscard]] virtual qint64 selectedCount(const HRRemovalLogSessionViewModel &of, qint64 sessionID) = 0;
    [[nodiscard]] virtual qint64 selectableCount(const HRRemovalLogSessionViewModel &of, qint64 sessionID) = 0;
};

class HRRemovalLogSessionViewModelListener
{
public:
    virtual ~HRRemovalLogSessionViewModelListener() = default;
    virtual void sessionSelectionChanged(const HRRemovalLogSessionViewModelPtr &session, int state) = 0;
};

class HRRemovalLogSessionViewModel : public ExpandableItem
{
public:
    [[nodiscard]] virtual std::optional<qint64> uniqueID() const = 0;
    [[nodiscard]] virtual std::optional<qint64> groupID() const = 0;
    [[nodiscard]] virtual QDateTime removalDate() const = 0;
    [[nodiscard]] virtual const QList<HRLogViewModelPtr> &logs() const = 0;
    [[nodiscard]] virtual HRRemovalLogSessionPtr session() const = 0;
    [[nodiscard]] virtual std::shared_ptr<HRRemovalLogSessionViewModelListener> listener() const = 0;
    virtual void setListener(const std::weak_ptr<HRRemovalLogSessionViewModelListener> &listener) = 0;
    [[nodiscard]] virtual std::shared_ptr<HRSessionViewModelSelectionCounterListener> selectionCounter() const = 0;
    virtual void setSelectionCounter(const std::weak_ptr<HRSessionViewModelSelectionCounterListener> &counter) = 0;
    [[nodiscard]] virtual bool hasRestorableItems() const = 0;
    /// 0: nothing selected, 1: every selectable file selected, -1: some.
    [[nodiscard]] virtual int selectionState() const = 0;
};

class HRRemovalLogSessionViewModelMutable
{
public:
    virtual ~HRRemovalLogSessionViewModelMutable() = default;
    virtual void setGroupID(std::optional<qint64> groupID) = 0;
};

class HRRemovalLogSessionViewModelImpl final : public HRRemovalLogSessionViewModel,
                                               public HRRemovalLogSessionViewModelMutable,
                                               public HRRemovalLogSessionListener,
                                               public std::enable_shared_from_this<HRRemovalLogSessionViewModelImpl>
{
public:
    HRRemovalLogSessionViewModelImpl(const HRRemovalLogSessionPtr &session, QList<HRLogViewModelPtr> logs);

    /// The session's, none once it is gone.
    [[nodiscard]] std::optional<qint64> uniqueID() const override;
    [[nodiscard]] std::optional<qint64> groupID() const override { return m_groupID; }
    void setGroupID(std::optional<qint64> groupID) override { m_groupID = groupID; }
    [[nodiscard]] QDateTime removalDate() const override { return m_removalDate; }
    [[nodiscard]] const QList<HRLogViewModelPtr> &logs() const override { return m_logs; }
    [[nodiscard]] HRRemovalLogSessionPtr session() const override { return m_session.lock(); }
    [[nodiscard]] std::shared_ptr<HRRemovalLogSessionViewModelListener> listener() const override { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRRemovalLogSessionViewModelListener> &listener) override { m_listener = listener; }
    [[nodiscard]] std::shared_ptr<HRSessionViewModelSelectionCounterListener> selectionCounter() const override
    {
        return m_selectionCounter.lock();
    }
    void setSelectionCounter(const std::weak_ptr<HRSessionViewModelSelectionCounterListener> &counter) override
    {
        m_selectionCounter = counter;
    }
    [[nodiscard]] bool hasRestorableItems() const override;
    [[nodiscard]] int selectionState() const override;

    /// From one of its items: counted, then the listener is told the new state.
    void selectionChanged(bool selected) override;
    void itemChanged() override {}

private:
    const QDateTime m_removalDate;
    const QList<HRLogViewModelPtr> m_logs;
    const std::weak_ptr<HRRemovalLogSession> m_session;
    std::weak_ptr<HRRemovalLogSessionViewModelListener> m_listener;
    std::weak_ptr<HRSessionViewModelSelectionCounterListener> m_selectionCounter;
    std::optional<qint64> m_groupID;
};

/// Adopted by the dates list; stored by the group, never called by it.
class HRRemovalLogGroupViewModelListener
{
public:
    virtual ~HRRemovalLogGroupViewModelListener() = default;
    [[nodiscard]] virtual bool canChangeHistory() = 0;
};

/// The sessions of one day.
class HRRemovalLogGroupViewModel
{
public:
    virtual ~HRRemovalLogGroupViewModel() = default;
    [[nodiscard]] virtual qint64 groupID() const = 0;
    /// Gives the session the group's ID (when it takes one) and appends it; returns it.
    virtual HRRemovalLogSessionViewModelPtr add(const HRRemovalLogSessionViewModelPtr &session) = 0;
    [[nodiscard]] virtual std::shared_ptr<HRRemovalLogGroupViewModelListener> listener() const = 0;
    virtual void setListener(const std::weak_ptr<HRRemovalLogGroupViewModelListener> &listener) = 0;
    [[nodiscard]] virtual const QList<HRRemovalLogSessionViewModelPtr> &sessions() const = 0;
    [[nodiscard]] virtual QDateTime date() const = 0;
};
using HRRemovalLogGroupViewModelPtr = std::shared_ptr<HRRemovalLogGroupViewModel>;

class HRRemovalLogGroupViewModelImpl final : public HRRemovalLogGroupViewModel
{
public:
    HRRemovalLogGroupViewModelImpl(QDateTime date, qint64 groupID) : m_groupID(groupID), m_date(std::move(date)) {}

    [[nodiscard]] qint64 groupID() const override { return m_groupID; }
    HRRemovalLogSessionViewModelPtr add(const HRRemovalLogSessionViewModelPtr &session) override;
    [[nodiscard]] std::shared_ptr<HRRemovalLogGroupViewModelListener> listener() const override { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRRemovalLogGroupViewModelListener> &listener) override { m_listener = listener; }
    [[nodiscard]] const QList<HRRemovalLogSessionViewModelPtr> &sessions() const override { return m_sessions; }
    [[nodiscard]] QDateTime date() const override { return m_date; }

private:
    const qint64 m_groupID;
    const QDateTime m_date;
    QList<HRRemovalLogSessionViewModelPtr> m_sessions;
    std::weak_ptr<HRRemovalLogGroupViewModelListener> m_listener;
};

class HRRemovalLogViewModelFactory
{
public:
    virtual ~HRRemovalLogViewModelFactory() = default;
    [[nodiscard]] virtual HRRemovalLogSessionViewModelPtr makeSessionViewModel(const HRRemovalLogSessionPtr &session) = 0;
};

/// Stateless.
class HRRemovalLogViewModelFactoryImpl final : public HRRemovalLogViewModelFactory
{
public:
    /// A custom record's view model, a removed file's, or none for anything else.
    [[nodiscard]] static HRLogViewModelPtr viewModel(const HRLogItemPtr &item);
    /// The items' view models in order (items without one left out), each told its session.
    [[nodiscard]] HRRemovalLogSessionViewModelPtr makeSessionViewModel(const HRRemovalLogSessionPtr &session) override;
};

/// The statuses whose texts size the status column of the file rows: `undefined`,
/// `canBeRestored`, `restored`, `restorationCompletedWithError(undefined)` and
/// `restorationNotAvailable(undefined)`, in this order. Made once.
[[nodiscard]] const QList<HRRemovalLogStatus> &measuredStatuses();

/// The name of the notification that the startup-program action of the history posts when it
/// switched a login item that the startup-programs model does not show; the history's results
/// pool observes it. The performer inherits it.
class HRStartupItemActionPerformerNotifications
{
public:
    /// "HRStartupItemActionPerformerChangedLoginItemStateWithoutModelRepresentation", made once.
    [[nodiscard]] static const QString &loginItemStateChangedNotification();

protected:
    HRStartupItemActionPerformerNotifications() = default;
    ~HRStartupItemActionPerformerNotifications() = default;
};

} // namespace purgo
