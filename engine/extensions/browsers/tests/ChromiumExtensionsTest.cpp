// Chrome's and Opera's extensions: profiles and sync states, names and icons of manifests, the
// scan of a profile with its app shims, and the edits of the preference files after a removal.
#include "engine/extensions/browsers/ChromiumExtensions.h"

#include "engine/extensions/browsers/tests/BrowserTestSupport.h"
#include "engine/removal-engine/SharedDocumentEdits.h"

#include <QtCore/QJsonArray>

#include <sys/stat.h>

namespace purgo::extensions::test {
namespace {

using ChromiumScanTest = BrowserFixture;

// Copies each record out of the callback in the order reported, so tests can check `found[0]` and
// `found[1]` by position.
std::vector<V8ScanResultExtras> scanAll(V8Scanner &scanner)
{
    std::vector<V8ScanResultExtras> found;
    scanner.scanWithActionOnFoundItem([&](const V8ScanResultExtras &record) { found.push_back(record); });
    return found;
}

// A name has three outcomes: the literal text, the message found in the catalogue of
// `default_locale`, or "Broken Extension" when neither can be had. The manifest is passed as an
// object, so the version folder needs only its catalogue.
TEST_F(ChromiumScanTest, NamesComeFromTheManifestOrItsDefaultCatalogue)
{
    const QString version = m_root + QStringLiteral("/v");
    // "lower" exists in small letters only. `__MSG_LOWER__` finds no key "LOWER" and must then
    // match the lower-case form.
    writeJson(version + QStringLiteral("/_locales/en/messages.json"),
              QJsonObject{{QStringLiteral("appName"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Exact")}}},
                          {QStringLiteral("lower"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Lowered")}}}});
    // A real catalogue at the place the escaping locale leads to: v/_locales/../../secret is
    // `m_root`/secret. If the locale were joined unchecked, that row would give "Escaped".
    writeJson(m_root + QStringLiteral("/secret/messages.json"),
              QJsonObject{{QStringLiteral("appName"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Escaped")}}}});
    // The row "en/../en" leads back to the proper catalogue, where `appName` is "Exact", and still
    // has to fail. The rule is therefore one path component, not merely a path that ends up inside
    // the folder.
    const struct
    {
        const char *label;
        QJsonValue name;
        QJsonValue locale;
        QString expected;
    } rows[] = {
        {"plain name", QStringLiteral("Plain"), QJsonValue(), QStringLiteral("Plain")},
        {"catalogue key", QStringLiteral("__MSG_appName__"), QStringLiteral("en"), QStringLiteral("Exact")},
        {"capitals, lower-case key only", QStringLiteral("__MSG_LOWER__"), QStringLiteral("en"), QStringLiteral("Lowered")},
        {"key missing", QStringLiteral("__MSG_nothing__"), QStringLiteral("en"), QStringLiteral("Broken Extension")},
        {"no default locale", QStringLiteral("__MSG_appName__"), QJsonValue(), QStringLiteral("Broken Extension")},
        {"locale leading out of the folder", QStringLiteral("__MSG_appName__"), QStringLiteral("../../secret"),
         QStringLiteral("Broken Extension")},
        {"locale of two components", QStringLiteral("__MSG_appName__"), QStringLiteral("en/../en"), QStringLiteral("Broken Extension")},
        {"name not a text", 7, QJsonValue(), QStringLiteral("Broken Extension")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        QJsonObject manifest{{QStringLiteral("name"), row.name}};
        // Rows with a null locale leave the key out altogether, as a manifest without a default
        // locale does.
        if (!row.locale.isNull())
            manifest.insert(QStringLiteral("default_locale"), row.locale);
        EXPECT_EQ(V8Scanner::getNameForItems(manifest, version), row.expected);
    }
}

// Sizes are the keys of "icons". With 16 and 48 none is above 100, so the largest, 48, wins; with
// 16 and 128 the choice is 128. A candidate that is no image or lies outside the version folder
// gives an empty path.
TEST_F(ChromiumScanTest, TheIconIsTheFirstSizeAboveOneHundredElseTheLargestAndStaysInItsFolder)
{
    const QString version = m_root + QStringLiteral("/v");
    // These images are all 4 by 4 pixels whatever their names say, so the choice can rest only on
    // the keys.
    for (const char *name : {"i16.png", "i48.png", "i128.png"})
        writePng(version + QLatin1Char('/') + QString::fromLatin1(name));
    // A valid image, so the rows that point to it can fail only because of where it lies.
    writePng(m_root + QStringLiteral("/outside.png"));
    purgo::test::writeFile(version + QStringLiteral("/text.png"), "not an image");
    // The link's own path is inside the version folder while its target is not. A check of the
    // path text alone would accept it; the target has to be resolved.
    QFile::link(m_root + QStringLiteral("/outside.png"), version + QStringLiteral("/link.png"));
    const struct
    {
        const char *label;
        QJsonObject icons;
        QString expected;
    } rows[] = {
        {"16 and 48", {{QStringLiteral("16"), QStringLiteral("i16.png")}, {QStringLiteral("48"), QStringLiteral("i48.png")}}, QStringLiteral("i48.png")},
        {"16 and 128", {{QStringLiteral("16"), QStringLiteral("i16.png")}, {QStringLiteral("128"), QStringLiteral("i128.png")}}, QStringLiteral("i128.png")},
        {"not an image", {{QStringLiteral("48"), QStringLiteral("text.png")}}, QString()},
        {"relative path out", {{QStringLiteral("48"), QStringLiteral("../outside.png")}}, QString()},
        {"absolute path", {{QStringLiteral("48"), m_root + QStringLiteral("/outside.png")}}, QString()},
        {"link out", {{QStringLiteral("48"), QStringLiteral("link.png")}}, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        const QString icon = V8Scanner::getIconFromItems(QJsonObject{{QStringLiteral("icons"), row.icons}}, version);
        // Expected names are relative to the version folder. An empty one means no icon, and
        // `QString` compares null and empty as equal.
        EXPECT_EQ(icon, row.expected.isEmpty() ? QString() : version + QLatin1Char('/') + row.expected);
    }
}

// Five folders lie under Extensions and two of them give a record. The others show, one reason at
// a time, what keeps a folder out of the result.
TEST_F(ChromiumScanTest, AProfileGivesOneRecordPerExtensionWithItsExistingFolders)
{
    const QString profile = chromeFolder() + QStringLiteral("/Default");
    addChromiumExtension(profile, kExtA, {{QStringLiteral("name"), QStringLiteral("Alpha")}, {QStringLiteral("version"), QStringLiteral("2.1")}},
                         QStringLiteral("2.1"));
    // Data kept outside the Extensions folder, under the identifier itself here and under a name
    // built around it on the next line. Both must turn up among the dependencies.
    purgo::test::writeFile(profile + QStringLiteral("/Local Extension Settings/") + kExtA + QStringLiteral("/000003.log"), "x");
    purgo::test::writeFile(profile + QStringLiteral("/IndexedDB/chrome-extension_") + kExtA + QStringLiteral("_0.indexeddb.leveldb/CURRENT"), "x");
    // Broken manifest: still a record. Only ".DS_Store", no manifest, or a name of another form: none.
    const QString broken = addChromiumExtension(profile, kExtB, {});
    // Replaces the empty but valid manifest that `addChromiumExtension` has just written.
    purgo::test::writeFile(broken + QStringLiteral("/manifest.json"), "{ not json");
    // This identifier and the one of c's are well formed, so these folders drop out for what they
    // lack, not for their names.
    purgo::test::writeFile(profile + QStringLiteral("/Extensions/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/.DS_Store"), "x");
    QDir().mkpath(profile + QStringLiteral("/Extensions/cccccccccccccccccccccccccccccccc/1.0_0"));
    // The reverse case: the manifest is complete and only the folder name is unfit.
    addChromiumExtension(profile, QStringLiteral("not-an-identifier"), {{QStringLiteral("name"), QStringLiteral("Odd")}});

    V8Scanner scanner(profile, profile + QStringLiteral("/Extensions"));
    scanner.setChromeProfileName(QStringLiteral("Default"));
    // The scanner does not work this value out; the caller sets it, and the record must carry the
    // same 2.
    scanner.setSyncState(2);
    const auto found = scanAll(scanner);
    // An assertion that stops the test, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(found.size(), 2u);
    const V8ScanResultExtras &alpha = found[0];
    EXPECT_EQ(alpha.extensionId, kExtA);
    EXPECT_EQ(alpha.name, QStringLiteral("Alpha"));
    EXPECT_EQ(alpha.version, QStringLiteral("2.1"));
    EXPECT_EQ(alpha.syncState, 2);
    EXPECT_EQ(alpha.chromeProfileName, QStringLiteral("Default"));
    // The executable path is the version folder, whereas the first dependency below is the
    // identifier's folder, which holds every version.
    EXPECT_EQ(alpha.executablePath, profile + QStringLiteral("/Extensions/") + kExtA + QStringLiteral("/2.1_0"));
    QStringList paths;
    for (const auto &dependency : alpha.dependencies)
        paths.append(dependency->getPath());
    // The whole list is compared, so its order counts, and a folder that is not on disk must not
    // be listed.
    EXPECT_EQ(paths, (QStringList{profile + QStringLiteral("/Extensions/") + kExtA,
                                  profile + QStringLiteral("/Local Extension Settings/") + kExtA,
                                  profile + QStringLiteral("/IndexedDB/chrome-extension_") + kExtA + QStringLiteral("_0.indexeddb.leveldb")}));
    EXPECT_EQ(found[1].extensionId, kExtB);
    EXPECT_EQ(found[1].name, QStringLiteral("Broken Extension"));
    // The folder is named 1.0_0, yet no version is reported: it comes from the manifest, not from
    // the folder name.
    EXPECT_FALSE(found[1].version.has_value());
}

// A shim bundle is named "<profile> <identifier>.app", and the identifier has to be found in that
// name. `kExtA` exists only as a shim; `kExtB` is both a shim and an extension folder of the
// profile.
TEST_F(ChromiumScanTest, AnAppShimReportsItsBundleUnlessTheProfileHoldsTheExtension)
{
    const QString profile = chromeFolder() + QStringLiteral("/Default");
    const QString apps = m_home + QStringLiteral("/Applications/Chrome Apps.localized");
    for (const QString &id : {kExtA, kExtB})
        purgo::test::writeFile(apps + QStringLiteral("/Default ") + id + QStringLiteral(".app/Contents/Info.plist"),
                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundlePackageType</key>"
                               "<string>APPL</string></dict></plist>");
    // Gives `kExtB` a second source, whose manifest name must win over the bundle's name.
    addChromiumExtension(profile, kExtB, {{QStringLiteral("name"), QStringLiteral("From folder")}});

    // Compared with the scan above, this constructor takes the folder of the shims between the
    // profile and its Extensions folder.
    V8Scanner scanner(profile, apps, profile + QStringLiteral("/Extensions"));
    scanner.setChromeProfileName(QStringLiteral("Default"));
    const auto found = scanAll(scanner);
    // Two shims and one extension folder make two records, not three: `kExtB` must not be reported
    // twice.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].extensionId, kExtA);
    // With no manifest to read, the name is the bundle's file name without ".app".
    EXPECT_EQ(found[0].name, QStringLiteral("Default ") + kExtA);
    EXPECT_EQ(found[0].executablePath, apps + QStringLiteral("/Default ") + kExtA + QStringLiteral(".app"));
    // Nothing else in this home belongs to `kExtA`, so one dependency is expected.
    ASSERT_EQ(found[0].dependencies.size(), 1u);
    EXPECT_EQ(found[0].dependencies[0]->getGroupType(), 0);
    EXPECT_EQ(found[1].extensionId, kExtB);
    EXPECT_EQ(found[1].name, QStringLiteral("From folder"));
}

TEST_F(ChromiumScanTest, ProfilesAreOneComponentAndSyncStatesFollowTheSignIn)
{
    // Of the five names, "../Elsewhere", "a/b" and ".." are not plain folder names and must be
    // dropped, since a profile name becomes part of a path. `QJsonObject` keeps its keys sorted,
    // so "Default" comes before "Profile 1" whatever the order here.
    writeLocalState({QStringLiteral("Default"), QStringLiteral("Profile 1"), QStringLiteral("../Elsewhere"),
                     QStringLiteral("a/b"), QStringLiteral("..")});
    EXPECT_EQ(ChromeExtensionsUtils::getProfiles(), (QStringList{QStringLiteral("Default"), QStringLiteral("Profile 1")}));

    const QJsonArray signedIn{QJsonObject{{QStringLiteral("account_id"), QStringLiteral("1234")}}};
    // Sync counts as on when `account_info` has an entry and a "sync" object exists, unless
    // "extensions" in it is off. An absent "extensions" means on, false means off, and the number
    // 1 means on just as true would.
    const struct
    {
        const char *label;
        QJsonObject preferences;
        bool syncOn;
    } rows[] = {
        {"signed in, extensions absent", {{QStringLiteral("account_info"), signedIn}, {QStringLiteral("sync"), QJsonObject{}}}, true},
        {"signed in, extensions off",
         {{QStringLiteral("account_info"), signedIn}, {QStringLiteral("sync"), QJsonObject{{QStringLiteral("extensions"), false}}}}, false},
        {"signed in, extensions 1",
         {{QStringLiteral("account_info"), signedIn}, {QStringLiteral("sync"), QJsonObject{{QStringLiteral("extensions"), 1}}}}, true},
        {"signed in, no sync object", {{QStringLiteral("account_info"), signedIn}}, false},
        {"not signed in", {{QStringLiteral("sync"), QJsonObject{}}}, false},
        {"empty account list", {{QStringLiteral("account_info"), QJsonArray{}}, {QStringLiteral("sync"), QJsonObject{}}}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // Every row rewrites the same file, so the answer has to come from its present content and
        // not from an earlier read.
        writeJson(chromeFolder() + QStringLiteral("/Default/Preferences"), row.preferences);
        // No profile name means "Default", the profile whose file was just written.
        EXPECT_EQ(ChromeExtensionsUtils::isExtensionSyncTurnOnForProfile(std::nullopt), row.syncOn);
    }
    EXPECT_FALSE(ChromeExtensionsUtils::isExtensionSyncTurnOnForProfile(QStringLiteral("../Default")));
}

// ---------------------------------------------------------------------------------------------
// The preference files

class PreferencesCleanerTest : public BrowserFixture
{
protected:
    // The base fixture is set up first and torn down last, so the shared cleaner is in place only
    // while the base fixture is up.
    void SetUp() override
    {
        BrowserFixture::SetUp();
        V8Cleaner::setShared(m_cleaner);
    }
    void TearDown() override
    {
        // Without this, later tests could meet this test's cleaner and the documents it remembers.
        V8Cleaner::setShared(nullptr);
        BrowserFixture::TearDown();
    }
    // GoogleTest builds a new fixture object for each test, so each starts with a cleaner that has
    // read nothing.
    const std::shared_ptr<ChromiumPreferencesCleaner> m_cleaner = std::make_shared<ChromiumPreferencesCleaner>();
};

TEST_F(PreferencesCleanerTest, TwoExtensionsOfTheSampleProfileGoAndEveryOtherKeyStays)
{
    PURGO_REQUIRE_SAMPLES();
    // The sample is only read; the edits go to a copy in the test's own home folder.
    const QString sample = purgo::test::samplesDir() + QStringLiteral("/browsers/chromium106-profile/Default/Preferences");
    const QString preferences = chromeFolder() + QStringLiteral("/Default/Preferences");
    QJsonObject original = QJsonDocument::fromJson(purgo::test::readFile(sample)).object();
    // An unreadable sample would parse to an empty object, and most checks below would then say
    // nothing.
    ASSERT_FALSE(original.isEmpty());
    // The sample has no toolbar or media entries of its extensions: add them, with a command by key.
    QJsonObject extensions = original.value(QStringLiteral("extensions")).toObject();
    // The identifier stands on both sides of another entry, so removing only its first occurrence
    // would not pass.
    extensions.insert(QStringLiteral("toolbar"), QJsonArray{kSampleBlacklist, QStringLiteral("other"), kSampleBlacklist});
    QJsonObject commands = extensions.value(QStringLiteral("commands")).toObject();
    // This command names the extension only in its key. The sample's "linux:Ctrl+Shift+X" names it
    // in the "extension" field of its value, so both ways of matching are covered.
    commands.insert(QStringLiteral("mac:Ctrl+K:") + kSampleBlacklist, QJsonObject{{QStringLiteral("command_name"), QStringLiteral("x")}});
    extensions.insert(QStringLiteral("commands"), commands);
    // `toObject` returns copies, so each changed object has to be inserted again, from the
    // innermost outwards.
    original.insert(QStringLiteral("extensions"), extensions);
    // "sidebar_state" is expected to go and its neighbour to stay, which shows that the "ui"
    // object is edited and not dropped.
    original.insert(QStringLiteral("ui"), QJsonObject{{QStringLiteral("sidebar_state"), 1}, {QStringLiteral("kept"), 2}});
    writeJson(preferences, original);

    // Two removals in a row edit the same file; the second must build on the result of the first.
    ChromePluginsCleaner::cleanExtensionWithId(kSampleBlacklist, QStringLiteral("Default"));
    ChromePluginsCleaner::cleanExtensionWithId(kSampleRemover, QStringLiteral("Default"));

    const QJsonObject cleaned = readJson(preferences);
    const QJsonObject cleanedExtensions = cleaned.value(QStringLiteral("extensions")).toObject();
    const QJsonObject settings = cleanedExtensions.value(QStringLiteral("settings")).toObject();
    EXPECT_FALSE(settings.contains(kSampleBlacklist));
    EXPECT_FALSE(settings.contains(kSampleRemover));
    // Exactly two entries fewer: an entry of another extension lost by mistake would show here.
    EXPECT_EQ(settings.size(), original.value(QStringLiteral("extensions")).toObject().value(QStringLiteral("settings")).toObject().size() - 2);
    EXPECT_EQ(cleanedExtensions.value(QStringLiteral("toolbar")).toArray(), QJsonArray{QStringLiteral("other")});
    const QJsonObject cleanedCommands = cleanedExtensions.value(QStringLiteral("commands")).toObject();
    EXPECT_FALSE(cleanedCommands.contains(QStringLiteral("linux:Ctrl+Shift+X"))) << "by \"extension\"";
    EXPECT_FALSE(cleanedCommands.contains(QStringLiteral("mac:Ctrl+K:") + kSampleBlacklist)) << "by key";
    // The count belongs to the sample's own commands plus the one added above, less those removed;
    // it changes if the sample does.
    EXPECT_EQ(cleanedCommands.size(), 4);
    EXPECT_EQ(cleaned.value(QStringLiteral("ui")).toObject(), (QJsonObject{{QStringLiteral("kept"), 2}}));

    // Every other key is as it was.
    QJsonObject expected = original;
    // Taken from the result itself, as is "ui", so the comparison of whole documents tests the
    // other top-level keys only. "ui" was checked above, and the loop below compares the rest of
    // "extensions" key by key.
    QJsonObject expectedExtensions = cleanedExtensions;
    expected.insert(QStringLiteral("extensions"), expectedExtensions);
    expected.insert(QStringLiteral("ui"), cleaned.value(QStringLiteral("ui")));
    EXPECT_EQ(cleaned, expected);
    // The keys come from the original, so one that the cleaner dropped shows up as a value that no
    // longer matches.
    for (const QString &key : original.value(QStringLiteral("extensions")).toObject().keys())
        if (key != QLatin1String("settings") && key != QLatin1String("commands") && key != QLatin1String("toolbar"))
            EXPECT_EQ(cleanedExtensions.value(key), original.value(QStringLiteral("extensions")).toObject().value(key)) << key.toStdString();
}

// The "macs" object mirrors the tree of the settings it covers. An entry therefore has to go from
// four places: "settings" and "opsettings", each under "extensions" and under
// "protection.macs.extensions".
TEST_F(PreferencesCleanerTest, SecurePreferencesLoseTheEntriesAndTheirIntegrityValues)
{
    const QString path = chromeFolder() + QStringLiteral("/Default/Secure Preferences");
    // One object serves all four places, so a place that was missed still shows `kExtA`.
    const QJsonObject both{{kExtA, QStringLiteral("A")}, {kExtB, QStringLiteral("B")}};
    writeJson(path, {{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("settings"), both}, {QStringLiteral("opsettings"), both}}},
                     {QStringLiteral("protection"),
                      QJsonObject{{QStringLiteral("super_mac"), QStringLiteral("F00D")},
                                  {QStringLiteral("macs"), QJsonObject{{QStringLiteral("extensions"),
                                                                        QJsonObject{{QStringLiteral("settings"), both},
                                                                                    {QStringLiteral("opsettings"), both}}},
                                                                       {QStringLiteral("homepage"), QStringLiteral("M")}}}}}});
    m_cleaner->cleanSecurePreferencesForExtensionWithId(kExtA, path);

    const QJsonObject cleaned = readJson(path);
    const QJsonObject onlyB{{kExtB, QStringLiteral("B")}};
    const QJsonObject macs = cleaned.value(QStringLiteral("protection")).toObject().value(QStringLiteral("macs")).toObject();
    EXPECT_EQ(macs.value(QStringLiteral("extensions")).toObject(),
              (QJsonObject{{QStringLiteral("settings"), onlyB}, {QStringLiteral("opsettings"), onlyB}}));
    // "homepage" is a neighbour that has nothing to do with extensions and must survive.
    EXPECT_EQ(macs.value(QStringLiteral("homepage")), QStringLiteral("M"));
    // The cleaner removes entries but leaves this value as it found it, without working out a new
    // one.
    EXPECT_EQ(cleaned.value(QStringLiteral("protection")).toObject().value(QStringLiteral("super_mac")), QStringLiteral("F00D"));
    EXPECT_EQ(cleaned.value(QStringLiteral("extensions")).toObject(),
              (QJsonObject{{QStringLiteral("settings"), onlyB}, {QStringLiteral("opsettings"), onlyB}}));
}

TEST_F(PreferencesCleanerTest, AFileTheBrowserChangedIsReadAgainBeforeTheNextEdit)
{
    const QString path = chromeFolder() + QStringLiteral("/Default/Preferences");
    const QJsonObject both{{kExtA, 1}, {kExtB, 2}};
    writeJson(path, {{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("settings"), both}}}});
    // After this call the cleaner may still hold the document in memory, which is what the next
    // steps put to the test.
    m_cleaner->cleanPreferencesForExtensionWithId(kExtA, path);

    // The browser writes the file meanwhile (a new file, as it saves).
    QJsonObject browser = readJson(path);
    // Read after the first edit, this copy lists `kExtB` alone and gains a key that the cleaner
    // has not seen.
    browser.insert(QStringLiteral("browser"), QJsonObject{{QStringLiteral("new"), true}});
    // Removing the file first makes the next write create a new one instead of rewriting the old
    // one in place.
    QFile::remove(path);
    writeJson(path, browser);
    m_cleaner->cleanPreferencesForExtensionWithId(kExtB, path);

    const QJsonObject cleaned = readJson(path);
    // Saving the remembered document instead of reading again would lose this key.
    EXPECT_TRUE(cleaned.value(QStringLiteral("browser")).toObject().value(QStringLiteral("new")).toBool());
    // `kExtA` went with the first edit and `kExtB` with the second, so nothing is left.
    EXPECT_TRUE(cleaned.value(QStringLiteral("extensions")).toObject().value(QStringLiteral("settings")).toObject().isEmpty());

    // After the operation the cache is forgotten; without an edit nothing is.
    m_cleaner->resetIfNeeded();
    // Both extensions are back on disk. The edit must start from this content and leave `kExtB`; a
    // document remembered from before, with both gone, would leave an empty object.
    writeJson(path, {{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("settings"), both}}}});
    m_cleaner->cleanPreferencesForExtensionWithId(kExtA, path);
    EXPECT_EQ(readJson(path).value(QStringLiteral("extensions")).toObject().value(QStringLiteral("settings")).toObject(),
              (QJsonObject{{kExtB, 2}}));
}

TEST_F(PreferencesCleanerTest, FilesThatAreNoJsonObjectOrMissingAreLeftAlone)
{
    const QString path = chromeFolder() + QStringLiteral("/Default/Preferences");
    // A valid array, an object cut short and an empty file. Bytes are compared afterwards, so even
    // rewriting the same data in another layout would fail.
    for (const QByteArray &content : {QByteArray("[1,2]"), QByteArray("{\"extensions\": "), QByteArray("")}) {
        SCOPED_TRACE(content.toStdString());
        purgo::test::writeFile(path, content);
        m_cleaner->cleanPreferencesForExtensionWithId(kExtA, path);
        EXPECT_EQ(purgo::test::readFile(path), content);
    }
    // Cleaning a profile that has no file must not create one.
    m_cleaner->cleanPreferencesForExtensionWithId(kExtA, chromeFolder() + QStringLiteral("/Nobody/Preferences"));
    EXPECT_FALSE(QFileInfo::exists(chromeFolder() + QStringLiteral("/Nobody/Preferences")));
}

TEST_F(PreferencesCleanerTest, AFailedWriteLeavesTheFileAndForgetsTheEdit)
{
    // Permission bits do not stop root from writing, so the edit has to run as another user, and
    // only root can switch to one.
    if (!purgo::test::isRoot())
        GTEST_SKIP() << "needs root to run the unwritable-folder part as the unprivileged user";
    const QString folder = chromeFolder() + QStringLiteral("/Default");
    const QString path = folder + QStringLiteral("/Preferences");
    // Kept as bytes, so that the file can be compared exactly after the attempt.
    const QByteArray original = QJsonDocument(QJsonObject{{QStringLiteral("extensions"),
                                                           QJsonObject{{QStringLiteral("settings"), QJsonObject{{kExtA, 1}}}}}})
                                    .toJson(QJsonDocument::Compact);
    purgo::test::writeFile(path, original);
    // Walks from the profile folder up to `m_root` and stops at the first parent outside it. Mode
    // 0755 lets other users enter and list but not create files, and 0644 on the file lets them
    // read it: reading works and only the write fails.
    for (QString dir = folder; dir.startsWith(m_root); dir = QFileInfo(dir).absolutePath())
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    const int status = purgo::test::runUnprivileged([&] {
        // A cleaner of its own, so the edit starts from the file and not from anything the shared
        // one holds.
        ChromiumPreferencesCleaner cleaner;
        cleaner.cleanPreferencesForExtensionWithId(kExtA, path);
        return purgo::test::readFile(path) == original;
    });
    // A negative status means that the user could not be changed, which is no verdict on the
    // cleaner. Zero means that the callback ran and returned true.
    if (status < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(status, 0);
}

TEST_F(PreferencesCleanerTest, OperaForgetsTheExtensionInItsBackupsTooAndARestoreBringsEveryFileBackAsItWas)
{
    // Each file and its backup list both extensions; the backup of the secure preferences is not
    // a document the cleaner can read.
    const QJsonObject both{{kExtA, 1}, {kExtB, 2}};
    const QString preferences = operaFolder() + QStringLiteral("/Preferences");
    const QString secure = operaFolder() + QStringLiteral("/Secure Preferences");
    // For Opera the entries are listed under "opsettings".
    const QJsonObject listed{{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("opsettings"), both}}}};
    // The identifiers appear only below "macs", so cleaning there must not depend on finding a
    // matching entry under "extensions".
    const QJsonObject secured{{QStringLiteral("protection"),
                               QJsonObject{{QStringLiteral("macs"), QJsonObject{{QStringLiteral("extensions"),
                                                                                 QJsonObject{{QStringLiteral("opsettings"), both}}}}}}}};
    for (const QString &path : {preferences, preferences + QStringLiteral(".backup")})
        writeJson(path, listed);
    writeJson(secure, secured);
    purgo::test::writeFile(secure + QStringLiteral(".backup"), "not a document");
    const QString records = m_home + QStringLiteral("/Library/Application Support/Purgo/DocumentEdits");
    // The callback captures `records` by value because it stays installed until it is replaced
    // further down.
    SharedDocumentEdits::setFolder([records] { return std::optional<QString>(records); });
    // This folder is never created here; its path serves as the name under which the edits are
    // recorded and later put back.
    const QString extension = operaFolder() + QStringLiteral("/Extensions/") + kExtA;
    {
        // The edits made while `owners` lives are recorded for this path. The block ends that
        // before anything is restored.
        const SharedDocumentEdits::Owners owners({extension});
        OperaPluginsCleaner::cleanExtensionWithId(kExtA);
    }
    const QJsonObject without{{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("opsettings"), QJsonObject{{kExtB, 2}}}}}};
    EXPECT_EQ(readJson(preferences), without);
    EXPECT_EQ(readJson(preferences + QStringLiteral(".backup")), without) << "a backup that listed it would bring it back";
    EXPECT_FALSE(readJson(secure).value(QStringLiteral("protection")).toObject().value(QStringLiteral("macs")).toObject()
                     .value(QStringLiteral("extensions")).toObject().value(QStringLiteral("opsettings")).toObject().contains(kExtA));
    EXPECT_EQ(purgo::test::readFile(secure + QStringLiteral(".backup")), QByteArray("not a document")) << "what it cannot read stays";

    // The extension's folder restored: every file is back as it was, the backups with them.
    const SharedDocumentEdits::Result result = SharedDocumentEdits::putBack({extension});
    // The records folder lies in this test's home, so it must not stay set for later tests.
    SharedDocumentEdits::setFolder({});
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(readJson(preferences), listed);
    EXPECT_EQ(readJson(preferences + QStringLiteral(".backup")), listed);
    EXPECT_EQ(readJson(secure), secured);

    // An identifier or profile of another form reaches no file.
    const QString chrome = chromeFolder() + QStringLiteral("/Default/Preferences");
    // "x" really is listed, so without a check of the identifier's form the first call below would
    // change the file.
    writeJson(chrome, {{QStringLiteral("extensions"), QJsonObject{{QStringLiteral("settings"), QJsonObject{{QStringLiteral("x"), 1}}}}}});
    const QByteArray before = purgo::test::readFile(chrome);
    ChromePluginsCleaner::cleanExtensionWithId(QStringLiteral("x"), QStringLiteral("Default"));
    ChromePluginsCleaner::cleanExtensionWithId(kExtA, QStringLiteral("../Default"));
    EXPECT_EQ(purgo::test::readFile(chrome), before);
}

} // namespace
} // namespace purgo::extensions::test
