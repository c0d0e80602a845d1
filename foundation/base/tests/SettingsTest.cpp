/*
 * Tests typed settings, task results, changes to URL queries and small text helpers. The settings
 * tests use a store in a temporary folder owned by the fixture: they put raw values into it
 * directly and read them back through UserDefault, to show that a value of the wrong kind gives
 * the default and is not overwritten by the read. The other tests need no fixture and check
 * results straight from the call.
 */
#include "foundation/base/TaskResult.h"
#include "foundation/base/UrlUtilities.h"
#include "foundation/base/UserDefault.h"

#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>

namespace purgo {
namespace {

// Sample type for codable settings: the store holds what toJson gives, and fromJson rebuilds the
// value from it. The equality operator lets the tests compare whole values.
struct Window
{
    int width = 0;
    QString title;

    QJsonValue toJson() const { return QJsonObject{{"width", width}, {"title", title}}; }
    static std::optional<Window> fromJson(const QJsonValue &j)
    {
        // toObject gives an empty object for JSON that is no object, such as [1,2], so the checks
        // below reject it without a case of its own. JSON has a single number type, which is why
        // an integer width is tested with isDouble.
        const QJsonObject o = j.toObject();
        if (!o.value("width").isDouble() || !o.value("title").isString())
            return std::nullopt;
        return Window{o.value("width").toInt(), o.value("title").toString()};
    }
    friend bool operator==(const Window &, const Window &) = default;
};

class UserDefaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here ends SetUp, and googletest then skips the test body, so no test runs
        // without a store.
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = platform::UserDefaults::atPath(m_dir.filePath("suite.plist"));
    }

    // Declared before the store and so destroyed after it: the fixture gives up its store before
    // the folder is deleted.
    QTemporaryDir m_dir;
    platform::UserDefaultsPtr m_defaults;
};

TEST_F(UserDefaultTest, SimpleValuesRoundTripAndWrongTypesGiveTheDefault)
{
    auto flag = UserDefault<bool>::initSimple(QStringLiteral("flag"), true, m_defaults);
    EXPECT_TRUE(flag.wrappedValue()); // nothing stored
    EXPECT_FALSE(m_defaults->contains(QStringLiteral("flag"))); // the default is not registered

    // Set on the store itself, past the wrapper, to leave a value there that the wrapper would not
    // write.
    m_defaults->set(QStringLiteral("flag"), QStringLiteral("false"));
    EXPECT_TRUE(flag.wrappedValue()); // a string is no boolean
    EXPECT_EQ(m_defaults->value(QStringLiteral("flag")), QVariant(QStringLiteral("false"))); // left alone

    flag.setWrappedValue(false);
    EXPECT_FALSE(flag.wrappedValue());

    auto count = UserDefault<int>::initSimple(QStringLiteral("count"), 7, m_defaults);
    m_defaults->set(QStringLiteral("count"), 3.5);
    EXPECT_EQ(count.wrappedValue(), 7); // not an integer
    // This is 1099511627776, above the int maximum of 2147483647. Cut to 32 bits it would become
    // 0; the read gives the default 7 instead.
    m_defaults->set(QStringLiteral("count"), qint64(1) << 40);
    EXPECT_EQ(count.wrappedValue(), 7); // does not fit
    // modify starts from the value a read gives. The stored number does not fit, so it starts from
    // the default 7 and stores 8 over the unusable value.
    count.modify([](int &v) { v += 1; });
    EXPECT_EQ(count.wrappedValue(), 8);

    auto names = UserDefault<QStringList>::initSimple(QStringLiteral("names"), {}, m_defaults);
    // One element of another type makes the whole list unusable; the read does not drop the number
    // and keep the text.
    m_defaults->set(QStringLiteral("names"), QVariantList{QStringLiteral("a"), 1});
    EXPECT_TRUE(names.wrappedValue().isEmpty()); // not all strings
    names.setWrappedValue({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(names.wrappedValue(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(UserDefaultTest, CodableValuesAreJsonDataAndBadDataIsLeftInPlace)
{
    const Window fallback{100, QStringLiteral("default")};
    auto window = UserDefault<Window>::initCodable(QStringLiteral("window"), fallback, m_defaults);
    EXPECT_EQ(window.wrappedValue(), fallback);

    // The quotation marks in the title have to be escaped in the JSON and come back unchanged.
    window.setWrappedValue(Window{640, QStringLiteral("Main \"window\"")});
    EXPECT_EQ(m_defaults->value(QStringLiteral("window")).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(window.wrappedValue(), (Window{640, QStringLiteral("Main \"window\"")}));

    // These fail at different stages: the first is no JSON at all, the second is an object whose
    // width is text, and the last is valid JSON but no object.
    const QList<QByteArray> bad = {"not json", "{\"width\": \"wide\", \"title\": \"x\"}", "", "[1,2]"};
    for (const QByteArray &data : bad) {
        SCOPED_TRACE(data.toStdString());
        m_defaults->set(QStringLiteral("window"), data);
        EXPECT_EQ(window.wrappedValue(), fallback);
        EXPECT_EQ(m_defaults->data(QStringLiteral("window")), data);
    }

    // A value that cannot be encoded is not stored; the old data stays.
    auto ratio = UserDefault<double>::initCodable(QStringLiteral("ratio"), 1.0, m_defaults);
    // Storing 2.5 first lets the last check tell the cases apart: the default 1.0 would mean that
    // the failed write had removed or damaged the entry. NaN has no form in JSON, so it cannot be
    // encoded.
    ratio.setWrappedValue(2.5);
    ratio.setWrappedValue(qQNaN());
    EXPECT_EQ(ratio.wrappedValue(), 2.5);
}

TEST(TaskResultTest, ErrorOnlyForFailures)
{
    // Value and error exclude each other: a success has a value and no error, a failure an error
    // and no value.
    const auto ok = TaskResult<int>::succeeded(4);
    EXPECT_EQ(ok.error(), std::nullopt);
    EXPECT_EQ(ok.value(), 4);
    const auto failed = TaskResult<int>::failed(platform::Error::platform(platform::Error::IoError, "disk"));
    // Stops the test before the next line would read an error that is not there.
    ASSERT_TRUE(failed.error().has_value());
    EXPECT_EQ(failed.error()->code(), platform::Error::IoError);
    EXPECT_EQ(failed.value(), std::nullopt);
}

// The query is split into items before the values are decoded, so an encoded & inside a value does
// not split it. The tests can then compare with the text they handed in.
QList<std::pair<QString, QString>> items(const QUrl &url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

TEST(UrlUtilitiesTest, AddQueryItem)
{
    // insertFirst matters just for a name that is not there yet. An existing n keeps its place
    // even when the flag is set, and of two items named n the first alone is changed.
    const struct
    {
        const char *name;
        QString url;
        bool insertFirst;
        QString expected;
    } rows[] = {
        {"appended", "https://a.example/p?x=1", false, "https://a.example/p?x=1&n=v"},
        {"inserted first", "https://a.example/p?x=1", true, "https://a.example/p?n=v&x=1"},
        {"only item with insert-first", "https://a.example/p", true, "https://a.example/p?n=v"},
        {"existing replaced in place", "https://a.example/p?a=1&n=old&n=other", true,
         "https://a.example/p?a=1&n=v&n=other"},
        {"case-sensitive name", "https://a.example/p?N=1", false, "https://a.example/p?N=1&n=v"},
        {"fragment kept", "https://a.example/p?x=1#top", false, "https://a.example/p?x=1&n=v#top"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // addQueryItem changes the URL it is given, so each row works on its own object.
        QUrl url(row.url);
        addQueryItem(url, QStringLiteral("n"), QStringLiteral("v"), row.insertFirst);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), row.expected);
    }

    // Values that look like query syntax stay one value.
    QUrl url(QStringLiteral("https://a.example/p"));
    // Left bare, the & would split the value in two and the # would start the fragment.
    addQueryItem(url, QStringLiteral("q"), QStringLiteral("a&b=c #d+e"));
    ASSERT_EQ(items(url).size(), 1);
    EXPECT_EQ(items(url).first().second, QStringLiteral("a&b=c #d+e"));

    // The host contains a space and the port is above 65535, so QUrl cannot parse this. An invalid
    // URL has to come back as it was.
    QUrl invalid(QStringLiteral("http://exa mple.com:99999"));
    const QUrl before = invalid;
    addQueryItem(invalid, QStringLiteral("n"), QStringLiteral("v"));
    EXPECT_EQ(invalid, before);
}

TEST(UrlUtilitiesTest, RandomZAttributeIsReplacedNotRepeated)
{
    QUrl url(QStringLiteral("https://a.example/feed?x=1"));
    addRandomZAttribute(url);
    auto list = items(url);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.last().first, QStringLiteral("z"));
    // The value is random, so the test checks that it reads as an unsigned number, not which one
    // it is.
    bool ok = false;
    list.last().second.toUInt(&ok);
    EXPECT_TRUE(ok);

    // The second call has to find the z from the first: x and one z make two items, not three.
    addRandomZAttribute(url);
    EXPECT_EQ(items(url).size(), 2);

    const QUrl plain(QStringLiteral("https://a.example/feed"));
    const QUrl changed = urlByAddingRandomZAttribute(plain);
    EXPECT_EQ(plain.query(), QString()); // the original is unchanged
    ASSERT_EQ(items(changed).size(), 1);
    EXPECT_EQ(items(changed).first().first, QStringLiteral("z"));
}

TEST(UrlUtilitiesTest, FirstCaptureGroupAndNoBreakSpace)
{
    const QString text = QStringLiteral("version: 12.4 (build 77)");
    EXPECT_EQ(firstCaptureGroup(QRegularExpression("build (\\d+)"), text), QStringLiteral("77"));
    // The leftmost match is 12.4. Its two groups hold 12 and 4, and the first one is the result.
    EXPECT_EQ(firstCaptureGroup(QRegularExpression("(\\d+)\\.(\\d+)"), text), QStringLiteral("12"));
    EXPECT_EQ(firstCaptureGroup(QRegularExpression("build \\d+"), text), std::nullopt); // no group
    // The pattern does match, but through its second group. That gives nothing, which differs from
    // a group that matched an empty text.
    EXPECT_EQ(firstCaptureGroup(QRegularExpression("(beta)|(build)"), text), std::nullopt); // group 1 unused
    EXPECT_EQ(firstCaptureGroup(QRegularExpression("(x)"), text), std::nullopt);

    EXPECT_EQ(nonBreakingSpace().size(), 1);
    // The two spaces look alike on screen and in source text, so the code point is checked as
    // well.
    EXPECT_NE(nonBreakingSpace(), QStringLiteral(" "));
    EXPECT_EQ(nonBreakingSpace().at(0).unicode(), 0x00A0);
}

} // namespace
} // namespace purgo
