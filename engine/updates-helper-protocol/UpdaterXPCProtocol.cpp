/*
 * Turns requests, replies and challenges into JSON messages and back, and moves them over a local
 * socket. Each message travels as a frame: a four-byte big-endian length, then the JSON. The
 * encoders return complete frames ready for `sendFrame`, while the decoders take the bare payload
 * that `FrameReader::next` hands out. Decoding is strict: a message with a wrong number of keys, a
 * wrong type or an unclean path is refused as a whole. File descriptors can travel beside the
 * bytes, and the reader matches them to frames by their position in the stream.
 */
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtCore/QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace purgo::UpdaterXPCProtocol {

namespace {

// The result already carries the length prefix, so it must not go through `frame` again or
// straight into a decoder.
QByteArray payloadOf(const QJsonObject &object)
{
    return frame(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonValue fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

/// True when the text survives UTF-8 and back unchanged: no lone surrogate, which the file
/// system would see as another name than the checks do.
bool roundTrips(const QString &text)
{
    // The conversion to UTF-8 replaces a lone surrogate with another character, so the comparison
    // fails.
    return QString::fromUtf8(text.toUtf8()) == text;
}

/// The text of a JSON string that round-trips; nothing for anything else.
std::optional<QString> textOf(const QJsonValue &value)
{
    // `toString()` gives an empty text for other types, which would pass for a real value. A JSON
    // string that is empty is accepted.
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (!roundTrips(text))
        return std::nullopt;
    return text;
}

/// The local path of a file URL text; nothing for anything else.
std::optional<QString> pathOf(const QJsonValue &value)
{
    if (!value.isString() || !roundTrips(value.toString()))
        return std::nullopt;
    // Strict mode refuses a malformed URL where the tolerant mode would repair it into something
    // the sender did not write.
    const QUrl url(value.toString(), QUrl::StrictMode);
    // `toLocalFile()` would drop a query or fragment without a word and turn a host into a
    // "//host/..." path, so such URLs are refused first.
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // Escapes must decode to UTF-8: Qt keeps the ones that do not as they are, so the path
    // would name "%ED%A0%80" where the sender meant other bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString is what runs the decoder; before that `hasError()` has nothing to
    // report. The stateless flag makes a sequence cut off at the end an error instead of waiting
    // for more bytes.
    const QString decodedPath = utf8.decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8()));
    Q_UNUSED(decodedPath);
    if (utf8.hasError())
        return std::nullopt;
    // A decoded NUL would end the name early in C file calls. The comparison with `cleanPath`
    // refuses "/Applications/../A.app", for example, because it cleans to "/A.app".
    const QString path = url.toLocalFile();
    // Only clean absolute paths: no ".", "..", "//" or trailing "/"; percent escapes that decode
    // to no text (a lone surrogate, bytes that are no UTF-8) are refused too.
    if (path.isEmpty() || !roundTrips(path) || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || QDir::cleanPath(path) != path)
        return std::nullopt;
    return path;
}

/// A signature text: null for none, else base64 characters within the size bound.
std::optional<QByteArray> signatureOf(const QJsonValue &value)
{
    // An empty array means "no signature" and is a success; `std::nullopt` means the value is
    // malformed. An empty text is refused below, so null is the one way to say none.
    if (value.isNull())
        return QByteArray();
    const std::optional<QString> text = textOf(value);
    if (!text || text->isEmpty() || text->size() > maxSignatureBytes)
        return std::nullopt;
    for (const QChar c : *text) {
        // `isLetterOrNumber()` also accepts letters of other scripts, hence the limit of 128. It
        // also makes `toLatin1()` lossless and the character count equal to the byte count.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('/') && c != QLatin1Char('='))
            return std::nullopt;
    }
    return text->toLatin1();
}

// The reverse of `signatureOf`: an empty signature must be sent as null, since an empty text would
// be refused.
QJsonValue signatureValue(const QByteArray &signature)
{
    return signature.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromLatin1(signature));
}

std::optional<qint64> idOf(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isDouble())
        return std::nullopt;
    const double value = id.toDouble();
    // JSON numbers arrive as doubles, which hold every whole number exactly up to this bound. The
    // range is checked first because converting a double outside it to `qint64` could be
    // undefined. The last test refuses fractions: 3.5 becomes 3, which differs.
    if (value < 0 || value > 9007199254740991.0 || value != double(qint64(value)))
        return std::nullopt;
    return qint64(value);
}

std::optional<QJsonObject> objectOf(const QByteArray &payload)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

QByteArray frame(const QByteArray &payload)
{
    // The length counts the payload without its own four bytes: 300 bytes of payload give 00 00 01
    // 2C.
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

QByteArray encode(const Request &request)
{
    QJsonObject object{{QStringLiteral("id"), double(request.id)}};
    if (std::holds_alternative<GetVersion>(request.call)) {
        object.insert(QStringLiteral("selector"), getVersionSelector);
        object.insert(QStringLiteral("arguments"), QJsonArray());
    } else if (const auto *install = std::get_if<Install>(&request.call); install && install->archive) {
        // An archive install sends six arguments, with the two signatures where the other form has
        // the receipt. `decodeRequest` reads them by position, so order and count must change on
        // both sides together.
        object.insert(QStringLiteral("selector"), installArchiveSelector);
        object.insert(QStringLiteral("arguments"),
                      QJsonArray{fileUrl(install->oldAppPath), fileUrl(install->updateFilePath),
                                 signatureValue(install->archive->edSignature), signatureValue(install->archive->dsaSignature),
                                 install->username, install->homeDirectory});
    } else if (install) {
        // Five arguments; a missing receipt is sent as null to keep the positions of those after
        // it.
        object.insert(QStringLiteral("selector"), installSelector);
        object.insert(QStringLiteral("arguments"),
                      QJsonArray{fileUrl(install->oldAppPath), fileUrl(install->updateFilePath),
                                 install->receiptPath ? fileUrl(*install->receiptPath) : QJsonValue(QJsonValue::Null),
                                 install->username, install->homeDirectory});
    } else {
        object.insert(QStringLiteral("selector"), stopSelector);
        object.insert(QStringLiteral("arguments"), QJsonArray());
    }
    return payloadOf(object);
}

QByteArray encodeVersionReply(qint64 id, const QString &version)
{
    // An array of one text, which is how `decodeReply` tells a version from an install result with
    // its two elements.
    return payloadOf({{QStringLiteral("id"), double(id)}, {QStringLiteral("reply"), QJsonArray{version}}});
}

// Flag and error are sent as given and not checked against each other; no error becomes null.
QByteArray encodeInstallReply(qint64 id, bool success, const std::optional<WireError> &error)
{
    QJsonValue errorValue(QJsonValue::Null);
    if (error)
        errorValue = QJsonObject{{QStringLiteral("domain"), error->domain},
                                 {QStringLiteral("code"), error->code},
                                 {QStringLiteral("message"), error->message}};
    return payloadOf({{QStringLiteral("id"), double(id)}, {QStringLiteral("reply"), QJsonArray{success, errorValue}}});
}

namespace {

QByteArray nonceFrame(const char *key, const QByteArray &nonce)
{
    return payloadOf({{QLatin1String(key), QString::fromLatin1(nonce.toHex())}});
}

// The object must hold this key and nothing else, so an answer is never taken for a challenge or
// the reverse.
std::optional<QByteArray> nonceOf(const char *key, const QByteArray &payload)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    if (!object || object->size() != 1)
        return std::nullopt;
    const QJsonValue value = object->value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Two hex digits for each byte, so the decoded nonce always has `challengeBytes` bytes.
    if (text.size() != 2 * challengeBytes)
        return std::nullopt;
    // `fromHex` skips characters it does not know, so a bad digit would otherwise shorten the
    // nonce unnoticed. Capitals are refused as well, matching what `toHex` writes.
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace

QByteArray encodeChallenge(const QByteArray &nonce)
{
    return nonceFrame("challenge", nonce);
}

QByteArray encodeChallengeAnswer(const QByteArray &nonce)
{
    return nonceFrame("answer", nonce);
}

std::optional<QByteArray> decodeChallenge(const QByteArray &payload)
{
    return nonceOf("challenge", payload);
}

std::optional<QByteArray> decodeChallengeAnswer(const QByteArray &payload)
{
    return nonceOf("answer", payload);
}

// Waits for one frame, which must be a challenge, and sends its nonce back as the answer. Timeout,
// a closed socket, an oversized frame and any other message all give false. The reader belongs to
// the caller because a read may bring in bytes of the next frame, which stay in it for later.
bool answerChallenge(int socket, int timeoutMs, FrameReader &reader)
{
    // One deadline for the whole exchange, so a peer that sends byte by byte cannot stretch the
    // wait. The steady clock is unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool invalid = false;
        // Asked before the first poll, since the reader may already hold the complete frame and
        // the socket might then stay silent.
        if (const std::optional<QByteArray> payload = reader.next(&invalid)) {
            const std::optional<QByteArray> nonce = decodeChallenge(*payload);
            return nonce && sendFrame(socket, encodeChallengeAnswer(*nonce));
        }
        if (invalid)
            return false;
        // Rounds down, so less than a millisecond left counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        // A signal is no failure; the loop goes round and works out the remaining time again.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(socket, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the peer closed the connection before a whole frame had arrived.
        if (n <= 0)
            return false;
        reader.append(QByteArray(buffer, qsizetype(n)));
    }
}

std::optional<Request> decodeRequest(const QByteArray &payload)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    // Exactly three keys, so an unknown extra one refuses the request instead of being ignored. A
    // missing key yields an undefined value and fails the checks below.
    if (!object || object->size() != 3)
        return std::nullopt;
    const std::optional<qint64> id = idOf(*object);
    const QJsonValue selector = object->value(QLatin1String("selector"));
    const QJsonValue arguments = object->value(QLatin1String("arguments"));
    if (!id || !selector.isString() || !arguments.isArray())
        return std::nullopt;
    const QJsonArray args = arguments.toArray();
    // Selector and argument count must both fit. A known selector with the wrong count falls
    // through to the check for the plain install and is refused there.
    if (selector.toString() == getVersionSelector && args.isEmpty())
        return Request{*id, GetVersion{}};
    if (selector.toString() == stopSelector && args.isEmpty())
        return Request{*id, Stop{}};
    if (selector.toString() == installArchiveSelector && args.size() == 6) {
        const std::optional<QString> oldApp = pathOf(args[0]);
        const std::optional<QString> archive = pathOf(args[1]);
        const std::optional<QByteArray> ed = signatureOf(args[2]);
        const std::optional<QByteArray> dsa = signatureOf(args[3]);
        const std::optional<QString> username = textOf(args[4]);
        const std::optional<QString> home = textOf(args[5]);
        if (!oldApp || !archive || !ed || !dsa || !username || !home)
            return std::nullopt;
        // The archive form has no receipt, so that field is left empty; the filled signatures mark
        // the request as an archive install, even when both are empty.
        return Request{*id, Install{*oldApp, *archive, std::nullopt, *username, *home, ArchiveSignatures{*ed, *dsa}, {}}};
    }
    if (selector.toString() != installSelector || args.size() != 5)
        return std::nullopt;
    Install install;
    const std::optional<QString> oldApp = pathOf(args[0]);
    const std::optional<QString> update = pathOf(args[1]);
    const std::optional<QString> username = textOf(args[3]);
    const std::optional<QString> home = textOf(args[4]);
    if (!oldApp || !update || !username || !home)
        return std::nullopt;
    // Null means no receipt. A receipt that is present but malformed refuses the request, so it
    // cannot pass for one that was left out.
    if (!args[2].isNull()) {
        install.receiptPath = pathOf(args[2]);
        if (!install.receiptPath)
            return std::nullopt;
    }
    install.oldAppPath = *oldApp;
    install.updateFilePath = *update;
    install.username = *username;
    install.homeDirectory = *home;
    return Request{*id, install};
}

std::optional<Reply> decodeReply(const QByteArray &payload)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    if (!object || object->size() != 2)
        return std::nullopt;
    const std::optional<qint64> id = idOf(*object);
    const QJsonValue replyValue = object->value(QLatin1String("reply"));
    if (!id || !replyValue.isArray())
        return std::nullopt;
    const QJsonArray reply = replyValue.toArray();
    Reply out;
    out.id = *id;
    // The shape decides: one text is a version, and two elements starting with a boolean are an
    // install result.
    if (reply.size() == 1 && reply[0].isString()) {
        const std::optional<QString> version = textOf(reply[0]);
        if (!version)
            return std::nullopt;
        out.version = *version;
        return out;
    }
    if (reply.size() != 2 || !reply[0].isBool())
        return std::nullopt;
    out.success = reply[0].toBool();
    if (reply[1].isObject()) {
        const QJsonObject e = reply[1].toObject();
        const std::optional<QString> domain = textOf(e.value(QLatin1String("domain")));
        const std::optional<QString> message = textOf(e.value(QLatin1String("message")));
        if (!domain || !e.value(QLatin1String("code")).isDouble() || !message)
            return std::nullopt;
        // A code that is a number but no whole `int`, such as 1.5, becomes 0, the default of
        // `toInt()`.
        out.error = WireError{*domain, e.value(QLatin1String("code")).toInt(), *message};
    } else if (!reply[1].isNull()) {
        return std::nullopt;
    }
    return out;
}

// The object owns its descriptor, so whoever needs it for longer must keep the object alive or
// duplicate the number. A negative value means there is none to close.
ReceivedDescriptor::~ReceivedDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Sends all bytes, however many calls that takes. The descriptor stays the caller's to close, as
// the receiver gets a duplicate from the kernel. With no bytes to send nothing goes out, the
// descriptor included.
bool sendFrame(int socket, const QByteArray &bytes, int descriptor)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        iovec part{const_cast<char *>(bytes.constData()) + done, size_t(bytes.size() - done)};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // The control buffer must be aligned for `cmsghdr`. `CMSG_SPACE` includes the padding
        // after the data, while `CMSG_LEN` below does not.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        // Attached only until the first bytes are out; repeating it after a partial send would
        // deliver a second copy. A retry after a signal still has `done` at 0 and attaches it
        // again.
        if (descriptor >= 0 && done == 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr *header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
        }
        // Without `MSG_NOSIGNAL`, writing to a closed peer would raise SIGPIPE and by default end
        // the process; this way the call just fails.
        const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void FrameReader::append(const QByteArray &bytes, const Descriptors &descriptors)
{
    m_buffer += bytes;
    // Positions count from the start of the stream, and `m_offset` is that of the first buffered
    // byte. With an offset of 0 and 10 bytes buffered, the descriptors are tied to byte 9, the
    // last one that came with them.
    const qint64 last = m_offset + m_buffer.size() - 1;
    for (const auto &descriptor : descriptors)
        m_pending.append(Pending{last, descriptor});
}

std::optional<QByteArray> FrameReader::next(bool *invalid)
{
    if (invalid)
        *invalid = false;
    // The descriptors of the previous frame are dropped on every call, even one that returns
    // nothing, so they must be taken before calling again.
    m_taken.clear();
    if (m_buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Checked before waiting for the payload, so a huge length cannot make the buffer grow towards
    // it. The bytes are left in place, so later calls report the same again: the stream has no
    // point to resume from.
    if (length > quint32(maxFrameBytes)) {
        if (invalid)
            *invalid = true;
        return std::nullopt;
    }
    if (m_buffer.size() < qsizetype(4 + length))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(4, qsizetype(length));
    m_buffer.remove(0, qsizetype(4 + length));
    m_offset += 4 + qint64(length);
    // Hands over the descriptors whose last byte lies in the frames taken so far. After a first
    // frame of 4 + 6 bytes the offset is 10: a descriptor tied to byte 9 goes with it, while one
    // tied to byte 14 waits for the frame that holds that byte.
    while (!m_pending.isEmpty() && m_pending.first().at < m_offset)
        m_taken.append(m_pending.takeFirst().descriptor);
    return payload;
}

} // namespace purgo::UpdaterXPCProtocol
