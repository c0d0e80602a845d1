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

class PackageInspectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = QDir(m_dir.path()).canonicalPath();
        m_home = m_root + QStringLiteral("/Users/ann");
        QDir().mkpath(m_home);
        platform::SystemRoot::set(m_root, m_home);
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
        const platform::OwnedFd fd(::open(QFile::encodeName(pkg).constData(), O_RDONLY | O_CLOEXEC));
        const platform::Result<PackageListing> listing =
            ConfinedUnpacker::listPackage(fd.fd, QStringLiteral("com.example.foo"), 64ll * 1024 * 1024, m_root, {});
        EXPECT_TRUE(listing) << listing.error().message().toStdString();
        if (!listing)
            return {};
        const std::optional<QSet<QString>> named =
            listing->distributionRead
                ? PackageInspection::appPathsFrom(PackageInspection::DistributionPaths{listing->distributionPaths, listing->customLocation}, m_folders)
                : std::nullopt;
        return PackageInspection::expectedAppPaths(named, displayName, old);
    }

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
        {"custom location with a slash", R"(<pkg-ref customLocation="/Applications/Tools/"/><bundle path="Foo.app"/>)", {QStringLiteral("/Applications/Tools/Foo.app")}},
        {"first custom location wins", R"(<pkg-ref customLocation="/Applications/A"/><pkg-ref customLocation="/Applications/B"/><bundle path="Foo.app"/>)",
         {QStringLiteral("/Applications/A/Foo.app")}},
        {"not an application", R"(<bundle path="Foo.plugin"/>)", {}},
        {"dot dot out", R"(<bundle path="/Applications/../etc/Evil.app"/>)", {}},
        {"dot dot inside", R"(<bundle path="/Applications/x/../Foo.app"/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"nested application", R"(<bundle path="Foo.app"/><bundle path="Foo.app/Contents/Helper.app"/>)", {QStringLiteral("/Applications/Foo.app")}},
        {"the folder itself", R"(<bundle path="/Applications/.app"/>)", {QStringLiteral("/Applications/.app")}},
        {"sibling folder", R"(<bundle path="/Applications-other/Foo.app"/>)", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const std::optional<QSet<QString>> paths = PackageInspection::distributionAppPaths(
            QStringLiteral("<installer-gui-script>%1</installer-gui-script>").arg(QString::fromUtf8(row.text)), m_folders);
        if (row.expected.isEmpty())
            EXPECT_FALSE(paths.has_value());
        else
            EXPECT_EQ(paths, under(row.expected));
    }
    // The user's own Applications folder counts as well.
    EXPECT_EQ(PackageInspection::distributionAppPaths(QStringLiteral("<choice><bundle path=\"%1/Applications/Mine.app\"/></choice>").arg(m_home), m_folders),
              (QSet<QString>{m_home + QStringLiteral("/Applications/Mine.app")}));
}

TEST_F(PackageInspectionTest, PackagesAndTheFallbackCandidate)
{
    const QString pkg = m_root + QStringLiteral("/Foo.pkg");
    ASSERT_TRUE(test::writeArchive(pkg, test::ArchiveFormat::xar,
                                   {test::ArchiveMember::file("Distribution", R"(<choice><pkg-ref/><bundle path="Applications/Foo.app"/></choice>)"),
                                    test::ArchiveMember::file("foo.pkg/PackageInfo", "<pkg-info/>")}));
    EXPECT_EQ(expectedOf(pkg, std::nullopt, m_root + QStringLiteral("/Applications/Foo.app")), under({QStringLiteral("/Applications/Foo.app")}));

    // No Distribution: the candidate by display name, when it exists now.
    const QString bare = m_root + QStringLiteral("/Bare.pkg");
    ASSERT_TRUE(test::writeArchive(bare, test::ArchiveFormat::xar, {test::ArchiveMember::file("PackageInfo", "<pkg-info/>")}));
    const QString old = m_home + QStringLiteral("/Applications/Old.app");
    EXPECT_TRUE(expectedOf(bare, QStringLiteral("Foo.app"), old).isEmpty());
    QDir().mkpath(m_root + QStringLiteral("/Applications/Foo.app"));
    EXPECT_EQ(expectedOf(bare, QStringLiteral("Foo.app"), old), under({QStringLiteral("/Applications/Foo.app")}));
    QDir().mkpath(m_root + QStringLiteral("/Applications/Old.app"));
    EXPECT_EQ(expectedOf(bare, std::nullopt, old), under({QStringLiteral("/Applications/Old.app")}));
}

TEST_F(PackageInspectionTest, DisplayNames)
{
    const QString app = m_root + QStringLiteral("/Applications/Foo.app");
    test::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleDisplayName</key><integer>3</integer>"
                    "<key>CFBundleName</key><string>Bar</string></dict></plist>");
    QDir().mkpath(m_root + QStringLiteral("/Applications/Unnamed.app/Contents"));
    const platform::OwnedFd named(::open(QFile::encodeName(app).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const platform::OwnedFd unnamed(
        ::open(QFile::encodeName(m_root + QStringLiteral("/Applications/Unnamed.app")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    const QByteArray distribution = R"(<?xml version="1.0" encoding="utf-8"?>
<installer-gui-script minSpecVersion="1">
    <title>@TEXT@</title>
    <pkg-ref id="com.example.foo">#foo.pkg</pkg-ref>
    <choice id="foo" title="@ATTR@"><bundle path="Applications/Foo.app"/></choice>
</installer-gui-script>
)";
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

    const QByteArray plainDistribution = test::xmlWith(distribution, "Foo");
    EXPECT_EQ(PackageInspection::distributionRefusal(QString::fromUtf8(plainDistribution), components), std::nullopt);
    EXPECT_EQ(distributionPaths(plainDistribution), QStringList{QStringLiteral("Applications/Foo.app")});
    EXPECT_EQ(bundlePaths(test::xmlWith(packageInfo, "x")), QStringList{QStringLiteral("/Applications/Foox.app")});

    for (const test::HostileXml &c : test::hostileXmlVariants(distribution, "Foo")) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(PackageInspection::distributionRefusal(QString::fromUtf8(c.document), components), std::nullopt);
        EXPECT_TRUE(distributionPaths(c.document).isEmpty());
    }
    for (const test::HostileXml &c : test::hostileXmlVariants(packageInfo)) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(bundlePaths(c.document).isEmpty());
        EXPECT_EQ(PackageInspection::packageInfoInstallLocation(QString::fromUtf8(c.document)), std::nullopt);
        EXPECT_TRUE(PackageInspection::namesScripts(QString::fromUtf8(c.document)));
    }

    // The choice of the package's own shape carries the attributes (the installer reads them all).
    QByteArray many = test::xmlWith(distribution, "Foo");
    QByteArray attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    many.insert(many.indexOf("<choice id=\"foo\"") + 7, attributes);
    ASSERT_GT(many.size(), 1000 * 1000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(PackageInspection::distributionRefusal(QString::fromUtf8(many), components), std::nullopt);
    EXPECT_EQ(distributionPaths(many), QStringList{QStringLiteral("Applications/Foo.app")});
    EXPECT_LT(clock.elapsed(), test::ManyAttributesBoundMs);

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
        {"an input method", R"(<pkg-info install-location="/Library/Input Methods"><bundle path="./Kana.app" id="com.example.foo"/></pkg-info>)",
         {QStringLiteral("/Library/Input Methods/Kana.app")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(PackageInspection::declaredBundlePaths(QString::fromUtf8(row.text), QStringLiteral("com.example.foo")), row.expected);
    }
}

TEST(UnpackerReplyTest, RootTakesAListingOnlyWhenEveryPathAndIndexIsOneItCanCheck)
{
    // A compromised unpacker may say anything: each of these lines alone makes the reply none.
    const QByteArray good = UnpackerReply::line({"component", "0", "/Applications", "1"})
                            + UnpackerReply::line({"entry", "0", "/Applications/Foo.app"})
                            + UnpackerReply::line({"application", "0", "/Applications/Foo.app", "0"})
                            + UnpackerReply::line({"file", "app0.info", "read"})
                            + UnpackerReply::line({"string", "app0.info", "CFBundleIdentifier", "com.example.foo"});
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
    const Row rows[] = {
        {"a relative entry", UnpackerReply::line({"entry", "0", "Applications/Evil.app"})},
        {"an entry climbing out", UnpackerReply::line({"entry", "0", "/Applications/../Library/LaunchDaemons/x.plist"})},
        {"an entry of a component never listed", UnpackerReply::line({"entry", "1", "/Applications/Foo.app"})},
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
        EXPECT_FALSE(PackageListing::fromReply(good + row.line));
    }
}
