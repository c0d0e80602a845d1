/*
 * Reads the status lines and fields of a transfer and undoes gzip and deflate codings while the
 * body streams through. AnswerHead keeps the fields of the latest answer and works out framing and
 * codings from them on demand; a coding list that passes canUndo builds a BodyDecoder with one
 * Inflater per coding. Body bytes enter at the last Inflater, and each passes its output to the
 * one before it until the caller's callback gets the unpacked bytes. A refusal anywhere unwinds
 * the whole chain. After the last byte the caller has to ask whole(), because feed() does not
 * report a stream that merely stopped early.
 */
#include "platform/HttpAnswer.h"

#include <algorithm>
#include <utility>

#include <zlib.h>

namespace purgo::platform::internal {

/// Undoes one gzip or deflate coding as its bytes arrive. "deflate" is a zlib stream, or raw
/// deflate as some servers send it, told by its first two bytes; gzip may hold several members.
class Inflater final
{
public:
    explicit Inflater(bool gzip) : m_gzip(gzip) {}
    ~Inflater()
    {
        if (m_started)
            inflateEnd(&m_stream);
    }
    // zlib's inner state points back to its z_stream, so a copy could not be used and would free
    // that state a second time.
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    /// Takes the next bytes and hands what they unpack to `out`; false when the stream is
    /// damaged (`problem`) or `out` refused.
    bool feed(const char *data, size_t size, const std::function<bool(const char *, size_t)> &out)
    {
        if (!m_started) {
            m_head.append(data, qsizetype(size));
            if (!m_gzip && m_head.size() < 2)
                return true;
            // A zlib header has 8 in the low half of its first byte, and its two bytes, read as
            // one big-endian number, divide by 31: 0x78 0x9c is 30876 = 31 * 996. Anything else is
            // taken as raw deflate.
            const bool zlibHeader = m_head.size() >= 2 && (uchar(m_head[0]) & 0x0f) == 8 && ((uchar(m_head[0]) << 8) | uchar(m_head[1])) % 31 == 0;
            // The window argument selects the wrapper: 16 more means gzip, the plain value zlib, a
            // negative one no wrapper at all.
            if (inflateInit2(&m_stream, m_gzip ? 16 + MAX_WBITS : (zlibHeader ? MAX_WBITS : -MAX_WBITS)) != Z_OK)
                return damaged(QStringLiteral("cannot start decompressing"));
            m_started = true;
            const QByteArray head = std::exchange(m_head, {});
            return inflateSome(head.constData(), size_t(head.size()), out);
        }
        return inflateSome(data, size, out);
    }

    /// True when the stream ended whole (a body without any byte counts as none sent).
    [[nodiscard]] bool whole() const { return m_ended || (!m_started && m_head.isEmpty()); }
    [[nodiscard]] const QString &problem() const { return m_problem; }

private:
    bool damaged(const QString &why)
    {
        m_problem = why;
        return false;
    }

    bool inflateSome(const char *data, size_t size, const std::function<bool(const char *, size_t)> &out)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_stream.avail_in = uInt(size);
        char buffer[64 * 1024];
        while (m_stream.avail_in > 0) {
            // The end is remembered between calls, so a further member may begin in a later feed.
            // One byte of its signature is compared here; inflate checks the rest of the header
            // after the reset.
            if (m_ended) {
                // After a whole gzip member another may follow; anything else is not the body's.
                if (!m_gzip || *m_stream.next_in != 0x1f || inflateReset(&m_stream) != Z_OK)
                    return damaged(QStringLiteral("bytes after the end of the compressed body"));
                m_ended = false;
            }
            m_stream.next_out = reinterpret_cast<Bytef *>(buffer);
            m_stream.avail_out = sizeof buffer;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return damaged(QStringLiteral("the compressed body is damaged"));
            const size_t made = sizeof buffer - m_stream.avail_out;
            // Output is handed on before the status is looked at, since the call that reports the
            // end may also have produced the last bytes. A refusal leaves `m_problem` empty, which
            // tells it from damage.
            if (made > 0 && !out(buffer, made))
                return false;
            // Z_BUF_ERROR only means that no progress was possible; without the break, a call that
            // makes nothing would repeat forever.
            if (status == Z_STREAM_END)
                m_ended = true;
            else if (status == Z_BUF_ERROR && made == 0)
                break;
        }
        return true;
    }

    const bool m_gzip;
    bool m_started = false;
    bool m_ended = false;
    QByteArray m_head; ///< the first bytes, until the kind of stream is known
    z_stream m_stream{};
    QString m_problem;
};

QByteArray headerOf(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

AnswerHead::Line AnswerHead::take(const QByteArray &line)
{
    if (line.startsWith("HTTP/")) {
        // `value` gives an empty string for a missing word, so a status line without a code yields
        // status 0. "HTTP/2 204" needs no reason phrase.
        const QList<QByteArray> words = line.simplified().split(' ');
        m_version = words.value(0);
        m_status = words.value(1).toInt();
        m_fields.clear();
        return Line::Status;
    }
    if (line == "\r\n" || line == "\n")
        return Line::End;
    const QByteArray trimmed = line.trimmed();
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_fields.isEmpty()) {
        m_fields.last().second += ' ' + trimmed; // a folded line
        return Line::Field;
    }
    // A line without a colon, or with nothing before it, is dropped but still reported as a Field.
    if (const qsizetype colon = trimmed.indexOf(':'); colon > 0)
        m_fields.append({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
    return Line::Field;
}

bool AnswerHead::chunked() const
{
    return transferCodings().contains("chunked");
}

bool AnswerHead::sized() const
{
    return std::any_of(m_fields.cbegin(), m_fields.cend(), [](const QPair<QByteArray, QByteArray> &field) {
        return field.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    });
}

std::optional<qint64> AnswerHead::contentLength() const
{
    std::optional<qint64> length;
    for (const auto &[name, value] : m_fields) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &item : value.split(',')) {
            const QByteArray digits = item.trimmed();
            // Digits are checked first because toLongLong would also accept a sign; toLongLong
            // then clears `number` on overflow. "5, 5" gives 5, while "5, 6", "+5" and "5," give
            // nothing.
            bool number = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
            const qint64 one = number ? digits.toLongLong(&number) : -1;
            if (!number || (length && *length != one))
                return std::nullopt;
            length = one;
        }
    }
    return length;
}

namespace {

QList<QByteArray> codingsNamed(const HttpHeaders &fields, const char *field)
{
    QList<QByteArray> codings;
    // Repeated fields and comma lists form one list in order of arrival: "gzip" followed by
    // "Identity, Deflate" gives gzip, deflate.
    for (const auto &[name, value] : fields) {
        if (name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &coding : value.toLower().split(',')) {
            const QByteArray trimmed = coding.trimmed();
            if (!trimmed.isEmpty() && trimmed != "identity")
                codings.append(trimmed);
        }
    }
    return codings;
}

} // namespace

QList<QByteArray> AnswerHead::contentCodings() const
{
    return codingsNamed(m_fields, "Content-Encoding");
}

QList<QByteArray> AnswerHead::transferCodings() const
{
    return codingsNamed(m_fields, "Transfer-Encoding");
}

bool BodyDecoder::canUndo(const QList<QByteArray> &codings)
{
    return std::all_of(codings.cbegin(), codings.cend(), [](const QByteArray &coding) {
        return coding == "gzip" || coding == "x-gzip" || coding == "deflate";
    });
}

BodyDecoder::BodyDecoder(const QList<QByteArray> &codings)
{
    // Every name but "deflate" gets a gzip decoder, which is why the list must have passed
    // `canUndo`.
    for (const QByteArray &coding : codings)
        m_decoders.push_back(std::make_unique<Inflater>(coding != "deflate"));
}

// Defined here because destroying the unique_ptrs needs the complete Inflater, which the header
// only declares.
BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::feed(const char *data, std::size_t size, const std::function<bool(const char *, std::size_t)> &out)
{
    return feedFrom(m_decoders.size(), data, size, out);
}

// Level n feeds decoder n - 1, and level 0 is the caller's `out`. For deflate then gzip, bytes go
// through gzip at level 2, deflate at level 1, then out.
bool BodyDecoder::feedFrom(std::size_t level, const char *data, std::size_t size, const std::function<bool(const char *, std::size_t)> &out)
{
    if (level == 0)
        return out(data, size);
    Inflater &decoder = *m_decoders[level - 1];
    if (decoder.feed(data, size, [&](const char *made, size_t length) { return feedFrom(level - 1, made, length, out); }))
        return true;
    // The decoder at fault returns first, so its reason is kept while the levels above it unwind
    // with empty ones.
    if (m_problem.isEmpty())
        m_problem = decoder.problem();
    return false;
}

bool BodyDecoder::whole() const
{
    return std::all_of(m_decoders.cbegin(), m_decoders.cend(), [](const std::unique_ptr<Inflater> &decoder) { return decoder->whole(); });
}

} // namespace purgo::platform::internal
