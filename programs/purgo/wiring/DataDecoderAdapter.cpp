/*
 * A stateless adapter forwards decoding to DataDecompressor and passes its optional result through
 * unchanged, so an empty optional reaches the caller as it is.
 */
#include "programs/purgo/wiring/DataDecoderAdapter.h"

#include "engine/kb/store/DataDecompressor.h"

namespace purgo {
namespace {

class DataDecompressorDecoder final : public IDataDecoder
{
public:
    [[nodiscard]] std::optional<QByteArray> decompressData(const QByteArray &data) const override
    {
        return DataDecompressor::decompressData(data);
    }
};

} // namespace

IDataDecoderPtr makeDataDecoder()
{
    return std::make_shared<const DataDecompressorDecoder>();
}

} // namespace purgo
