#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class DelayedTask;

/// Counts the newest entries of a list and, when it has a notification name, posts that
/// notification (no object) on the default center once per burst of changes: 0.1 seconds after
/// the first change of the burst.
///
/// The visible value is the reset value while `canReset`, else the actual value.
///
/// Used on the main thread; the notification is posted on `queue` (the main queue by default).
class NewestItemsCounter final
{
public:
    /// The burst window, in seconds.
    static constexpr double updateDelay = 0.1;

    /// `initWithNotificationName:`.
    explicit NewestItemsCounter(const std::optional<QString> &notificationName,
                                platform::DispatchQueue queue = platform::DispatchQueue::main());
    NewestItemsCounter(const NewestItemsCounter &) = delete;
    NewestItemsCounter &operator=(const NewestItemsCounter &) = delete;

    [[nodiscard]] std::int64_t visibleValue() const { return m_canReset ? m_valueForReset : m_actualValue; }
    [[nodiscard]] std::int64_t actualValue() const { return m_actualValue; }
    /// Stores the value and announces a change.
    void setActualValue(std::int64_t value);
    [[nodiscard]] std::int64_t valueForReset() const { return m_valueForReset; }
    /// Stores without announcing.
    void setValueForReset(std::int64_t value) { m_valueForReset = value; }
    /// Stores the reset value and announces a change.
    void setValueReseted(std::int64_t value);
    [[nodiscard]] bool canReset() const { return m_canReset; }
    void setCanReset(bool canReset) { m_canReset = canReset; }
    /// The reset value becomes 0 while `canReset`, without announcing.
    void resetValue();

    [[nodiscard]] const std::optional<QString> &notificationName() const { return m_notificationName; }

private:
    std::int64_t m_actualValue = 0;
    std::int64_t m_valueForReset = 0;
    bool m_canReset = false;
    const std::optional<QString> m_notificationName;
    std::shared_ptr<DelayedTask> updater; // only with a notification name
};

} // namespace purgo
