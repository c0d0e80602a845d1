// The classes generated from text-table data files: what each form of a row becomes, the two
// lookups, and the data files the generator refuses.
#include "engine/texts/GeneratorSampleCompanionLocalizable.h"
#include "engine/texts/GeneratorSampleLocalizable.h"
#include "engine/texts/PackageSampleLocalizable.h"
#include "engine/texts/tests/PackageBundle.h"
#include "tests/common/TextTablesFixture.h"
#include "foundation/base/LocalizationManager.h"
#include "platform/ProcessRunner.h"
#include "platform/PropertyList.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <mutex>

namespace purgo {

namespace test {

namespace {
// Guards g_packagePath. packageBundle() and setPackageBundlePath() both take it, so a lookup on
// another thread never reads the string while a test is replacing it.
std::mutex g_packageLock;
// Empty means that no package bundle is installed. The value outlives a single test, which is why
// the fixture clears it in TearDown().
QString g_packagePath;
} // namespace

// Gives the package's bundle for the path set at this moment, or null while the path is empty. The
// path is read again at each call, so a test can switch from no bundle to a real one halfway
// through.
platform::BundlePtr packageBundle()
{
    std::lock_guard guard(g_packageLock);
    return g_packagePath.isEmpty() ? nullptr : platform::Bundle::atPath(g_packagePath);
}

// Takes effect at the next packageBundle() call. An empty path takes the package bundle away
// again.
void setPackageBundlePath(const QString &path)
{
    std::lock_guard guard(g_packageLock);
    g_packagePath = path;
}

} // namespace test

// A member written by hand, beside the generated ones of the same class. Only 0 takes the first
// text, which shows the count; any other value takes the second and drops the count, so choose(1,
// 2) gives "Second".
QString GeneratorSampleLocalizable::choose(int which, qint64 count)
{
    return which == 0 ? choose_first(count) : choose_second();
}

namespace {

using test::StringsEntries;

// Adds one duty to the shared fixture: the package path is a global of this file, which the base
// class knows nothing of.
class GeneratedTableTest : public test::TextsFixture
{
protected:
    void TearDown() override
    {
        // Cleared before the base class tears down, because the path points into the fixture's own
        // bundle folder. Left set, it would reach the next test, and the check that a package
        // without a bundle gives English would depend on the order of tests.
        test::setPackageBundlePath({});
        TextsFixture::TearDown();
    }
};

TEST_F(GeneratedTableTest, MembersGiveTheirEnglishTextsByteForByte)
{
    using T = GeneratorSampleLocalizable;
    EXPECT_EQ(T::scan(), QStringLiteral("Scan"));
    EXPECT_EQ(T::removeTitleWithName(QStringLiteral("Notes")), QStringLiteral("<b>Notes</b> Uninstalling"));
    // The count picks the word as well as the number: 1 takes "item", while -3 takes "items" and
    // keeps its sign.
    EXPECT_EQ(T::itemsCount(-3), QStringLiteral("-3 items"));
    EXPECT_EQ(T::itemsCount(1), QStringLiteral("1 item"));
    // The overload with a name reads another row, not the plain count with a name added to it.
    EXPECT_EQ(T::itemsCount(4, QStringLiteral("Notes")), QStringLiteral("4 items of Notes"));
    // Both arguments are accepted, yet the English text shows neither: the name in it is part of
    // the text.
    EXPECT_EQ(T::overlay(QStringLiteral("Purgo"), true), QStringLiteral("Drop on Purgo’s icon"));
    // One argument may fill several places of a text.
    EXPECT_EQ(T::askingTwice(QStringLiteral("X")), QStringLiteral("X, X and again X"));
    // Collects what escaping could spoil: a no-break space, a backslash, quotes, a tab, a line
    // break, and a character that needs two UTF-16 units. The backslash between the question marks
    // keeps the compiler from reading a trigraph there.
    EXPECT_EQ(T::awkward(), QString::fromUtf8("deleted\u00A0separately \\ \"quoted\" ?\?= ?? \U0001F600\tend\nline 2 → …"));
    EXPECT_EQ(T::choose(0, 2), QStringLiteral("First: 2"));
    EXPECT_EQ(T::choose(1, 2), QStringLiteral("Second"));
    EXPECT_EQ(GeneratorSampleCompanionLocalizable::quitTitle(), QStringLiteral("Quit?"));

    const auto rows = T::rows();
    // Must stop the test when it fails, since the checks below index the rows up to 8.
    ASSERT_EQ(rows.size(), 12u);
    // The letter before "ancel" is U+0441, a Cyrillic letter that looks like a Latin c. A key is
    // an identifier to be matched exactly, so typing it anew with a Latin c would miss the
    // translation.
    EXPECT_EQ(rows[7].key, QStringView(u"SudoersPermissionsAlert_\u0441ancel"));
    EXPECT_EQ(rows[7].comment, QStringView(u"note with \"quotes\" and \\"));
    EXPECT_EQ(rows[1].comment, QStringView(u"window title"));
    EXPECT_EQ(rows[5].arguments, QStringView(u"name:text, enabled:bool"));
    // A text chosen by the number of names has a row for each form. The bracket stays in the row's
    // member name, while callers see one method, uninstalling().
    EXPECT_EQ(rows[8].member, QStringView(u"uninstalling[one]"));
}

// Translates each key to a marker made from that key, so a member that reads its neighbour's key
// shows the wrong marker. Comparing English texts could not tell two rows with equal texts apart.
TEST_F(GeneratedTableTest, EachMemberReadsItsOwnKeyInItsTable)
{
    // The companion's key lives in its area's file, not in a file of its own name.
    StringsEntries entries;
    for (const TextTableRow &row : GeneratorSampleLocalizable::rows())
        entries.append({row.key.toString(), marked(row.key)});
    entries.append({QStringLiteral("QuitAlert_Title"), QStringLiteral("Quitter ?")});
    translate(QStringLiteral("GeneratorSampleLocalizable"), entries);
    // A decoy: a table under the companion class's own name holds the same key. quitTitle() must
    // still answer "Quitter ?" from the area's table.
    translate(QStringLiteral("GeneratorSampleCompanionLocalizable"), {{QStringLiteral("QuitAlert_Title"), QStringLiteral("wrong table")}});

    using T = GeneratorSampleLocalizable;
    EXPECT_EQ(T::scan(), QStringLiteral("‹Scan_ButtonTitle›"));
    EXPECT_EQ(T::removeTitleWithName(QStringLiteral("Notes")), QStringLiteral("‹Remove_Title›"));
    EXPECT_EQ(T::itemsCount(2), QStringLiteral("‹Items_Count›"));
    EXPECT_EQ(T::itemsCount(2, QStringLiteral("N")), QStringLiteral("‹Items_CountWithName›"));
    EXPECT_EQ(T::flagged(QStringLiteral("N"), true), QStringLiteral("‹Flagged›"));
    EXPECT_EQ(T::awkward(), QStringLiteral("‹SudoersPermissionsAlert_\u0441ancel›"));
    // One name reads the key of the one form, two names the key of the many form. The markers hold
    // no placeholder, so neither the name nor the number shows.
    EXPECT_EQ(T::uninstalling({QStringLiteral("A")}), QStringLiteral("‹Uninstalling_One›"));
    EXPECT_EQ(T::uninstalling({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("‹Uninstalling_Many›"));
    EXPECT_EQ(T::choose(1, 0), QStringLiteral("‹Choose_Second›"));
    EXPECT_EQ(GeneratorSampleCompanionLocalizable::quitTitle(), QStringLiteral("Quitter ?"));
}

TEST_F(GeneratedTableTest, ArgumentsReachTheTranslations)
{
    // Translations may number their placeholders and change the order: with 5 and "Notes", "%2$@ a
    // %1$d éléments" puts the second argument first and gives "Notes a 5 éléments".
    translate(QStringLiteral("GeneratorSampleLocalizable"),
              {{QStringLiteral("Flagged"), QStringLiteral("%1$@ : %2$d")},
               {QStringLiteral("Overlay"), QStringLiteral("%@ / %2$d")}, // the flag is not handed over
               {QStringLiteral("Items_CountWithName"), QStringLiteral("%2$@ a %1$d éléments")}});
    using T = GeneratorSampleLocalizable;
    // A flag is handed over as a number, 1 for true and 0 for false.
    EXPECT_EQ(T::flagged(QStringLiteral("Wi-Fi"), true), QStringLiteral("Wi-Fi : 1"));
    EXPECT_EQ(T::flagged(QStringLiteral("Wi-Fi"), false), QStringLiteral("Wi-Fi : 0"));
    // The translation asks for argument 2, which the member does not pass on. It is given up as a
    // whole and the English text is used, rather than a half-filled one.
    EXPECT_EQ(T::overlay(QStringLiteral("Purgo"), true), QStringLiteral("Drop on Purgo’s icon"));
    EXPECT_EQ(T::itemsCount(5, QStringLiteral("Notes")), QStringLiteral("Notes a 5 éléments"));
}

TEST_F(GeneratedTableTest, ChoiceByTheNumberOfNames)
{
    using T = GeneratorSampleLocalizable;
    // The names handed over and the whole English text expected for them. No names give an empty
    // text, one is shown by name, and from several only their number is shown: A, B and C become
    // "3 applications".
    struct Row { QStringList names; const char *text; };
    const Row rows[] = {
        {{}, ""},
        {{QStringLiteral("Notes")}, "Uninstalling Notes"},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, "Uninstalling 3 applications"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(T::uninstalling(row.names), QString::fromUtf8(row.text));
    }
}

TEST_F(GeneratedTableTest, PackageTablesReadTheirOwnBundle)
{
    // Has to run before the path is set below, while packageBundle() still gives null.
    EXPECT_EQ(PackageSampleLocalizable::closeButton(), QStringLiteral("Close")) << "without a bundle: English";

    // The package lies inside the main bundle's resources but has a resources folder of its own,
    // and that is the one to be searched.
    const QString package = m_bundle + QStringLiteral("/Contents/Resources/Cocoa_Cocoa.bundle");
    test::writeFile(package + QStringLiteral("/Contents/Resources/fr.lproj/PackageSampleLocalizable.strings"),
                    test::utf16StringsFile({{QStringLiteral("CloseButton"), QStringLiteral("Fermer")},
                                            {QStringLiteral("SizeText"), QStringLiteral("Taille : %@")}}));
    // The main bundle's file of the same name is not the package's.
    translate(QStringLiteral("PackageSampleLocalizable"), {{QStringLiteral("CloseButton"), QStringLiteral("main bundle")}});
    // From here on both bundles hold a CloseButton in a table of the same name. "Fermer" proves
    // that the package's file was read, and "main bundle" would show a lookup in the wrong one.
    test::setPackageBundlePath(package);
    EXPECT_EQ(PackageSampleLocalizable::closeButton(), QStringLiteral("Fermer"));
    EXPECT_EQ(PackageSampleLocalizable::sizeText(QStringLiteral("2 MB")), QStringLiteral("Taille : 2 MB"));
    EXPECT_EQ(PackageSampleLocalizable::table().name(), QStringLiteral("PackageSampleLocalizable"));
}

/// Runs the generator on one data file; its exit code and what it wrote to the error stream.
std::pair<int, QString> generate(const QString &dataFile, const QStringList &options = {})
{
    // The generated files are written beside the data file, so they land in the caller's temporary
    // folder and go away with it.
    const QString out = QFileInfo(dataFile).absolutePath();
    platform::ProcessOptions run;
    run.timeout = std::chrono::seconds(30);
    const platform::ProcessResult process = platform::ProcessRunner::run(
        QStringLiteral(PURGO_BINARY_DIR "/tools/purgo-text-table-gen"),
        options + QStringList{QStringLiteral("--lookup"), QStringLiteral("text-table"), dataFile, out + QStringLiteral("/out.h"),
                              out + QStringLiteral("/out.cpp"), QStringLiteral("engine/texts/out.h")},
        run);
    // A generator that did not start, ran too long or crashed must not pass for one that refused
    // its input. The code -1 fails the rows that expect success, and the text holds none of the
    // expected messages, so it fails the others too.
    if (process.error || process.timedOut || process.exitStatus != platform::ProcessResult::ExitStatus::NormalExit)
        return {-1, QStringLiteral("did not finish")};
    return {process.exitCode, QString::fromUtf8(process.standardError)};
}

// Feeds the generator one small data file per row. Faulty ones must be refused with a message that
// names the fault; the few correct ones guard against a rule that refuses too much.
TEST_F(GeneratedTableTest, TheGeneratorRefusesFaultyDataFiles)
{
    struct Row
    {
        const char *name;
        QByteArray data;
        // A part of the message expected on the error stream, or null when the file must be
        // accepted.
        const char *message;
    };
    // The class line most rows begin with. It matches the file name used in the loop, so such a
    // row fails for its own fault and not for its header.
    const QByteArray head("@class BadLocalizable\n");
    // A data line has four columns: member, key, arguments ("-" for none) and English text. An
    // argument in square brackets is declared but not handed over, so its text may not ask for it.
    // In the count rule, "%d {file|files}" picks a form by the number: "%d Apps" is refused, as 1
    // would read "1 Apps", while "Quit {the app|the apps}" may choose by a count it does not show.
    const Row rows[] = {
        {"fine", head + "scan\tScan\t-\tScan\n", nullptr},
        {"no class", "scan\tScan\t-\tScan\n", "has no @class line"},
        {"class and file name differ", "@class OtherLocalizable\n", "name the file OtherLocalizable.tsv"},
        {"key twice", head + "a\tKey\t-\tA\nb\tKey\t-\tB\n", "the key stands twice"},
        {"empty key", head + "a\t\t-\tA\n", "the key is empty"},
        {"three columns", head + "a\tKey\tA\n", "separated by single tabs"},
        {"unknown escape", head + "a\tKey\t-\tA \\q\n", "unknown escape"},
        {"short code point", head + "a\tKey\t-\tA \\u04\n", "hexadecimal digits"},
        {"surrogate code point", head + "a\tKey\t-\tA \\uD800\n", "names no character"},
        {"raw control character", head + "a\tKey\t-\tA\x01\n", "control character"},
        {"not UTF-8", head + "a\tKey\t-\tA \xC3\x28\n", "not UTF-8"},
        {"byte-order mark", "\xEF\xBB\xBF" + head, "byte-order mark"},
        {"unknown kind", head + "a\tKey\tn:float\t%f\n", "unknown argument kind"},
        {"argument missing", head + "a\tKey\tname:text\t%@ and %@\n", "asks for argument 2"},
        {"ignored argument asked for", head + "a\tKey\t[name:text]\t%@\n", "asks for argument 1"},
        {"kind differs", head + "a\tKey\tcount:int\t%@ items\n", "as another kind"},
        {"member twice", head + "a\tKey1\tn:int\t%d\na\tKey2\tm:int\t%d\n", "defined twice"},
        {"member no identifier", head + "a-b\tKey\t-\tA\n", "is no identifier"},
        {"by count with wrong arguments", head + "u[one]\tK1\tn:int\t%d\nu[many]\tK2\tn:int\t%d\n", "takes one text"},
        {"unknown directive", head + "@table X\n", "unknown directive"},
        // The one count rule.
        {"a count with its forms", head + "a\tKey\tn:int\t%d {file was|files were} restored\n", nullptr},
        {"forms chosen by a count not shown", head + "a\tKey\tn:int, t:int\tQuit {the app|the apps}\n", nullptr},
        {"a number after which no word stands", head + "a\tKey\tn:int, m:int\t%1$d {app|apps} left out of %2$d\n", nullptr},
        {"an optional ending", head + "a\tKey\tn:int\t%d file(s)\n", "optional ending \"file(s)\""},
        {"an optional verb", head + "a\tKey\tn:int\t%d {file|files} was(were) kept\n", "optional ending \"was(were)\""},
        {"a plural word with no forms", head + "a\tKey\tn:int\t%d Apps\n", "stands before \"Apps\" with no plural group"},
        {"a number in markup before its word", head + "a\tKey\tn:int\t<b>%d</b> Applications\n", "with no plural group"},
        {"forms chosen by another number", head + "a\tKey\tn:int, m:int\t%1$d {app|apps} and %2$d files\n",
         "argument 2 stands before"},
        {"a group with no count", head + "a\tKey\tname:text\t%@ {is|are} here\n", "no count to choose by"},
        {"a brace that opens no group", head + "a\tKey\tn:int\t%d {file}\n", "opens no plural group"},
        {"three forms", head + "a\tKey\tn:int\t%d {a|b|c}\n", "opens no plural group"},
        {"a placeholder in a form", head + "a\tKey\tn:int, name:text\t%d {file of %@|files}\n", "opens no plural group"},
        {"a closing brace alone", head + "a\tKey\t-\tA } b\n", "closing brace"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The name stays the same for all rows because it has to match the class. The row whose
        // class differs relies on exactly that.
        const QString file = dir.path() + QStringLiteral("/BadLocalizable.tsv");
        test::writeFile(file, row.data);
        const auto [code, error] = generate(file);
        if (!row.message) {
            EXPECT_EQ(code, 0) << error.toStdString();
            continue;
        }
        // Both checks are needed: the exit code shows the refusal, the message shows that it came
        // for the expected reason.
        EXPECT_NE(code, 0);
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.message))) << error.toStdString();
    }
}

// Runs the generator's check over the real tables, so a text that breaks the count rule fails here
// even if its table is not built.
TEST_F(GeneratedTableTest, EveryTextOfEveryTableCountsByTheOneRule)
{
    // Every data file of the tree, those of tests included, whether or not a build uses it.
    QStringList files;
    const QDir source(QStringLiteral(PURGO_SOURCE_DIR));
    QDirIterator walk(source.path(), {QStringLiteral("*.tsv")}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        // The first folder of the relative path tells a build tree: for "build/a/b.tsv" the test
        // is whether "build/CMakeCache.txt" exists. A table lying directly in the source root is
        // kept, since no such file can exist below it.
        const QString relative = source.relativeFilePath(file);
        // Build folders hold no data files of their own.
        if (!QFileInfo::exists(source.filePath(relative.section(u'/', 0, 0) + QStringLiteral("/CMakeCache.txt"))))
            files.append(file);
    }
    // Without this a wrong source folder would give an empty list and a check of nothing.
    ASSERT_GT(files.size(), 20) << "the tree's text tables were not found under " PURGO_SOURCE_DIR;
    platform::ProcessOptions run;
    // One run reads all the files, hence more time than for a single one.
    run.timeout = std::chrono::seconds(60);
    const platform::ProcessResult process = platform::ProcessRunner::run(
        QStringLiteral(PURGO_BINARY_DIR "/tools/purgo-text-table-gen"), QStringList{QStringLiteral("--check")} + files, run);
    // Comes first because the exit code means something only for a run that ended.
    ASSERT_FALSE(process.error || process.timedOut);
    EXPECT_EQ(process.exitCode, 0) << QString::fromUtf8(process.standardError).toStdString();
}

} // namespace
} // namespace purgo
