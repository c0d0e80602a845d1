#pragma once

#include "engine/history/model/HRViewModels.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <memory>
#include <optional>

/// How many files are selected, per session and per day, and how many could be: the session
/// rows draw their tri-state check mark from it and the window enables its restore button.
///
///     auto counter = HRSessionViewModelSelectionCounterImpl::create(sessionViewModels);
///     counter->setListener(window);
///     counter->chooseGroup(0);
///     bool canRestore = counter->hasSelectionInChosenGroup();
///
/// Main thread only.
namespace purgo {

class HRSessionViewModelSelectionCounter;

/// The history window.
class HRSessionsSelectionCounterListener
{
public:
    virtual ~HRSessionsSelectionCounterListener() = default;
    virtual void selectionCountChanged(HRSessionViewModelSelectionCounter &counter) = 0;
};

class HRSessionViewModelSelectionCounter
{
public:
    virtual ~HRSessionViewModelSelectionCounter() = default;
    [[nodiscard]] virtual std::shared_ptr<HRSessionsSelectionCounterListener> listener() const = 0;
    virtual void setListener(const std::weak_ptr<HRSessionsSelectionCounterListener> &listener) = 0;
    virtual void chooseGroup(qint64 groupID) = 0;
    /// Deselects the items; the restored ones stop counting as selectable.
    virtual void itemsWereRestored(const QList<HRRemovalLogViewModelPtr> &items) = 0;
    /// Forgets the counts of the groups and of their sessions.
    virtual void forgetGroups(const QList<HRRemovalLogGroupViewModelPtr> &groups) = 0;
    [[nodiscard]] virtual bool hasSelectionInChosenGroup() const = 0;
};

class HRSessionViewModelSelectionCounterImpl final : public HRSessionViewModelSelectionCounter,
                                                     public HRSessionViewModelSelectionCounterListener,
                                                     public std::enable_shared_from_this<HRSessionViewModelSelectionCounterImpl>
{
    struct Private
    {
    };

public:
    /// Becomes the selection counter of every session.
    [[nodiscard]] static std::shared_ptr<HRSessionViewModelSelectionCounterImpl>
    create(const QList<HRRemovalLogSessionViewModelPtr> &sessions);
    explicit HRSessionViewModelSelectionCounterImpl(Private) {}

    [[nodiscard]] std::shared_ptr<HRSessionsSelectionCounterListener> listener() const override { return m_listener.lock(); }
    void setListener(const std::weak_ptr<HRSessionsSelectionCounterListener> &listener) override { m_listener = listener; }
    void chooseGroup(qint64 groupID) override;
    void itemsWereRestored(const QList<HRRemovalLogViewModelPtr> &items) override;
    void forgetGroups(const QList<HRRemovalLogGroupViewModelPtr> &groups) override;
    [[nodiscard]] bool hasSelectionInChosenGroup() const override;

    void itemSelectionChanged(qint64 groupID, qint64 sessionID, bool selected) override;
    /// An absent count is created with 0.
    [[nodiscard]] qint64 selectedCount(const HRRemovalLogSessionViewModel &of, qint64 sessionID) override;
    /// Counted once per session from its restorable items, then only lowered by restores.
    [[nodiscard]] qint64 selectableCount(const HRRemovalLogSessionViewModel &of, qint64 sessionID) override;

    [[nodiscard]] std::optional<qint64> chosenGroupID() const { return m_chosenGroupID; }

private:
    void tellListener();

    QHash<qint64, qint64> m_sessionIDToSelectedCountDict;
    QHash<qint64, qint64> m_couldSelectCounterDict;
    QHash<qint64, qint64> m_groupIDToSelectionCount;
    std::optional<qint64> m_chosenGroupID;
    std::weak_ptr<HRSessionsSelectionCounterListener> m_listener;
};

} // namespace purgo
