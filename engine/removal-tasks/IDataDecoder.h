#pragma once

#include <QtCore/QByteArray>

#include <memory>
#include <optional>

namespace purgo {

/// Turns data stored in the suite's protected data-file format (the knowledge-base file's
/// format) back into its plain bytes. The knowledge base provides the implementation; the
/// AppleScripts manager uses it to install the shipped launch script.
class IDataDecoder
{
public:
    virtual ~IDataDecoder() = default;
    /// The plain bytes, or nothing when `data` does not decode.
    [[nodiscard]] virtual std::optional<QByteArray> decompressData(const QByteArray &data) const = 0;
};
using IDataDecoderPtr = std::shared_ptr<const IDataDecoder>;

} // namespace purgo
