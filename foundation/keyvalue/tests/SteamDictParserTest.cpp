/*
 * Checks the parser's token rules, the positions its part functions report, the comparison and
 * conversion of parsed values, the nesting limit and a handful of sample library files. Small
 * inputs are mostly turned into nested QVariantMap values and compared with literals, so a
 * difference at any level fails the comparison. The nesting checks walk the tree along one
 * repeated key instead. The tests keep no state between them and can run in any order.
 */
#include "foundation/keyvalue/SteamDictParser.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QVariantMap>

using namespace purgo;

namespace {

using Object = SteamDictParser::Object;

// The kind is checked before the conversion because toMap() on a text value would give an empty
// map, which could pass for an empty parse result. The check does not stop the test, so the map is
// still returned after a failure.
QVariantMap parsed(const QString &text)
{
    const Object root = SteamDictParser::parse(text);
    EXPECT_TRUE(root.isDictionary());
    return root.plainValue().toMap();
}

/// Levels of nested dictionaries under the key "k", the root counted as one.
int depthOf(const Object &root)
{
    // With no dictionary under "k" the result is 1; `"k" { "k" { } }` gives 3.
    int depth = 1;
    // Walks by pointer, so no level is copied. The pointers stay valid because `root` keeps the
    // whole tree alive.
    const Object *current = &root;
    // The presence test comes first, so the find() below cannot return the end iterator. A text
    // under "k" ends the count just as a missing key does.
    while (current->entries().contains(QStringLiteral("k")) && current->entries().value(QStringLiteral("k")).isDictionary()) {
        current = &current->entries().find(QStringLiteral("k")).value();
        ++depth;
    }
    return depth;
}

} // namespace

TEST(SteamDictParserTest, TokensAndTheirMeaning)
{
    // Shared by the first three rows, which differ only in what stands between the tokens and so
    // must give the same map.
    const QVariantMap example{{"a", "1"}, {"b", QVariantMap{{"c", "2"}}}};
    struct Row
    {
        const char *name;
        QString text;
        QVariantMap expected;
    };
    // Inputs in raw literals hold their backslashes as written, while the expected values are
    // ordinary literals and double them. In the backslash row the quote after `Steam\` therefore
    // closes the text, and the value keeps both backslashes after `C:` and the one at its end.
    const Row rows[] = {
        {"a text value and a block value", R"("a" "1" "b" { "c" "2" })", example},
        {"tokens without blanks between them", R"("a""1""b"{"c""2"})", example},
        {"tabs, new lines and stray characters between tokens", "x\t\"a\"\r\n  \"1\" ;; \"b\"\n{\n\"c\" z \"2\"\n}\n", example},
        {"empty text", "", {}},
        {"no quote and no brace", "just words, no tokens", {}},
        {"a closing brace at the top ends the parse", R"("a" "1" } "b" "2")", {{"a", "1"}}},
        {"an unclosed quote takes the rest of the text", "\"a\" \"rest { \"", {{"a", "rest { "}}},
        {"an unclosed quote as a key is dropped", "\"a\" \"1\" \"b", {{"a", "1"}}},
        {"a key at the end is dropped", R"("a" "1" "b")", {{"a", "1"}}},
        {"a key before a closing brace is dropped", R"("x" { "a" "1" "b" } "y" "2")",
         {{"x", QVariantMap{{"a", "1"}}}, {"y", "2"}}},
        {"a block without a key is dropped", R"({ "c" "1" } "a" "2")", {{"a", "2"}}},
        {"the later value of a key wins", R"("a" "1" "a" "2")", {{"a", "2"}}},
        {"a text replaced by a block", R"("a" "1" "a" { "b" "2" })", {{"a", QVariantMap{{"b", "2"}}}}},
        {"a block replaced by a text", R"("a" { "b" "2" } "a" "1")", {{"a", "1"}}},
        {"backslashes are ordinary characters", R"("path" "C:\\Steam\" "n" "1")", {{"path", "C:\\\\Steam\\"}, {"n", "1"}}},
        {"open blocks at the end keep what they read", R"("a" { "b" { "c" "1")",
         {{"a", QVariantMap{{"b", QVariantMap{{"c", "1"}}}}}}},
        {"empty key and value", R"("" "")", {{"", ""}}},
        {"non-ASCII", "\"名前\" \"Café\"", {{"名前", "Café"}}},
    };
    for (const Row &row : rows) {
        // Names the row in a failure message; a failed row does not keep the later ones from
        // running.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parsed(row.text), row.expected);
    }
}

// Calls the two part functions directly, since parse() discards the end position that they return.
TEST(SteamDictParserTest, PartsReportWhereTheyStopped)
{
    const QString text = R"(x "key" { "a" "1" } tail)";
    // The opening quote is at index 2, so the contents start at 3. The closing quote is at 6,
    // which makes the reported position 7.
    const auto [quoted, afterQuote] = SteamDictParser::parseQuotedText(text, 3);
    EXPECT_EQ(quoted, "key");
    EXPECT_EQ(afterQuote, 7);
    // Starting just after the brace makes the block's own entries the outermost level, so its
    // closing brace at index 18 ends the call and 19 is returned.
    const auto [entries, afterBlock] = SteamDictParser::parseDictionary(text, text.indexOf('{') + 1);
    EXPECT_EQ(Object::dictionary(entries).plainValue().toMap(), (QVariantMap{{"a", "1"}}));
    EXPECT_EQ(text.mid(afterBlock), " tail");

    // Starting at the end of the text is allowed: it gives an empty text or dictionary and the end
    // position, not an out-of-range read.
    EXPECT_EQ(SteamDictParser::parseQuotedText(text, text.size()), std::make_pair(QString(), text.size()));
    EXPECT_EQ(SteamDictParser::parseQuotedText(QStringLiteral("abc"), 1), std::make_pair(QStringLiteral("bc"), qsizetype(3)));
    const auto [none, end] = SteamDictParser::parseDictionary(text, text.size());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(end, text.size());
}

TEST(SteamDictParserTest, ObjectsCompareAndConvertByCase)
{
    const Object text = Object::text("1");
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(text.kind(), Object::Kind::sring);
    EXPECT_TRUE(text.entries().isEmpty());
    EXPECT_EQ(text.plainValue(), QVariant(QStringLiteral("1")));
    // An empty dictionary is stored without an entry table, exactly like a default-constructed
    // object, so the two must compare equal.
    const Object empty = Object::dictionary({});
    EXPECT_TRUE(empty.isDictionary());
    EXPECT_EQ(empty.plainValue(), QVariant(QVariantMap()));
    EXPECT_EQ(empty, Object());
    // Both sides have an empty text and no entries; only the kind tells them apart.
    EXPECT_FALSE(empty == Object::text(QString()));
    // The two trees are built separately, so equality here has to come from comparing contents
    // level by level.
    EXPECT_EQ(SteamDictParser::parse(QStringLiteral(R"("a" { "b" "1" })")),
              Object::dictionary({{"a", Object::dictionary({{"b", Object::text("1")}})}}));
}

TEST(SteamDictParserTest, DeepNestingIsBoundedWithoutRecursion)
{
    constexpr int levels = 100000;
    // Balanced: keys "k" nested 100,000 deep, then a key after them at the top.
    QString balanced;
    // Each level takes four characters to open and one to close, so six per level plus 32 leaves
    // room for the two extra pairs.
    balanced.reserve(levels * 6 + 32);
    for (int i = 0; i < levels; ++i)
        balanced += QStringLiteral("\"k\"{");
    balanced += QStringLiteral("\"deep\" \"}{\"");
    for (int i = 0; i < levels; ++i)
        balanced += QLatin1Char('}');
    balanced += QStringLiteral("\"after\" \"x\"");
    const Object root = SteamDictParser::parse(balanced);
    // The root and 511 nested blocks are kept. The 512th opening brace is skipped along with its
    // key, so the innermost kept dictionary is empty.
    EXPECT_EQ(depthOf(root), SteamDictParser::MaxDepth);
    // The skip must stop at the brace matching the 512th opening. The 511 closing braces left then
    // bring the parser back to the root, where "after" is read.
    EXPECT_EQ(root.entries().value("after"), Object::text("x")) << "the skipped block ended at its own brace";
    EXPECT_EQ(root.plainValue().toMap().value("after"), QVariant("x"));

    // Unbalanced: only openings. The parse ends at the text's end.
    QString opened;
    for (int i = 0; i < levels; ++i)
        opened += QStringLiteral("\"k\" {");
    // Here the skip runs to the end of the text, and the blocks still open are folded into their
    // parents.
    EXPECT_EQ(depthOf(SteamDictParser::parse(opened)), SteamDictParser::MaxDepth);
    // Quotes inside a skipped block are read as the parser reads them: "}" there closes nothing.
    QString quoted;
    for (int i = 0; i < SteamDictParser::MaxDepth; ++i)
        quoted += QStringLiteral("\"k\" {");
    // The last of the 512 openings starts a skipped block, which the unquoted brace closes. The
    // "inner" pair then belongs to the deepest kept dictionary.
    quoted += QStringLiteral("\"}\" } \"inner\" \"1\"");
    const Object partial = SteamDictParser::parse(quoted);
    EXPECT_EQ(depthOf(partial), SteamDictParser::MaxDepth);

    // A tree built deeper than the bound by hand converts with its deep part left empty.
    Object deep = Object::text("leaf");
    // Builds 522 dictionaries around the leaf, more than parse() would ever keep, to reach the
    // limit in the conversion itself.
    for (int i = 0; i < SteamDictParser::MaxDepth + 10; ++i)
        deep = Object::dictionary({{"k", deep}});
    QVariant plain = deep.plainValue();
    int plainDepth = 0;
    // Levels 1 to 512 convert with their entry; level 513 comes out as an empty map, which ends
    // the loop before the leaf is reached.
    while (plain.typeId() == QMetaType::QVariantMap && !plain.toMap().isEmpty()) {
        plain = plain.toMap().value("k");
        ++plainDepth;
    }
    EXPECT_EQ(plainDepth, SteamDictParser::MaxDepth);
}

TEST(SteamDictParserTest, RealLibraryFilesInPlace)
{
    PURGO_REQUIRE_SAMPLES();
    const QString folder = test::samplesDir() + "/steam";
    // A file that cannot be opened is reported by name, then parsed as empty text, so the lookups
    // that follow fail too instead of crashing.
    auto read = [&](const char *name) {
        QFile file(folder + '/' + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return parsed(QString::fromUtf8(file.readAll()));
    };
    const QVariantMap libraries = read("handheldlauncher-libraryfolders.vdf").value("libraryfolders").toMap();
    const QVariantMap first = libraries.value("0").toMap();
    // The raw literal expects doubled backslashes because the parser leaves escapes in the file as
    // they are. A caller that needs a usable path has to undo them.
    EXPECT_EQ(first.value("path"), QVariant(R"(C:\\Program Files (x86)\\Steam)"));
    EXPECT_EQ(first.value("apps").toMap().size(), 33);
    // Numbers stay text, so a value too large for 32 bits arrives unchanged.
    EXPECT_EQ(first.value("apps").toMap().value("550"), QVariant("16779028015"));

    // Keys are case-sensitive, and this file spells its top key with capitals, unlike the one
    // above.
    const QVariantMap legacy = read("steam-dummy-legacy-libraryfolders.vdf").value("LibraryFolders").toMap();
    EXPECT_EQ(legacy.value("1"), QVariant("/Users/tmshvr/Desktop/ExternalSteamLibraryFolder"));

    EXPECT_EQ(read("steam-dummy-appmanifest_420.acf").value("AppState").toMap().value("installdir"), QVariant("something"));
    EXPECT_EQ(read("steamlocate-appmanifest_4000.acf").value("AppState").toMap().value("installdir"), QVariant("GarrysMod"));
    const QVariantMap resonite = read("steamlocate-appmanifest_2519830.acf").value("AppState").toMap();
    EXPECT_EQ(resonite.value("appid"), QVariant("2519830"));
    EXPECT_TRUE(read("steamlocate-libraryfolder.vdf").contains("libraryfolder"));
}
