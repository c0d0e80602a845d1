#include "platform/Http1Response.h"

#include <gtest/gtest.h>

using purgo::platform::internal::Http1Response;
using AnswerState = Http1Response::State;

namespace {

struct ReadAnswer
{
    AnswerState state;
    int status = 0;
    QByteArray body;
};

/// Feeds `wire` whole, or one byte at a time, then closes the connection when `closes`.
ReadAnswer readAnswer(const QByteArray &wire, bool byteByByte, bool closes, bool head = false, qint64 cap = -1)
{
    Http1Response answer(head, cap);
    if (byteByByte) {
        for (qsizetype i = 0; i < wire.size(); ++i)
            answer.feed(QByteArrayView(wire).sliced(i, 1));
    } else {
        answer.feed(QByteArrayView(wire));
    }
    if (closes)
        answer.close();
    return {answer.state(), answer.statusCode(), answer.body()};
}

TEST(Http1ResponseTest, TheFramingDecidesWhetherTheAnswerIsWhole)
{
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct
    {
        const char *label;
        QByteArray wire;
        bool closes;
        AnswerState state;
        QByteArray body;
        bool head = false;
    } rows[] = {
        {"chunks with the last chunk", chunked + "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n", false, AnswerState::Done, "hello world"},
        {"chunks, a trailer field", chunked + "5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n", false, AnswerState::Done, "hello"},
        {"whole chunks, then the close", chunked + "5\r\nhello\r\n6\r\n world\r\n", true, AnswerState::Broken, "hello world"},
        {"the fields, then the close", chunked, true, AnswerState::Broken, ""},
        {"inside a chunk, the close", chunked + "a\r\nhello", true, AnswerState::Broken, "hello"},
        {"inside a size line, the close", chunked + "5\r\nhello\r\n1", true, AnswerState::Broken, "hello"},
        {"the last chunk without the empty line", chunked + "5\r\nhello\r\n0\r\n", true, AnswerState::Done, "hello"},
        {"still waiting for the last chunk", chunked + "5\r\nhello\r\n", false, AnswerState::Body, "hello"},
        {"a chunk longer than its size", chunked + "2\r\nhello\r\n0\r\n\r\n", false, AnswerState::Broken, "he"},
        {"a size that is not a number", chunked + "zz\r\nhello\r\n0\r\n\r\n", false, AnswerState::Broken, ""},
        {"a size beyond any body", chunked + "1000000000000000\r\n", false, AnswerState::Broken, ""},
        {"the whole length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, AnswerState::Done, "hello"},
        {"short of the length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, AnswerState::Broken, "hello"},
        {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello", false, AnswerState::Done, "hello"},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", false, AnswerState::Broken, ""},
        {"a length that is not a number", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, AnswerState::Broken, ""},
        {"chunks decide over a length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, AnswerState::Done, "hello"},
        {"no framing: the close ends it", "HTTP/1.0 200 OK\r\n\r\nto the end", true, AnswerState::Done, "to the end"},
        {"no framing, still open", "HTTP/1.0 200 OK\r\n\r\nto the end", false, AnswerState::Body, "to the end"},
        {"no body after 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, AnswerState::Done, ""},
        {"no body after 304", "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n", false, AnswerState::Done, ""},
        {"no body for HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n", false, AnswerState::Done, "", true},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, AnswerState::Done, "ok"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, AnswerState::Done, "ok"},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, AnswerState::Broken, ""},
        {"a field without a name", "HTTP/1.1 200 OK\r\n: nameless\r\n\r\n", false, AnswerState::Broken, ""},
        {"nothing at all", "", true, AnswerState::Broken, ""},
        {"the close inside the fields", "HTTP/1.1 200 OK\r\nContent-Le", true, AnswerState::Broken, ""},
    };
    for (const auto &row : rows) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(row.label) + (byteByByte ? ", byte by byte" : ", whole"));
            const ReadAnswer outcome = readAnswer(row.wire, byteByByte, row.closes, row.head);
            EXPECT_EQ(int(outcome.state), int(row.state));
            EXPECT_EQ(outcome.body, row.body);
        }
    }
}

// Over TLS the close ends a body that runs to it only with the server's closure alert; framed
// bodies are whole or not as before, whichever way the connection ended.
TEST(Http1ResponseTest, AnEndWithoutTheClosureAlertEndsNoBodyThatRunsToTheClose)
{
    using Ending = Http1Response::Ending;
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct
    {
        const char *label;
        QByteArray wire;
        Ending ending;
        AnswerState state;
    } rows[] = {
        {"to the close, with the alert", "HTTP/1.1 200 OK\r\n\r\nto the end", Ending::Closed, AnswerState::Done},
        {"to the close, without it", "HTTP/1.1 200 OK\r\n\r\nto the e", Ending::ClosedWithoutAlert, AnswerState::Broken},
        {"a coding but no chunks, without it", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nto the", Ending::ClosedWithoutAlert,
         AnswerState::Broken},
        {"the whole length, without it", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Ending::ClosedWithoutAlert, AnswerState::Done},
        {"the last chunk, without it", chunked + "2\r\nok\r\n0\r\n", Ending::ClosedWithoutAlert, AnswerState::Done},
        {"short of the length, with it", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nok", Ending::Closed, AnswerState::Broken},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        Http1Response answer(false, -1);
        answer.feed(QByteArrayView(row.wire));
        EXPECT_EQ(int(answer.close(row.ending)), int(row.state));
    }
}

// Codings listed before the last "chunked" (or, without it, before the close) are undone within
// the body's bound, the last applied first; any coding this client does not read refuses the answer.
TEST(Http1ResponseTest, TransferCodingsBeforeTheChunksAreUndoneWithinTheBound)
{
    const QByteArray gzip = QByteArray::fromRawData("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\x48\xcd\xc9\xc9\x57\x28\xcf\x2f\xca\x49\x01\x00\x85"
                                                    "\x11\x4a\x0d\x0b\x00\x00\x00",
                                                    31);
    const QByteArray zlib = QByteArray::fromRawData("\x78\x9c\xcb\x48\xcd\xc9\xc9\x57\x28\xcf\x2f\xca\x49\x01\x00\x1a\x0b\x04\x5d", 19);
    // 5,000 zeros in 40 bytes.
    const QByteArray zeros = QByteArray::fromRawData("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xc1\x31\x01\x00\x00\x00\xc2\xa0\xf5\x4f\x6d\x0a"
                                                     "\x3f\xa0\x00\x00\x00\x00\x80\xb7\x01\xa8\x0e\xe5\xd8\x88\x13\x00\x00",
                                                     40);
    const auto chunks = [](const QByteArray &body) {
        return "7\r\n" + body.left(7) + "\r\n" + QByteArray::number(body.size() - 7, 16) + "\r\n" + body.mid(7) + "\r\n0\r\n\r\n";
    };
    const auto head = [](const char *codings) { return "HTTP/1.1 200 OK\r\nTransfer-Encoding: " + QByteArray(codings) + "\r\n\r\n"; };
    const struct
    {
        const char *label;
        QByteArray wire;
        bool closes;
        AnswerState state;
        QByteArray body;
        qint64 cap = -1;
    } rows[] = {
        {"gzip, then chunks", head("gzip, chunked") + chunks(gzip), false, AnswerState::Done, "hello world"},
        {"the same in two fields", "HTTP/1.1 200 OK\r\nTransfer-Encoding: GZIP\r\nTransfer-Encoding: Chunked\r\n\r\n" + chunks(gzip), false,
         AnswerState::Done, "hello world"},
        {"x-gzip", head("x-gzip, chunked") + chunks(gzip), false, AnswerState::Done, "hello world"},
        {"deflate", head("deflate, chunked") + chunks(zlib), false, AnswerState::Done, "hello world"},
        {"gzip to the close", head("gzip") + gzip, true, AnswerState::Done, "hello world"},
        {"gzip twice", head("gzip, gzip, chunked") + chunks(gzip), false, AnswerState::Broken, ""},
        {"a damaged stream", head("gzip, chunked") + chunks(gzip.left(20)), false, AnswerState::Broken, ""},
        {"beyond the bound once undone", head("gzip, chunked") + chunks(zeros), false, AnswerState::TooLarge, "", 4999},
        {"within it", head("gzip, chunked") + chunks(zeros), false, AnswerState::Done, QByteArray(5000, '\0'), 5000},
        {"a coding this client does not read", head("br, chunked") + "2\r\nok\r\n0\r\n\r\n", false, AnswerState::Broken, ""},
        {"chunks twice", head("chunked, chunked") + "2\r\nok\r\n0\r\n\r\n", false, AnswerState::Broken, ""},
        {"chunks not last", head("chunked, gzip") + gzip, true, AnswerState::Broken, ""},
        {"identity changes nothing", head("identity, chunked") + "2\r\nok\r\n0\r\n\r\n", false, AnswerState::Done, "ok"},
    };
    for (const auto &row : rows) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(row.label) + (byteByByte ? ", byte by byte" : ", whole"));
            const ReadAnswer outcome = readAnswer(row.wire, byteByByte, row.closes, false, row.cap);
            EXPECT_EQ(int(outcome.state), int(row.state));
            EXPECT_EQ(outcome.body, row.body);
        }
    }
}

TEST(Http1ResponseTest, FieldsAreKeptInOrderWithTheStatus)
{
    Http1Response answer(false, -1);
    answer.feed("HTTP/1.1 404 Not Found\r\nX-One: 1\r\nx-two:  two words \r\n  folded\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(int(answer.state()), int(AnswerState::Done));
    EXPECT_EQ(answer.statusCode(), 404);
    ASSERT_EQ(answer.headers().size(), 3);
    EXPECT_EQ(answer.headers()[0].first, "X-One");
    EXPECT_EQ(answer.header("X-TWO"), "two words folded");
}

TEST(Http1ResponseTest, BodiesStopAtTheCap)
{
    const struct
    {
        const char *label;
        QByteArray wire;
        AnswerState state;
    } rows[] = {
        {"an announced length over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n", AnswerState::TooLarge},
        {"a redirect's announced length", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 11\r\n\r\n", AnswerState::Body},
        {"chunks that grow over the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nhello \r\n5\r\nworld\r\n", AnswerState::TooLarge},
        {"a close-delimited body over the cap", "HTTP/1.1 200 OK\r\n\r\nhello world", AnswerState::TooLarge},
        {"exactly the cap", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhelloworld", AnswerState::Done},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        const ReadAnswer outcome = readAnswer(row.wire, false, false, false, 10);
        EXPECT_EQ(int(outcome.state), int(row.state));
        EXPECT_LE(outcome.body.size(), 10);
    }
    // The fields have a bound of their own.
    Http1Response endless(false, -1);
    endless.feed("HTTP/1.1 200 OK\r\n");
    const QByteArray field = "X-Pad: " + QByteArray(1000, 'p') + "\r\n";
    for (int i = 0; i < 100 && endless.state() == AnswerState::Head; ++i)
        endless.feed(QByteArrayView(field));
    EXPECT_EQ(int(endless.state()), int(AnswerState::Broken));
}

} // namespace
