// Fuzz target: bytes a peer sends over the helper's socket, cut into frames and decoded as
// requests and replies. Nothing may crash; a decoded request encodes to a frame that decodes to
// the same request.
#include "updates/helper-protocol/UpdaterXPCProtocol.h"

#include <cstdint>
#include <cstdlib>

using namespace purgo::UpdaterXPCProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FrameReader reader;
    reader.append(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    bool invalid = false;
    while (const std::optional<QByteArray> payload = reader.next(&invalid)) {
        if (const std::optional<Request> request = decodeRequest(*payload)) {
            FrameReader again;
            again.append(encode(*request));
            const std::optional<QByteArray> back = again.next(&invalid);
            if (!back || decodeRequest(*back) != request)
                std::abort();
        }
        (void)decodeReply(*payload);
    }
    return 0;
}
