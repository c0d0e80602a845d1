/*
 * Stores two counts and hands their changes to a delayed task; an announcing setter compares
 * first, so an equal value schedules nothing, and without a notification name values are merely
 * stored.
 */
#include "engine/apps-list/NewestItemsCounter.h"

#include "platform/NotificationCenter.h"
#include "foundation/utilities/DelayedTask.h"

namespace purgo {

NewestItemsCounter::NewestItemsCounter(const std::optional<QString> &notificationName, platform::DispatchQueue queue)
    : m_notificationName(notificationName)
{
    // The task captures a copy of the name, not the counter, so posting never touches the counter.
    if (m_notificationName)
        updater = DelayedTask::make(updateDelay, [name = *m_notificationName] {
            platform::NotificationCenter::defaultCenter().post(name);
        }, std::move(queue));
}

void NewestItemsCounter::setActualValue(std::int64_t value)
{
    if (value == m_actualValue)
        return;
    m_actualValue = value;
    if (updater)
        updater->doTask();
}

void NewestItemsCounter::setValueReseted(std::int64_t value)
{
    if (value == m_valueForReset)
        return;
    m_valueForReset = value;
    if (updater)
        updater->doTask();
}

void NewestItemsCounter::resetValue()
{
    if (m_canReset)
        m_valueForReset = 0;
}

} // namespace purgo
