#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

namespace purgo {

/// A first-in, first-out queue of values. The script runner keeps its waiting tasks in one.
///
/// Not thread-safe: the owner serialises all access.
///
///     Queue<Task> waiting;
///     waiting.enqueue(task);
///     while (auto next = waiting.dequeue())
///         run(*next);
template<typename T>
class Queue final
{
public:
    Queue() = default;

    /// Appends `element` at the end.
    void enqueue(T element) { m_storage.push_back(std::move(element)); }

    /// Removes and returns the front element; nothing when the queue is empty.
    [[nodiscard]] std::optional<T> dequeue()
    {
        if (m_storage.empty())
            return std::nullopt;
        std::optional<T> front(std::move(m_storage.front()));
        m_storage.pop_front();
        return front;
    }

    [[nodiscard]] bool isEmpty() const { return m_storage.empty(); }
    [[nodiscard]] std::size_t count() const { return m_storage.size(); }
    /// The waiting elements, front first.
    [[nodiscard]] const std::deque<T> &storage() const { return m_storage; }

private:
    std::deque<T> m_storage;
};

} // namespace purgo
