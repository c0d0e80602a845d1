// The value tree, its JSON writer and the escaping: member order by sort numbers, member access
// that replaces a member of the wrong kind, the exact text layout (empty containers, no final
// line break) and escapes that keep every text valid JSON.
#include "engine/history/log/JValue.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace purgo {
namespace {

// The writer hands out its text piece by piece, and the pieces are joined here in the order they
// arrive. A null value yields no piece, so the result is then an empty string.
QString written(const JValuePtr &value)
{
    QString text;
    WriterToJSON().writeValue(value, [&text](QStringView piece) { text.append(piece); });
    return text;
}

JTextValuePtr text(const QString &value)
{
    return JTextValue::withText(value);
}

TEST(JObjectTest, KeysFollowTheirSortNumbersAndKeysWithoutOneComeLast)
{
    JObject object;
    // The members go in as c, b, a, the reverse of the expected order, so plain insertion order
    // cannot pass. "c" gets no sort number.
    object.setValue(text(QStringLiteral("3")), QStringLiteral("c"));
    object.setValue(text(QStringLiteral("2")), QStringLiteral("b"));
    object.setValue(text(QStringLiteral("1")), QStringLiteral("a"));
    object.setSortOrder(2, QStringLiteral("b"));
    object.setSortOrder(1, QStringLiteral("a"));
    // A number for a key without a value is kept and does not make the key appear.
    object.setSortOrder(0, QStringLiteral("ghost"));
    EXPECT_EQ(object.sortedKeys(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The number is 2^64 - 1, the largest unsigned 64-bit value, which is what a key without a
    // sort number reports. That puts such keys behind the numbered ones.
    EXPECT_EQ(object.sortOrderValueForKey(QStringLiteral("c")), 18446744073709551615ULL);
    EXPECT_EQ(object.sortOrderValueForKey(QString()), JObject::UnsortedOrder);
    EXPECT_EQ(object.sortOrderValueForKey(QStringLiteral("ghost")), 0u);

    // The numbers compare as unsigned numbers: the largest given number still sorts before "c".
    object.setSortOrder(JObject::UnsortedOrder - 1, QStringLiteral("a"));
    // "b" has 2, "a" has 2^64 - 2 and "c" counts as 2^64 - 1. Compared as signed numbers, "a"
    // would be -2 and "c" -1, and the order would come out as a, c, b.
    EXPECT_EQ(object.sortedKeys(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(JObjectTest, SettingNothingRemovesAndAnEmptyKeyIsIgnored)
{
    JObject object;
    object.setValue(text(QStringLiteral("x")), QString());
    EXPECT_EQ(object.count(), 0);
    object.setValue(text(QStringLiteral("x")), QStringLiteral("k"));
    object.setSortOrder(5, QStringLiteral("k"));
    // Setting null is a removal, not a stored null, so the count falls back to 0.
    object.setValue(nullptr, QStringLiteral("k"));
    EXPECT_EQ(object.count(), 0);
    EXPECT_EQ(object.valueForKey(QStringLiteral("k")), nullptr);
    // The sort number stays when the value goes.
    EXPECT_EQ(object.sortOrderValueForKey(QStringLiteral("k")), 5u);
}

TEST(JObjectTest, ManyMembersStayReachableAfterRemovals)
{
    // Past a dozen members the object keeps an index; it must follow removals and replacements.
    JObject object;
    for (int i = 0; i < 40; ++i)
        object.setValue(text(QString::number(i)), QStringLiteral("k%1").arg(i));
    // Removes k0, k3 and so on up to k39, which are 14 keys spread over the whole range, so the
    // places of the remaining members shift again and again.
    for (int i = 0; i < 40; i += 3)
        object.removeValueForKey(QStringLiteral("k%1").arg(i));
    // 5 is no multiple of 3, so k5 is still there and this replaces its value. The count therefore
    // stays at 40 - 14 = 26.
    object.setValue(text(QStringLiteral("new")), QStringLiteral("k5"));
    EXPECT_EQ(object.count(), 40 - 14);
    for (int i = 0; i < 40; ++i) {
        // Looks up removed and remaining keys alike: an index left stale by the removals would
        // return a neighbour's value or miss a member.
        const JTextValuePtr value = JValue::asTextValue(object.valueForKey(QStringLiteral("k%1").arg(i)));
        if (i % 3 == 0)
            EXPECT_EQ(value, nullptr) << i;
        else
            ASSERT_NE(value, nullptr) << i;
    }
    // The loop has already stopped the test if k5 were missing, so the pointer can be used here.
    // Its text tells the replacement from the old "5".
    EXPECT_EQ(JValue::asTextValue(object.valueForKey(QStringLiteral("k5")))->text(), QStringLiteral("new"));
}

TEST(JObjectTest, MemberAccessReplacesAMemberOfAnotherKind)
{
    JObject object;
    object.setValue(text(QStringLiteral("t")), QStringLiteral("list"));
    bool created = false;
    // A text sits under this key, so asking for an array drops the text, stores a new empty array
    // in its place and reports that through `created`.
    const JArrayPtr array = object.arrayForKey(QStringLiteral("list"), &created);
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(array->count(), 0);
    EXPECT_EQ(object.valueForKey(QStringLiteral("list")), array);

    array->addValue(text(QStringLiteral("x")));
    // The same pointer comes back, so the element added above is kept. The flag is written on this
    // path too: it was true before the call and has to be false after it.
    EXPECT_EQ(object.arrayForKey(QStringLiteral("list"), &created), array);
    EXPECT_FALSE(created);

    // The same member asked for as an object is replaced by an empty object.
    const JObjectPtr inner = object.objectForKey(QStringLiteral("list"), &created);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(created);
    // The array and its element are gone from the object. Asking for a member as the wrong kind
    // therefore loses data, and callers have to know the kind before they ask.
    EXPECT_EQ(JValue::asArray(object.valueForKey(QStringLiteral("list"))), nullptr);

    // An empty key can hold no member, so nothing is made, and the flag goes back to false from
    // the true of the call before.
    EXPECT_EQ(object.objectForKey(QString(), &created), nullptr);
    EXPECT_FALSE(created);
    // Without a maker nothing is made; with a refusing test the member counts as missing.
    EXPECT_EQ(object.customObjectForKey(QStringLiteral("none"), nullptr, nullptr), nullptr);
    EXPECT_EQ(object.customObjectForKey(QStringLiteral("list"), [](const JValuePtr &) { return false; }, nullptr),
              nullptr);
    // Counting as missing does not remove the member: with no maker to supply a replacement, the
    // existing object stays in place.
    EXPECT_EQ(object.valueForKey(QStringLiteral("list")), inner);
}

TEST(JArrayTest, IndexesOutsideTheArrayAreIgnored)
{
    JArray array;
    // A null value is skipped and takes up no index, so "a" lands at 0 and the count below is 2,
    // not 3.
    array.addValue(nullptr);
    array.addValue(text(QStringLiteral("a")));
    array.addValue(text(QStringLiteral("b")));
    EXPECT_EQ(array.count(), 2);
    EXPECT_EQ(array.valueAtIndex(-1), nullptr);
    // With two values, 2 is the first index past the end. Reading there gives null, and removing
    // there changes nothing.
    EXPECT_EQ(array.valueAtIndex(2), nullptr);
    array.removeValueAtIndex(-1);
    array.removeValueAtIndex(2);
    EXPECT_EQ(array.count(), 2);
    // Removing the first value moves the later ones down, so "b" is found at index 0 afterwards.
    array.removeValueAtIndex(0);
    EXPECT_EQ(JValue::asTextValue(array.valueAtIndex(0))->text(), QStringLiteral("b"));
    array.removeAllValues();
    EXPECT_EQ(array.count(), 0);
}

TEST(JValueTest, CastsGiveTheValueOnlyForItsOwnKind)
{
    const JValuePtr object = std::make_shared<JObject>();
    const JValuePtr array = std::make_shared<JArray>();
    const JValuePtr textValue = text(QStringLiteral("x"));
    // The comparison is between pointers: a cast gives back the same value and not a copy. For
    // another kind, or for null, it gives null instead of failing.
    EXPECT_EQ(JValue::asObject(object), object);
    EXPECT_EQ(JValue::asArray(object), nullptr);
    EXPECT_EQ(JValue::asArray(array), array);
    EXPECT_EQ(JValue::asTextValue(array), nullptr);
    EXPECT_EQ(JValue::asTextValue(textValue), textValue);
    EXPECT_EQ(JValue::asObject(textValue), nullptr);
    EXPECT_EQ(JValue::asObject(nullptr), nullptr);
}

TEST(WriterToJSONTest, WritesTheLayoutExactly)
{
    auto root = std::make_shared<JObject>();
    root->setValue(text(QStringLiteral("v")), QStringLiteral("text"));
    root->setValue(std::make_shared<JObject>(), QStringLiteral("emptyObject"));
    root->setValue(std::make_shared<JArray>(), QStringLiteral("emptyArray"));
    auto list = std::make_shared<JArray>();
    auto element = std::make_shared<JObject>();
    element->setValue(text(QStringLiteral("1")), QStringLiteral("a"));
    element->setValue(std::make_shared<JArray>(), QStringLiteral("b"));
    // "a" has a number and "b" has none, so "a" is written first. The root below gets a number for
    // each of its five keys, which fixes the order of the expected text.
    element->setSortOrder(1, QStringLiteral("a"));
    list->addValue(element);
    list->addValue(text(QStringLiteral("second")));
    root->setValue(list, QStringLiteral("list"));
    // An object whose keys all lost their values is written like an empty one.
    auto hollow = std::make_shared<JObject>();
    // Adding and then removing the value leaves only the sort number behind. A writer that went by
    // the numbers instead of the values would print "k" here.
    hollow->setValue(text(QStringLiteral("gone")), QStringLiteral("k"));
    hollow->removeValueForKey(QStringLiteral("k"));
    hollow->setSortOrder(1, QStringLiteral("k"));
    root->setValue(hollow, QStringLiteral("hollow"));
    root->setSortOrder(1, QStringLiteral("text"));
    root->setSortOrder(2, QStringLiteral("emptyObject"));
    root->setSortOrder(3, QStringLiteral("emptyArray"));
    root->setSortOrder(4, QStringLiteral("list"));
    root->setSortOrder(5, QStringLiteral("hollow"));

    // A filled container closes at the indentation of the line that opened it, an empty one a
    // level deeper. The list opens at 2 spaces and closes at 2, while the empty object also opens
    // at 2 but closes at 4. The empty array "b" opens at 6 spaces and closes at 8.
    const QString expected = QStringLiteral("{\n"
                                            "  \"text\": \"v\",\n"
                                            "  \"emptyObject\": {\n"
                                            "    },\n"
                                            "  \"emptyArray\": [\n"
                                            "    ],\n"
                                            "  \"list\": [\n"
                                            "    {\n"
                                            "      \"a\": \"1\",\n"
                                            "      \"b\": [\n"
                                            "        ]\n"
                                            "    },\n"
                                            "    \"second\"\n"
                                            "  ],\n"
                                            "  \"hollow\": {\n"
                                            "    }\n"
                                            "}");
    EXPECT_EQ(written(root), expected);
    // A root that is empty itself, and a text alone.
    EXPECT_EQ(written(std::make_shared<JObject>()), QStringLiteral("{\n  }"));
    // The same rule at the root: the empty array opens at 0 and closes one unit deeper, at 2
    // spaces.
    EXPECT_EQ(written(std::make_shared<JArray>()), QStringLiteral("[\n  ]"));
    EXPECT_EQ(written(text(QStringLiteral("a/b"))), QStringLiteral("\"a\\/b\""));
    // A text value without a text is written as an empty JSON string, so a member holding one
    // stays valid JSON. A null value, in the next check, writes nothing at all.
    EXPECT_EQ(written(JTextValue::withText(std::nullopt)), QStringLiteral("\"\""));
    EXPECT_EQ(written(nullptr), QString());
}

TEST(WriterToJSONTest, IndentationUnitIsTheWritersOwn)
{
    auto root = std::make_shared<JObject>();
    root->setValue(text(QStringLiteral("1")), QStringLiteral("a"));
    WriterToJSON writer;
    // The unit belongs to this writer object, so the default of two spaces used by `written` is
    // not affected.
    writer.indentation = QStringLiteral("\t");
    QString out;
    writer.writeValue(root, [&out](QStringView piece) { out.append(piece); });
    EXPECT_EQ(out, QStringLiteral("{\n\t\"a\": \"1\"\n}"));
    writer.indentation.clear();
    // The callback appends, so the first result has to be cleared before the same writer is used
    // again.
    out.clear();
    writer.writeValue(root, [&out](QStringView piece) { out.append(piece); });
    // An empty unit takes away the indentation but not the line breaks.
    EXPECT_EQ(out, QStringLiteral("{\n\"a\": \"1\"\n}"));
}

TEST(JSONEscapeTest, EscapesAsTheLogFormatWants)
{
    struct Row
    {
        const char *name;
        QString in;
        QString out;
    };
    const Row rows[] = {
        {"backslash n stays two characters", QStringLiteral("\\n"), QStringLiteral("\\\\n")},
        {"quote", QStringLiteral("say \"hi\""), QStringLiteral("say \\\"hi\\\"")},
        {"solidus", QStringLiteral("/Users/ann"), QStringLiteral("\\/Users\\/ann")},
        {"line feed", QStringLiteral("a\nb"), QStringLiteral("a\\nb")},
        {"backspace", QStringLiteral("a\bb"), QStringLiteral("a\\bb")},
        {"form feed", QStringLiteral("a\fb"), QStringLiteral("a\\fb")},
        {"carriage return", QStringLiteral("a\rb"), QStringLiteral("a\\rb")},
        {"tab", QStringLiteral("a\tb"), QStringLiteral("a\\tb")},
        {"other control characters", QString::fromUtf8("\x01\x1f"), QStringLiteral("\\u0001\\u001f")},
        {"non-ASCII unchanged", QStringLiteral("Ærøskøbing – 東京 🍎"), QStringLiteral("Ærøskøbing – 東京 🍎")},
        {"DEL unchanged", QString::fromUtf8("\x7f"), QString::fromUtf8("\x7f")},
        {"empty", QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JSONEscape::escapeForJSON(row.in), row.out);
    }
}

TEST(JSONEscapeTest, EveryTextReadsBackThroughAStandardDecoder)
{
    // Every character from 0 to 127, hostile names and non-ASCII text: the written document must
    // be JSON, and its texts must read back unchanged.
    QString allAscii;
    // Starts at 0 on purpose: a `QString` can hold a NUL character, and the writer must escape it
    // instead of ending the text there.
    for (int c = 0; c < 128; ++c)
        allAscii += QChar(c);
    QStringList samples = test::hostileNames();
    samples << allAscii << QStringLiteral("Ærøskøbing – 東京 🍎") << QStringLiteral("tab\there\\\"/");
    auto root = std::make_shared<JObject>();
    auto list = std::make_shared<JArray>();
    for (const QString &sample : samples)
        list->addValue(text(sample));
    // The first sample is also used as the key, so keys have to be escaped just like values.
    root->setValue(list, samples.first());
    const QByteArray document = written(root).toUtf8();

    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
    // Stops here on a parse error, since the lookups below would then run on an empty document.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // A key that did not read back unchanged would find nothing and give an empty array, which the
    // size check below reports. That check also has to hold before the elements are compared one
    // by one.
    const QJsonArray read = parsed.object().value(samples.first()).toArray();
    ASSERT_EQ(read.size(), samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i)
        EXPECT_EQ(read.at(i).toString(), samples.at(i)) << i;
}

} // namespace
} // namespace purgo
