#pragma once

#include "kb/store/DataDecompressor.h"
#include "removal/tasks/IDataDecoder.h"

#include <memory>

namespace purgo {

/// `DataDecompressor` behind the decoder interface that the shell tasks declare, so that they
/// can decode their shipped script data without depending on this folder.
///
///     appleScriptsManager->setDataDecoder(makeDataDecoder());
class DataDecompressorDecoder final : public IDataDecoder
{
public:
    [[nodiscard]] std::optional<QByteArray> decompressData(const QByteArray &data) const override
    {
        return DataDecompressor::decompressData(data);
    }
};

[[nodiscard]] inline IDataDecoderPtr makeDataDecoder()
{
    return std::make_shared<const DataDecompressorDecoder>();
}

} // namespace purgo
