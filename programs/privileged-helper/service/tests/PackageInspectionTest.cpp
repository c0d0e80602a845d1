/*
 * Checks how a package is judged before it is installed: which application paths it may write,
 * what its XML documents declare, and whether the unpacker's reply can be accepted. Some tests
 * pass text straight to PackageInspection; others write a real archive or bundle and let the
 * separate unpacker program read it through an open descriptor. Its answer comes back as lines
 * that PackageListing parses strictly, and memberRefusal then judges the payload members. The
 * fixture points the process-wide system root and unpacker path at its own values and resets both
 * afterwards. Expected paths are mostly written as logical ones, which under() places below the
 * temporary root.
 */
#include "programs/privileged-helper/service/PackageInspection.h"

#include "programs/privileged-helper/service/ConfinedUnpacker.h"
#include "programs/privileged-helper/service/UnpackerReply.h"

#include "platform/OwnedFd.h"
#include "platform/SystemRoot.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>

using namespace purgo;

namespace {

// Gives each test an empty system root with one user's home in it. The root and the unpacker
// program are settings of the whole process, so TearDown has to undo both or later tests would see
// them.
class PackageInspectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The canonical form matters because results are compared as text, and a temporary folder
        // may be reached through a link.
        m_root = QDir(m_dir.path()).canonicalPath();
        m_home = m_root + QStringLiteral("/Users/ann");
        QDir().mkpath(m_home);
        platform::SystemRoot::set(m_root, m_home);
        // The call gets only the home, yet the folders must also include those below the temporary
        // root, so the system root has to be set first.
        m_folders = PackageInspection::applicationFolders(m_home);
        ConfinedUnpacker::setProgramForTesting(QStringLiteral(PURGO_HELPER_TOOLS_DIR "/purgo-unpacker"));
    }
    void TearDown() override
    {
        ConfinedUnpacker::setProgramForTesting({});
        platform::SystemRoot::reset();
    }

    /// The applications root expects the package at `pkg` to install, as the unpacker lists it.
    QSet<QString> expectedOf(const QString &pkg, const std::optional<QString> &displayName, const QString &old) const
    {
        // The unpacker gets an open descriptor and not a path; OwnedFd keeps it open for the call
        // and closes it on return.
        const platform::OwnedFd fd(::open(QFile::encodeName(pkg).constData(), O_RDONLY | O_CLOEXEC));
        const platform::Result<PackageListing> listing =
            ConfinedUnpacker::listPackage(fd.fd, QStringLiteral("com.example.foo"), 64ll * 1024 * 1024, m_root, {});
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the next check leaves before the listing is used.
        EXPECT_TRUE(listing) << listing.error().message().toStdString();
        if (!listing)
            return {};
        // No value means that the package had no Distribution to read, which lets expectedAppPaths
        // fall back on the display name or the old path. A Distribution that was read goes through
        // the same folder check as the text-only tests.
        const std::optional<QSet<QString>> named =
            listing->distributionRead
                ? PackageInspection::appPathsFrom(PackageInspection::DistributionPaths{listing->distributionPaths, listing->customLocation}, m_folders)
                : std::nullopt;
        return PackageInspection::expectedAppPaths(named, displayName, old);
    }

    // Turns logical paths into real ones: /Applications/Foo.app becomes the temporary root
    // followed by /Applications/Foo.app.
    QSet<QString> under(const QStringList &logical) const
    {
        QSet<QString> out;
        for (const QString &path : logical)
            out.insert(m_root + path);
        return out;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
    QStringList m_folders;
};

} // namespace

TEST_F(PackageInspectionTest, DistributionPaths)
{
    struct Row
    {
        const char *label;
        const char *text;
        QStringList expected; ///< logical; empty: no answer
    } rows[] = {
        {"custom location", R"(<pkg-ref customLocation="/Applications/Utilities"/><bundle path="Foo.app"/>)",
         {QStringLiteral("/Applications/Utilities/Foo.app")}},
        {"relative to Applications", R"(<bundle path="Applications/Foo.app"/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"absolute path outside the application folders", R"(<bundle path="/Library/Vendor/Foo.app"/>)", {}},
        {"absolute input method", R"(<bundle path="/Library/Input Methods/Kb.app"/>)", {QStringLiteral("/Library/Input Methods/Kb.app")}},
        {"default folder", R"(<bundle path="Foo.app"/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"custom location with a slash", R"(<choice customLocation="/Applications/Tools/"><bundle path="Foo.app"/></choice>)",
         {QStringLiteral("/Applications/Tools/Foo.app")}},
        {"first custom location wins", R"(<choice customLocation="/Applications/A"/><choice customLocation="/Applications/B"/><bundle path="Foo.app"/>)",
         {QStringLiteral("/Applications/A/Foo.app")}},
        {"not an application", R"(<bundle path="Foo.plugin"/>)", {}},
        {"dot dot out", R"(<bundle path="/Applications/../etc/Evil.app"/>)", {}},
        {"dot dot inside", R"(<bundle path="/Applications/x/../Foo.app"/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"nested application", R"(<bundle path="Foo.app"/><bundle path="Foo.app/Contents/Helper.app"/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"the folder itself", R"(<bundle path="/Applications/.app"/>)", {QStringLiteral("/Applications/.app")}},
        {"sibling folder", R"(<bundle path="/Applications-other/Foo.app"/>)", {}},
        // Read as XML reads it: single quotes and spaces are the same attribute, and a path in a
        // comment or a text that is no XML is none.
        {"single quotes and spaces", R"(<bundle path = 'Applications/Foo.app'/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"a path in a comment", R"(<!-- <bundle path="Applications/Victim.app"/> --><bundle path="Foo.app"/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"no well-formed XML", R"(<bundle path="Applications/Foo.app"/><bundle path="a&b.app"/>)", {}},
    };
    // Several rows hold two or more elements side by side. XML allows a single root, so without
    // this wrapper those rows would be refused as malformed and not for the reason they name.
    const auto document = [](const char *inside) {
        return QStringLiteral("<installer-gui-script>%1</installer-gui-script>").arg(QString::fromUtf8(inside));
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const std::optional<QSet<QString>> paths = PackageInspection::distributionAppPaths(document(row.text), m_folders);
        // Nothing usable must give no value at all, not an empty set, since callers treat the two
        // differently.
        if (row.expected.isEmpty())
            EXPECT_FALSE(paths.has_value());
        else
            EXPECT_EQ(paths, under(row.expected));
    }
    // The user's own Applications folder counts as well.
    EXPECT_EQ(PackageInspection::distributionAppPaths(QStringLiteral("<bundle path=\"%1/Applications/Mine.app\"/>").arg(m_home), m_folders),
              (QSet<QString>{m_home + QStringLiteral("/Applications/Mine.app")}));
}

TEST_F(PackageInspectionTest, PackagesAndTheFallbackCandidate)
{
    const QString pkg = m_root + QStringLiteral("/Foo.pkg");
    // The Distribution names its application relative to the Applications folder, and its answer
    // is taken even though that application is not on disk yet.
    ASSERT_TRUE(test::writeArchive(pkg, test::ArchiveFormat::xar,
                                   {test::ArchiveMember::file("Distribution", R"(<choice><pkg-ref/><bundle path="Applications/Foo.app"/></choice>)"),
                                    test::ArchiveMember::file("foo.pkg/PackageInfo", "<pkg-info/>")}));
    EXPECT_EQ(expectedOf(pkg, std::nullopt, m_root + QStringLiteral("/Applications/Foo.app")), under({QStringLiteral("/Applications/Foo.app")}));

    // No Distribution: the candidate by display name, when it exists now.
    const QString bare = m_root + QStringLiteral("/Bare.pkg");
    ASSERT_TRUE(test::writeArchive(bare, test::ArchiveFormat::xar, {test::ArchiveMember::file("PackageInfo", "<pkg-info/>")}));
    const QString old = m_home + QStringLiteral("/Applications/Old.app");
    // Neither candidate exists at this point, so nothing is expected. Once the folder is created
    // below, the same call gives the path.
    EXPECT_TRUE(expectedOf(bare, QStringLiteral("Foo.app"), old).isEmpty());
    QDir().mkpath(m_root + QStringLiteral("/Applications/Foo.app"));
    EXPECT_EQ(expectedOf(bare, QStringLiteral("Foo.app"), old), under({QStringLiteral("/Applications/Foo.app")}));
    QDir().mkpath(m_root + QStringLiteral("/Applications/Old.app"));
    // Without a display name the old application's file name is used. The old path lies in the
    // user's home, but the candidate is looked for in the system's Applications folder, which is
    // why the Old.app made there is the one found.
    EXPECT_EQ(expectedOf(bare, std::nullopt, old), under({QStringLiteral("/Applications/Old.app")}));
}

TEST_F(PackageInspectionTest, DisplayNames)
{
    const QString app = m_root + QStringLiteral("/Applications/Foo.app");
    // The display name has the wrong type, an integer, so it must be passed over in favour of
    // CFBundleName. The result is Bar.app, which also shows that the folder's own name, Foo.app,
    // is not used.
    test::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleDisplayName</key><integer>3</integer>"
                    "<key>CFBundleName</key><string>Bar</string></dict></plist>");
    // This bundle has a Contents folder but no Info.plist.
    QDir().mkpath(m_root + QStringLiteral("/Applications/Unnamed.app/Contents"));
    const platform::OwnedFd named(::open(QFile::encodeName(app).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const platform::OwnedFd unnamed(
        ::open(QFile::encodeName(m_root + QStringLiteral("/Applications/Unnamed.app")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Both bundles are read in one call, and the records come back in the order of the
    // descriptors. A bundle without a property list still gets its place, so positions stay
    // matched to the input.
    const platform::Result<QList<BundleRecords>> records = ConfinedUnpacker::readBundles({named.fd, unnamed.fd}, {});
    ASSERT_TRUE(records) << records.error().message().toStdString();
    ASSERT_EQ(records->size(), 2);
    EXPECT_EQ(records->at(0).appDisplayName(), QStringLiteral("Bar.app"));
    EXPECT_FALSE(records->at(1).appDisplayName());
}

// A package's XML documents are read by the one strict XML reader: a Distribution or PackageInfo
// that is not well-formed, or that brings entities of its own, is refused (no listing rests on
// it), and one element with a hundred thousand attributes costs a fraction of a second.
TEST_F(PackageInspectionTest, ThePackagesXmlDocumentsAreReadStrictlyAndQuickly)
{
    // The @TEXT@ and @ATTR@ marks show where the test helpers put their content, once as element
    // text and once inside an attribute value, since XML reads the two differently.
    const QByteArray distribution = R"(<?xml version="1.0" encoding="utf-8"?>
<installer-gui-script minSpecVersion="1">
    <title>@TEXT@</title>
    <pkg-ref id="com.example.foo">#foo.pkg</pkg-ref>
    <choice id="foo" title="@ATTR@"><bundle path="Applications/Foo.app"/></choice>
</installer-gui-script>
)";
    // The mark sits inside the bundle's path, so a substituted value shows directly in the result:
    // "x" gives ./Foox.app, and with the install location /Applications/Foox.app.
    const QByteArray packageInfo = R"(<?xml version="1.0" encoding="utf-8"?>
<pkg-info format-version="2" install-location="/Applications" identifier="com.example.foo.pkg">
    <payload numberOfFiles="3" installKBytes="12"/>
    <bundle path="./Foo@ATTR@.app" id="com.example.foo"/>
    <bundle-version>@TEXT@</bundle-version>
</pkg-info>
)";
    const QStringList components{QStringLiteral("foo.pkg")};
    const auto distributionPaths = [](const QByteArray &text) { return PackageInspection::distributionPaths(QString::fromUtf8(text)).values; };
    const auto bundlePaths = [](const QByteArray &text) {
        return PackageInspection::declaredBundlePaths(QString::fromUtf8(text), QStringLiteral("com.example.foo"));
    };

    // The untouched documents have to pass first; otherwise the refusals below could come from the
    // templates themselves.
    const QByteArray plainDistribution = test::xmlWith(distribution, "Foo");
    EXPECT_EQ(PackageInspection::distributionRefusal(QString::fromUtf8(plainDistribution), components), std::nullopt);
    EXPECT_EQ(distributionPaths(plainDistribution), QStringList{QStringLiteral("Applications/Foo.app")});
    EXPECT_EQ(bundlePaths(test::xmlWith(packageInfo, "x")), QStringList{QStringLiteral("/Applications/Foox.app")});

    for (const test::HostileXml &c : test::hostileXmlVariants(distribution, "Foo")) {
        SCOPED_TRACE(c.what);
        // Both answers matter: the document is refused, and asking for its paths anyway gives
        // none, so nothing read before the bad spot leaks out.
        EXPECT_NE(PackageInspection::distributionRefusal(QString::fromUtf8(c.document), components), std::nullopt);
        EXPECT_TRUE(distributionPaths(c.document).isEmpty());
    }
    for (const test::HostileXml &c : test::hostileXmlVariants(packageInfo)) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(bundlePaths(c.document).isEmpty());
        // No value here keeps an unreadable document apart from one that simply gives no location,
        // which the bundle path rows treat as /.
        EXPECT_EQ(PackageInspection::packageInfoInstallLocation(QString::fromUtf8(c.document)), std::nullopt);
        // An unreadable document counts as naming scripts. The answer errs towards caution, since
        // false would claim something the text cannot show.
        EXPECT_TRUE(PackageInspection::namesScripts(QString::fromUtf8(c.document)));
    }

    // The choice of the package's own shape carries the attributes: read whole within the bound,
    // and refused, since the listing understands none of them.
    QByteArray many = test::xmlWith(distribution, "Foo");
    QByteArray attributes;
    // Every attribute has a different name, because XML forbids repeating one in an element. The
    // names a0 to a99999 with their values come to 1,088,890 bytes, enough for the size check
    // below. A reader that compared each name with all earlier ones would need about five billion
    // comparisons.
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    // "<choice" is seven characters long, so the attributes go in right after the element's name.
    // Each begins with a space, and the original id follows them.
    many.insert(many.indexOf("<choice id=\"foo\"") + 7, attributes);
    ASSERT_GT(many.size(), 1000 * 1000);
    QElapsedTimer clock;
    clock.start();
    // The clock covers both calls, so the document is read for each question within one bound. The
    // paths still come out because the text is well formed; only the refusal check objects to the
    // attributes.
    EXPECT_NE(PackageInspection::distributionRefusal(QString::fromUtf8(many), components), std::nullopt);
    EXPECT_EQ(distributionPaths(many), QStringList{QStringLiteral("Applications/Foo.app")});
    EXPECT_LT(clock.elapsed(), test::ManyAttributesBoundMs);

    // A PackageInfo with as many attributes keeps its answer, unlike the Distribution above, which
    // is refused for them.
    const QByteArray manyInfo = test::xmlWithManyAttributes(packageInfo);
    clock.restart();
    EXPECT_EQ(bundlePaths(manyInfo), QStringList{QStringLiteral("/Applications/Foox.app")});
    EXPECT_LT(clock.elapsed(), test::ManyAttributesBoundMs);
}

TEST_F(PackageInspectionTest, BundlePathsOfAPackageInfoAreItsTopLevelApplicationsWithTheIdentifier)
{
    struct Row
    {
        const char *label;
        const char *text;
        QStringList expected; ///< logical
    } rows[] = {
        {"relative to the install location", R"(<pkg-info install-location="/Applications"><bundle path="./Foo.app" id="com.example.foo"/></pkg-info>)",
         {QStringLiteral("/Applications/Foo.app")}},
        {"location / with the folder in the path", R"(<pkg-info><bundle id="com.example.foo" path="./Applications/Utilities/Foo.app"/></pkg-info>)",
         {QStringLiteral("/Applications/Utilities/Foo.app")}},
        {"another identifier", R"(<pkg-info install-location="/Applications"><bundle path="./Victim.app" id="com.victim.app"/></pkg-info>)", {}},
        {"an identifier that only begins alike", R"(<pkg-info install-location="/Applications"><bundle path="./Foo.app" id="com.example.foo.helper"/></pkg-info>)", {}},
        {"outside the application folders", R"(<pkg-info install-location="/Library/Vendor"><bundle path="./Foo.app" id="com.example.foo"/></pkg-info>)", {}},
        {"climbing out with ..", R"(<pkg-info install-location="/Applications"><bundle path="../etc/Foo.app" id="com.example.foo"/></pkg-info>)", {}},
        {"not an application", R"(<pkg-info install-location="/Applications"><bundle path="./Foo.plugin" id="com.example.foo"/></pkg-info>)", {}},
        {"a relative location", R"(<pkg-info install-location="Applications"><bundle path="./Foo.app" id="com.example.foo"/></pkg-info>)", {}},
        {"a bundle inside a bundle", R"(<pkg-info install-location="/Applications"><bundle path="./Bar.app" id="com.example.bar">)"
                                     R"(<bundle path="./Contents/Helpers/Foo.app" id="com.example.foo"/></bundle>)"
                                     R"(<bundle path="./Foo.app" id="com.example.foo"></bundle></pkg-info>)",
         {QStringLiteral("/Applications/Foo.app")}},
        // Read as XML reads it, whatever the quoting and spacing; a text that is no XML names nothing.
        {"another user's folder in single quotes", R"(<pkg-info install-location='/Users/other'><bundle path="./Applications/Foo.app" id="com.example.foo"/></pkg-info>)", {}},
        {"another user's folder with spaces", R"(<pkg-info install-location = "/Users/other" ><bundle path="./Applications/Foo.app" id="com.example.foo"/></pkg-info>)", {}},
        {"the location in single quotes", R"(<pkg-info install-location='/Applications'><bundle path='./Foo.app' id='com.example.foo'/></pkg-info>)",
         {QStringLiteral("/Applications/Foo.app")}},
        {"no well-formed XML", R"(<pkg-info install-location="/Applications"><bundle path="./Foo.app" id="com.example.foo"/>)", {}},
        {"an input method", R"(<pkg-info install-location="/Library/Input Methods"><bundle path="./Kana.app" id="com.example.foo"/></pkg-info>)",
         {QStringLiteral("/Library/Input Methods/Kana.app")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // An empty list is the answer for a refused row here, where distributionAppPaths gives no
        // value.
        EXPECT_EQ(PackageInspection::declaredBundlePaths(QString::fromUtf8(row.text), QStringLiteral("com.example.foo")), row.expected);
    }
}

TEST(UnpackerReplyTest, RootTakesAListingOnlyWhenEveryPathAndIndexIsOneItCanCheck)
{
    // A compromised unpacker may say anything: each of these lines alone makes the reply none.
    const QByteArray good = UnpackerReply::line({"component", "0", "/Applications", "1"})
                            + UnpackerReply::line({"entry", "0", "/Applications/Foo.app", "folder", "755", "1", ""})
                            + UnpackerReply::line({"application", "0", "/Applications/Foo.app", "0"})
                            + UnpackerReply::line({"file", "app0.info", "read"})
                            + UnpackerReply::line({"string", "app0.info", "CFBundleIdentifier", "com.example.foo"});
    // The reply is accepted whole before any row is tried, which shows that a later refusal is due
    // to the added line.
    const std::optional<PackageListing> listing = PackageListing::fromReply(good);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->applications.size(), 1);
    EXPECT_EQ(listing->applications.first().records.identifier, QStringLiteral("com.example.foo"));
    EXPECT_EQ(listing->components.first().entries, QStringList{QStringLiteral("/Applications/Foo.app")});
    struct Row
    {
        const char *name;
        QByteArray line;
    };
    // Each row breaks a single rule. Index 5 skips ahead, while the tree row uses the correct
    // index 1 and fails on its path alone. The mode 10755 has a bit above 07777 and is stopped at
    // parsing; set-user-ID modes such as 4755 do parse and are left to memberRefusal.
    const Row rows[] = {
        {"a relative entry", UnpackerReply::line({"entry", "0", "Applications/Evil.app", "folder", "755", "1", ""})},
        {"an entry without its kind", UnpackerReply::line({"entry", "0", "/Applications/Foo.app/x"})},
        {"a mode beyond the permission bits", UnpackerReply::line({"entry", "0", "/Applications/Foo.app/x", "file", "10755", "1", ""})},
        {"a file of no name", UnpackerReply::line({"entry", "0", "/Applications/Foo.app/x", "file", "644", "0", ""})},
        {"an entry climbing out", UnpackerReply::line({"entry", "0", "/Applications/../Library/LaunchDaemons/x.plist", "file", "644", "1", ""})},
        {"an entry of a component never listed", UnpackerReply::line({"entry", "1", "/Applications/Foo.app", "folder", "755", "1", ""})},
        {"a component out of order", UnpackerReply::line({"component", "5", "/Applications", "1"})},
        {"an application of a component never listed", UnpackerReply::line({"application", "1", "/Applications/Foo.app", "3"})},
        {"a tree outside the folder", UnpackerReply::line({"component", "1", "/Applications", "1", "../elsewhere"})},
        {"a second identifier for one file", UnpackerReply::line({"string", "app0.info", "CFBundleIdentifier", "com.example.other"})},
        {"a value of a file never read", UnpackerReply::line({"string", "app9.info", "CFBundleIdentifier", "com.example.foo"})},
        {"a field not encoded", "entry\t0\t/Applications/Foo.app\n"},
        {"a line without its end", UnpackerReply::line({"scripts"}).chopped(1)},
        {"a record root does not know", UnpackerReply::line({"installs-anything"})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // One bad line voids the whole reply, including the good lines before it; nothing is kept
        // in part.
        EXPECT_FALSE(PackageListing::fromReply(good + row.line));
    }
}

// Root judges each payload member by what the listing says it is, whatever the unpacker left
// out: only folders, plain files of one name and links that stay inside the application pass.
TEST(UnpackerReplyTest, RootRefusesEveryMemberThatIsNoPlainFolderFileOrLinkInsideTheApplication)
{
    // The defaults describe an ordinary member, with one name and no link target, so a row spells
    // out only what makes it unusual.
    const auto entry = [](const QByteArray &path, const QByteArray &kind, const QByteArray &mode, const QByteArray &names = "1",
                          const QByteArray &target = {}) {
        return UnpackerReply::line({"entry", "0", path, kind, mode, names, target});
    };
    // A payload that must pass, with links in it on purpose. Tool points to
    // Frameworks/Current/Foo; Current leads to ../MacOS, so the path ends at Contents/MacOS/Foo,
    // still inside the application. Refusing every link, or every "..", would fail here.
    const QByteArray plain = UnpackerReply::line({"component", "0", "/Applications", "1"}) + entry("/Applications", "folder", "775")
                             + entry("/Applications/Foo.app", "folder", "755") + entry("/Applications/Foo.app/Contents", "folder", "755")
                             + entry("/Applications/Foo.app/Contents/MacOS", "folder", "755")
                             + entry("/Applications/Foo.app/Contents/MacOS/Foo", "file", "755")
                             + entry("/Applications/Foo.app/Contents/Frameworks", "folder", "755")
                             + entry("/Applications/Foo.app/Contents/Frameworks/Current", "link", "755", "1", "../MacOS")
                             + entry("/Applications/Foo.app/Contents/Tool", "link", "755", "1", "Frameworks/Current/Foo");
    const QStringList applications{QStringLiteral("/Applications/Foo.app")};
    const std::optional<PackageListing> listing = PackageListing::fromReply(plain);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->memberRefusal(applications), std::nullopt);
    // Eight entries were written, and all of them are kept as members, the links included. Index 4
    // is the program file, whose text mode 755 is read as octal.
    ASSERT_EQ(listing->components.first().members.size(), 8);
    EXPECT_EQ(listing->components.first().members[4].mode, 0755u);

    const QByteArray inside = "/Applications/Foo.app/Contents/";
    struct Row
    {
        const char *name;
        QByteArray lines;
        QString refusal;
    };
    // Link targets are followed from the folder that holds the link: from Contents,
    // ../../../Library/LaunchDaemons climbs to / and ends outside. Up and Out show why links must
    // be resolved and not just shortened as text. Shortened, Up/../.. gives Foo.app, which looks
    // fine; but Up leads to Foo.app, so two more steps up reach /.
    const Row rows[] = {
        {"a character device", entry(inside + "null", "char", "666"), QStringLiteral("is no folder, file or link (char)")},
        {"a block device", entry(inside + "disk", "block", "660"), QStringLiteral("is no folder, file or link (block)")},
        {"a FIFO", entry(inside + "pipe", "fifo", "644"), QStringLiteral("is no folder, file or link (fifo)")},
        {"a socket", entry(inside + "socket", "socket", "755"), QStringLiteral("is no folder, file or link (socket)")},
        {"a set-user-ID file", entry(inside + "MacOS/helper", "file", "4755"), QStringLiteral("is set-user-ID, set-group-ID or sticky")},
        {"a set-group-ID folder", entry(inside + "Shared", "folder", "2775"), QStringLiteral("is set-user-ID, set-group-ID or sticky")},
        {"the same file under a second name", entry(inside + "MacOS/again", "hardlink", "4755", "1", "Applications/Foo.app/Contents/MacOS/Foo"),
         QStringLiteral("is a second name of a file")},
        {"a file that says it has two names", entry(inside + "MacOS/shared", "file", "755", "2"),
         QStringLiteral("is a file of more than one name")},
        {"a link to /etc", entry(inside + "Resources", "link", "755", "1", "/etc"), QStringLiteral("leads out of the application")},
        {"a link leading out with a file through it",
         entry(inside + "Resources", "link", "755", "1", "../../../Library/LaunchDaemons")
             + entry(inside + "Resources/com.evil.plist", "file", "644"),
         QStringLiteral("leads out of the application")},
        {"a file through a link that stays inside",
         entry(inside + "Resources", "link", "755", "1", "MacOS") + entry(inside + "Resources/extra", "file", "644"),
         QStringLiteral("below a link or a file")},
        {"a link out of the application that stays in the payload", entry(inside + "Other", "link", "755", "1", "../../Other.app"),
         QStringLiteral("leads out of the application")},
        {"a link through another that leads out",
         entry(inside + "Up", "link", "755", "1", "..") + entry(inside + "Out", "link", "755", "1", "Up/../.."),
         QStringLiteral("leads out of the application")},
        {"a link to an application folder itself", entry("/Applications/Bar.app", "link", "755", "1", "Foo.app"),
         QStringLiteral("leads out of the application")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<PackageListing> hostile = PackageListing::fromReply(plain + row.lines);
        // The reply itself is well formed, so parsing has to succeed and the refusal has to come
        // from memberRefusal.
        ASSERT_TRUE(hostile);
        const std::optional<QString> refusal = hostile->memberRefusal(applications);
        ASSERT_TRUE(refusal);
        // Comparing the reason as well keeps a row from passing because some other rule caught it.
        // The second name has mode 4755, for instance, yet is to be refused for being a second
        // name.
        EXPECT_TRUE(refusal->contains(row.refusal)) << refusal->toStdString();
    }
}

// Listing a package reads every byte of its payloads, and counts what it reads against the
// package's expansion bound as an unpacking counts what it writes: a payload of 4 GiB of zeros,
// itself about 4 MB, is refused at the bound, long before it has all been read.
TEST_F(PackageInspectionTest, AListingReadsNoMoreThanThePackagesExpansionBound)
{
    const QString pkg = m_root + QStringLiteral("/Zeros.pkg");
    // The documents are ordinary and the payload expands to 4ll << 30, or 4,294,967,296 bytes, so
    // its size is the only thing to object to.
    ASSERT_TRUE(test::writeArchive(
        pkg, test::ArchiveFormat::xar,
        {test::ArchiveMember::file("Distribution", R"(<installer-gui-script><choice id="a"><bundle path="Applications/Foo.app"/></choice></installer-gui-script>)"),
         test::ArchiveMember::folder("foo.pkg/"),
         test::ArchiveMember::file("foo.pkg/PackageInfo",
                                   R"(<pkg-info install-location="/Applications"><bundle path="./Foo.app" id="com.example.foo"/></pkg-info>)"),
         test::ArchiveMember::file("foo.pkg/Payload", test::cpioGzOfZeros("./Foo.app", "zeros", 4ll << 30))}));
    // The package has to stay small on disk, so that the bound is shown to apply to the expanded
    // bytes and not to the size of the file.
    ASSERT_LT(QFileInfo(pkg).size(), 5 * 1024 * 1024);
    const platform::OwnedFd fd(::open(QFile::encodeName(pkg).constData(), O_RDONLY | O_CLOEXEC));
    QElapsedTimer timer;
    timer.start();
    const platform::Result<PackageListing> listing =
        ConfinedUnpacker::listPackage(fd.fd, QStringLiteral("com.example.foo"), 64ll * 1024 * 1024, m_root, {});
    const qint64 took = timer.elapsed();
    // Reaching the bound is not an error of the call: the listing arrives and carries its refusal
    // as text, so both have to be checked before a package is accepted.
    ASSERT_TRUE(listing) << listing.error().message().toStdString();
    EXPECT_TRUE(listing->refusal.contains(QLatin1String("unpacks to more than"))) << listing->refusal.toStdString();
    // The time limit catches a reader that gives the right refusal only after expanding the whole
    // payload.
    EXPECT_LT(took, 8000) << "the listing read on past the bound";
}
