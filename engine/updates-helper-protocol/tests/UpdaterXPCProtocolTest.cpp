/*
 * Checks the helper protocol from both ends: what the encoders write must come back unchanged from
 * the decoders, and input that strays from the agreed shape must decode to nothing. Most messages
 * go through memory, encoded into a frame, cut out again by a `FrameReader` and then decoded. The
 * tests that pass a descriptor or answer a challenge use a local socket pair, with one thread
 * playing both ends in turn. There the order matters: a side has to write before the other reads,
 * since nothing else runs that could supply the bytes later.
 */
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace purgo;
using namespace purgo::UpdaterXPCProtocol;

namespace {

// Gives the first payload in `framed`. A frame that is incomplete or over the limit gives empty
// bytes, which are not JSON, so a framing failure shows up as a decoder returning nothing rather
// than as a crash here.
QByteArray payloadOf(const QByteArray &framed)
{
    FrameReader reader;
    reader.append(framed);
    bool invalid = false;
    return reader.next(&invalid).value_or(QByteArray());
}

} // namespace

TEST(UpdaterXPCProtocolTest, RequestsAndRepliesRoundTrip)
{
    // The values are picked for what JSON and file URLs would damage: quotes, spaces, `$`, and a
    // name holding a literal `#1%20`. In a URL that `#` has to be escaped and the `%` sent as
    // `%25`, or the path would be cut at the `#` or come back with a space in place of `%20`.
    // Requests 5 and 6 each leave one signature empty, so both slots are tried with and without a
    // value. `archiveFile` stays null because it is not part of the frame and `==` compares it
    // too.
    const Request requests[] = {
        {1, GetVersion{}},
        {2, Install{QStringLiteral("/Applications/Demo \"x\" $HOME.app"), QStringLiteral("/tmp/u/Demo.app"), std::nullopt,
                    QStringLiteral("ann"), QStringLiteral("/Users/ann")}},
        {3, Install{QStringLiteral("/Applications/A.app"), QStringLiteral("/tmp/A#1%20.pkg"), QStringLiteral("/tmp/receipt"),
                    QStringLiteral("ann"), QStringLiteral("/Users/ann")}},
        {4, Stop{}},
        {5, Install{QStringLiteral("/Applications/A.app"), QStringLiteral("/Users/ann/Downloads/A 2.0.zip"), std::nullopt,
                    QStringLiteral("ann"), QStringLiteral("/Users/ann"), ArchiveSignatures{"c2ln+/==", {}}, {}}},
        {6, Install{QStringLiteral("/Applications/A.app"), QStringLiteral("/u/A.tar.gz"), std::nullopt,
                    QStringLiteral("ann"), QStringLiteral("/Users/ann"), ArchiveSignatures{{}, "TUVZQ0lRRA=="}, {}}},
    };
    // An empty optional never equals a request, so a refused decode fails here just as a changed
    // field does.
    for (const Request &request : requests)
        EXPECT_EQ(decodeRequest(payloadOf(encode(request))), request);

    const auto version = decodeReply(payloadOf(encodeVersionReply(7, PGUpdateHelperVersion::version)));
    // Has to be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(version);
    EXPECT_EQ(version->id, 7);
    EXPECT_EQ(version->version, QStringLiteral("3.5"));
    const WireError error{errorDomain, unsupportedExtension, QStringLiteral("unsupported extension: PKG")};
    const auto failed = decodeReply(payloadOf(encodeInstallReply(8, false, error)));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->success);
    EXPECT_EQ(failed->error, error);
    const auto ok = decodeReply(payloadOf(encodeInstallReply(9, true, std::nullopt)));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->success);
    EXPECT_FALSE(ok->error);
}

TEST(UpdaterXPCProtocolTest, MalformedRequestsAreRefused)
{
    const QString install = installSelector;
    // The first seven rows are well-formed JSON objects with a single departure from a valid
    // request, so a refusal points to one rule. As an id, the text "1", -1 and 1.5 all fail;
    // `stop` takes no arguments, and an additional key is not ignored.
    const char *rows[] = {
        R"({"id":1,"selector":"getVersionWithReply:"})",
        R"({"id":1,"selector":"unknown:","arguments":[]})",
        R"({"id":"1","selector":"stop","arguments":[]})",
        R"({"id":-1,"selector":"stop","arguments":[]})",
        R"({"id":1.5,"selector":"stop","arguments":[]})",
        R"({"id":1,"selector":"stop","arguments":[1]})",
        R"({"id":1,"selector":"stop","arguments":[],"extra":0})",
        R"([1,2,3])",
        R"(not json)",
    };
    for (const char *row : rows)
        EXPECT_FALSE(decodeRequest(row)) << row;
    const auto installWith = [&](const QString &args) {
        return decodeRequest(QStringLiteral(R"({"id":1,"selector":"%1","arguments":%2})").arg(install, args).toUtf8());
    };
    // The accepted form that the rows below vary in one argument. Without it they could all be
    // refused for some shared mistake and the test would still pass.
    EXPECT_TRUE(installWith(QStringLiteral(R"(["file:///A.app","file:///u/A.app",null,"ann","/Users/ann"])")));
    // `%ED%A0%80` is U+D800 written as three bytes in the UTF-8 pattern, which UTF-8 forbids, and
    // the byte `%FF` never occurs in UTF-8 at all.
    const QString bad[] = {
        QStringLiteral(R"(["file:///A.app","file:///u/A.app","ann","/Users/ann"])"),          // too few
        QStringLiteral(R"(["/A.app","file:///u/A.app",null,"ann","/Users/ann"])"),           // not a URL
        QStringLiteral(R"(["https://x/A.app","file:///u/A.app",null,"ann","/Users/ann"])"),  // not a file URL
        QStringLiteral(R"(["file://host/A.app","file:///u/A.app",null,"ann","/Users/ann"])"), // a host
        QStringLiteral(R"(["file:///a/../A.app","file:///u/A.app",null,"ann","/Users/ann"])"), // not clean
        QStringLiteral(R"(["file:///A.app","file:///u/A.app",5,"ann","/Users/ann"])"),       // receipt type
        QStringLiteral(R"(["file:///A.app","file:///u/A.app",null,501,"/Users/ann"])"),      // user type
        // Text that is no text: a lone surrogate, raw or percent-encoded, names one item to the
        // checks and another to the file system.
        QStringLiteral(R"(["file:///Applications/D\ud800.app","file:///u/A.app",null,"ann","/Users/ann"])"),
        QStringLiteral(R"(["file:///A.app","file:///u/\udc00A.app",null,"ann","/Users/ann"])"),
        QStringLiteral(R"(["file:///A.app","file:///u/A.app","file:///r\ud83d","ann","/Users/ann"])"),
        QStringLiteral(R"(["file:///Applications/D%ED%A0%80.app","file:///u/A.app",null,"ann","/Users/ann"])"),
        QStringLiteral(R"(["file:///Applications/D%FF.app","file:///u/A.app",null,"ann","/Users/ann"])"),
        QStringLiteral(R"(["file:///A.app","file:///u/A.app",null,"a\ud800nn","/Users/ann"])"),
        QStringLiteral(R"(["file:///A.app","file:///u/A.app",null,"ann","/Users/\udfffann"])"),
    };
    for (const QString &args : bad)
        EXPECT_FALSE(installWith(args)) << args.toStdString();
    const auto archiveWith = [&](const QString &args) {
        return decodeRequest(QStringLiteral(R"({"id":1,"selector":"%1","arguments":%2})").arg(installArchiveSelector, args).toUtf8());
    };
    EXPECT_TRUE(archiveWith(QStringLiteral(R"(["file:///A.app","file:///u/A.zip","c2ln",null,"ann","/Users/ann"])")));
    // A missing signature is spelled null and an empty string is refused, so absence has one form
    // on the wire. The last row fills its own `%1` before `archiveWith` sees it, giving 4097
    // characters, one more than `maxSignatureBytes`.
    const QString badArchive[] = {
        QStringLiteral(R"(["file:///A.app","file:///u/A.zip","c2ln","ann","/Users/ann"])"),              // too few
        QStringLiteral(R"(["file:///A.app","file:///u/A.zip","c2ln",null,null,"ann","/Users/ann"])"),    // too many
        QStringLiteral(R"(["file:///A.app","file:///u/A.zip",5,null,"ann","/Users/ann"])"),             // a number
        QStringLiteral(R"(["file:///A.app","file:///u/A.zip","",null,"ann","/Users/ann"])"),            // empty, not null
        QStringLiteral(R"(["file:///A.app","file:///u/A.zip","c2 ln",null,"ann","/Users/ann"])"),       // not base64
        QStringLiteral(R"(["file:///A.app","file:///u/A.zip","c2én",null,"ann","/Users/ann"])"),   // not ASCII
        QStringLiteral(R"(["file:///A.app","/u/A.zip","c2ln",null,"ann","/Users/ann"])"),              // not a URL
        QStringLiteral(R"(["file:///A.app","file:///u/A.zip","%1",null,"ann","/Users/ann"])").arg(QString(maxSignatureBytes + 1, QLatin1Char('A'))),
    };
    for (const QString &args : badArchive)
        EXPECT_FALSE(archiveWith(args)) << args.toStdString();
    // A pair that makes one character is text.
    const auto emoji = installWith(QStringLiteral(R"(["file:///Applications/D\ud83d\ude00.app","file:///u/A.app",null,"ann","/Users/ann"])"));
    ASSERT_TRUE(emoji);
    EXPECT_EQ(std::get<Install>(emoji->call).oldAppPath, QStringLiteral("/Applications/D\U0001F600.app"));
    // Replies are held to the same rule.
    EXPECT_FALSE(decodeReply(R"({"id":1,"reply":["1.0\ud800"]})"));
    // The text check has to reach into the nested error object, not just the top-level items of
    // the reply.
    EXPECT_FALSE(decodeReply(R"({"id":1,"reply":[false,{"domain":"d\udc00","code":1,"message":"m"}]})"));
}

TEST(UpdaterXPCProtocolTest, FramesAreCutAndBoundedInSize)
{
    FrameReader reader;
    // Each payload is 7 bytes and each frame 11, so the stream is 22 bytes long. The cuts at 3 and
    // 9 fall inside the first length prefix and inside the first payload.
    const QByteArray two = frame("{\"a\":1}") + frame("{\"b\":2}");
    // Starts as true so that the check after the first `next` proves the reader clears it when a
    // frame is merely incomplete.
    bool invalid = true;
    reader.append(two.left(3));
    EXPECT_FALSE(reader.next(&invalid));
    EXPECT_FALSE(invalid);
    reader.append(two.mid(3, 6));
    EXPECT_FALSE(reader.next(&invalid));
    // Brings the last 2 payload bytes and the whole second frame, so two payloads must come out
    // without another append.
    reader.append(two.mid(9));
    EXPECT_EQ(reader.next(&invalid), QByteArray("{\"a\":1}"));
    EXPECT_EQ(reader.next(&invalid), QByteArray("{\"b\":2}"));
    EXPECT_FALSE(reader.next(&invalid));

    FrameReader big;
    // `frame` wraps the oversized payload without complaint; the limit is enforced on the reading
    // side.
    big.append(frame(QByteArray(maxFrameBytes + 1, 'x')));
    EXPECT_FALSE(big.next(&invalid));
    EXPECT_TRUE(invalid);
    FrameReader largest;
    // The limit counts the payload alone: 65536 bytes pass, although the frame is 4 bytes longer
    // with its prefix.
    largest.append(frame(QByteArray(maxFrameBytes, 'x')));
    EXPECT_TRUE(largest.next(&invalid));
}

TEST(UpdaterXPCProtocolTest, ADescriptorBelongsToTheFrameThatHoldsTheLastByteReadWithIt)
{
    const auto descriptor = [] { return std::make_shared<const ReceivedDescriptor>(::open("/dev/null", O_RDONLY | O_CLOEXEC)); };
    const QByteArray first = frame("{\"a\":1}");
    const QByteArray second = frame("{\"b\":2}");
    const QByteArray third = frame("{\"c\":3}");
    bool invalid = false;

    // One read brings the end of a frame and the start of the next with a descriptor sent
    // beside that next one; the frame after it comes alone.
    FrameReader reader;
    const auto d = descriptor();
    // This read is 13 bytes, 11 of the first frame and 2 of the second. Its last byte lies in the
    // second frame, so the descriptor must wait there instead of going out with the first payload.
    reader.append(first + second.left(2), {d});
    EXPECT_EQ(reader.next(&invalid), first.mid(4));
    EXPECT_TRUE(reader.descriptors().isEmpty());
    EXPECT_FALSE(reader.next(&invalid));
    EXPECT_EQ(reader.pendingDescriptors(), 1);
    // These bytes come without a descriptor, yet complete the frame the waiting one belongs to.
    reader.append(second.mid(2) + third);
    EXPECT_EQ(reader.next(&invalid), second.mid(4));
    ASSERT_EQ(reader.descriptors().size(), 1);
    EXPECT_EQ(reader.descriptors().first(), d);
    EXPECT_EQ(reader.next(&invalid), third.mid(4));
    // `descriptors` speaks for the latest payload, so the one handed out with the second frame
    // must be gone by now.
    EXPECT_TRUE(reader.descriptors().isEmpty());
    EXPECT_EQ(reader.pendingDescriptors(), 0);

    // A read that ends exactly where a frame ends gives its descriptor to that frame.
    FrameReader exact;
    // All 11 bytes belong to the first frame, the last one included, so nothing is left over for
    // the second.
    exact.append(first, {descriptor()});
    exact.append(second);
    EXPECT_TRUE(exact.next(&invalid));
    EXPECT_EQ(exact.descriptors().size(), 1);
    EXPECT_TRUE(exact.next(&invalid));
    EXPECT_TRUE(exact.descriptors().isEmpty());
}

TEST(UpdaterXPCProtocolTest, ADescriptorSentBesideAFrameArrivesWithIt)
{
    int pair[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_TRUE(sendFrame(pair[0], frame("{}"), -1));
    // The plain frame before this one is still unread, so the descriptor travels in the middle of
    // the stream, beside the 11 bytes of the second frame.
    ASSERT_TRUE(sendFrame(pair[0], frame("{\"x\":1}"), pipeEnds[0]));
    // Writing after the descriptor was sent is fine: the received one will refer to the same open
    // pipe end.
    ASSERT_EQ(::write(pipeEnds[1], "p", 1), 1);

    char buffer[64] = {};
    // Aligned because `CMSG_FIRSTHDR` has the buffer read as a `cmsghdr`; `CMSG_SPACE` adds the
    // header and padding to the room for one int.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec part{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // One call is expected to return both frames, 6 + 11 bytes, together with the descriptor.
    // Close-on-exec does not travel with a descriptor, so `MSG_CMSG_CLOEXEC` sets it on the new
    // one.
    const ssize_t n = ::recvmsg(pair[1], &message, MSG_CMSG_CLOEXEC);
    ASSERT_GT(n, 0);
    const cmsghdr *header = CMSG_FIRSTHDR(&message);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->cmsg_type, SCM_RIGHTS);
    int received = -1;
    // Copied bytewise, as `CMSG_DATA` is not guaranteed to be aligned for an int.
    std::memcpy(&received, CMSG_DATA(header), sizeof received);
    char byte = 0;
    EXPECT_EQ(::read(received, &byte, 1), 1);
    EXPECT_EQ(byte, 'p');
    // `received` is a descriptor of its own, so it is closed in addition to the pipe end that was
    // sent; sending does not give up the sender's copy.
    for (const int fd : {pair[0], pair[1], pipeEnds[0], pipeEnds[1], received})
        ::close(fd);
}

TEST(UpdaterXPCProtocolTest, TheChallengeAndItsAnswerCarryExactlyTheirNonce)
{
    // 8 + 56 hex digits make the 32 bytes a challenge needs. The leading zero byte would cut the
    // nonce to nothing if any step handled it as a C string.
    const QByteArray nonce = QByteArray::fromHex("00ff10ab" + QByteArray(56, 'c'));
    ASSERT_EQ(nonce.size(), challengeBytes);
    EXPECT_EQ(decodeChallenge(payloadOf(encodeChallenge(nonce))), nonce);
    EXPECT_EQ(decodeChallengeAnswer(payloadOf(encodeChallengeAnswer(nonce))), nonce);
    // Neither passes for the other, for a request or for a reply.
    EXPECT_FALSE(decodeChallengeAnswer(payloadOf(encodeChallenge(nonce))));
    // Both frames decoded correctly just above, so the refusals come from the decoders and not
    // from a broken frame.
    EXPECT_FALSE(decodeChallenge(payloadOf(encodeChallengeAnswer(nonce))));
    EXPECT_FALSE(decodeRequest(payloadOf(encodeChallengeAnswer(nonce))));
    EXPECT_FALSE(decodeReply(payloadOf(encodeChallenge(nonce))));
    const QByteArray hex = nonce.toHex();
    // The hex has one accepted spelling: 62 digits are a byte short, and upper case is refused
    // although it stands for the same bytes. An additional key, a number or a bare list does not
    // pass either.
    for (const QByteArray &broken : {"{\"answer\":\"" + hex.left(62) + "\"}", "{\"answer\":\"" + hex.toUpper() + "\"}",
                                     "{\"answer\":\"" + hex + "\",\"id\":1}", QByteArray("{\"answer\":7}"),
                                     "[\"" + hex + "\"]"})
        EXPECT_FALSE(decodeChallengeAnswer(broken)) << broken.constData();

    // The client answers the challenge it reads, and keeps what came after it.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both frames go out in one write, so reading the challenge may pull in the reply as well;
    // those bytes must stay in `reader`.
    const QByteArray sent = encodeChallenge(nonce) + encodeVersionReply(3, QStringLiteral("3.5"));
    ASSERT_TRUE(sendFrame(pair[0], sent));
    FrameReader reader;
    // The challenge is already in the socket's buffer, so this returns without needing the 1000
    // ms; called before the send, it would time out and give false.
    ASSERT_TRUE(answerChallenge(pair[1], 1000, reader));
    FrameReader helperSide;
    char buffer[256];
    const ssize_t n = ::read(pair[0], buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    helperSide.append(QByteArray(buffer, qsizetype(n)));
    // `next` is given no `invalid` flag here, so it has to accept a null pointer.
    EXPECT_EQ(decodeChallengeAnswer(helperSide.next(nullptr).value_or(QByteArray())), nonce);
    EXPECT_EQ(decodeReply(reader.next(nullptr).value_or(QByteArray()))->version, QStringLiteral("3.5"));
    // Anything but a challenge first is no helper's opening.
    ASSERT_TRUE(sendFrame(pair[0], encodeVersionReply(4, QStringLiteral("3.5"))));
    // A new reader holds no earlier bytes, which makes the version reply just sent the first
    // payload it meets.
    FrameReader other;
    EXPECT_FALSE(answerChallenge(pair[1], 1000, other));
    ::close(pair[0]);
    ::close(pair[1]);
}
