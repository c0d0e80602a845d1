// Fuzz target: the fields of an answer, line by line as the HTTP library hands them over, and its
// body through the content codings they name. The first byte cuts the body into two feeds, so
// that pieces cut anywhere are tried. Nothing may crash or hang, what is unpacked never outgrows
// the cap, and the same bytes fed whole or in pieces unpack to the same body with the same end.
#include "platform/HttpAnswer.h"

#include <cstdint>
#include <cstdlib>

using purgo::platform::internal::AnswerHead;
using purgo::platform::internal::BodyDecoder;

namespace {

constexpr qint64 FuzzCap = 1 << 20;

struct Unpacked
{
    bool fed = true;
    bool whole = false;
    QByteArray body;
};

Unpacked unpack(const QList<QByteArray> &codings, QByteArrayView body, qsizetype split)
{
    Unpacked result;
    BodyDecoder decoder(codings);
    const auto out = [&result](const char *data, std::size_t size) {
        if (result.body.size() + qint64(size) > FuzzCap)
            return false;
        result.body.append(data, qsizetype(size));
        return true;
    };
    result.fed = decoder.feed(body.data(), std::size_t(split), out)
                 && decoder.feed(body.data() + split, std::size_t(body.size() - split), out);
    result.whole = result.fed && decoder.whole();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray wire(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    AnswerHead head;
    qsizetype at = 0;
    bool ended = false;
    while (at < wire.size() && !ended) {
        const qsizetype end = wire.indexOf('\n', at);
        const qsizetype next = end < 0 ? wire.size() : end + 1;
        ended = head.take(wire.mid(at, next - at)) == AnswerHead::Line::End && head.status() >= 200;
        at = next;
    }
    for (const auto &[name, value] : head.fields()) {
        if (name.isEmpty() || name.contains(':') || name.contains('\n') || value.contains('\n'))
            std::abort(); // a field is one name and one value, each on its line
    }
    const QList<QByteArray> codings = head.contentCodings();
    if (!ended || codings.size() > 4 || !BodyDecoder::canUndo(codings))
        return 0;
    const QByteArrayView body = QByteArrayView(wire).sliced(at);
    const qsizetype split = body.isEmpty() ? 0 : qsizetype(data[0]) % (body.size() + 1);
    const Unpacked whole = unpack(codings, body, body.size());
    const Unpacked pieces = unpack(codings, body, split);
    if (whole.body.size() > FuzzCap || pieces.body.size() > FuzzCap)
        std::abort();
    if (whole.fed && (!pieces.fed || whole.body != pieces.body || whole.whole != pieces.whole))
        std::abort();
    return 0;
}
