#pragma once

namespace purgo {

/// How a cell's background looks, which its content may follow (light text on a dark
/// background).
enum class BackgroundStyle : int { normal = 0, emphasized = 1, raised = 2, lowered = 3 };

} // namespace purgo
