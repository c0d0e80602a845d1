#pragma once

#include "engine/removal-tasks/IDataDecoder.h"

namespace purgo {

/// `DataDecompressor` behind the decoder interface that the shell tasks declare, so that they
/// can decode their shipped script data without depending on the knowledge base's store.
///
///     appleScriptsManager->setDataDecoder(makeDataDecoder());
[[nodiscard]] IDataDecoderPtr makeDataDecoder();

} // namespace purgo
