#include "platform/Http1Response.h"

#include <cstring>
#include <utility>

#include <zlib.h>

namespace purgo::platform::internal {

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

/// A chunk size: hexadecimal digits, at most 15 of them (below 2^60), before any extension.
bool parseChunkSize(QByteArray line, qint64 &size)
{
    if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
        line.truncate(semicolon);
    line = line.trimmed();
    if (line.isEmpty() || line.size() > 15)
        return false;
    qint64 value = 0;
    for (const char c : std::as_const(line)) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + digit;
    }
    size = value;
    return true;
}

} // namespace

Result<QByteArray> inflateBody(const QByteArray &compressed, bool deflate, qint64 maxBytes)
{
    auto attempt = [&](int windowBits) -> Result<QByteArray> {
        z_stream stream{};
        if (inflateInit2(&stream, windowBits) != Z_OK)
            return Error::platform(Error::IoError, QStringLiteral("cannot start decompressing"));
        QByteArray out;
        char piece[65536];
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
        stream.avail_in = uInt(compressed.size());
        int status = Z_OK;
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef *>(piece);
            stream.avail_out = sizeof piece;
            status = inflate(&stream, Z_NO_FLUSH);
            const qint64 produced = qint64(sizeof piece - stream.avail_out);
            if (maxBytes >= 0 && out.size() + produced > maxBytes) {
                inflateEnd(&stream);
                return Error::platform(Error::TooLarge, QStringLiteral("more than %1 bytes").arg(maxBytes));
            }
            out.append(piece, qsizetype(produced));
            if (status == Z_STREAM_END) {
                // Several gzip members follow one another; each must be whole.
                if (stream.avail_in == 0 || windowBits < 0)
                    break;
                if (inflateReset(&stream) != Z_OK)
                    break;
                continue;
            }
            if (status != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0))
                break; // damaged, or the input ended before the stream did
        }
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
            return Error::platform(Error::InvalidData, QStringLiteral("the compressed body is incomplete or damaged"));
        return out;
    };
    Result<QByteArray> decoded = attempt(15 + 32); // gzip or zlib, told by the header
    if (!decoded && deflate && decoded.error().code() == Error::InvalidData)
        decoded = attempt(-15); // servers that send "deflate" as a raw stream
    return decoded;
}

Http1Response::Http1Response(bool noBody, qint64 maxBodyBytes)
    : m_noBody(noBody)
    , m_maxBodyBytes(maxBodyBytes)
{
}

QByteArray Http1Response::header(const QByteArray &name) const
{
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Http1Response::State Http1Response::fail(const QString &problem)
{
    m_state = State::Broken;
    m_part = Part::None;
    m_problem = problem;
    return m_state;
}

Http1Response::State Http1Response::finish()
{
    m_state = State::Done;
    m_part = Part::None;
    // The last coding applied is undone first; an empty body has nothing to undo.
    for (auto coding = m_codings.crbegin(); !m_body.isEmpty() && coding != m_codings.crend(); ++coding) {
        Result<QByteArray> decoded = inflateBody(m_body, *coding == "deflate", m_maxBodyBytes);
        if (!decoded) {
            m_body.clear();
            if (decoded.error().code() == Error::TooLarge) {
                m_state = State::TooLarge;
                return m_state;
            }
            return fail(QStringLiteral("the body's transfer coding \"%1\" is incomplete or damaged").arg(QString::fromLatin1(*coding)));
        }
        m_body = std::move(*decoded);
    }
    m_codings.clear();
    return m_state;
}

bool Http1Response::parseStatusLine(const QByteArray &line)
{
    // "HTTP/1.1 200 OK"; the reason may be empty or missing.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ')
        return false;
    const QByteArray code = line.mid(9, 3);
    if (line.size() > 12 && line[12] != ' ')
        return false;
    for (const char c : code) {
        if (c < '0' || c > '9')
            return false;
    }
    m_status = code.toInt();
    return m_status >= 100;
}

bool Http1Response::addField(const QByteArray &line)
{
    if (line.startsWith(' ') || line.startsWith('\t')) {
        // An old-style continuation of the field before.
        if (m_headers.isEmpty())
            return false;
        m_headers.last().second += ' ' + line.trimmed();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon);
    if (name.contains(' ') || name.contains('\t'))
        return false;
    m_headers.append({name, line.mid(colon + 1).trimmed()});
    return true;
}

void Http1Response::startBody()
{
    m_state = State::Body;
    if (m_noBody || m_status < 200 || m_status == 204 || m_status == 304) {
        m_state = State::Done;
        m_part = Part::None;
        return;
    }
    QByteArray codings;
    QList<QByteArray> lengths;
    for (const auto &[key, value] : std::as_const(m_headers)) {
        if (key.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            codings += (codings.isEmpty() ? "" : ",") + value;
        else if (key.compare("Content-Length", Qt::CaseInsensitive) == 0)
            lengths += value.split(',');
    }
    // A transfer coding decides over any length; only a last "chunked" delimits the body, and the
    // codings before it (all of them, without it) are undone once the body is whole.
    if (!codings.trimmed().isEmpty()) {
        for (const QByteArray &coding : codings.split(',')) {
            if (const QByteArray name = coding.trimmed().toLower(); !name.isEmpty() && name != "identity")
                m_codings.append(name);
        }
        m_part = !m_codings.isEmpty() && m_codings.last() == "chunked" ? Part::ChunkSize : Part::ToClose;
        if (m_part == Part::ChunkSize)
            m_codings.removeLast();
        for (const QByteArray &coding : std::as_const(m_codings)) {
            if (coding != "gzip" && coding != "x-gzip" && coding != "deflate") {
                fail(QStringLiteral("the answer's transfer coding \"%1\" is not one this client reads").arg(QString::fromLatin1(coding)));
                return;
            }
        }
        return;
    }
    if (lengths.isEmpty()) {
        m_part = Part::ToClose;
        return;
    }
    qint64 length = -1;
    for (const QByteArray &text : std::as_const(lengths)) {
        const QByteArray digits = text.trimmed();
        bool ok = !digits.isEmpty() && digits.size() <= 18;
        for (const char c : digits)
            ok = ok && c >= '0' && c <= '9';
        const qint64 value = ok ? digits.toLongLong(&ok) : -1;
        if (!ok || (length >= 0 && value != length)) {
            fail(QStringLiteral("the answer's Content-Length is not a length"));
            return;
        }
        length = value;
    }
    if (m_maxBodyBytes >= 0 && length > m_maxBodyBytes && !isRedirectStatus(m_status)) {
        m_state = State::TooLarge;
        m_part = Part::None;
        return;
    }
    m_left = length;
    m_announced = length;
    if (length == 0) {
        m_state = State::Done;
        m_part = Part::None;
        return;
    }
    m_part = Part::Sized;
}

bool Http1Response::appendBody(QByteArrayView bytes)
{
    if (m_maxBodyBytes >= 0 && qint64(m_body.size()) + bytes.size() > m_maxBodyBytes) {
        m_state = State::TooLarge;
        m_part = Part::None;
        return false;
    }
    m_body.append(bytes);
    return true;
}

Http1Response::State Http1Response::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (at < bytes.size() && (m_state == State::Head || m_state == State::Body)) {
        if (m_part == Part::Sized || m_part == Part::ChunkData) {
            const qsizetype take = qsizetype(qMin<qint64>(m_left, bytes.size() - at));
            if (!appendBody(bytes.sliced(at, take)))
                return m_state;
            at += take;
            m_left -= take;
            if (m_left == 0) {
                if (m_part == Part::Sized) {
                    finish();
                } else {
                    m_part = Part::ChunkEnd;
                }
            }
            continue;
        }
        if (m_part == Part::ToClose) {
            if (!appendBody(bytes.sliced(at)))
                return m_state;
            break;
        }

        // The parts read line by line.
        const bool inHead = m_part == Part::StatusLine || m_part == Part::Fields || m_part == Part::Trailer;
        const void *newline = std::memchr(bytes.data() + at, '\n', size_t(bytes.size() - at));
        const qsizetype end = newline ? qsizetype(static_cast<const char *>(newline) - bytes.data()) : bytes.size();
        const qsizetype limit = inHead ? MaxHeadBytes - m_headBytes : MaxChunkLineBytes - m_pending.size();
        if (end - at > limit)
            return fail(inHead ? QStringLiteral("the answer's fields are too long") : QStringLiteral("a chunk's size line is too long"));
        m_pending.append(bytes.sliced(at, end - at));
        if (inHead)
            m_headBytes += end - at + (newline ? 1 : 0);
        at = newline ? end + 1 : end;
        if (!newline)
            break;
        QByteArray line = std::exchange(m_pending, {});
        if (line.endsWith('\r'))
            line.chop(1);

        switch (m_part) {
        case Part::StatusLine:
            if (line.isEmpty() && m_status == 0)
                break; // blank lines before the status line are tolerated
            if (!parseStatusLine(line))
                return fail(QStringLiteral("the answer is not HTTP/1"));
            m_part = Part::Fields;
            break;
        case Part::Fields:
            if (!line.isEmpty()) {
                if (!addField(line))
                    return fail(QStringLiteral("the answer has a malformed field"));
                break;
            }
            if (m_status < 200 && m_status != 101) {
                // An interim answer; the real one follows.
                m_status = 0;
                m_headers.clear();
                m_part = Part::StatusLine;
                break;
            }
            startBody();
            break;
        case Part::ChunkSize: {
            qint64 size = 0;
            if (!parseChunkSize(line, size))
                return fail(QStringLiteral("a chunk's size is not a number"));
            if (size == 0) {
                m_part = Part::Trailer;
            } else {
                m_left = size;
                m_part = Part::ChunkData;
            }
            break;
        }
        case Part::ChunkEnd:
            if (!line.isEmpty())
                return fail(QStringLiteral("a chunk is longer than its size"));
            m_part = Part::ChunkSize;
            break;
        case Part::Trailer:
            if (line.isEmpty())
                finish();
            break; // trailer fields are not kept
        default:
            break;
        }
    }
    return m_state;
}

Http1Response::State Http1Response::close(Ending ending)
{
    if (m_state != State::Head && m_state != State::Body)
        return m_state;
    switch (m_part) {
    case Part::ToClose:
        if (ending != Ending::Closed)
            return fail(QStringLiteral("the connection ended without TLS's closure alert before the body was known to be whole"));
        return finish();
    case Part::Trailer:
        // The last chunk came; only the empty line that ends the trailer is missing.
        if (m_pending.isEmpty())
            return finish();
        return fail(QStringLiteral("the connection closed inside the trailer"));
    case Part::Sized:
        return fail(QStringLiteral("the connection closed after %1 of %2 bytes").arg(m_body.size()).arg(m_announced));
    case Part::ChunkSize:
    case Part::ChunkData:
    case Part::ChunkEnd:
        return fail(QStringLiteral("the connection closed before the last chunk"));
    default:
        return fail(m_status == 0 && m_headBytes == 0 && m_pending.isEmpty()
                        ? QStringLiteral("the connection closed without an answer")
                        : QStringLiteral("the connection closed before the answer's fields ended"));
    }
}

} // namespace purgo::platform::internal
