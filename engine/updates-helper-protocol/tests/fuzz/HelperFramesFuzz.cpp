// Fuzz target: bytes a peer sends over the helper's socket, cut into frames and decoded as
// requests and replies. Nothing may crash; a decoded request encodes to a frame that decodes to
// the same request. A descriptor that comes beside the bytes goes to exactly one frame or stays
// pending.
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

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
        // A challenge or its answer holds exactly its nonce, which encodes back to the same.
        for (const auto &[decode, encodeAgain] : {std::pair{&decodeChallenge, &encodeChallenge},
                                                  std::pair{&decodeChallengeAnswer, &encodeChallengeAnswer}}) {
            if (const std::optional<QByteArray> nonce = decode(*payload)) {
                FrameReader again;
                again.append(encodeAgain(*nonce));
                const std::optional<QByteArray> back = again.next(&invalid);
                if (nonce->size() != challengeBytes || !back || decode(*back) != nonce)
                    std::abort();
            }
        }
    }

    // The same bytes in two reads, a descriptor beside the first, cut where the first byte says.
    static const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = size > 0 ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
    FrameReader split;
    split.append(bytes.left(cut), {std::make_shared<const ReceivedDescriptor>(::dup(null))});
    split.append(bytes.mid(cut));
    qsizetype handed = 0;
    while (split.next(&invalid))
        handed += split.descriptors().size();
    if (handed + split.pendingDescriptors() != 1)
        std::abort();
    return 0;
}
