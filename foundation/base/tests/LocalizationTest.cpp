/*
 * Runs the localisation manager against an application bundle built in a temporary folder. The
 * fixture writes the bundle, makes it the main bundle, resets the shared manager and prefers
 * French; a fake unzipper supplies the contents of the language archive. `setUp` then has the
 * manager unpack the tables below Application Support and answer the listed ones from there, while
 * other tables and other bundles keep to their own files. The folder root, main bundle, languages
 * and manager are shared by the whole process, so `TearDown` puts them back after each test.
 * Translated formats that do not fit their arguments must fall back to the English text.
 */
#include "foundation/base/LocalizationManager.h"
#include "foundation/base/StringsFile.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <atomic>
#include <thread>
#include <vector>

namespace purgo {
namespace {

/// "Unpacks" by writing the French tables into the destination, as the real archive holds them.
class FakeUnzipper final : public TQUnzipper
{
public:
    // The language folder is part of the archive's contents, so the destination has to be the
    // folder above it. No version stamp is written here: an app.ver found later is the manager's
    // work.
    bool unzipFileAtPath(const QString &archivePath, const QString &destination) override
    {
        // Recorded before the outcome is decided, so failed attempts count as well.
        calls.append({archivePath, destination});
        if (!succeed)
            return false;
        // "count" fits an English text with one integer, "broken" asks for two objects, and "pair"
        // takes its arguments in reverse order. "only-own" is absent, so it can show what a
        // missing key gives.
        test::writeFile(destination + "/fr.lproj/Main.strings",
                        "\"title\" = \"Désinstaller\";\n"
                        "\"count\" = \"%d éléments\";\n"
                        "\"broken\" = \"%@ éléments de %@\";\n"
                        "\"pair\" = \"%2$@ sur %1$@\";\n");
        return true;
    }
    QList<std::pair<QString, QString>> calls;
    bool succeed = true;
};

class LocalizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A temporary folder may lie behind a symbolic link; the tests compare whole path strings,
        // so the resolved form is needed.
        m_root = QDir(m_dir.path()).canonicalPath();
        m_home = m_root + "/Users/ann";
        QDir().mkpath(m_home);
        // Has to come before the manager is used, so that Application Support resolves below the
        // temporary folder and not in the real home.
        platform::SystemRoot::set(m_root, m_home);
        m_app = m_root + "/Applications/Purgo.app";
        writeInfo(QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("7.3.1"), QStringLiteral("7310"));
        const QString resources = m_app + "/Contents/Resources";
        // No real archive: the fake unzipper does not read it, so its presence is what counts.
        test::writeFile(resources + "/fr.lproj.zip", "archive");
        // Names the tables to be redirected. "Other" and "Localizable" are not among them, which
        // the tests rely on.
        ASSERT_TRUE(platform::PropertyList::writeFile(resources + "/LocsTablesList.plist",
                                                      QVariantList{QStringLiteral("Main"), QStringLiteral("Alerts")},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        // The bundle's own tables: English, and a French table that is not redirected.
        test::writeFile(resources + "/en.lproj/Main.strings", "\"title\" = \"Own English\"; \"only-own\" = \"Own only\";");
        test::writeFile(resources + "/fr.lproj/Other.strings", "\"title\" = \"Autre\";");
        test::writeFile(resources + "/en.lproj/Localizable.strings", "\"title\" = \"Default table\";");
        // `writeInfo` has already set this path, but before the tables existed; setting it again
        // gives a bundle object made after its files.
        platform::Bundle::setMainBundlePath(m_app);
        // Without the reset, an override installed by an earlier test would still redirect tables.
        TQLocalizationManager::shared().resetForTesting();
        TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR"), QStringLiteral("en-US")});
    }

    // The manager is reset after the bundle path is cleared, and the root goes last. No later test
    // may find a path into the temporary folder, which disappears with the fixture.
    void TearDown() override
    {
        TQLocalizationManager::setPreferredLanguages(std::nullopt);
        platform::Bundle::setMainBundlePath({});
        TQLocalizationManager::shared().resetForTesting();
        platform::SystemRoot::reset();
    }

    // Replaces the bundle's dictionary. An empty argument leaves its key out altogether, which is
    // how tests get a bundle without an identifier or a build number.
    void writeInfo(const QString &identifier, const QString &version, const QString &build)
    {
        QVariantMap info{{"CFBundleName", "Purgo"}};
        if (!identifier.isEmpty())
            info.insert("CFBundleIdentifier", identifier);
        if (!version.isEmpty())
            info.insert("CFBundleShortVersionString", version);
        if (!build.isEmpty())
            info.insert("CFBundleVersion", build);
        ASSERT_TRUE(platform::PropertyList::writeFile(m_app + "/Contents/Info.plist", info,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        platform::Bundle::setMainBundlePath(m_app); // a fresh object reads the new dictionary
    }

    // Plays one start of the program. It differs from gtest's `SetUp` by one capital letter: that
    // one runs by itself before each test, this one only where a test calls it. The main bundle is
    // fetched anew, so a `writeInfo` just before takes effect.
    void setUp(bool force = false)
    {
        TQLocalizationManager::shared().setupLocalizationFrom(platform::Bundle::mainBundle(), m_unzipper, force);
    }

    // Holds for the identifier written in `SetUp`; a test that changes the identifier has to spell
    // out its own path.
    QString folderRoot() const { return m_home + "/Library/Application Support/com.quillory.Purgo-Tri/LocalizationStrings"; }

    QTemporaryDir m_dir;
    QString m_root, m_home, m_app;
    FakeUnzipper m_unzipper;
};

TEST(LanguageCodeTest, ReducesPreferredLanguages)
{
    // The region is dropped and the script of a Chinese entry is kept: "zh-Hant-TW" gives
    // "zh-Hant", but "zh-HK" only "zh". The code becomes part of a folder name, so entries with
    // path characters must give nothing.
    const struct
    {
        const char *entry;
        std::optional<QString> code;
    } rows[] = {
        {"zh-Hant-TW", QStringLiteral("zh-Hant")}, {"zh-Hans-CN", QStringLiteral("zh-Hans")},
        {"zh-HK", QStringLiteral("zh")},           {"pt-BR", QStringLiteral("pt")},
        {"fr", QStringLiteral("fr")},              {"en-GB", QStringLiteral("en")},
        {"../../etc-x", std::nullopt},             {"fr/..", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(TQLocalizationManager::languageCode(QString::fromUtf8(row.entry)), row.code);
    }
}

TEST_F(LocalizationTest, EnglishCreatesNothingAndRedirectsNothing)
{
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en-GB")});
    setUp();
    EXPECT_TRUE(m_unzipper.calls.isEmpty());
    // Not even an empty folder may be left behind for a user who needs no unpacked tables.
    EXPECT_FALSE(QFileInfo::exists(m_home + "/Library/Application Support"));
    EXPECT_FALSE(TQLocalizationManager::shared().isOverrideInstalled());
    // Without an override the bundle's own table answers, and "en-GB" is served by en.lproj.
    EXPECT_EQ(localized("Main", "title", "Uninstall"), QStringLiteral("Own English"));
}

TEST_F(LocalizationTest, UnpacksOncePerVersionAndAnswersListedTablesFromTheFolder)
{
    setUp();
    ASSERT_EQ(m_unzipper.calls.size(), 1);
    EXPECT_EQ(m_unzipper.calls.first().first, m_app + "/Contents/Resources/fr.lproj.zip");
    EXPECT_EQ(m_unzipper.calls.first().second, folderRoot()); // the folder root, not the language folder
    const QByteArray stamp = test::readFile(folderRoot() + "/fr.lproj/app.ver");
    EXPECT_TRUE(stamp.startsWith("\xFF\xFE")); // UTF-16
    // Version and build are joined without a separator: "7.3.1" and "7310" give "7.3.17310".
    EXPECT_EQ(StringsFile::decodeText(stamp), QStringLiteral("7.3.17310"));
    EXPECT_EQ(TQLocalizationManager::shared().getLocalizationBundle()->bundlePath(), folderRoot());

    // "Main" is a listed table, so this comes from the unpacked folder.
    EXPECT_EQ(localized("Main", "title", "Uninstall"), QStringLiteral("Désinstaller"));
    // A key the redirected table lacks gives the default, not the bundle's own table.
    EXPECT_EQ(localized("Main", "only-own", "English default"), QStringLiteral("English default"));
    EXPECT_EQ(localized("Main", "missing", ""), QStringLiteral("missing"));
    // Tables that are not listed, and the default table, stay the bundle's own.
    EXPECT_EQ(localized("Other", "title", "Other"), QStringLiteral("Autre"));
    EXPECT_EQ(localized("", "title", "x"), QStringLiteral("Default table"));
    // Another bundle is never redirected, even for a listed table.
    const QString package = m_root + "/Applications/Purgo.app/Contents/Resources/Kit.bundle";
    test::writeFile(package + "/Contents/Resources/en.lproj/Main.strings", "\"title\" = \"Kit title\";");
    platform::Bundle kit(package);
    // The table name and key are the same as above; the bundle asked decides.
    EXPECT_EQ(TQLocalizationManager::shared().localizedStringForKey(kit, "title", "", "Main"), QStringLiteral("Kit title"));

    // Second start of the same version: nothing unpacked.
    setUp();
    // Still one call, because app.ver already holds the text made from this version and build.
    EXPECT_EQ(m_unzipper.calls.size(), 1);
    // The user deleted the language folder: unpacked again.
    QDir(folderRoot() + "/fr.lproj").removeRecursively();
    // The stamp lay in the deleted folder and went with it, so this start finds none.
    setUp();
    EXPECT_EQ(m_unzipper.calls.size(), 2);
    // Forced.
    setUp(true);
    EXPECT_EQ(m_unzipper.calls.size(), 3);
    // A new version.
    writeInfo(QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("7.4"), {});
    setUp();
    EXPECT_EQ(m_unzipper.calls.size(), 4);
    // Without a build number the word "Build" takes its place: "7.4" gives "7.4Build".
    EXPECT_EQ(StringsFile::decodeText(test::readFile(folderRoot() + "/fr.lproj/app.ver")), QStringLiteral("7.4Build"));
}

TEST_F(LocalizationTest, FailedUnpackWritesNoStampSoTheNextStartTriesAgain)
{
    m_unzipper.succeed = false;
    setUp();
    // The stamp may follow only a successful unpack; otherwise the next start would take the
    // tables for present and skip the archive.
    EXPECT_FALSE(QFileInfo::exists(folderRoot() + "/fr.lproj/app.ver"));
    m_unzipper.succeed = true;
    setUp();
    // Counts the failed attempt and the one that succeeded.
    EXPECT_EQ(m_unzipper.calls.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(folderRoot() + "/fr.lproj/app.ver"));
}

TEST_F(LocalizationTest, MissingArchiveStillInstallsTheOverride)
{
    QFile::remove(m_app + "/Contents/Resources/fr.lproj.zip");
    setUp();
    EXPECT_TRUE(m_unzipper.calls.isEmpty());
    EXPECT_TRUE(QFileInfo(folderRoot()).isDir());
    EXPECT_TRUE(TQLocalizationManager::shared().isOverrideInstalled());
    // The listed table is redirected to a folder that holds no tables, so the caller's default
    // comes back and not the bundle's "Own English".
    EXPECT_EQ(localized("Main", "title", "Uninstall"), QStringLiteral("Uninstall"));
}

TEST_F(LocalizationTest, WithoutIdentifierTheFolderLiesInApplicationSupport)
{
    // The folder level named after the identifier falls away, so `folderRoot` does not apply in
    // this test.
    writeInfo({}, QStringLiteral("1.0"), QStringLiteral("1"));
    setUp();
    ASSERT_EQ(m_unzipper.calls.size(), 1);
    EXPECT_EQ(m_unzipper.calls.first().second, m_home + "/Library/Application Support/LocalizationStrings");
}

TEST_F(LocalizationTest, TranslatedFormatsThatDoNotFitFallBackToEnglish)
{
    setUp();
    // Both texts take one integer, so the translation is used.
    EXPECT_EQ(localizedFormat("Main", "count", "%d items", {3}), QStringLiteral("3 éléments"));
    // The translation names its arguments by position: "%2$@" takes "2" and "%1$@" takes "1",
    // which gives "2 sur 1".
    EXPECT_EQ(localizedFormat("Main", "pair", "%@ of %@", {"1", "2"}), QStringLiteral("2 sur 1"));
    // The translation asks for two objects where the English text has one number.
    EXPECT_EQ(localizedFormat("Main", "broken", "%d items", {5}), QStringLiteral("5 items"));
    // With no translation under the key, the English text is filled in.
    EXPECT_EQ(localizedFormat("Main", "absent", "%@ left", {"nothing"}), QStringLiteral("nothing left"));

    // The same translation asked with another English text or other arguments is checked again.
    for (int round = 0; round < 2; ++round) {
        // The second round asks again after all four questions have been answered once. A verdict
        // remembered for the translation alone would then give a wrong text for some of them.
        EXPECT_EQ(localizedFormat("Main", "pair", "%@ of %@", {"1", "2"}), QStringLiteral("2 sur 1"));
        // The translation wants two objects where one number is given, so English is used,
        // although the same translation fitted in the question before.
        EXPECT_EQ(localizedFormat("Main", "pair", "%d", {qint64(7)}), QStringLiteral("7"));
        EXPECT_EQ(localizedFormat("Main", "pair", "%d of %d", {qint64(1), qint64(2)}), QStringLiteral("1 of 2"));
        EXPECT_EQ(localizedFormat("Main", "pair", "%@ and %@", {"1", "2"}), QStringLiteral("2 sur 1"));
    }
}

} // namespace
} // namespace purgo

namespace purgo {
namespace {

// `setUp` is not called here, so no override is installed and "Main", too, is read from the
// bundle.
TEST_F(LocalizationTest, ResolvedTablesFollowTheMainBundleAndTheLanguages)
{
    // The first lookups resolve and keep the French table of the main bundle on this thread.
    EXPECT_EQ(localized("Other", "title", "Title"), QStringLiteral("Autre"));

    // Another language: the next lookup reads the English table.
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en-US")});
    // There is no English "Other" table, so the default answers; "Autre" would mean that the table
    // kept before the change was still in use.
    EXPECT_EQ(localized("Other", "title", "Title"), QStringLiteral("Title"));
    EXPECT_EQ(localized("Main", "title", "Title"), QStringLiteral("Own English"));

    // Another main bundle, without a reset of the manager: the next lookup reads its tables.
    const QString other = m_root + "/Applications/Other.app";
    test::writeFile(other + "/Contents/Resources/en.lproj/Main.strings", "\"title\" = \"Other app\";");
    platform::Bundle::setMainBundlePath(other);
    EXPECT_EQ(localized("Main", "title", "Title"), QStringLiteral("Other app"));

    // Every thread sees the same.
    QString seen;
    // The new thread has resolved nothing yet and must arrive at the present bundle and language
    // by itself.
    std::thread worker([&] { seen = localized("Main", "title", "Title"); });
    worker.join();
    EXPECT_EQ(seen, QStringLiteral("Other app"));
}

TEST_F(LocalizationTest, LookupsOnManyThreadsWhileTheLanguageChanges)
{
    // Each thread keeps its own resolved tables; a change made meanwhile is seen by its next lookup.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The language may change between the two lookups, so each result is checked by
                // itself: French or English will do, a third text will not.
                const QString title = localized("Other", "title", "Title");
                // "Autre" has no placeholder and is still accepted for "%d items", since a
                // translation may leave an argument out. With English preferred there is no table,
                // and the default gives "2 items".
                const QString count = localizedFormat("Other", "title", "%d items", {qint64(2)});
                if ((title != QStringLiteral("Autre") && title != QStringLiteral("Title"))
                    || (count != QStringLiteral("Autre") && count != QStringLiteral("2 items")))
                    wrong.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 200; ++i)
        TQLocalizationManager::setPreferredLanguages(QStringList{i % 2 ? QStringLiteral("en-US") : QStringLiteral("fr-FR")});
    // The readers loop until this is set, so it has to come before the joins.
    stop.store(true);
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // The last round (199, an odd number) left English in force. Setting French again shows that
    // this thread's lookups follow as well.
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR")});
    EXPECT_EQ(localized("Other", "title", "Title"), QStringLiteral("Autre"));
}

TEST_F(LocalizationTest, BundleLookupsAnswerFromTheBundleNotFromTheOverride)
{
    setUp();
    // The bundle has a "Main" table of its own, the same name as a redirected one, so a lookup
    // that ignored the bundle would answer "Désinstaller".
    const QString package = m_app + "/Contents/Resources/Alerts_Alerts.bundle";
    test::writeFile(package + "/Contents/Resources/fr.lproj/Main.strings", "\"title\" = \"Paquet\"; \"n\" = \"%2$d sur %1$d\";");
    const auto bundle = platform::Bundle::atPath(package);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(localized(*bundle, "Main", "title", "Title"), QStringLiteral("Paquet"));
    EXPECT_EQ(localized("Main", "title", "Title"), QStringLiteral("Désinstaller")) << "the main bundle's is redirected";
    EXPECT_EQ(localized(*bundle, "Main", "absent", "Absent"), QStringLiteral("Absent"));
    // The English text uses one integer and the translation both. The arguments handed over set
    // the limit: "%2$d" takes 2 and "%1$d" takes 1.
    EXPECT_EQ(localizedFormat(*bundle, "Main", "n", "%d", {qint64(1), qint64(2)}), QStringLiteral("2 sur 1"));
    // A table name that climbs out of the language folder finds no table here and gives the
    // default.
    EXPECT_EQ(localized(*bundle, "../Main", "title", "Title"), QStringLiteral("Title"));
}

TEST(FormatLocalizedTest, TranslationsMayUseHandedArgumentsTheEnglishTextLeavesOut)
{
    struct Row
    {
        const char *name;
        const char *english;
        const char *translation;
        QVariantList arguments;
        const char *result;
    };
    // A translation is used if each argument it asks for was handed over and is of a fitting kind;
    // for an argument the English text uses, the kind has to agree with that as well. Otherwise
    // the English text is filled in: "%1$f" for the integer 2 gives "Done", while "%1$.1f" for 2.5
    // gives "2.5".
    const Row rows[] = {
        {"English uses the name only", "Drop %@ here", "%1$@ : %2$d", {QStringLiteral("A"), qint64(1)}, "A : 1"},
        {"flags by position", "Quit the applications.", "%2$d/%1$d", {qint64(1), qint64(0)}, "0/1"},
        {"a Boolean counts as an integer", "Done", "%1$d", {true}, "1"},
        {"a flag asked for as a text", "Quit the applications.", "%1$@", {qint64(1)}, "Quit the applications."},
        {"beyond the handed arguments", "Drop %@ here", "%1$@ %2$d", {QStringLiteral("A")}, "Drop A here"},
        {"a float for an integer", "Done", "%1$f", {qint64(2)}, "Done"},
        {"the English kind still rules", "%d items", "%1$@", {qint64(3)}, "3 items"},
        {"a number for a float", "Done", "%1$.1f", {2.5}, "2.5"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The translation goes first and the English text second; swapped, both would still
        // compile.
        EXPECT_EQ(formatLocalized(QString::fromUtf8(row.translation), QString::fromUtf8(row.english), row.arguments),
                  QString::fromUtf8(row.result));
    }
}

} // namespace
} // namespace purgo
