#pragma once

#include "screens/main-window-selection/RemainsSelectionList.h"
#include "toolkit/animations/RemainsView.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace purgo {

/// Links the select-all checkbox of the remains picture (shown while no leftover is selected)
/// with the selection of the leftovers list: the checkbox shows on, off or mixed as all, none
/// or some leftovers are selected, and a click to on or off selects or deselects them all. The
/// state follows every selection notice at once and every list data notice 0.1 s later (on the
/// main queue), and goes to every remains picture ever set that still exists.
///
///     auto manager = RemainsEmptyViewSelectionManager::make(list);
///     manager->setRemainsView(view);   // each picture the details pane puts on screen
///
/// Main thread.
class RemainsEmptyViewSelectionManager final : public animations::RemainsViewDelegate,
                                              public std::enable_shared_from_this<RemainsEmptyViewSelectionManager>
{
    struct Private
    {
    };

public:
    /// Observes the selection and list data notices from now on; `appsList` is held strongly.
    [[nodiscard]] static std::shared_ptr<RemainsEmptyViewSelectionManager> make(std::shared_ptr<RemainsSelectionList> appsList);
    RemainsEmptyViewSelectionManager(Private, std::shared_ptr<RemainsSelectionList> appsList);

    [[nodiscard]] animations::RemainsView *remainsView() const { return m_remainsView; }
    /// A view becomes the current one, is remembered, gets this manager as its delegate and the
    /// list's state; none only forgets the current view.
    void setRemainsView(animations::RemainsView *view);
    [[nodiscard]] const std::optional<int> &checkboxState() const { return m_checkboxState; }

    void forceUpdate() { update(); }

    // RemainsViewDelegate
    [[nodiscard]] bool remainsViewHasMoreElementsToSelect(animations::RemainsView *view) override;
    [[nodiscard]] bool remainsViewHasInvisibleNotSelectedElements(animations::RemainsView *view) override;

    /// The wait between a list data notice and the update.
    static constexpr qint64 ListChangeDelayMs = 100;

private:
    void observe();
    void onSelectionChanged() { update(); }
    void onListChanged();
    void update();
    /// Stores the state and gives it to every remembered view that still exists, then to the
    /// current one.
    void setCheckboxState(std::optional<int> state);
    void onCheckboxClicked(int state);

    const std::shared_ptr<RemainsSelectionList> m_appsList;
    QList<QPointer<animations::RemainsView>> m_oldViews;
    QPointer<animations::RemainsView> m_remainsView;
    std::optional<int> m_checkboxState;
    platform::ObserverToken m_selectionObserver;
    platform::ObserverToken m_listObserver;
};

} // namespace purgo
