#pragma once

#include <memory>

namespace purgo {

/// How far an application's signature can be trusted.
enum class NotarizationState { appleSystem = 0, appStore = 1, notarizedDeveloperID = 2, insecure = 3, unknown = 4 };

/// A notarisation state as an object: a lookup hands out a new wrapper per answer, and an
/// application item replaces its wrapper rather than changing it.
class NotarizationStateWrapper final
{
public:
    /// A new wrapper holds `unknown`.
    NotarizationStateWrapper() = default;
    explicit NotarizationStateWrapper(NotarizationState state) : state(state) {}

    [[nodiscard]] bool isInsecure() const { return state == NotarizationState::insecure; }

    NotarizationState state = NotarizationState::unknown;
};
using NotarizationStateWrapperPtr = std::shared_ptr<NotarizationStateWrapper>;

/// Which queue a security lookup runs on; also the lane of its cache, so an urgent and a
/// background request for one path are calculated apart.
enum class AppSecurityOperationPriority { background = 0, urgent = 1 };

} // namespace purgo
