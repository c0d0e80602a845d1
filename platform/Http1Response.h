#pragma once

#include "platform/HttpClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

namespace purgo::platform::internal {

/// The body of a gzip (or zlib, or for "deflate" also raw deflate) stream, complete: a stream
/// that ends early or is damaged fails (InvalidData); more than `maxBytes` (negative: no limit)
/// is TooLarge.
[[nodiscard]] Result<QByteArray> inflateBody(const QByteArray &compressed, bool deflate, qint64 maxBytes);

/// Reads one HTTP/1.x answer from the bytes of a connection as they arrive, and tells when it
/// is whole. A body sent in chunks is whole only with its last (zero-size) chunk and the empty
/// line after the trailer, a body with a Content-Length only with that many bytes; one that
/// runs to the close of the connection (neither framing) ends with `close`, and only when the
/// close itself says the body is all (RFC 9112 §9.8: over TLS, the server's closure alert).
/// Transfer codings listed before the last "chunked" (or before the close) are undone: "gzip"
/// and "deflate", within the same bound as the body; any other refuses the answer. Interim
/// answers (100 Continue and the like) are skipped.
class Http1Response
{
public:
    enum class State {
        Head,     ///< the status line and fields are still coming
        Body,     ///< the fields are read; the body is still coming
        Done,     ///< the answer is whole
        Broken,   ///< the answer is malformed or ended early (see `problem`)
        TooLarge, ///< the body announced or received is larger than allowed
    };

    /// `noBody`: the answer to a HEAD request, which carries none whatever its fields say.
    /// `maxBodyBytes` is the largest body accepted; negative: no limit. The announced length of
    /// a redirect's body is not held against it (its body is not kept).
    Http1Response(bool noBody, qint64 maxBodyBytes);

    /// How the connection ended.
    enum class Ending {
        Closed,             ///< the server ended it (a plain connection's close, TLS's closure alert)
        ClosedWithoutAlert, ///< a TLS connection ended without the server's closure alert
    };

    /// Takes the next bytes of the connection. Bytes after the end of the answer are ignored.
    State feed(QByteArrayView bytes);
    /// The connection ended: a body that runs to the close is whole when it ended `Closed` and
    /// broken otherwise (the transfer may have been cut anywhere); anything else unfinished is
    /// broken.
    State close(Ending ending = Ending::Closed);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] int statusCode() const { return m_status; }
    [[nodiscard]] const HttpHeaders &headers() const { return m_headers; }
    /// The first value of field `name` (case-insensitive); empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    /// The body with its transfer codings undone (still of its content coding when it has one).
    [[nodiscard]] const QByteArray &body() const { return m_body; }
    [[nodiscard]] QByteArray takeBody() { return std::move(m_body); }
    /// Why the answer is Broken, in words.
    [[nodiscard]] const QString &problem() const { return m_problem; }

    static constexpr qsizetype MaxHeadBytes = 64 * 1024;
    static constexpr qsizetype MaxChunkLineBytes = 4 * 1024;

private:
    enum class Part { StatusLine, Fields, ChunkSize, ChunkData, ChunkEnd, Trailer, Sized, ToClose, None };

    bool parseStatusLine(const QByteArray &line);
    bool addField(const QByteArray &line);
    void startBody();
    bool appendBody(QByteArrayView bytes);
    State fail(const QString &problem);
    /// The answer is whole: its transfer codings are undone.
    State finish();

    const bool m_noBody;
    const qint64 m_maxBodyBytes;
    State m_state = State::Head;
    Part m_part = Part::StatusLine;
    QByteArray m_pending; ///< bytes of a line not yet ended
    qsizetype m_headBytes = 0;
    int m_status = 0;
    HttpHeaders m_headers;
    QByteArray m_body;
    qint64 m_left = 0; ///< of the chunk or the sized body
    qint64 m_announced = -1;
    QList<QByteArray> m_codings; ///< the transfer codings to undo, as applied (last applied last)
    QString m_problem;
};

} // namespace purgo::platform::internal
