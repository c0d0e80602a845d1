#pragma once

#include "platform/HttpClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo::platform::internal {

/// The first value of field `name` among `headers` (case-insensitive); empty when absent.
[[nodiscard]] QByteArray headerOf(const HttpHeaders &headers, const QByteArray &name);

/// The fields of the answers of one transfer, read one line at a time as the HTTP library hands
/// them over: a status line begins a new answer (an interim one, a redirect's, or the final one)
/// and forgets the fields before it, a line that begins with a blank continues the field before
/// it, and an empty line ends the fields.
class AnswerHead final
{
public:
    enum class Line { Status, Field, End };

    Line take(const QByteArray &line);

    [[nodiscard]] int status() const { return m_status; }
    /// "HTTP/1.1", "HTTP/2" and so on.
    [[nodiscard]] const QByteArray &version() const { return m_version; }
    [[nodiscard]] const HttpHeaders &fields() const { return m_fields; }

    /// True when a Transfer-Encoding field names "chunked".
    [[nodiscard]] bool chunked() const;
    /// True when a Content-Length field is present, whatever its value.
    [[nodiscard]] bool sized() const;
    /// The announced length: every Content-Length field, and every value of a list in one, the
    /// same decimal number. Nothing when there is none, or when they disagree or one is no number
    /// (then `sized` says there was one: the answer's length cannot be known).
    [[nodiscard]] std::optional<qint64> contentLength() const;
    /// The content codings in the order applied, without "identity"; lower case.
    [[nodiscard]] QList<QByteArray> contentCodings() const;
    /// The transfer codings in the order applied, "chunked" among them, without "identity";
    /// lower case.
    [[nodiscard]] QList<QByteArray> transferCodings() const;

private:
    int m_status = 0;
    QByteArray m_version;
    HttpHeaders m_fields;
};

class Inflater;

/// Undoes the content codings of one body (gzip, x-gzip, deflate) as its bytes arrive, the last
/// applied first. A damaged stream, or bytes after the end of one, stop it with a `problem`.
class BodyDecoder final
{
public:
    /// True when every coding of `codings` can be undone here.
    [[nodiscard]] static bool canUndo(const QList<QByteArray> &codings);

    /// `codings` in the order applied; each must pass `canUndo`.
    explicit BodyDecoder(const QList<QByteArray> &codings);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder &) = delete;
    BodyDecoder &operator=(const BodyDecoder &) = delete;

    /// Takes the next bytes as sent and hands what they unpack to `out`; false when a stream is
    /// damaged (`problem`) or `out` refused.
    bool feed(const char *data, std::size_t size, const std::function<bool(const char *, std::size_t)> &out);
    /// True when every stream ended whole (a body without any byte counts as whole).
    [[nodiscard]] bool whole() const;
    /// Why the last `feed` failed, when a stream was at fault; empty otherwise.
    [[nodiscard]] const QString &problem() const { return m_problem; }

private:
    bool feedFrom(std::size_t level, const char *data, std::size_t size, const std::function<bool(const char *, std::size_t)> &out);

    /// Innermost coding first: the last applied is undone first, by the last decoder.
    std::vector<std::unique_ptr<Inflater>> m_decoders;
    QString m_problem;
};

} // namespace purgo::platform::internal
