#pragma once

#include "platform/Error.h"

#include <optional>
#include <variant>

namespace purgo {

/// The result of an asynchronous task: failed with an error, or succeeded with a value.
template<typename T>
class TaskResult final
{
public:
    [[nodiscard]] static TaskResult failed(platform::Error error) { return TaskResult(std::move(error)); }
    [[nodiscard]] static TaskResult succeeded(T value) { return TaskResult(std::move(value)); }

    [[nodiscard]] bool isSucceeded() const { return m_data.index() == 1; }
    /// The error of a failed result, nothing for a succeeded one.
    [[nodiscard]] std::optional<platform::Error> error() const
    {
        if (m_data.index() == 0)
            return std::get<0>(m_data);
        return std::nullopt;
    }
    /// The value of a succeeded result, nothing for a failed one.
    [[nodiscard]] std::optional<T> value() const
    {
        if (m_data.index() == 1)
            return std::get<1>(m_data);
        return std::nullopt;
    }

private:
    explicit TaskResult(platform::Error error) : m_data(std::in_place_index<0>, std::move(error)) {}
    explicit TaskResult(T value) : m_data(std::in_place_index<1>, std::move(value)) {}
    std::variant<platform::Error, T> m_data;
};

} // namespace purgo
