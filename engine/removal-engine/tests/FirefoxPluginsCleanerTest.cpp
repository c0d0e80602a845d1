#include "engine/removal-engine/FirefoxPluginsCleaner.h"

#include "platform/FileSystem.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

namespace purgo::test {
namespace {

class FirefoxPluginsCleanerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString firefox() const { return m_dir.path() + QStringLiteral("/Library/Application Support/Firefox/"); }
    QStringList ids(const QString &file) const
    {
        QStringList out;
        const QJsonArray addons = QJsonDocument::fromJson(readFile(file)).object().value(QStringLiteral("addons")).toArray();
        for (const QJsonValue &addon : addons)
            out << addon.toObject().value(QStringLiteral("id")).toString();
        return out;
    }
    static QByteArray addonsJson(const QStringList &addonIds)
    {
        QJsonArray addons;
        for (const QString &id : addonIds)
            addons.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id + QStringLiteral(" name")}});
        return QJsonDocument(QJsonObject{{QStringLiteral("schema"), 6}, {QStringLiteral("addons"), addons}}).toJson();
    }

    QTemporaryDir m_dir;
};

TEST_F(FirefoxPluginsCleanerTest, TheSampleProfileLosesTheRemovedAddOn)
{
    PURGO_REQUIRE_SAMPLES();
    // The sample lives read-only in the shared folder; the cleaner edits a copy of it.
    const QString sample = samplesDir() + QStringLiteral("/browsers/firefox-esr91-profile");
    QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        writeFile(firefox() + QDir(sample).relativeFilePath(from), readFile(from));
    }
    // Its "profiles.ini" names a first profile that has no "addons.json": the second one is used.
    const QString addons = firefox() + QStringLiteral("mz8hqsuw.default-esr/addons.json");
    const QStringList before = ids(addons);
    ASSERT_EQ(before, (QStringList{QStringLiteral("addon@darkreader.org"), QStringLiteral("uBlock0@raymondhill.net")}));
    const QJsonObject original = QJsonDocument::fromJson(readFile(addons)).object();

    FirefoxPluginsCleaner cleaner(firefox());
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("uBlock0@raymondhill.net"));
    EXPECT_EQ(cleaner.profilePath(), firefox() + QStringLiteral("mz8hqsuw.default-esr"));
    EXPECT_EQ(ids(addons), QStringList{QStringLiteral("addon@darkreader.org")});
    // Everything else is kept as it was.
    const QJsonObject after = QJsonDocument::fromJson(readFile(addons)).object();
    EXPECT_EQ(after.value(QStringLiteral("schema")), original.value(QStringLiteral("schema")));
    EXPECT_EQ(after.value(QStringLiteral("addons")).toArray().at(0), original.value(QStringLiteral("addons")).toArray().at(0));
    EXPECT_FALSE(readFile(addons).contains('\n')) << "written compact";

    // Firefox's database loses the user's add-on too, and keeps its own.
    const QString database = firefox() + QStringLiteral("mz8hqsuw.default-esr/extensions.json");
    const qsizetype entries = QJsonDocument::fromJson(readFile(database)).object().value(QStringLiteral("addons")).toArray().size();
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("addon@darkreader.org"));
    const QJsonArray left = QJsonDocument::fromJson(readFile(database)).object().value(QStringLiteral("addons")).toArray();
    EXPECT_EQ(left.size(), entries - 1);
    for (const QJsonValue &addon : left)
        EXPECT_NE(addon.toObject().value(QStringLiteral("location")).toString(), QStringLiteral("app-profile"));
    EXPECT_TRUE(ids(addons).isEmpty());

    // An identifier that is not listed writes nothing.
    const auto identity = platform::FileSystem::fileIdentity(addons);
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("not@listed"));
    EXPECT_EQ(platform::FileSystem::fileIdentity(addons), identity);
}

// The add-on's file goes with the removal; Firefox's database and the metadata cache both forget
// it, so that they agree with what is on disk. Only the user's entry goes: a built-in add-on of
// the same identifier, and everything else of either file, stays.
TEST_F(FirefoxPluginsCleanerTest, TheDatabaseAndTheCacheForgetTheAddOnTogether)
{
    const auto entry = [](const char *id, const char *location) {
        return QJsonObject{{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("location"), QLatin1String(location)},
                           {QStringLiteral("installDate"), 1665167966582.0}, {QStringLiteral("defaultLocale"), QJsonObject{{QStringLiteral("name"), QLatin1String(id)}}}};
    };
    const QJsonObject database{{QStringLiteral("schemaVersion"), 33},
                               {QStringLiteral("addons"), QJsonArray{entry("x@x", "app-profile"), entry("x@x", "app-builtin"), entry("y@x", "app-profile"),
                                                                     entry("z@mozilla.org", "app-system-defaults")}}};
    const auto locations = [](const QString &file) {
        QStringList out;
        for (const QJsonValue &addon : QJsonDocument::fromJson(readFile(file)).object().value(QStringLiteral("addons")).toArray())
            out << addon.toObject().value(QStringLiteral("id")).toString() + QLatin1Char('|') + addon.toObject().value(QStringLiteral("location")).toString();
        return out;
    };
    struct Row
    {
        const char *name;
        bool withCache;
        bool olderForm; // the cleaner finds the profile itself
    };
    const Row rows[] = {{"the profile the add-on was found in", true, false}, {"a profile without the cache", false, false}, {"the older form", true, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(firefox()).removeRecursively();
        writeFile(firefox() + QStringLiteral("profiles.ini"), "[Profile0]\nPath=Profiles/p\n");
        const QString profile = firefox() + QStringLiteral("Profiles/p");
        writeFile(profile + QStringLiteral("/extensions.json"), QJsonDocument(database).toJson(QJsonDocument::Compact));
        if (row.withCache)
            writeFile(profile + QStringLiteral("/addons.json"), addonsJson({"y@x", "x@x"}));
        FirefoxPluginsCleaner cleaner(firefox());
        if (row.olderForm)
            cleaner.removeOccurancesOfAddonWithId(std::optional<QString>(QStringLiteral("x@x")));
        else
            cleaner.removeOccurancesOfAddonWithId(QStringLiteral("x@x"), profile);
        EXPECT_EQ(locations(profile + QStringLiteral("/extensions.json")),
                  (QStringList{QStringLiteral("x@x|app-builtin"), QStringLiteral("y@x|app-profile"), QStringLiteral("z@mozilla.org|app-system-defaults")}));
        const QJsonObject after = QJsonDocument::fromJson(readFile(profile + QStringLiteral("/extensions.json"))).object();
        EXPECT_EQ(after.value(QStringLiteral("schemaVersion")), QJsonValue(33));
        EXPECT_EQ(after.value(QStringLiteral("addons")).toArray().at(1), QJsonValue(entry("y@x", "app-profile")));
        if (row.withCache)
            EXPECT_EQ(ids(profile + QStringLiteral("/addons.json")), QStringList{QStringLiteral("y@x")});
        else
            EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/addons.json"))) << "no cache is made";
    }
}

TEST_F(FirefoxPluginsCleanerTest, OneEntryPerCallAndOneReadPerRemoval)
{
    writeFile(firefox() + QStringLiteral("Profiles.ini"), "[Profile0]\r\nPath=Profiles/abc.default\r\n");
    const QString addons = firefox() + QStringLiteral("Profiles/abc.default/addons.json");
    writeFile(addons, addonsJson({"a@x", "b@x", "a@x", "c@x"}));
    FirefoxPluginsCleaner cleaner(firefox());
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("a@x"));
    EXPECT_EQ(ids(addons), (QStringList{"b@x", "a@x", "c@x"}));

    // The file is read once per removal: a change made behind the cleaner's back is written over.
    const auto firstWrite = platform::FileSystem::fileIdentity(addons);
    writeFile(addons, addonsJson({"other@x"}));
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("c@x"));
    EXPECT_EQ(ids(addons), (QStringList{"b@x", "a@x"}));
    EXPECT_NE(platform::FileSystem::fileIdentity(addons), firstWrite) << "replaced by a new file, not rewritten in place";

    // After the reset the next call reads the profile again.
    writeFile(addons, addonsJson({"other@x", "b@x"}));
    cleaner.reset();
    EXPECT_FALSE(cleaner.isProfileDataLoaded());
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("b@x"));
    EXPECT_EQ(ids(addons), QStringList{"other@x"});
}

TEST_F(FirefoxPluginsCleanerTest, UnusableProfilesChangeNothing)
{
    struct Row
    {
        const char *name;
        QByteArray ini;
        QByteArray addons;
    };
    const Row rows[] = {
        {"absolute profile path", "Path=/elsewhere/abc\n", "{\"addons\":[{\"id\":\"a@x\"}]}"},
        {"not JSON", "Path=p\n", "{\"addons\": [ {\"id\""},
        {"not an object", "Path=p\n", "[{\"id\":\"a@x\"}]"},
        {"addons not objects", "Path=p\n", "{\"addons\":[\"a@x\", {\"id\":\"a@x\"}]}"},
        {"id not a text", "Path=p\n", "{\"addons\":[{\"id\":7}]}"},
        {"no Path line", "Name=p\n", "{\"addons\":[{\"id\":\"a@x\"}]}"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(firefox()).removeRecursively();
        writeFile(firefox() + QStringLiteral("profiles.ini"), row.ini);
        writeFile(firefox() + QStringLiteral("p/addons.json"), row.addons);
        FirefoxPluginsCleaner cleaner(firefox());
        cleaner.removeOccurancesOfAddonWithId(QStringLiteral("a@x"));
        EXPECT_EQ(readFile(firefox() + QStringLiteral("p/addons.json")), row.addons);
    }
    // An "addons.json" that links to an endless device is left alone, not read without end.
    if (QFileInfo::exists(QStringLiteral("/dev/zero"))) {
        QDir(firefox()).removeRecursively();
        writeFile(firefox() + QStringLiteral("profiles.ini"), "Path=p\n");
        QDir().mkpath(firefox() + QStringLiteral("p"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), firefox() + QStringLiteral("p/addons.json")));
        FirefoxPluginsCleaner cleaner(firefox());
        cleaner.removeOccurancesOfAddonWithId(QStringLiteral("a@x"));
        EXPECT_TRUE(QFileInfo(firefox() + QStringLiteral("p/addons.json")).isSymLink());
    }

    // A profile outside the Firefox folder is never edited: one above it, one beside it, one
    // reached through a link from inside, and an absolute path.
    const QString outside = m_dir.path() + QStringLiteral("/Library/Application Support/Elsewhere/");
    const QByteArray addons = "{\"addons\":[{\"id\":\"a@x\"}]}";
    struct Escape
    {
        const char *name;
        QByteArray ini;
    };
    const Escape escapes[] = {
        {"a parent folder", "Path=../Elsewhere\n"},
        {"up and down again", "Path=p/../../Elsewhere\n"},
        {"the Firefox folder itself", "Path=.\n"},
        {"a link inside", "Path=Profiles/linked\n"},
        {"an absolute path", "IsRelative=0\nPath=" + QFile::encodeName(outside) + "\n"},
    };
    for (const Escape &escape : escapes) {
        SCOPED_TRACE(escape.name);
        QDir(firefox()).removeRecursively();
        writeFile(outside + QStringLiteral("addons.json"), addons);
        writeFile(firefox() + QStringLiteral("addons.json"), addons);
        writeFile(firefox() + QStringLiteral("profiles.ini"), escape.ini);
        QDir().mkpath(firefox() + QStringLiteral("Profiles"));
        ASSERT_TRUE(QFile::link(outside, firefox() + QStringLiteral("Profiles/linked")));
        FirefoxPluginsCleaner cleaner(firefox());
        cleaner.removeOccurancesOfAddonWithId(QStringLiteral("a@x"));
        EXPECT_EQ(readFile(outside + QStringLiteral("addons.json")), addons);
        EXPECT_EQ(readFile(firefox() + QStringLiteral("addons.json")), addons);
        EXPECT_FALSE(cleaner.profilePath().has_value());
    }
    // A path that wanders but stays inside is the profile.
    QDir(firefox()).removeRecursively();
    writeFile(firefox() + QStringLiteral("profiles.ini"), "Path=Profiles/../p\n");
    writeFile(firefox() + QStringLiteral("p/addons.json"), addons);
    {
        FirefoxPluginsCleaner cleaner(firefox());
        cleaner.removeOccurancesOfAddonWithId(QStringLiteral("a@x"));
        EXPECT_EQ(readFile(firefox() + QStringLiteral("p/addons.json")), QByteArray("{\"addons\":[]}"));
    }

    // No Firefox folder at all.
    QDir(firefox()).removeRecursively();
    FirefoxPluginsCleaner cleaner(firefox());
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("a@x"));
    EXPECT_TRUE(cleaner.isProfileDataLoaded());
    EXPECT_FALSE(cleaner.profilePath().has_value());
}

} // namespace
} // namespace purgo::test
