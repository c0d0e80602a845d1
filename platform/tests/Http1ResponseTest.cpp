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
