// The installed-applications report: update kinds, records and the report's bytes.
#include "engine/apps/RunningAppsCacher.h"
#include "engine/apps-report/InstalledAppUpdateKind.h"
#include "engine/apps-report/InstalledAppsCollector.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileItem.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include <functional>

using namespace purgo;

namespace {

// The machine identifier given to collectors by default. The expected uid below is its hash, so
// the two change together.
const QString uuid = QStringLiteral("12345678-90AB-4CDE-8F12-34567890ABCD");
// makeAnonymousIdentifier of `uuid` and of "An unknown identifier".
const char *const uuidHash = "d2169c5e2741edd7e290e0965c6e4830";
const char *const unknownHash = "b3ec160edd6f0db0465843e4303a100a";

// Gives each test its own temporary folder holding the bundles, the storage file and the consent
// preferences, so neither the machine's real settings nor another test can influence a result.
// Member order matters: m_dir is declared before m_defaults, whose initializer takes a path from
// it.
class InstalledAppsReportTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    /// An application bundle under "Applications" with `info` as its Info.plist (none when
    /// `info` is empty) and the files in `files` (relative path, content).
    QString app(const QString &name, const QVariantMap &info, const QList<std::pair<QString, QByteArray>> &files = {})
    {
        const QString bundle = path(QStringLiteral("Applications/") + name);
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        // An empty map leaves the bundle without an Info.plist. A failed write is reported but
        // does not stop the test.
        if (!info.isEmpty())
            EXPECT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info,
                                                          platform::PropertyList::Format::Xml)
                            .ok());
        for (const auto &[file, content] : files)
            test::writeFile(bundle + QLatin1Char('/') + file, content);
        return bundle;
    }

    // Marks a bundle as sandboxed by writing its entitlements into a property list in the
    // signature folder, so no real signing is needed. Call it before the record is created,
    // because createInfoForSeparatedBundle reads the signature at that moment.
    static void sandbox(const QString &bundle)
    {
        const QVariantMap record{{QStringLiteral("Entitlements"),
                                  QVariantMap{{QStringLiteral("com.apple.security.app-sandbox"), true}}}};
        QDir().mkpath(bundle + QStringLiteral("/Contents/_CodeSignature"));
        EXPECT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist"),
                                                      record, platform::PropertyList::Format::Xml)
                        .ok());
    }

    // Makes the scan's view of a bundle already on disk. The identifier passed in becomes the
    // separation's domain and is independent of CFBundleIdentifier: the domain decides the
    // knowledge base's answer, the Info.plist the record's bundleId. Each call creates a new
    // bundle item object, and with it a separate source key.
    static std::shared_ptr<SeparatedBundleItem> separated(const QString &bundlePath, const QString &identifier)
    {
        const FileItemPtr file = FileItem::createTreeForPath(bundlePath, 0, nullptr);
        EXPECT_TRUE(file) << bundlePath.toStdString();
        BundleDepFileItemPtr item = BundleDepFileItem::CreateFromFileItem(file, BundleGroupType::Application);
        EXPECT_TRUE(item) << bundlePath.toStdString();
        return std::make_shared<SeparatedBundleItem>(std::move(item), DomainBundleIdentifier::make(identifier));
    }

    /// A collector with its own storage file, identifier, running applications and consent.
    std::unique_ptr<InstalledAppsCollector> collector(std::optional<QString> hardwareUUID = uuid)
    {
        InstalledAppsCollector::Environment environment;
        // The path is the same for each collector of a test, so a second collector starts with
        // what the first one saved. That is how a later launch is played.
        environment.storage = std::make_shared<InstalledAppsStorage>(path(QStringLiteral("storage.plist")));
        // The function is always set, so even an empty identifier is taken as the answer and the
        // machine's own is not asked.
        environment.readHardwareUUID = [hardwareUUID] { return hardwareUUID; };
        environment.runningApps = &m_running;
        environment.analyticsDefaults = m_defaults;
        return std::make_unique<InstalledAppsCollector>(std::move(environment));
    }

    QTemporaryDir m_dir;
    // The one application taken as running; records with this identifier get "active":"1", those
    // with another "0".
    QStringList m_runningNow{QStringLiteral("com.example.store")};
    // Counts how often the list of running applications is really read, which shows whether the
    // cache works.
    int m_runningReads = 0;
    // The reader runs when the cache needs the list, not at construction, and sees the members as
    // they are then.
    RunningAppsCacher m_running{[this] {
        ++m_runningReads;
        return m_runningNow;
    }};
    platform::UserDefaultsPtr m_defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("prefs.plist")));
};

// Places inside a bundle that the update probes look at. The tests put one-letter files at the
// framework and receipt paths, since presence is what counts there; only the Electron
// configuration needs real content.
const QString sparkleFramework = QStringLiteral("Contents/Frameworks/Sparkle.framework/Versions/A/Sparkle");
const QString squirrelFramework = QStringLiteral("Contents/Frameworks/Squirrel.framework/Versions/A/Squirrel");
const QString receipt = QStringLiteral("Contents/_MASReceipt/receipt");
const QString electronConfig = QStringLiteral("Contents/Resources/app-update.yml");
const QString feedKey = QStringLiteral("SUFeedURL");

} // namespace

// The raw values end up in the report, so a changed text would change what a receiver sees. Note
// that electron is written "electronClassic".
TEST(UpdateModeTest, RawValuesGoBothWays)
{
    const std::pair<UpdateMode, const char *> rows[] = {
        {UpdateMode::appStore, "appstore"}, {UpdateMode::sparkle, "sparkle"}, {UpdateMode::electron, "electronClassic"},
        {UpdateMode::squirrel, "squirrel"}, {UpdateMode::other, "other"},
    };
    for (const auto &[mode, text] : rows) {
        EXPECT_EQ(updateModeRawValue(mode), QLatin1String(text));
        EXPECT_EQ(updateModeFromRawValue(QLatin1String(text)), mode) << text;
    }
    // Parsing is exact: the enumerator's own name, another letter case and a trailing blank are
    // all refused.
    for (const char *text : {"", "electron", "AppStore", "other "})
        EXPECT_FALSE(updateModeFromRawValue(QLatin1String(text)).has_value()) << text;
}

// Covers the text search alone, without a bundle or a file.
TEST(InstalledAppUpdateKindTest, ElectronAddressFromConfigurationText)
{
    struct Row
    {
        const char *name;
        const char *text;
        std::optional<QString> address;
    };
    const Row rows[] = {
        {"indented, in apostrophes", "provider: generic\n  url: 'https://updates.example.com/app'\n",
         QStringLiteral("https://updates.example.com/app")},
        {"tabs and carriage returns", "owner: x\r\n\turl:https://a.example/feed\t\r\n", QStringLiteral("https://a.example/feed")},
        {"the first url line wins", "url: https://first.example\nurl: https://second.example", QStringLiteral("https://first.example")},
        {"a line separator", "x: 1\u2028url: https://sep.example/", QStringLiteral("https://sep.example/")},
        {"every url: is removed", "url: https://host.example/url:path", QStringLiteral("https://host.example/path")},
        {"apostrophes inside", "url: 'https://host.example/o''k'", QStringLiteral("https://host.example/ok")},
        {"a list item is not the key", "- url: https://list.example", std::nullopt},
        {"urls: is another key", "urls: https://x.example", std::nullopt},
        {"no address after the key", "url:   \n", std::nullopt},
        {"double quotes stay and spoil it", "url: \"https://q.example\"", std::nullopt},
        {"no url line", "provider: github\nowner: example\nrepo: app\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QUrl> url = electronUpdateAddressFromText(QString::fromUtf8(row.text));
        // Compared as fully encoded text, the form the report uses, with a missing address kept
        // apart from an empty one.
        EXPECT_EQ(url ? std::optional<QString>(url->toString(QUrl::FullyEncoded)) : std::nullopt, row.address);
    }
}

// Checks both the detection of each mechanism and the precedence between them, on bundles that
// exist on disk.
TEST_F(InstalledAppsReportTest, UpdateKindOfBundles)
{
    struct Row
    {
        const char *name;
        QVariantMap info;
        QList<std::pair<QString, QByteArray>> files;
        // Compared as a whole, so a row with the right mode but a wrong address fails too.
        InstalledAppUpdateKind expected;
    };
    const QString feed = QStringLiteral("https://example.com/appcast.xml");
    const QString yml = QStringLiteral("https://downloads.example.com/notes");
    const QVariantMap plain{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.x")}};
    // Returns the plain Info dictionary with one key added; plain itself stays unchanged for the
    // other rows.
    auto with = [&](const QString &key, const QVariant &value) {
        QVariantMap info = plain;
        info.insert(key, value);
        return info;
    };
    // Rows with two mechanisms pin the order: a receipt beats Sparkle, and an Electron
    // configuration beats Squirrel. The "only a feed key" row has no framework, so SUFeedURL alone
    // is enough for Sparkle, and its address is picked out of the surrounding words. In the row
    // that is not UTF-8 the address itself is readable, but the two bad bytes after it make the
    // whole file count as unreadable.
    const Row rows[] = {
        {"App Store with Sparkle", with(feedKey, feed), {{receipt, "r"}, {sparkleFramework, "x"}}, {UpdateMode::appStore, {}}},
        {"Sparkle with a feed", with(feedKey, feed), {{sparkleFramework, "x"}}, {UpdateMode::sparkle, feed}},
        {"only a feed key", with(feedKey, QStringLiteral("see https://example.com/cast.xml")), {}, {UpdateMode::sparkle, QStringLiteral("https://example.com/cast.xml")}},
        {"Sparkle without SUFeedURL", plain, {{sparkleFramework, "x"}}, {UpdateMode::sparkle, QStringLiteral("none")}},
        {"Sparkle with an empty SUFeedURL", with(feedKey, QString()), {{sparkleFramework, "x"}}, {UpdateMode::sparkle, QStringLiteral("none")}},
        {"Sparkle with a number", with(feedKey, 5), {{sparkleFramework, "x"}}, {UpdateMode::sparkle, QStringLiteral("none")}},
        {"Sparkle with no address", with(feedKey, QStringLiteral("ftp://x")), {{sparkleFramework, "x"}}, {UpdateMode::sparkle, QStringLiteral("none")}},
        {"Electron", plain, {{electronConfig, "provider: generic\n    url: '" + yml.toUtf8() + "'\n"}}, {UpdateMode::electron, yml}},
        {"Electron without an address", plain, {{electronConfig, "provider: github\n"}}, {UpdateMode::electron, QStringLiteral("none")}},
        {"Electron config not UTF-8", plain, {{electronConfig, "url: https://a.example/\xff\xfe"}}, {UpdateMode::electron, QStringLiteral("none")}},
        {"Electron before Squirrel", plain, {{electronConfig, "url: https://e.example"}, {squirrelFramework, "x"}}, {UpdateMode::electron, QStringLiteral("https://e.example")}},
        {"Squirrel", plain, {{squirrelFramework, "x"}}, {UpdateMode::squirrel, {}}},
        {"nothing", plain, {}, {UpdateMode::other, {}}},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new name for each row (Kind1.app, Kind2.app and so on) keeps one row's files out of
        // the next row's bundle.
        const QString bundle = app(QStringLiteral("Kind%1.app").arg(++n), row.info, row.files);
        EXPECT_EQ(updateKindOfBundle(platform::Bundle::atPath(bundle)), row.expected);
    }
    // The case without a bundle, which must answer before a probe is asked.
    EXPECT_EQ(updateKindOfBundle(nullptr), (InstalledAppUpdateKind{UpdateMode::other, {}}));

    // A configuration that is a folder, a pipe or too large is not read.
    const QString folder = app(QStringLiteral("Folder.app"), plain);
    // mkpath creates the configuration's own path as a folder, so something exists there that
    // cannot be read as a file.
    QDir().mkpath(folder + QLatin1Char('/') + electronConfig);
    // The file x is there for its folder: mkfifo does not create "Contents/Resources" itself.
    const QString pipe = app(QStringLiteral("Pipe.app"), plain, {{QStringLiteral("Contents/Resources/x"), ""}});
    // Opening a pipe for reading waits until someone writes to it, so code that did not refuse it
    // would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe + QLatin1Char('/') + electronConfig).constData(), 0600), 0);
    // The first line holds a usable address and takes 25 bytes; with the filler the file is 25
    // bytes over the limit. Size is therefore the one reason for "none".
    const QString large = app(QStringLiteral("Large.app"), plain,
                              {{electronConfig, "url: https://big.example\n" + QByteArray(MaxElectronConfigBytes, '#')}});
    for (const QString &bundle : {folder, pipe, large}) {
        SCOPED_TRACE(bundle.toStdString());
        // The mode stays electron because something lies at the configuration's path; what is lost
        // is the address.
        EXPECT_EQ(updateKindOfBundle(platform::Bundle::atPath(bundle)), (InstalledAppUpdateKind{UpdateMode::electron, QStringLiteral("none")}));
    }
}

// Follows three separated bundles into records: one with everything set, one with hardly anything,
// and one without a bundle item.
TEST_F(InstalledAppsReportTest, RecordsOfSeparatedBundles)
{
    const QString store = app(QStringLiteral("Store Tool.app"),
                              {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.store")},
                               {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0")}},
                              {{receipt, "r"}});
    sandbox(store);
    // The one key is unrelated to the record, but it makes the map non-empty, so that an
    // Info.plist is written at all.
    const QString bare = app(QStringLiteral("Tool 2.5.app"), {{QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("11.0")}});

    const auto storeItem = separated(store, QStringLiteral("com.example.store"));
    // Collects the domains the callback is asked about, to show that the lookup uses the
    // separation's identifier.
    QStringList asked;
    const KnowledgeBaseMembership knows = [&](const DomainIdentifier *identifier) {
        asked.append(identifier->uniqueIdentifier());
        // A bundle identifier's unique form carries the prefix "bi:", so comparing with the bare
        // identifier would not match.
        return identifier->uniqueIdentifier() == QLatin1String("bi:com.example.store");
    };
    const InstalledAppCollectedInfo info = createInfoForSeparatedBundle(*storeItem, knows);
    EXPECT_EQ(info.bundleId(), QStringLiteral("com.example.store"));
    EXPECT_EQ(info.name(), QStringLiteral("Store Tool"));
    EXPECT_EQ(info.version(), QStringLiteral("2.0"));
    EXPECT_EQ(info.updateMode(), UpdateMode::appStore);
    // An App Store application has a mode but no address, not even "none".
    EXPECT_FALSE(info.updateURL().has_value());
    EXPECT_TRUE(info.isSandboxed());
    EXPECT_TRUE(info.isInKnowledgeBase());
    // The key comes from the bundle item object, so storeItem must still hold that same object
    // here.
    EXPECT_EQ(info.sourceKey(), RemovedItemDataCollected::GenerateSourceKeyUsingObject(storeItem->bundle().get()));
    // Checked before the next record is made, as each further call appends to the list. One entry
    // means one question per record.
    EXPECT_EQ(asked, QStringList{QStringLiteral("bi:com.example.store")});

    // No identifier, no names and no version in the Info.plist: the name is the file's without
    // ".app".
    const InstalledAppCollectedInfo plain = createInfoForSeparatedBundle(*separated(bare, QStringLiteral("x.bare")), knows);
    EXPECT_FALSE(plain.bundleId().has_value());
    // Just ".app" is cut off; the dot in the version part of the name survives.
    EXPECT_EQ(plain.name(), QStringLiteral("Tool 2.5"));
    EXPECT_FALSE(plain.version().has_value());
    EXPECT_FALSE(plain.isSandboxed());
    // The callback was asked about "x.bare", which it does not know; a missing CFBundleIdentifier
    // does not matter to it.
    EXPECT_FALSE(plain.isInKnowledgeBase());
    EXPECT_EQ(plain.updateMode(), UpdateMode::other);

    // Without a bundle item: nothing but the knowledge base's answer.
    const SeparatedBundleItem empty(nullptr, DomainBundleIdentifier::make(QStringLiteral("com.example.store")));
    const InstalledAppCollectedInfo none = createInfoForSeparatedBundle(empty, knows);
    EXPECT_FALSE(none.name().has_value());
    // The domain belongs to the separation and not to its bundle item, so the answer is still yes.
    EXPECT_TRUE(none.isInKnowledgeBase());
    EXPECT_EQ(none.updateMode(), UpdateMode::other);
}

// The whole report of one application, as sent.
TEST_F(InstalledAppsReportTest, ReportsOfOneApplicationByteForByte)
{
    // Consent has to be on before buildJSON, or there would be no bytes to compare.
    AnalyticsDefaults(m_defaults).setSendAnonymousData(true);
    struct Row
    {
        const char *name;
        // A function rather than a finished path, so that each bundle is created when its row
        // runs.
        std::function<QString()> make;
        // The separation's domain, which decides "kb"; it need not be the CFBundleIdentifier, as
        // the last row shows.
        const char *identifier;
        std::optional<QString> hardwareUUID;
        const char *expected; // %1: the region
    };
    // QJsonObject writes its keys sorted, so the expected texts list them alphabetically. Flags
    // are the texts "1" and "0", not booleans. A missing value drops its key instead of giving
    // null: App Store records have no "updurl", and the application without an identifier has
    // neither "bundleId" nor "active".
    const Row rows[] = {
        {"App Store with Sparkle",
         [&] {
             // It carries a Sparkle framework and a feed as well, yet the receipt wins and the
             // feed's address must not appear.
             const QString bundle = app(QStringLiteral("Store Tool.app"),
                                        {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.store")},
                                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0")},
                                         {feedKey, QStringLiteral("https://example.com/appcast.xml")}},
                                        {{receipt, "r"}, {sparkleFramework, "x"}});
             sandbox(bundle);
             return bundle;
         },
         "com.example.store", uuid,
         R"({"apps":[{"active":"1","bundleId":"com.example.store","kb":"1","name":"Store Tool","sandboxed":"1","updmode":"appstore","version":"2.0"}],"region":"%1","subscription":"Full version","uid":"%2"})"},
        {"Sparkle without SUFeedURL",
         [&] {
             // Without SUFeedURL the record still has "updurl", with the text "none".
             return app(QStringLiteral("Feedless.app"),
                        {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.feedless")},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")}},
                        {{sparkleFramework, "x"}});
         },
         "com.example.feedless", uuid,
         R"({"apps":[{"active":"0","bundleId":"com.example.feedless","kb":"0","name":"Feedless","sandboxed":"0","updmode":"sparkle","updurl":"none","version":"1.4.2"}],"region":"%1","subscription":"Full version","uid":"%2"})"},
        {"app-update.yml with apostrophes",
         [&] {
             // The quotation marks in the name check the JSON escaping. This row also has no
             // machine identifier, so its uid is the hash of the fallback text.
             return app(QStringLiteral("Notes \"Pro\".app"),
                        {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.notes")},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.1.0")}},
                        {{electronConfig, "provider: generic\n  url: 'https://downloads.example.com/notes/'\nchannel: latest\n"}});
         },
         "com.example.notes", std::nullopt,
         R"({"apps":[{"active":"0","bundleId":"com.example.notes","kb":"0","name":"Notes \"Pro\"","sandboxed":"0","updmode":"electronClassic","updurl":"https://downloads.example.com/notes/","version":"3.1.0"}],"region":"%1","subscription":"Full version","uid":"%2"})"},
        {"no identifier",
         [&] { return app(QStringLiteral("Loose Tool.app"), {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.9")}}); },
         "loose", uuid,
         R"({"apps":[{"kb":"0","name":"Loose Tool","sandboxed":"0","updmode":"other","version":"0.9"}],"region":"%1","subscription":"Full version","uid":"%2"})"},
    };
    // Knows a single domain, so "kb" is "1" in the first row and "0" in the others.
    const KnowledgeBaseMembership knows = [](const DomainIdentifier *identifier) {
        return identifier->uniqueIdentifier() == QLatin1String("bi:com.example.store");
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Removed before the collector is created, because the storage is loaded then; each row
        // starts with nothing reported.
        QFile::remove(path(QStringLiteral("storage.plist")));
        const auto report = collector(row.hardwareUUID);
        // The separated item is a temporary that ends with this statement. With a single record in
        // the report its source key has no other to collide with.
        report->addData(createInfoForSeparatedBundle(*separated(row.make(), QLatin1String(row.identifier)), knows));
        const std::optional<QByteArray> data = report->buildJSON();
        ASSERT_TRUE(data.has_value());
        // Both placeholders are filled in one call, so a percent sign in the first value could not
        // be mistaken for the second placeholder.
        const QString expected = QString::fromUtf8(row.expected)
                                     .arg(QLocale::system().name(), QLatin1String(row.hardwareUUID ? uuidHash : unknownHash));
        // Bytes are compared, not parsed JSON, so key order, spacing and escaping count as well.
        EXPECT_EQ(*data, expected.toUtf8());
        // m_running is shared by all rows; clearing it makes the next row read the running
        // applications again.
        report->clearData();
    }
}

// Plays two launches over one storage file: an application is reported once per version, and the
// memory survives the collector.
TEST_F(InstalledAppsReportTest, EachVersionIsReportedOnceAcrossLaunches)
{
    AnalyticsDefaults(m_defaults).setSendAnonymousData(true);
    // Not const, as the version in it is raised later to play an update.
    QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.store")},
                     {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}};
    const QString bundle = app(QStringLiteral("Store.app"), info);
    // Has no version, which the storage must also recognise when the application turns up again.
    const QString other = app(QStringLiteral("Other.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.other")}});
    const KnowledgeBaseMembership knowsNothing = [](const DomainIdentifier *) { return false; };
    // One whole scan: adds a record per bundle, builds, clears, and returns whether there was a
    // report together with its applications as "identifier version".
    auto scan = [&](InstalledAppsCollector &report, const QStringList &bundles) {
        // The separation's items live until the report is built, as after a scan: a record's
        // source key is its item's identity.
        std::vector<std::shared_ptr<SeparatedBundleItem>> items;
        for (const QString &b : bundles) {
            items.push_back(separated(b, QStringLiteral("x")));
            report.addData(createInfoForSeparatedBundle(*items.back(), knowsNothing));
        }
        // Built before clearing; the other way round the records would be gone.
        const std::optional<QByteArray> data = report.buildJSON();
        report.clearData();
        QStringList reported;
        if (data) {
            for (const QJsonValue &app : QJsonDocument::fromJson(*data).object().value(QStringLiteral("apps")).toArray())
                reported.append(app[QStringLiteral("bundleId")].toString() + QLatin1Char(' ') + app[QStringLiteral("version")].toString());
            // Sorted because the order of the records is not what this test is about.
            reported.sort();
        }
        return std::make_pair(data.has_value(), reported);
    };

    {
        const auto report = collector();
        // Other.app has no version, so its text ends with the blank that separates the two parts.
        EXPECT_EQ(scan(*report, {bundle, other}), std::make_pair(true, QStringList{"com.example.other ", "com.example.store 1.0"}));
        EXPECT_EQ(scan(*report, {bundle, other}), std::make_pair(false, QStringList{})) << "a second scan sends nothing";
        // Counted after both scans: the first report asks about two applications and causes one
        // read. The second has no records, so nobody asks for "active" and the cleared cache stays
        // empty.
        const int reads = m_runningReads;
        EXPECT_EQ(reads, 1) << "the running applications are read once per report";
    }
    // The first collector has been destroyed by now, so the file is what carries the memory on.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("storage.plist")))) << "saved when the report was built";

    // The next launch remembers; an update is a new application.
    const auto next = collector();
    // A new collector over the same file, whose very first scan already finds nothing new.
    EXPECT_EQ(scan(*next, {bundle}), std::make_pair(false, QStringList{}));
    info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.1"));
    // Rewrites the Info.plist in place: same path and identifier, version 1.1 instead of 1.0.
    ASSERT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml).ok());
    // Store.app counts as new again through its version alone, while the unchanged Other.app
    // remains known.
    EXPECT_EQ(scan(*next, {bundle, other}), std::make_pair(true, QStringList{"com.example.store 1.1"}));

    // One record per bundle item object; a record with the same source key replaces the first.
    next->addData(std::nullopt);
    // The two records differ in identifier and name, so the storage accepts both; they share the
    // source key "7", under which the collector keeps one.
    next->addData(InstalledAppCollectedInfo(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("1"), UpdateMode::other,
                                            false, false, std::nullopt, QStringLiteral("7")));
    next->addData(InstalledAppCollectedInfo(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("1"), UpdateMode::other,
                                            false, false, std::nullopt, QStringLiteral("7")));
    const QJsonArray apps = QJsonDocument::fromJson(next->buildJSON().value()).object().value(QStringLiteral("apps")).toArray();
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(apps.size(), 1);
    // The later record is the one that stays.
    EXPECT_EQ(apps[0][QStringLiteral("bundleId")], QStringLiteral("b"));
}

// Shows that consent governs both building the report and writing the storage file, but not the
// gathering.
TEST_F(InstalledAppsReportTest, NothingIsBuiltWithoutConsent)
{
    AnalyticsDefaults(m_defaults).setSendAnonymousData(false);
    const auto report = collector();
    // The record is accepted and held in memory although consent is off.
    report->addData(InstalledAppCollectedInfo(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_FALSE(report->buildJSON().has_value());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("storage.plist")))) << "nothing written without consent either";

    AnalyticsDefaults(m_defaults).setSendAnonymousData(true);
    // The same collector and the same record: switching consent on is enough, and the application
    // need not be added again.
    EXPECT_TRUE(report->buildJSON().has_value()) << "the consent is read at every build";
    report->clearData();
    // Consent is still on here, so the missing records are the reason for getting nothing.
    EXPECT_FALSE(report->buildJSON().has_value()) << "no records, no report";
}
