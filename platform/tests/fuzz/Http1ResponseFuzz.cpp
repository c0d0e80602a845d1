// Fuzz target: the HTTP/1 answer reader. The first byte splits the rest into two feeds, so that
// pieces cut anywhere are tried, and says whether the connection ends with TLS's closure alert;
// nothing may crash or hang, a body never outgrows the cap (its transfer codings undone too),
// the same bytes fed whole or in pieces give the same answer, and an end without the alert never
// makes whole what the alert would not.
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
    const auto ending = (data[0] & 0x40) != 0 ? Http1Response::Ending::ClosedWithoutAlert : Http1Response::Ending::Closed;
    constexpr qint64 cap = 4096;

    Http1Response whole(head, cap);
    whole.feed(wire);
    whole.close(ending);
    Http1Response pieces(head, cap);
    pieces.feed(wire.first(split));
    pieces.feed(wire.sliced(split));
    pieces.close(ending);
    if (ending == Http1Response::Ending::ClosedWithoutAlert && whole.state() == Http1Response::State::Done) {
        Http1Response alert(head, cap);
        alert.feed(wire);
        if (alert.close() != Http1Response::State::Done || alert.body() != whole.body())
            std::abort();
    }

    if (whole.body().size() > cap || pieces.body().size() > cap)
        std::abort();
    if (whole.state() != pieces.state() || whole.statusCode() != pieces.statusCode() || whole.body() != pieces.body())
        std::abort();
    if (whole.state() == Http1Response::State::Head || whole.state() == Http1Response::State::Body)
        std::abort(); // after the close an answer is decided
    return 0;
}
