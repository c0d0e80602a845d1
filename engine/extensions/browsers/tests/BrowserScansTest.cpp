// The browser scans: Firefox's profiles and add-ons, Safari's legacy extensions, the combined
// scan that fills the web-browser extensions group, and the Safari rescan after full disk access.
#include "engine/extensions/browsers/BrowserScanners.h"

#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/extensions/browsers/tests/BrowserTestSupport.h"
#include "engine/extensions/model/ExtensionDependencyItem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/HostileXml.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtTest/QTest>

namespace purgo::extensions::test {
namespace {

// Writes browser folders below the fixture's fake home and scans them. Some tests call a single
// scanner's parser directly; others refresh a whole group through scanGroup(), which also covers
// the building of the items and their files.
class BrowserScansTest : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // A group does not know its scanner and gets it through this factory, so the factory must
        // be in place before the first refreshWithCompletion call.
        ExtModelServices::setBrowserScannerFactory([](const std::shared_ptr<BrowserPluginsExtGroup> &group) {
            return std::make_shared<GlobalBrowserPluginScanner>(group);
        });
    }

    // Builds one entry of the metadata cache. An undefined name leaves the key out altogether,
    // which is a different case from an empty name; empty icons are left out in the same way.
    static QJsonObject addon(const QString &id, const QJsonValue &name, const QJsonObject &icons = {})
    {
        QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("version"), QStringLiteral("1.0")}};
        if (!name.isUndefined())
            object.insert(QStringLiteral("name"), name);
        if (!icons.isEmpty())
            object.insert(QStringLiteral("icons"), icons);
        return object;
    }

    /// Firefox with two profiles, "Profiles/one" and "Profiles/two".
    void writeFirefox(const QJsonArray &first, const QJsonArray &second)
    {
        // The first path ends in a carriage return that must not become part of the folder name.
        // The second section repeats its Path key, and the later values point above the Firefox
        // folder, to an absolute path, and out through "..". Only the profiles "one" and "two" may
        // come out of this.
        purgo::test::writeFile(firefoxFolder() + QStringLiteral("/profiles.ini"),
                               "[Profile0]\nName=one\nIsRelative=1\nPath=Profiles/one\r\n\n"
                               "[Profile1]\nPath=Profiles/two\nPath=../../..\nPath=/etc\nPath=Profiles/../../outside\n");
        writeJson(firefoxFolder() + QStringLiteral("/Profiles/one/addons.json"), {{QStringLiteral("addons"), first}});
        writeJson(firefoxFolder() + QStringLiteral("/Profiles/two/addons.json"), {{QStringLiteral("addons"), second}});
        // "Profiles/../../outside" resolves to this folder beside Firefox's own. It holds a
        // well-formed add-on, so if the path check let it through, "Escaped" would appear among
        // the names.
        writeJson(m_home + QStringLiteral("/Library/Application Support/outside/addons.json"),
                  {{QStringLiteral("addons"), QJsonArray{addon(QStringLiteral("escaped@x"), QStringLiteral("Escaped"))}}});
    }

    /// Refreshes a browser group of the combined scan; its items by name.
    std::map<QString, GenericExtItemPtr> scanGroup(const std::shared_ptr<BrowserPluginsExtGroup> &group)
    {
        // The completion may come later from the event loop, so the flag is polled for up to 20
        // seconds. The lambda holds a reference to this local, which is why the function waits
        // before it goes on.
        bool done = false;
        group->refreshWithCompletion([&done] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
        // The key is the name, a bar and the shown path. The path is needed because the same
        // extension in two profiles has one name, and the name alone would let the second item
        // replace the first.
        std::map<QString, GenericExtItemPtr> byName;
        for (const auto &item : group->allItems())
            byName[item->name() + QLatin1Char('|') + item->displayPath().value_or(QString())] = item;
        return byName;
    }

    // Keeps the order of the dependencies, which matters to callers: the first one provides the
    // path an item shows.
    static QStringList dependencyPaths(const GenericExtItemPtr &item)
    {
        QStringList paths;
        for (const auto &dependency : item->depItemsCopy())
            paths.append(dependency->path());
        return paths;
    }
};

TEST_F(BrowserScansTest, FirefoxProfilesStayInsideItsFolderAndAddOnsNeedANameAndAPlainIdentifier)
{
    const QString one = firefoxFolder() + QStringLiteral("/Profiles/one");
    writePng(one + QStringLiteral("/icons/a.png"));
    // An image that does exist, but outside the profile. The missing icon below can then only be
    // due to its place and not to an absent file.
    writePng(m_root + QStringLiteral("/elsewhere.png"));
    // Nine entries, of which three survive. The nameless one, the identifiers with a slash or
    // backslash, the empty identifier and the plain string are dropped; since the identifier
    // becomes a file name, a separator in it could lead to another folder.
    writeFirefox(QJsonArray{addon(QStringLiteral("a@x"), QStringLiteral("Alpha"),
                                  {{QStringLiteral("32"), QUrl::fromLocalFile(one + QStringLiteral("/icons/a.png")).toString()}}),
                            addon(QStringLiteral("web@x"), QStringLiteral("Web icon"), {{QStringLiteral("32"), QStringLiteral("https://example.org/i.png")}}),
                            addon(QStringLiteral("far@x"), QStringLiteral("Far icon"),
                                  {{QStringLiteral("32"), QUrl::fromLocalFile(m_root + QStringLiteral("/elsewhere.png")).toString()}}),
                            addon(QStringLiteral("nameless@x"), QJsonValue::Undefined), addon(QStringLiteral("../up"), QStringLiteral("Up")),
                            addon(QStringLiteral("a/b"), QStringLiteral("Slash")), addon(QStringLiteral("a\\b"), QStringLiteral("Backslash")),
                            addon(QString(), QStringLiteral("Empty")), QStringLiteral("not an object")},
                 QJsonArray{addon(QStringLiteral("a@x"), QStringLiteral("Alpha"))});

    const auto records = FirefoxPluginScanner::parseExtensionsInFolder(firefoxFolder());
    QStringList seen;
    // The profile's folder name is appended because a@x is installed in both profiles and must
    // give one record for each.
    for (const auto &record : records)
        seen.append(record.name + QLatin1Char('@') + QFileInfo(record.profileFolder).fileName());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Alpha@one"), QStringLiteral("Web icon@one"), QStringLiteral("Far icon@one"),
                                 QStringLiteral("Alpha@two")}));
    ASSERT_EQ(records.size(), 4u);
    // The cache stores a file URL, and the record holds it as a local path.
    EXPECT_EQ(records[0].icon, one + QStringLiteral("/icons/a.png"));
    EXPECT_EQ(records[1].icon, QString()) << "an address is never fetched";
    EXPECT_EQ(records[2].icon, QString()) << "a file outside the profile is not read";
    // The archive path is put together from the profile and the identifier. No such .xpi was
    // written here, so a record does not prove that its file exists.
    EXPECT_EQ(records[0].archivePath, one + QStringLiteral("/extensions/a@x.xpi"));
    EXPECT_EQ(records[0].version, QStringLiteral("1.0"));
}

// A profile with only the metadata cache (here the sample's, copied without its database).
TEST_F(BrowserScansTest, TheSampleFirefoxProfilesGiveTheirNamedAddOns)
{
    PURGO_REQUIRE_SAMPLES();
    const QString sample = purgo::test::samplesDir() + QStringLiteral("/browsers/firefox-esr91-profile");
    // QFile::copy does not create folders, so the profile folder has to exist before the copies.
    QDir().mkpath(firefoxFolder() + QStringLiteral("/mz8hqsuw.default-esr"));
    QFile::copy(sample + QStringLiteral("/profiles.ini"), firefoxFolder() + QStringLiteral("/profiles.ini"));
    // Only the cache is copied. Without extensions.json beside it, the scanner has to fall back to
    // addons.json, and that gives two names.
    QFile::copy(sample + QStringLiteral("/mz8hqsuw.default-esr/addons.json"), firefoxFolder() + QStringLiteral("/mz8hqsuw.default-esr/addons.json"));
    const auto records = FirefoxPluginScanner::parseExtensionsInFolder(firefoxFolder());
    QStringList names;
    for (const auto &record : records)
        names.append(record.name);
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains(QStringLiteral("Dark Reader")));
    for (const auto &record : records)
        EXPECT_EQ(record.icon, QString()) << "the sample's icons are web addresses";
}

// Firefox's own add-on database lists what the user installed, the metadata cache only a few:
// the list comes from the database's user location, the cache only fills in a name or an icon;
// built-in and system add-ons are never offered. A profile without the database reads as before.
TEST_F(BrowserScansTest, FirefoxListsWhatItsDatabaseHoldsInTheUsersLocation)
{
    const QString one = firefoxFolder() + QStringLiteral("/Profiles/one");
    const QString two = firefoxFolder() + QStringLiteral("/Profiles/two");
    // Builds one entry of the add-on database. Unlike in the cache, the name sits inside
    // defaultLocale. The extra fields arrive by value in "more", which is completed and returned.
    const auto entry = [](const QString &id, const QString &location, const QString &type, const QJsonValue &name, QJsonObject more = {}) {
        more.insert(QStringLiteral("id"), id);
        more.insert(QStringLiteral("location"), location);
        more.insert(QStringLiteral("type"), type);
        more.insert(QStringLiteral("version"), QStringLiteral("2.0"));
        if (!name.isUndefined())
            more.insert(QStringLiteral("defaultLocale"), QJsonObject{{QStringLiteral("name"), name}});
        return more;
    };
    // This add-on is a folder, not an archive. Of the sizes it lists only 48 is written: 16 has no
    // file, and 96 points out of the add-on's folder.
    writePng(one + QStringLiteral("/extensions/unpacked@x/icons/48.png"));
    writePng(one + QStringLiteral("/cached.png"));
    purgo::test::writeFile(one + QStringLiteral("/extensions/theme@x.xpi"), "zip");
    // Fourteen entries, seven of which count. Those outside app-profile go, and so do the string,
    // the identifier "../up" and the second active@x, where the first entry wins. Being inactive
    // or disabled by the user is no reason to leave an add-on out.
    const QJsonArray database{
        entry(QStringLiteral("active@x"), QStringLiteral("app-profile"), QStringLiteral("extension"), QStringLiteral("Active One"),
              {{QStringLiteral("active"), true}, {QStringLiteral("path"), platform::SystemRoot::toLogical(one + QStringLiteral("/extensions/active@x-1.xpi"))}}),
        entry(QStringLiteral("theme@x"), QStringLiteral("app-profile"), QStringLiteral("theme"), QStringLiteral("Dusk"),
              {{QStringLiteral("active"), false}}),
        entry(QStringLiteral("off@x"), QStringLiteral("app-profile"), QStringLiteral("extension"), QStringLiteral("Switched Off"),
              {{QStringLiteral("active"), false}, {QStringLiteral("userDisabled"), true},
               {QStringLiteral("path"), QStringLiteral("/home/someone/.mozilla/firefox/xyz/extensions/off@x.xpi")}}),
        entry(QStringLiteral("cached@x"), QStringLiteral("app-profile"), QStringLiteral("extension"), QJsonValue::Undefined),
        entry(QStringLiteral("bare@x"), QStringLiteral("app-profile"), QStringLiteral("dictionary"), QStringLiteral("  ")),
        entry(QStringLiteral("unpacked@x"), QStringLiteral("app-profile"), QStringLiteral("extension"), QStringLiteral("Unpacked"),
              {{QStringLiteral("icons"), QJsonObject{{QStringLiteral("16"), QStringLiteral("icons/16.png")}, {QStringLiteral("48"), QStringLiteral("icons/48.png")},
                                                     {QStringLiteral("96"), QStringLiteral("../../../../outside.png")}}}}),
        entry(QStringLiteral("escape@x"), QStringLiteral("app-profile"), QStringLiteral("extension"), QStringLiteral("Escape"),
              {{QStringLiteral("path"), one + QStringLiteral("/extensions/../prefs.js")}}),
        entry(QStringLiteral("../up"), QStringLiteral("app-profile"), QStringLiteral("extension"), QStringLiteral("Up")),
        entry(QStringLiteral("active@x"), QStringLiteral("app-profile"), QStringLiteral("extension"), QStringLiteral("Active Twice")),
        entry(QStringLiteral("builtin@mozilla.org"), QStringLiteral("app-builtin"), QStringLiteral("theme"), QStringLiteral("Built-in Theme")),
        entry(QStringLiteral("defaults@mozilla.org"), QStringLiteral("app-system-defaults"), QStringLiteral("extension"), QStringLiteral("System")),
        entry(QStringLiteral("updated@mozilla.org"), QStringLiteral("app-system-addons"), QStringLiteral("extension"), QStringLiteral("Updated System")),
        entry(QStringLiteral("langpack-fr@firefox.mozilla.org"), QStringLiteral("app-global"), QStringLiteral("locale"), QStringLiteral("Français")),
        QStringLiteral("not an object"),
    };
    // The cache plays three parts here: it supplies the name and icon that cached@x lacks, it
    // loses against the database name of active@x, and its cache-only@x is ignored because the
    // database does not hold it.
    writeFirefox(QJsonArray{addon(QStringLiteral("cached@x"), QStringLiteral("From The Cache"),
                                  {{QStringLiteral("32"), QUrl::fromLocalFile(one + QStringLiteral("/cached.png")).toString()}}),
                            addon(QStringLiteral("active@x"), QStringLiteral("Cache Name Loses")), addon(QStringLiteral("cache-only@x"), QStringLiteral("Not Installed"))},
                 QJsonArray{addon(QStringLiteral("b@x"), QStringLiteral("Beta"))});
    // Only profile "one" gets a database. Profile "two" is still read from its cache in the same
    // scan, so the choice of source is made per profile.
    writeJson(one + QStringLiteral("/extensions.json"), {{QStringLiteral("schemaVersion"), 33}, {QStringLiteral("addons"), database}});

    struct Expected
    {
        const char *name;
        const char *id;
        QString archive;
        QString icon;
    };
    // A usable path supplies the archive's file name, as in active@x-1.xpi. A path from another
    // home or one leading out through ".." falls back to the profile's own extensions folder, and
    // unpacked@x gives its folder without ".xpi". bare@x has only blanks for a name and no cache
    // entry, so its identifier is shown.
    const Expected expected[] = {
        {"Active One", "active@x", one + QStringLiteral("/extensions/active@x-1.xpi"), {}},
        {"Dusk", "theme@x", one + QStringLiteral("/extensions/theme@x.xpi"), {}},
        {"Switched Off", "off@x", one + QStringLiteral("/extensions/off@x.xpi"), {}},
        {"From The Cache", "cached@x", one + QStringLiteral("/extensions/cached@x.xpi"), one + QStringLiteral("/cached.png")},
        {"bare@x", "bare@x", one + QStringLiteral("/extensions/bare@x.xpi"), {}},
        {"Unpacked", "unpacked@x", one + QStringLiteral("/extensions/unpacked@x"), one + QStringLiteral("/extensions/unpacked@x/icons/48.png")},
        {"Escape", "escape@x", one + QStringLiteral("/extensions/escape@x.xpi"), {}},
        {"Beta", "b@x", two + QStringLiteral("/extensions/b@x.xpi"), {}},
    };
    const auto records = FirefoxPluginScanner::parseExtensionsInFolder(firefoxFolder());
    // Has to stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(records.size(), std::size(expected));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(records[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(records[i].identifier, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(records[i].archivePath, expected[i].archive);
        EXPECT_EQ(records[i].icon, expected[i].icon);
        // There are eight records: indexes 0 to 6 belong to profile "one", and the last, index 7,
        // is Beta from profile "two".
        EXPECT_EQ(records[i].profileFolder, i + 1 < records.size() ? one : two);
    }
    // The cache entry for the same add-on says 1.0, so 2.0 shows that the version is taken from
    // the database.
    EXPECT_EQ(records[0].version, QStringLiteral("2.0"));

    // A database that does not read as one leaves the cache to tell, as before.
    purgo::test::writeFile(one + QStringLiteral("/extensions.json"), "{\"addons\": 7}");
    // The file is valid JSON, but "addons" is a number. All three cache entries now count,
    // including the one the database had ruled out and the cached name that lost before.
    QStringList cacheNames;
    for (const auto &record : FirefoxPluginScanner::parseExtensionsInFolder(firefoxFolder()))
        cacheNames.append(record.name);
    EXPECT_EQ(cacheNames, (QStringList{QStringLiteral("From The Cache"), QStringLiteral("Cache Name Loses"), QStringLiteral("Not Installed"),
                                       QStringLiteral("Beta")}));
}

// The shared sample profile read where it lies: one add-on installed by the user; its cache's
// second add-on is not installed, and Firefox's built-in, system and language add-ons are its own.
TEST_F(BrowserScansTest, TheSampleFirefoxProfileInPlaceGivesTheUsersOneAddOn)
{
    PURGO_REQUIRE_SAMPLES();
    const QString sample = purgo::test::samplesDir() + QStringLiteral("/browsers/firefox-esr91-profile");
    if (!QFileInfo::exists(sample + QStringLiteral("/mz8hqsuw.default-esr/extensions.json")))
        GTEST_SKIP() << "the shared samples hold no Firefox add-on database";
    // Reads the sample folder directly, without a copy, so this test must not write to it.
    const auto records = FirefoxPluginScanner::parseExtensionsInFolder(sample);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, QStringLiteral("Dark Reader"));
    EXPECT_EQ(records[0].identifier, QStringLiteral("addon@darkreader.org"));
    EXPECT_EQ(records[0].version, QStringLiteral("4.9.58"));
    EXPECT_EQ(records[0].archivePath, sample + QStringLiteral("/mz8hqsuw.default-esr/extensions/addon@darkreader.org.xpi"))
        << "the database's path names another computer's home: the profile's own folder is used";
}

TEST_F(BrowserScansTest, TheCombinedScanFillsTheGroupWithEveryBrowsersExtensions)
{
    // Chrome: two profiles, the second synchronising its extensions.
    writeLocalState({QStringLiteral("Default"), QStringLiteral("Profile 1")});
    const QString chromeDefault = chromeFolder() + QStringLiteral("/Default");
    const QString chromeSecond = chromeFolder() + QStringLiteral("/Profile 1");
    // An account together with a sync section makes this profile count as synchronised. Its
    // extension gets sync state 1 and cannot be selected, while the copy in Default gets 2 and
    // can.
    writeJson(chromeSecond + QStringLiteral("/Preferences"),
              {{QStringLiteral("account_info"), QJsonArray{QJsonObject{{QStringLiteral("account_id"), QStringLiteral("7")}}}},
               {QStringLiteral("sync"), QJsonObject{}}});
    // The same id and name go into both profiles. They must stay two items, since each has its own
    // files and its own sync state.
    addChromiumExtension(chromeDefault, kExtA, {{QStringLiteral("name"), QStringLiteral("Chrome Alpha")}});
    addChromiumExtension(chromeSecond, kExtA, {{QStringLiteral("name"), QStringLiteral("Chrome Alpha")}});
    // Opera.
    addChromiumExtension(operaFolder(), kExtB, {{QStringLiteral("name"), QStringLiteral("Opera Beta")}});
    // Firefox: one add-on with its archive, one with only its data folder.
    writeFirefox(QJsonArray{addon(QStringLiteral("fox@x"), QStringLiteral("Fox")), addon(QStringLiteral("data@x"), QStringLiteral("Data only"))},
                 QJsonArray{});
    const QString one = firefoxFolder() + QStringLiteral("/Profiles/one");
    // fox@x has its archive on disk and data@x only a data folder. Either is enough for an item,
    // and whichever exists becomes the path shown.
    purgo::test::writeFile(one + QStringLiteral("/extensions/fox@x.xpi"), "zip");
    purgo::test::writeFile(one + QStringLiteral("/browser-extension-data/data@x/storage.js"), "{}");
    // Safari: one listed archive in a sub-folder with a cache, one not listed.
    purgo::test::writeFile(safariFolder() + QStringLiteral("/Old/Clip.safariextz"), "xar");
    // An archive that Extensions.plist does not name; it must give no item, so "Stray" is absent
    // from the names below.
    purgo::test::writeFile(safariFolder() + QStringLiteral("/Stray.safariextz"), "xar");
    // The cache folder has the archive's base name with another suffix, and this is how it is
    // matched to Clip and becomes its second dependency.
    const QString cache = safariCaches() + QStringLiteral("/Clip.safariextension");
    writePng(cache + QStringLiteral("/Icon-64.png"));
    writePng(cache + QStringLiteral("/Icon-128.png"));
    // The list gives a bare file name although the archive lies in "Old", so the scan has to look
    // through sub-folders and match by name.
    ASSERT_TRUE(platform::PropertyList::writeFile(
                    safariFolder() + QStringLiteral("/Extensions.plist"),
                    QVariantMap{{QStringLiteral("Installed Extensions"),
                                 QVariantList{QVariantMap{{QStringLiteral("Archive File Name"), QStringLiteral("Clip.safariextz")},
                                                          {QStringLiteral("Bundle Identifier"), QStringLiteral("com.clip")}}}}},
                    platform::PropertyList::Format::Binary)
                    .ok());

    const auto group = GenericExtGroup::create<BrowserPluginsExtGroup>();
    const auto items = scanGroup(group);
    QStringList names;
    for (const auto &[key, item] : items)
        names.append(item->name());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Chrome Alpha"), QStringLiteral("Chrome Alpha"), QStringLiteral("Clip"),
                                  QStringLiteral("Data only"), QStringLiteral("Fox"), QStringLiteral("Opera Beta")}));

    // The path in the key picks the item of one profile. at() throws for a missing key, so a wrong
    // path fails here and does not add an empty entry to the map.
    const auto defaultAlpha = std::dynamic_pointer_cast<ChromePluginExtItem>(
        items.at(QStringLiteral("Chrome Alpha|") + chromeDefault + QStringLiteral("/Extensions/") + kExtA));
    const auto syncedAlpha = std::dynamic_pointer_cast<ChromePluginExtItem>(
        items.at(QStringLiteral("Chrome Alpha|") + chromeSecond + QStringLiteral("/Extensions/") + kExtA));
    ASSERT_TRUE(defaultAlpha && syncedAlpha);
    EXPECT_EQ(defaultAlpha->syncState(), 2);
    EXPECT_TRUE(defaultAlpha->isCanBeSelected());
    EXPECT_EQ(syncedAlpha->syncState(), 1);
    EXPECT_FALSE(syncedAlpha->isCanBeSelected());

    // With no archive on disk, the data folder stands in as the shown path, and so it is part of
    // the key.
    const auto dataOnly = items.at(QStringLiteral("Data only|") + one + QStringLiteral("/browser-extension-data/data@x"));
    EXPECT_EQ(dependencyPaths(dataOnly), QStringList{one + QStringLiteral("/browser-extension-data/data@x")});
    EXPECT_EQ(dependencyPaths(items.at(QStringLiteral("Fox|") + one + QStringLiteral("/extensions/fox@x.xpi"))),
              QStringList{one + QStringLiteral("/extensions/fox@x.xpi")});

    const auto clip = std::dynamic_pointer_cast<SafariPluginExtItem>(
        items.at(QStringLiteral("Clip|") + safariFolder() + QStringLiteral("/Old/Clip.safariextz")));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->safariBundleId(), QStringLiteral("com.clip"));
    // Both the 64 and the 128 icon exist in the cache; with false the smaller one is taken.
    EXPECT_EQ(clip->buildIcon(false), cache + QStringLiteral("/Icon-64.png"));
    // The archive comes first and the cache second. That order makes the archive the path shown,
    // as in the key used above.
    EXPECT_EQ(dependencyPaths(clip), (QStringList{safariFolder() + QStringLiteral("/Old/Clip.safariextz"), cache}));

    // The rescan after full disk access adds Safari's extensions alone.
    QFile::remove(safariFolder() + QStringLiteral("/Old/Clip.safariextz"));
    // The file and the item both have to go. Five items stay in the group, and a Clip left behind
    // would make it unclear whether the rescan had added anything.
    group->removeItem(clip);
    purgo::test::writeFile(safariFolder() + QStringLiteral("/Clip.safariextz"), "xar");
    const auto finisher = std::make_shared<SafariExtensionsScanFinisher>(group);
    // The optional separates "no answer yet" from an answer with an empty list, which a plain
    // vector could not do.
    std::optional<std::vector<GenericExtItemPtr>> found;
    finisher->scanWithCompletion([&found](const std::vector<GenericExtItemPtr> &items) { found = items; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 10000));
    // Chrome, Opera and Firefox still have their files on disk, so a single result shows that they
    // were not scanned again.
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front()->name(), QStringLiteral("Clip"));
    // Five remaining items and the new Clip make six: the finisher itself puts what it found into
    // the group, and the others are not doubled.
    EXPECT_EQ(group->allItems().size(), 6u);
}

// Safari's list of extensions is read by the one strict XML reader (through the property-list
// reader): a list it refuses names no extension.
TEST_F(BrowserScansTest, ASafariListThatIsNotStrictlyWellFormedNamesNoExtension)
{
    // A complete list that names Clip. The @TEXT@ marker sits in a field the check below does not
    // look at, so text put there can affect the answer only by making the whole list unreadable.
    const QByteArray valid = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Installed Extensions</key>
	<array><dict>
		<key>Archive File Name</key><string>Clip.safariextz</string>
		<key>Bundle Identifier</key><string>com.clip</string>
		<key>Developer Identifier</key><string>@TEXT@</string>
	</dict></array>
</dict>
</plist>
)";
    // The callback says whether the given bytes were accepted. Finding com.clip counts as
    // accepted, any other answer as refused.
    purgo::test::expectReadsXmlStrictly(valid, [&](const QByteArray &bytes) {
        purgo::test::writeFile(safariFolder() + QStringLiteral("/Extensions.plist"), bytes);
        // A new scanner for each call, so a list read from earlier bytes cannot answer for the
        // present ones. Only the lookup is used, so the scanner gets no group to fill.
        SafariPluginScanner scanner({}, nullptr);
        return scanner.getBundleIdForSafariExtensionWithName(QStringLiteral("Clip.safariextz")) == QStringLiteral("com.clip");
    });
}

TEST_F(BrowserScansTest, TheSampleChromeProfileGivesItsTwoExtensionsByTheirCatalogueNames)
{
    PURGO_REQUIRE_SAMPLES();
    const QString sample = purgo::test::samplesDir() + QStringLiteral("/browsers/chromium106-profile");
    QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each file goes to the same relative place under the fake Chrome folder, since the scan
        // expects the profile layout there. The samples themselves are only read.
        purgo::test::writeFile(chromeFolder() + QLatin1Char('/') + QDir(sample).relativeFilePath(path), purgo::test::readFile(path));
    }
    const auto group = GenericExtGroup::create<BrowserPluginsExtGroup>();
    QStringList names;
    for (const auto &[key, item] : scanGroup(group))
        names.append(item->name());
    names.sort();
    // The default sort compares by character code and puts capitals first, hence "Click" before
    // "uBlacklist".
    EXPECT_EQ(names, (QStringList{QStringLiteral("Click to Remove Element"), QStringLiteral("uBlacklist")}));
}

} // namespace
} // namespace purgo::extensions::test
