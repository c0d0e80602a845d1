/*
 * Tests the reading of strings tables and the formatting of the messages they hold. The parser
 * tests hand StringsFile bytes in several encodings and wrappers and expect either a table of keys
 * and values or an error that names a line. The StringFormat tests fill placeholders with
 * arguments, choose word forms by a count, and decide whether a translation fits its English
 * format. The halves meet in texts such as %1$@, which the parser has to keep intact for the
 * formatter to fill in.
 */
#include "foundation/base/StringFormat.h"
#include "foundation/base/StringsFile.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo {
namespace {

// Puts the two bytes of each UTF-16 unit in the order asked for, whatever the machine's own order
// is. For Ä, U+00C4, big-endian gives 00 C4 and little-endian C4 00. A character outside the basic
// plane goes out as two units, because QString already stores it that way.
QByteArray utf16(const QString &text, bool bigEndian, bool bom = true)
{
    QByteArray out;
    // The byte order mark is U+FEFF, written in the same order as the text that follows.
    if (bom)
        out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

TEST(StringsFileTest, ParsesEntriesCommentsAndEscapes)
{
    // Double backslashes are C++ escaping, so the parser sees \U00e9 and \101; the second is octal
    // for 65, the letter A. The line comment holds a complete entry that must not end up in the
    // table.
    const QByteArray text =
        "/* a comment with \"quotes\" and = signs; */\n"
        "// a line comment \"x\" = \"y\";\n"
        "\"plain\" = \"Plain text\";\n"
        "\"escapes\" = \"q\\\" b\\\\ n\\n t\\t \\U00e9\\u00FC \\101\";\n"
        "unquoted_Key.1 = bare-value/2;\n"
        "\"multi\nline\" = \"value\";\n"
        "\"short\";\n"
        "'single' = 'quoted';\n"
        "\"dup\" = \"first\"; \"dup\" = \"second\";\n"
        "\"emoji \\UD83D\\UDE00\" = \"ünïcödé — ✓\";";
    const auto table = StringsFile::parse(text);
    // The checks below read from the table, so the test has to stop here if parsing failed.
    ASSERT_TRUE(table.ok()) << table.error().toString().toStdString();
    EXPECT_EQ(table->value("plain"), QStringLiteral("Plain text"));
    EXPECT_EQ(table->value("escapes"), QStringLiteral("q\" b\\ n\n t\t éü A"));
    EXPECT_EQ(table->value("unquoted_Key.1"), QStringLiteral("bare-value/2"));
    EXPECT_EQ(table->value("multi\nline"), QStringLiteral("value"));
    // A key without a value stands for itself.
    EXPECT_EQ(table->value("short"), QStringLiteral("short"));
    EXPECT_EQ(table->value("single"), QStringLiteral("quoted"));
    // Of two entries with the same key the later one wins.
    EXPECT_EQ(table->value("dup"), QStringLiteral("second"));
    // The two \U escapes are a surrogate pair, D83D and DE00, and have to join into the single
    // character U+1F600, whose UTF-8 bytes are given here.
    EXPECT_EQ(table->value(QString::fromUtf8("emoji \xF0\x9F\x98\x80")), QString::fromUtf8("ünïcödé — ✓"));
    // The repeated key counts once and the commented-out entry not at all.
    EXPECT_EQ(table->size(), 8);
}

TEST(StringsFileTest, EncodingsAndWrappers)
{
    const QString source = QStringLiteral("/* Kommentar */\n\"Key\" = \"Änderungen: %1$@\";\n");
    // Every form has to give the same entry. Without a mark the byte order has to be found from
    // the content, which begins with 2F 00 here. Where there is a mark, it must not be taken as
    // part of the text.
    for (const auto &[name, data] : {std::pair{"utf16 le", utf16(source, false)},
                                     std::pair{"utf16 be", utf16(source, true)},
                                     std::pair{"utf16 le without mark", utf16(source, false, false)},
                                     std::pair{"utf8 with mark", QByteArray("\xEF\xBB\xBF") + source.toUtf8()},
                                     std::pair{"braces", QByteArray("{ ") + source.toUtf8() + "}\n"}}) {
        SCOPED_TRACE(name);
        const auto table = StringsFile::parse(data);
        ASSERT_TRUE(table.ok()) << table.error().toString().toStdString();
        EXPECT_EQ(table->value("Key"), QStringLiteral("Änderungen: %1$@"));
    }
    // The same kind of table as an XML property list, which parse recognises by itself; the caller
    // does not name the format.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\"><dict><key>Key</key><string>Wert</string></dict></plist>";
    const auto fromPlist = StringsFile::parse(xml);
    ASSERT_TRUE(fromPlist.ok());
    EXPECT_EQ(fromPlist->value("Key"), QStringLiteral("Wert"));

    // A file with no entries is valid and gives an empty table. Callers can tell it from malformed
    // input, which gives an error.
    const auto empty = StringsFile::parse("  /* only a comment */ \n");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(StringsFileTest, MalformedInputIsAnErrorWithItsLine)
{
    // One broken entry fails the whole input, even when a good one stands before it, as in the
    // stray brace row. In the invalid UTF-8 row, C3 announces a second byte that 28 cannot be. A
    // property list with a number as a value is refused too, not converted to text.
    const struct
    {
        const char *name;
        QByteArray data;
    } rows[] = {
        {"unterminated string", "\"a\" = \"b;\n"},
        {"unterminated comment", "/* never ends \n \"a\" = \"b\";"},
        {"missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";"},
        {"missing value", "\"a\" = ;"},
        {"missing key", "= \"b\";"},
        {"stray brace", "\"a\" = \"b\"; }"},
        {"unclosed brace", "{ \"a\" = \"b\";"},
        {"bad escape", "\"a\" = \"\\Uzz\";"},
        {"invalid utf-8", "\"a\" = \"\xC3\x28\";"},
        {"plist that is not a dictionary of strings",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(StringsFile::parse(row.data).ok());
    }
    const auto lined = StringsFile::parse("\"a\" = \"b\";\n\n\"c\" = \"d\"\n");
    ASSERT_FALSE(lined.ok());
    EXPECT_TRUE(lined.error().message().contains(QStringLiteral("line 4"))) << lined.error().message().toStdString();

    // An endless device reports size 0: it is refused, not read until memory runs out.
    if (QFileInfo::exists(QStringLiteral("/dev/zero")))
        EXPECT_FALSE(StringsFile::readFile(QStringLiteral("/dev/zero")).ok());
}

TEST(StringsFileTest, RealSamples)
{
    PURGO_REQUIRE_SAMPLES();
    const QString dir = test::samplesDir() + QStringLiteral("/strings");
    const struct
    {
        const char *file;
        const char *key;
        const char *value;
    } rows[] = {
        {"sparkle-2008-de.SUUpdateAlert.utf16be.strings", "Release Notes:", "Änderungen:"},
        {"sparkle-2008-en.Sparkle.utf16le.strings", "%@ of %@", "%1$@ of %2$@"},
        {"sparkle-ko.Sparkle.utf8.strings", "%@ %@ is currently the newest version available.",
         "%1$@ %2$@ 이(가) 현재 최신 버전입니다."},
        // A key with an escaped line break and a no-break space.
        {"sparkle-ko.Sparkle.utf8.strings",
         "%@ %@ is currently the newest version available.\n(You are currently running version\u00A0%@.)",
         nullptr},
        {"sparkle-sv.SUUpdatePermissionPrompt.utf8.strings", "cCJ-V0-aTi.title", "Kontrollera inte"},
        {"sparkle-testapp.InfoPlist.utf8.strings", "NSHumanReadableCopyright", "© Andy Matuschak, 2006"},
        {"uloco-keyboardlayout.InfoPlist.utf16le.strings", "German - No Dead Keys", "German - No Dead Keys"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = dir + QLatin1Char('/') + QString::fromUtf8(row.file);
        // Each sample is optional: one that is not there is passed over and does not fail the
        // test.
        if (!QFileInfo::exists(path))
            continue;
        const auto table = StringsFile::readFile(path);
        ASSERT_TRUE(table.ok()) << table.error().toString().toStdString();
        // A null value marks a text that is not compared as a whole. It has to contain a real line
        // break before the bracket, which shows that the escape was decoded in the value, and the
        // lookup shows the same for the key.
        if (row.value)
            EXPECT_EQ(table->value(QString::fromUtf8(row.key)), QString::fromUtf8(row.value));
        else
            EXPECT_TRUE(table->value(QString::fromUtf8(row.key)).contains(QStringLiteral("\n(")));
    }
}

TEST(StringFormatTest, FormatsPlaceholders)
{
    // The placeholder decides how an argument is read: a text for %d gives 0, and a number for %@
    // is written out. An argument that is missing leaves an empty place, and an unknown conversion
    // or a lone percent sign is copied as it stands. A sign counts towards the width, so -7 in
    // %03d is -07.
    const struct
    {
        const char *name;
        const char *format;
        QVariantList args;
        const char *expected;
    } rows[] = {
        {"object", "Uninstall %@", {"Notes"}, "Uninstall Notes"},
        {"integers", "%d item(s), %lu files, %llu bytes", {3, 4, quint64(1) << 40}, "3 item(s), 4 files, 1099511627776 bytes"},
        {"positions", "%2$@ before %1$@ and %2$@", {"a", "b"}, "b before a and b"},
        {"percent", "100%% done", {}, "100% done"},
        {"precision", "%.1f%%", {12.345}, "12.3%"},
        {"width and zero", "[%5d|%-4@|%03d]", {42, "x", -7}, "[   42|x   |-07]"},
        {"hex and char", "%x %X %C", {255, 255, 0x2014}, "ff FF \u2014"},
        {"missing argument", "%@ and %@", {"one"}, "one and "},
        {"wrong kind never crashes", "%d", {"text"}, "0"},
        {"unknown conversion kept", "50%q and %", {}, "50%q and %"},
        {"plain integers of every size", "%d %i %ld %lld %zd", {0, -1, qint64(-9223372036854775807LL) - 1, 9223372036854775807LL, 10},
         "0 -1 -9223372036854775808 9223372036854775807 10"},
        {"a plus sign", "%+d %+d", {5, -5}, "+5 -5"},
        {"a number for an object", "%@ files", {42}, "42 files"},
        {"a text with a precision", "%.3@", {"abcdef"}, "abc"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringFormat::format(QString::fromUtf8(row.format), row.args), QString::fromUtf8(row.expected));
    }
}

TEST(StringFormatTest, ACountChoosesTheFormOfItsWordsByOneRule)
{
    // The first form is for 1 and -1, the second for all other counts, 0 and 21 included. A group
    // takes the number shown before it, or the next one if none came before: with 1 and 3, the
    // last group follows the 3 and gives "are". If the format shows no number, the first integer
    // argument decides, so 3 and 0 give "the apps". With no integer at all the second form is
    // used.
    const struct
    {
        const char *name;
        const char *format;
        // Braces are a group just when one bar splits them into two forms. {a}, {b|c|d} and {%d}
        // stay in the text, and the placeholder inside the last one is still filled.
        QVariantList args;
        const char *expected;
    } rows[] = {
        {"one", "%d {file was|files were} restored", {1}, "1 file was restored"},
        {"several", "%d {file was|files were} restored", {2}, "2 files were restored"},
        {"none", "%d {file|files}", {0}, "0 files"},
        {"minus one", "%d {file|files}", {-1}, "-1 file"},
        {"eleven and twenty-one", "%d {file|files}, %d {app|apps}", {11, 21}, "11 files, 21 apps"},
        {"each group its nearest number", "<b>%d {App|Apps} and %d {Item|Items}</b> {is|are} ready", {1, 3},
         "<b>1 App and 3 Items</b> are ready"},
        {"by position", "%2$d {item|items} of %1$@", {"Notes", 1}, "1 item of Notes"},
        {"a group before its number", "{There is|There are} %d {file|files}", {1}, "There is 1 file"},
        {"a text that shows no number", "Quit {the app|the apps}", {3, 0}, "Quit the apps"},
        {"the first integer when none is shown", "%@: {one|other}", {"x", 1}, "x: one"},
        {"an empty form", "%d file{|s}", {5}, "5 files"},
        {"braces that are no group stay", "{a} {b|c|d} {%d}", {1}, "{a} {b|c|d} {1}"},
        {"a count of a large number", "%lld {byte|bytes}", {qint64(1) << 40}, "1099511627776 bytes"},
        {"no count handed", "{one|other}", {}, "other"},
    };
    // Each row runs twice, in one call and in two. choosingPluralForms reads the count from the
    // arguments but leaves the placeholders in place, so the second call needs the same arguments
    // again. Choosing first and formatting later must not change the text.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringFormat::format(QString::fromUtf8(row.format), row.args), QString::fromUtf8(row.expected));
        // The same choice when only the forms are chosen and the number is filled in later.
        EXPECT_EQ(StringFormat::format(StringFormat::choosingPluralForms(QString::fromUtf8(row.format), row.args), row.args),
                  QString::fromUtf8(row.expected));
    }
}

TEST(StringFormatTest, CompatibilityOfTranslations)
{
    // A translation may reorder arguments or leave some out, but each placeholder in it has to
    // name an argument the English text has, and of the same kind. "%@ of %@" has two arguments,
    // so %3$@ does not fit. Integer lengths count as one kind, so %d may stand for %lu, while %@
    // for %d or %f for %@ may not.
    const struct
    {
        const char *name;
        const char *english;
        const char *translation;
        bool compatible;
    } rows[] = {
        {"same", "Open %@", "Öffnen %@", true},
        {"positional reorder", "%@ of %@", "%2$@ sur %1$@", true},
        {"sample style", "%@ %@ is now available%Cyou have %@.", "%1$@ %2$@ ist da%3$Cdu hast %4$@.", true},
        {"argument left out", "%d file(s)", "Dateien", true},
        {"lengths do not matter", "%lu files", "%d Dateien", true},
        {"kind differs", "%d files", "%@ fichiers", false},
        {"extra argument", "Open %@", "Open %@ %@", false},
        {"position out of range", "%@ of %@", "%3$@", false},
        {"float for object", "Size %@", "Taille %f", false},
        {"no placeholders", "Done", "Fertig", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The order of the two texts matters. "Dateien" fits "%d file(s)" because leaving an
        // argument out is allowed; the other way round the placeholder would have no argument
        // behind it.
        EXPECT_EQ(StringFormat::isCompatible(QString::fromUtf8(row.english), QString::fromUtf8(row.translation)),
                  row.compatible);
    }
}

} // namespace
} // namespace purgo
