/*
 * Checks how a text table turns a key, an English text and arguments into the text shown, with and
 * without a translation. The sample classes at the top declare their texts against one shared
 * table, and the tests call those members and compare whole strings. The fixture builds a
 * temporary application bundle and points the process-wide bundle path, system root and preferred
 * languages at it, so a test changes the outcome by writing files there. The later tests install a
 * translation during the run and switch the system version.
 */
#include "engine/texts/TextTable.h"

#include "engine/files/PathsGenerator.h"
#include "foundation/base/LocalizationManager.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// A table written the way the screens write theirs.
struct SampleLocalizable
{
    // The table is built on the first call and then shared by all tests of the process, so it
    // outlives each fixture's bundle. A translation kept in it from one test would show up in the
    // next.
    static const texts::TextTable &table()
    {
        static const texts::TextTable t(QStringLiteral("SampleLocalizable"));
        return t;
    }
    static QString scan() { return table().text(QStringLiteral("Scan_ButtonTitle"), QStringLiteral("Scan")); }
    static QString boldTitle(const QString &name)
    {
        return table().format(QStringLiteral("Remove_Title"), QStringLiteral("<b>%@</b> Uninstalling"), {name});
    }
    static QString errorAlertDescription(const QString &name)
    {
        // "%1$@" names its argument by position, so the single name fills all three places.
        return table().format(QStringLiteral("ErrorAlertDescription"),
                              QStringLiteral("%1$@ could not be removed. Quit %1$@ and try again, or remove %1$@ by hand."),
                              {name});
    }
    static QString closeRequestBody(const QString &name, qint64 count)
    {
        // The English text has no placeholder, so both arguments are dropped without a trace.
        return table().format(QStringLiteral("CloseRequest_Body"), QStringLiteral("Close the running application first."),
                              {name, count});
    }
    static QString uninstallingAppsWithNames(const QStringList &names)
    {
        // The number of names picks the text: none gives an empty string, one puts that name into
        // the "One" text, more put their count into the "Many" text.
        return table().byCount(names, QStringLiteral("Uninstalling_One"), QStringLiteral("Uninstalling %@"),
                               QStringLiteral("Uninstalling_Many"), QStringLiteral("Uninstalling %d applications"));
    }
    static QString manageInSystemPreferences()
    {
        return table().text(QStringLiteral("Manage"), QStringLiteral("Manage in System Preferences"));
    }
    static QString manageInSystemPreferencesUPSettings()
    {
        // The key is "Manage" plus a suffix, so the two wordings are separate entries and a
        // translation may hold one without the other.
        return table().text(QStringLiteral("Manage") + QLatin1String(texts::SettingsVariant::UKSettings),
                            QStringLiteral("Manage in System Settings"));
    }
};

// A companion class: it groups one alert's texts and reads the table of its area.
struct SampleLocalizableQuitAlert
{
    // Reads through SampleLocalizable::table(), so its key has to stand in the "SampleLocalizable"
    // strings file, not in one named after this class.
    static QString title()
    {
        return SampleLocalizable::table().text(QStringLiteral("QuitAlert_Title"), QStringLiteral("Quit?"));
    }
};

// Stands in for an archive reader: it ignores the archive path and writes a prepared strings file
// as the French table below the destination it is given.
class FolderUnzipper final : public TQUnzipper
{
public:
    explicit FolderUnzipper(QString source)
        : m_source(std::move(source))
    {
    }
    bool unzipFileAtPath(const QString &, const QString &destination) override
    {
        // The source is opened as a trial first; one that cannot be read gives an empty table file
        // instead of reaching readFile.
        test::writeFile(destination + QStringLiteral("/fr.lproj/SampleLocalizable.strings"),
                        QFile(m_source).open(QIODevice::ReadOnly) ? test::readFile(m_source) : QByteArray());
        return true;
    }

private:
    QString m_source;
};

class TextTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running. With an invalid folder the root
        // would be empty and the paths below would start at the real file system's root.
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        platform::SystemRoot::set(m_root, m_root + QStringLiteral("/Users/ann"));
        m_bundle = m_root + QStringLiteral("/Applications/Purgo.app");
        ASSERT_TRUE(platform::PropertyList::writeFile(
            m_bundle + QStringLiteral("/Contents/Info.plist"),
            QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                        {QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en")}},
            platform::PropertyList::Format::Xml));
        QDir().mkpath(m_bundle + QStringLiteral("/Contents/Resources"));
        platform::Bundle::setMainBundlePath(m_bundle);
        TQLocalizationManager::shared().resetForTesting();
        // The language carries a region, yet the tests store their French table in plain
        // "fr.lproj"; the lookup has to get from one to the other.
        TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR")});
    }
    // These settings belong to the process, not to the fixture. Left in place, they would give
    // later tests French texts and a bundle path whose folder is gone.
    void TearDown() override
    {
        TQLocalizationManager::shared().resetForTesting();
        TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en")});
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
    }

    void writeBundleTable(const QString &language, const QByteArray &strings)
    {
        test::writeFile(m_bundle + QStringLiteral("/Contents/Resources/") + language
                            + QStringLiteral(".lproj/SampleLocalizable.strings"),
                        strings);
    }

    // Deletes the folder when the fixture is destroyed, which is after TearDown has let go of the
    // paths in it.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_bundle;
};

// French is preferred here, but the bundle holds no French table, so the lookups end at the
// English texts.
TEST_F(TextTableTest, WithoutTranslationEveryMemberGivesItsEnglishText)
{
    EXPECT_EQ(SampleLocalizable::scan(), QStringLiteral("Scan"));
    EXPECT_EQ(SampleLocalizable::boldTitle(QStringLiteral("Tool")), QStringLiteral("<b>Tool</b> Uninstalling"));
    EXPECT_EQ(SampleLocalizable::errorAlertDescription(QStringLiteral("X")),
              QStringLiteral("X could not be removed. Quit X and try again, or remove X by hand."));
    EXPECT_EQ(SampleLocalizable::closeRequestBody(QStringLiteral("X"), 3),
              QStringLiteral("Close the running application first."));
    EXPECT_EQ(SampleLocalizableQuitAlert::title(), QStringLiteral("Quit?"));
}

TEST_F(TextTableTest, ChoiceByCount)
{
    EXPECT_EQ(SampleLocalizable::uninstallingAppsWithNames({}), QString());
    EXPECT_EQ(SampleLocalizable::uninstallingAppsWithNames({QStringLiteral("Tool")}), QStringLiteral("Uninstalling Tool"));
    EXPECT_EQ(SampleLocalizable::uninstallingAppsWithNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QStringLiteral("Uninstalling 3 applications"));
}

TEST_F(TextTableTest, TranslationsOfTheTableAndItsCompanionAreUsed)
{
    // "Remove_Title" is left out so that the last check can see the fallback for a single key of a
    // translated table.
    writeBundleTable(QStringLiteral("fr"), QByteArray(
        "\"Scan_ButtonTitle\" = \"Analyser\";\n"
        "\"QuitAlert_Title\" = \"Quitter ?\";\n"
        "\"ErrorAlertDescription\" = \"Impossible de supprimer %1$@ (%1$@).\";\n"
        "\"Uninstalling_Many\" = \"Désinstallation de %d applications\";\n"));
    EXPECT_EQ(SampleLocalizable::scan(), QStringLiteral("Analyser"));
    EXPECT_EQ(SampleLocalizableQuitAlert::title(), QStringLiteral("Quitter ?"));
    EXPECT_EQ(SampleLocalizable::errorAlertDescription(QStringLiteral("X")), QStringLiteral("Impossible de supprimer X (X)."));
    // Two names already take the "Many" text.
    EXPECT_EQ(SampleLocalizable::uninstallingAppsWithNames({QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("Désinstallation de 2 applications"));
    EXPECT_EQ(SampleLocalizable::boldTitle(QStringLiteral("Tool")), QStringLiteral("<b>Tool</b> Uninstalling"))
        << "a key the translation lacks falls back to English";
}

TEST_F(TextTableTest, ALocalisationInstalledWhileRunningIsUsedByTheNextCall)
{
    // This call has to come before the installation: it makes the table look for a translation and
    // miss. If the miss were remembered, the last check would fail.
    EXPECT_EQ(SampleLocalizable::scan(), QStringLiteral("Scan"));

    const QString downloaded = m_root + QStringLiteral("/download.strings");
    test::writeFile(downloaded, "\"Scan_ButtonTitle\" = \"Rechercher\";\n");
    // The content need not be a real archive, because FolderUnzipper never reads it.
    test::writeFile(m_bundle + QStringLiteral("/Contents/Resources/fr.lproj.zip"), "archive");
    ASSERT_TRUE(platform::PropertyList::writeFile(
        m_bundle + QStringLiteral("/Contents/Resources/LocsTablesList.plist"),
        QVariantList{QStringLiteral("SampleLocalizable")}, platform::PropertyList::Format::Xml));
    FolderUnzipper unzipper(downloaded);
    TQLocalizationManager::shared().setupLocalizationFrom(platform::Bundle::mainBundle(), unzipper, false);

    EXPECT_EQ(SampleLocalizable::scan(), QStringLiteral("Rechercher"));
}

TEST_F(TextTableTest, SettingsWordingSwitchesExactlyAtThirteen)
{
    struct Row { const char *version; bool settings; };
    // The rows lie on both sides of the switch. "12.99" shows that a high minor number does not
    // count as reaching 13.
    const Row rows[] = {{"12.7.4", false}, {"12.99", false}, {"13.0", true}, {"13.0.1", true}, {"15.1", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version);
        ASSERT_TRUE(platform::PropertyList::writeFile(
            m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
            QVariantMap{{QStringLiteral("ProductVersion"), QString::fromLatin1(row.version)}},
            platform::PropertyList::Format::Xml));
        // Created inside the loop, after the version file is rewritten, so that it describes the
        // current row.
        const MacOSVersion os;
        EXPECT_EQ(texts::usesSettingsWording(os), row.settings);
        const QString shown = texts::usesSettingsWording(os) ? SampleLocalizable::manageInSystemPreferencesUPSettings()
                                                              : SampleLocalizable::manageInSystemPreferences();
        // No translation is written in this test, so the English text tells which of the two keys
        // was chosen.
        EXPECT_EQ(shown, row.settings ? QStringLiteral("Manage in System Settings")
                                      : QStringLiteral("Manage in System Preferences"));
    }
}

} // namespace
} // namespace purgo
