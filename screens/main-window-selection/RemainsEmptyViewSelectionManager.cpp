/*
 * Keeps the checkbox of the remains picture in step with the leftovers list and passes clicks back
 * to that list. Selection notices lead to update at once and list data notices after a delay;
 * update reads the list, pushes the state to the views and installs the click handler. A click
 * changes only the list, and the checkbox state is worked out afresh at the next update.
 */
#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"

#include "toolkit/animations/CheckboxWithAccentBackground.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"

#include <utility>

namespace purgo {

using animations::ControlState::Mixed;
using animations::ControlState::Off;
using animations::ControlState::On;

std::shared_ptr<RemainsEmptyViewSelectionManager> RemainsEmptyViewSelectionManager::make(std::shared_ptr<RemainsSelectionList> appsList)
{
    // Observing has to wait until make_shared has returned, because weak_from_this() yields an
    // empty pointer inside the constructor and the observers would then never reach the manager.
    auto manager = std::make_shared<RemainsEmptyViewSelectionManager>(Private{}, std::move(appsList));
    manager->observe();
    return manager;
}

RemainsEmptyViewSelectionManager::RemainsEmptyViewSelectionManager(Private, std::shared_ptr<RemainsSelectionList> appsList)
    : m_appsList(std::move(appsList))
{
}

void RemainsEmptyViewSelectionManager::observe()
{
    // The blocks hold the manager weakly, so being registered does not keep it alive; a notice
    // that arrives after its end does nothing.
    const std::weak_ptr<RemainsEmptyViewSelectionManager> weak = weak_from_this();
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    m_selectionObserver = center.addObserver(AppNotification::ItemSelectionChangedNotificationName(), {},
                                             [weak](const platform::Notification &) {
                                                 if (const auto self = weak.lock())
                                                     self->onSelectionChanged();
                                             });
    m_listObserver = center.addObserver(AppNotification::ContainerDataChangedNotificationName(), {},
                                        [weak](const platform::Notification &) {
                                            if (const auto self = weak.lock())
                                                self->onListChanged();
                                        });
}

void RemainsEmptyViewSelectionManager::setRemainsView(animations::RemainsView *view)
{
    // Assigned before the null test, so passing null forgets the current view. Until another is
    // set, update returns early and the remembered views get no new state either.
    m_remainsView = view;
    if (!view)
        return;
    m_oldViews.append(QPointer<animations::RemainsView>(view));
    view->setDelegate(shared_from_this());
    update();
}

void RemainsEmptyViewSelectionManager::onListChanged()
{
    const std::weak_ptr<RemainsEmptyViewSelectionManager> weak = weak_from_this();
    // Each notice schedules its own update. Several within 100 ms are harmless, since every update
    // reads the list afresh.
    platform::DispatchQueue::main().asyncAfter(ListChangeDelayMs, [weak] {
        if (const auto self = weak.lock())
            self->update();
    });
}

void RemainsEmptyViewSelectionManager::update()
{
    // m_remainsView is a QPointer and turns null when the view is destroyed, so a late update
    // stops here.
    if (!m_remainsView || !m_appsList)
        return;
    // All selected is tested first, so On wins if the list reports both all and none. With 2 of 5
    // leftovers selected neither test holds and the state is Mixed.
    const int state = m_appsList->areAllRemainsSelectedIncludedInvisible() ? On
        : m_appsList->isAllDeselected()                                     ? Off
                                                                            : Mixed;
    setCheckboxState(state);
    const std::weak_ptr<RemainsEmptyViewSelectionManager> weak = weak_from_this();
    m_remainsView->setOnValueChanged([weak](int clicked) {
        if (const auto self = weak.lock())
            self->onCheckboxClicked(clicked);
    });
}

void RemainsEmptyViewSelectionManager::setCheckboxState(std::optional<int> state)
{
    m_checkboxState = state;
    if (!state || !m_remainsView)
        return;
    // Views destroyed since they were remembered read as null and are skipped.
    for (const QPointer<animations::RemainsView> &old : std::as_const(m_oldViews)) {
        if (old)
            old->setWithState(*state);
    }
    m_remainsView->setWithState(*state);
}

void RemainsEmptyViewSelectionManager::onCheckboxClicked(int state)
{
    // Mixed changes nothing. The list needs no null check, since update installs the click handler
    // only after checking it and the pointer is const.
    if (state == Off)
        m_appsList->deselectAllApplications();
    else if (state == On)
        m_appsList->selectAllApplications();
}

bool RemainsEmptyViewSelectionManager::remainsViewHasMoreElementsToSelect(animations::RemainsView *)
{
    // Without a list this answers true, while remainsViewHasInvisibleNotSelectedElements answers
    // false. Both ignore the view, as all views share one list.
    return !m_appsList || !m_appsList->isAllSelected();
}

bool RemainsEmptyViewSelectionManager::remainsViewHasInvisibleNotSelectedElements(animations::RemainsView *)
{
    return m_appsList && m_appsList->hasInvisibleNotSelectedRemains();
}

} // namespace purgo
