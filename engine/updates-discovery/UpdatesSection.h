#pragma once

#include "engine/updates-core/UpdaterItem.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace purgo {

class UpdatesSection;
using UpdatesSectionPtr = std::shared_ptr<UpdatesSection>;

/// Told, on the main queue after the change, that a section's check-box state or expansion
/// changed (the section's header cell).
class UpdatesSectionListener
{
public:
    virtual ~UpdatesSectionListener() = default;
    virtual void onSectionChanged() = 0;
};

/// One titled section of the updates list: its items in list order, whether its check box may
/// select them, the check-box state that sums up their selection and whether the list shows it
/// open. The section listens to its items (held weakly by them) and keeps its state in step.
///
/// The expansion is remembered by title for the rest of the run (`expandedStates`), so a
/// section made again for the same title opens as the user left it.
///
///     auto section = UpdatesSection::make(title, items, true);
///     section->setSelected(true);          // ticks every item that can be updated
///     section->state();                    // on, off or mixed
///
/// Main thread only (made by rebuilds of the list, which run there).
class UpdatesSection final : public UpdaterBaseDisplayItem,
                             public UpdaterItemListener,
                             public std::enable_shared_from_this<UpdatesSection>
{
    struct Private
    {
    };

public:
    /// The check-box states, as control state values.
    enum State : int { off = 0, on = 1, mixed = -1 };

    /// Listens to every item and computes its state.
    [[nodiscard]] static UpdatesSectionPtr make(QString title, std::vector<UpdaterItemPtr> items, bool selectable);
    UpdatesSection(Private, QString title, std::vector<UpdaterItemPtr> items, bool selectable);

    [[nodiscard]] std::shared_ptr<UpdatesSectionListener> listener() const { return m_listener.lock(); }
    /// Held weakly.
    void setListener(const std::weak_ptr<UpdatesSectionListener> &listener) { m_listener = listener; }

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const std::vector<UpdaterItemPtr> &items() const { return m_items; }
    [[nodiscard]] bool selectable() const { return m_selectable; }
    /// The items that could be updated when the section was made.
    [[nodiscard]] qint64 selectableItemsCount() const { return m_selectableItemsCount; }
    [[nodiscard]] bool isSelectionChanging() const { return m_isSelectionChanging; }

    [[nodiscard]] State state() const { return m_state; }
    /// Stores the state and tells the listener.
    void setState(State state);
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    /// Stores the value, remembers it under the title and tells the listener.
    void setIsExpanded(bool expanded);

    /// Selects or deselects every item (each decides whether it accepts); nothing when the
    /// section is not selectable.
    void setSelected(bool selected);
    /// No selected item: off; as many as `selectableItemsCount`: on; otherwise mixed.
    void updateState();
    /// The same, for callers inside the updates screen.
    void selectionChanged() { updateState(); }

    /// Stops listening to the items (a section the list dropped), so that their listener lists
    /// do not fill with dead entries rebuild after rebuild.
    void stopListening();

    // UpdaterItemListener: recomputes the state unless the section itself is selecting.
    void onSelectionStateChangedWithItem(const UpdaterItemPtr &item) override;

    /// The remembered expansion by section title (in memory only).
    [[nodiscard]] static bool expandedState(const QString &title, bool fallback = true);
    /// Tests: forget every remembered expansion.
    static void forgetExpandedStates();

private:
    void notifyListener();

    std::weak_ptr<UpdatesSectionListener> m_listener;
    QString m_title;
    std::vector<UpdaterItemPtr> m_items;
    State m_state = off;
    bool m_isSelectionChanging = false;
    bool m_isExpanded = true;
    bool m_selectable = true;
    qint64 m_selectableItemsCount = 0;
};

} // namespace purgo
