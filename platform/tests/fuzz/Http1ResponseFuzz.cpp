// Fuzz target: the HTTP/1 answer reader. The first byte splits the rest into two feeds, so that
// pieces cut anywhere are tried; nothing may crash or hang, a body never outgrows the cap, and
// the same bytes fed whole or in pieces give the same answer.
#include "platform/Http1Response.h"

#include <cstdint>
#include <cstdlib>

using purgo::platform::internal::Http1Response;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView wire(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype split = wire.isEmpty() ? 0 : qsizetype(data[0]) % (wire.size() + 1);
    const bool head = (data[0] & 0x80) != 0;
    constexpr qint64 cap = 4096;

    Http1Response whole(head, cap);
    whole.feed(wire);
    whole.close();
    Http1Response pieces(head, cap);
    pieces.feed(wire.first(split));
    pieces.feed(wire.sliced(split));
    pieces.close();

    if (whole.body().size() > cap || pieces.body().size() > cap)
        std::abort();
    if (whole.state() != pieces.state() || whole.statusCode() != pieces.statusCode() || whole.body() != pieces.body())
        std::abort();
    if (whole.state() == Http1Response::State::Head || whole.state() == Http1Response::State::Body)
        std::abort(); // after the close an answer is decided
    return 0;
}
