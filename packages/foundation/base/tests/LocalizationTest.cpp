#include "packages/foundation/base/LocalizationManager.h"
#include "packages/foundation/base/StringsFile.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo {
namespace {

/// "Unpacks" by writing the French tables into the destination, as the real archive holds them.
class FakeUnzipper final : public TQUnzipper
{
public:
    bool unzipFileAtPath(const QString &archivePath, const QString &destination) override
    {
        calls.append({archivePath, destination});
        if (!succeed)
            return false;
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
        m_root = QDir(m_dir.path()).canonicalPath();
        m_home = m_root + "/Users/ann";
        QDir().mkpath(m_home);
        platform::SystemRoot::set(m_root, m_home);
        m_app = m_root + "/Applications/Purgo.app";
        writeInfo(QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("7.3.1"), QStringLiteral("7310"));
        const QString resources = m_app + "/Contents/Resources";
        test::writeFile(resources + "/fr.lproj.zip", "archive");
        ASSERT_TRUE(platform::PropertyList::writeFile(resources + "/LocsTablesList.plist",
                                                      QVariantList{QStringLiteral("Main"), QStringLiteral("Alerts")},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        // The bundle's own tables: English, and a French table that is not redirected.
        test::writeFile(resources + "/en.lproj/Main.strings", "\"title\" = \"Own English\"; \"only-own\" = \"Own only\";");
        test::writeFile(resources + "/fr.lproj/Other.strings", "\"title\" = \"Autre\";");
        test::writeFile(resources + "/en.lproj/Localizable.strings", "\"title\" = \"Default table\";");
        platform::Bundle::setMainBundlePath(m_app);
        TQLocalizationManager::shared().resetForTesting();
        TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR"), QStringLiteral("en-US")});
    }

    void TearDown() override
    {
        TQLocalizationManager::setPreferredLanguages(std::nullopt);
        platform::Bundle::setMainBundlePath({});
        TQLocalizationManager::shared().resetForTesting();
        platform::SystemRoot::reset();
    }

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

    void setUp(bool force = false)
    {
        TQLocalizationManager::shared().setupLocalizationFrom(platform::Bundle::mainBundle(), m_unzipper, force);
    }

    QString folderRoot() const { return m_home + "/Library/Application Support/com.quillory.Purgo-Tri/LocalizationStrings"; }

    QTemporaryDir m_dir;
    QString m_root, m_home, m_app;
    FakeUnzipper m_unzipper;
};

TEST(LanguageCodeTest, ReducesPreferredLanguages)
{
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
    EXPECT_FALSE(QFileInfo::exists(m_home + "/Library/Application Support"));
    EXPECT_FALSE(TQLocalizationManager::shared().isOverrideInstalled());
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
    EXPECT_EQ(StringsFile::decodeText(stamp), QStringLiteral("7.3.17310"));
    EXPECT_EQ(TQLocalizationManager::shared().getLocalizationBundle()->bundlePath(), folderRoot());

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
    EXPECT_EQ(TQLocalizationManager::shared().localizedStringForKey(kit, "title", "", "Main"), QStringLiteral("Kit title"));

    // Second start of the same version: nothing unpacked.
    setUp();
    EXPECT_EQ(m_unzipper.calls.size(), 1);
    // The user deleted the language folder: unpacked again.
    QDir(folderRoot() + "/fr.lproj").removeRecursively();
    setUp();
    EXPECT_EQ(m_unzipper.calls.size(), 2);
    // Forced.
    setUp(true);
    EXPECT_EQ(m_unzipper.calls.size(), 3);
    // A new version.
    writeInfo(QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("7.4"), {});
    setUp();
    EXPECT_EQ(m_unzipper.calls.size(), 4);
    EXPECT_EQ(StringsFile::decodeText(test::readFile(folderRoot() + "/fr.lproj/app.ver")), QStringLiteral("7.4Build"));
}

TEST_F(LocalizationTest, FailedUnpackWritesNoStampSoTheNextStartTriesAgain)
{
    m_unzipper.succeed = false;
    setUp();
    EXPECT_FALSE(QFileInfo::exists(folderRoot() + "/fr.lproj/app.ver"));
    m_unzipper.succeed = true;
    setUp();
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
    EXPECT_EQ(localized("Main", "title", "Uninstall"), QStringLiteral("Uninstall"));
}

TEST_F(LocalizationTest, WithoutIdentifierTheFolderLiesInApplicationSupport)
{
    writeInfo({}, QStringLiteral("1.0"), QStringLiteral("1"));
    setUp();
    ASSERT_EQ(m_unzipper.calls.size(), 1);
    EXPECT_EQ(m_unzipper.calls.first().second, m_home + "/Library/Application Support/LocalizationStrings");
}

TEST_F(LocalizationTest, TranslatedFormatsThatDoNotFitFallBackToEnglish)
{
    setUp();
    EXPECT_EQ(localizedFormat("Main", "count", "%d items", {3}), QStringLiteral("3 éléments"));
    EXPECT_EQ(localizedFormat("Main", "pair", "%@ of %@", {"1", "2"}), QStringLiteral("2 sur 1"));
    // The translation asks for two objects where the English text has one number.
    EXPECT_EQ(localizedFormat("Main", "broken", "%d items", {5}), QStringLiteral("5 items"));
    EXPECT_EQ(localizedFormat("Main", "absent", "%@ left", {"nothing"}), QStringLiteral("nothing left"));
}

} // namespace
} // namespace purgo
