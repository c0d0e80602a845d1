#pragma once

#include <QtCore/QList>

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace purgo {

/// Calls `fn(i)` for every `i` below `count`, on pool threads and the calling one; returns when
/// every call has returned. `fn` must not touch shared state without its own guard.
void concurrentPerform(qsizetype count, const std::function<void(qsizetype)> &fn);

/// Applies `transform` to every element in parallel and returns the results that are not empty,
/// in the order of the input whatever order the calls finished in. An empty input runs nothing.
///
///     const QList<Built> built = concurrentCompactMap(items, [](const Item &i) { return build(i); });
template<typename T, typename Transform>
[[nodiscard]] auto concurrentCompactMap(const QList<T> &list, Transform &&transform)
    -> QList<typename std::invoke_result_t<Transform &, const T &>::value_type>
{
    using Result = typename std::invoke_result_t<Transform &, const T &>::value_type;
    // Each position has a slot of its own, so the calls write without a lock.
    std::vector<std::optional<Result>> results(std::size_t(list.size()));
    concurrentPerform(list.size(), [&](qsizetype i) { results[std::size_t(i)] = transform(list.at(i)); });
    QList<Result> out;
    out.reserve(list.size());
    for (std::optional<Result> &result : results) {
        if (result)
            out.append(std::move(*result));
    }
    return out;
}

} // namespace purgo
