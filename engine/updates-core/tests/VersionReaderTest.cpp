/*
 * Pins how an application's installed version and build are read from its Info.plist and tidied
 * into an AppVersion. Most tests are tables whose rows go through read(), which writes a new
 * bundle for each and runs the reader on it. Two applications follow rules tied to their bundle
 * identifier. One of them takes its version from a module cache file, whose reader is tested
 * separately with malformed, oversized and missing files and with a pipe.
 */
#include "engine/updates-core/UpdaterAppVersionReader.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>

namespace purgo {
namespace {

using test::UpdatesFixture;

class VersionReaderTest : public UpdatesFixture
{
protected:
    // The cache argument supplies the version that would come from the module cache; left out, the
    // reader receives an empty function.
    std::optional<AppVersion> read(const QVariantMap &info, const std::function<std::optional<QString>()> &cache = {})
    {
        // The counter gives every call a bundle of its own, App1.app, App2.app and so on, so no
        // case can see the plist of an earlier one.
        const QString path = makeBundle(QStringLiteral("App%1.app").arg(++m_count), info);
        return UpdaterAppVersionReader::installedVersion(platform::Bundle(path), cache);
    }
    int m_count = 0;
};

TEST_F(VersionReaderTest, NormalisesVendorVersionTexts)
{
    struct Row
    {
        const char *shortVersion; // UTF-8; nullptr: no key
        // A QVariant and not a text, so that a row can hold a number as its build. 300 beside
        // version 3.0 leaves the build empty, and 7 with no short version gives no result at all.
        QVariant build;           // invalid: no key
        std::optional<AppVersion> expected;
    };
    // A lower-case v in front is dropped, and a bracket holding one number wins over the stated
    // build: 1.2.3 (456) with build 99 gives 456. In 3.1 (5, 2024) the bracket goes but build 310
    // stays. A suffix is split off only when both keys hold the same text, so 1.2-3 twice gives
    // 1.2 and 3, while 1.2-3 with build 100 is left alone. Non-breaking and ideographic spaces
    // count as spaces.
    const Row rows[] = {
        {"1.4", QVariant(), AppVersion{"1.4", ""}},
        // Only the build stated: it is the version too.
        {nullptr, "5", AppVersion{"5", "5"}},
        {nullptr, "2.1.0", AppVersion{"2.1.0", "2.1.0"}},
        {nullptr, "2.5.1-1234", AppVersion{"2.5.1", "1234"}},
        {nullptr, " ", std::nullopt},
        {nullptr, 7, std::nullopt},
        {nullptr, QVariant(), std::nullopt},
        {"v1.4", "14", AppVersion{"1.4", "14"}},
        {"version 1.4", "x", AppVersion{"ersion 1.4", "x"}}, // only the first character goes
        {"Version 1.4", "x", AppVersion{"Version 1.4", "x"}},
        {"1.2.3 (456)", "99", AppVersion{"1.2.3", "456"}},
        {"Version 2.0 (Build 77)", "99", AppVersion{"2.0", "77"}},
        {"3.1 (5, 2024)", "310", AppVersion{"3.1", "310"}},
        {"2.0 (abc)", "200", AppVersion{"2.0", "200"}},
        {"2.0 (1 2)", "200", AppVersion{"2.0", "200"}},
        {"Versi\u00F3n\u00A01.2 (compilaci\u00F3n\u30007)", "1", AppVersion{"1.2", "7"}},
        {"1.2-3", "1.2-3", AppVersion{"1.2", "3"}},
        {"1.2-3", "100", AppVersion{"1.2-3", "100"}},
        {"2.5.1-1234", "2.5.1-1234", AppVersion{"2.5.1", "1234"}},
        {"4.0+beta-3", "4.0+beta-3", AppVersion{"4.0+beta", "3"}},
        {"4.0+17", "4.0+17", AppVersion{"4.0", "17"}},
        {"1.0_rc", "1.0_rc", AppVersion{"1.0", "1.0_rc"}},
        {"1.0-rc-b7", "1.0-rc-b7", AppVersion{"1.0", "b7"}},
        {"1.0 (2", "1.0 (2", AppVersion{"1.0 (2", "1.0 (2"}},
        {"1.0) (2", "1.0) (2", AppVersion{"1.0) (2", "1.0) (2"}},
        {"1.0) (2-7", "1.0) (2-7", AppVersion{"1.0) (2", "7"}},
        {"3.0", 300, AppVersion{"3.0", ""}}, // a build that is no text is no build
        {"", "", AppVersion{"", ""}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shortVersion ? row.shortVersion : "(none)");
        // Always present, because without an identifier the reader returns nothing and the row
        // would test the wrong thing.
        QVariantMap info{{"CFBundleIdentifier", "com.example.tool"}};
        if (row.shortVersion)
            info.insert(QStringLiteral("CFBundleShortVersionString"), QString::fromUtf8(row.shortVersion));
        // An invalid value leaves the key out, which is a different case from a key with an empty
        // text.
        if (row.build.isValid())
            info.insert(QStringLiteral("CFBundleVersion"), row.build);
        const std::optional<AppVersion> version = read(info);
        // Ends the test on a mismatch, so the block below can dereference both sides.
        ASSERT_EQ(version.has_value(), row.expected.has_value());
        if (version) {
            EXPECT_EQ(version->version, row.expected->version);
            EXPECT_EQ(version->build, row.expected->build);
        }
    }
}

TEST_F(VersionReaderTest, NothingWithoutInfoIdentifierOrTextVersion)
{
    EXPECT_EQ(read({}), std::nullopt);
    EXPECT_EQ(read({{"CFBundleShortVersionString", "1.0"}}), std::nullopt);
    // A version stored as a number is not accepted as a text, even with the identifier in place.
    EXPECT_EQ(read({{"CFBundleIdentifier", "com.example.x"}, {"CFBundleShortVersionString", 1}}), std::nullopt);
    // The bundle folder exists but has no Info.plist, unlike the first case, where the plist is
    // there and empty.
    const QString noPlist = m_root + QStringLiteral("/Applications/Bare.app");
    ASSERT_TRUE(QDir().mkpath(noPlist + QStringLiteral("/Contents")));
    EXPECT_EQ(UpdaterAppVersionReader::installedVersion(platform::Bundle(noPlist)), std::nullopt);
}

TEST_F(VersionReaderTest, ReadsTheInfoPlistAsItIsNow)
{
    const QString path = makeApp(QStringLiteral("Live.app"), QStringLiteral("com.example.live"), QStringLiteral("1.0"),
                                 QStringLiteral("10"));
    const platform::Bundle bundle(path);
    // Makes the bundle object read and keep 1.0 before the file changes. Without this, a first
    // read after the change would return 2.0 too and the test would prove nothing.
    ASSERT_EQ(bundle.shortVersionString(), QStringLiteral("1.0")); // the bundle object keeps what it read
    makeApp(QStringLiteral("Live.app"), QStringLiteral("com.example.live"), QStringLiteral("2.0"), QStringLiteral("20"));
    EXPECT_EQ(UpdaterAppVersionReader::installedVersion(bundle), (AppVersion{"2.0", "20"}));
}

TEST_F(VersionReaderTest, TwoApplicationsAreReadTheirOwnWay)
{
    // Wraps a fixed value, or none, in the kind of function the reader asks for the cached
    // version.
    const auto cache = [](std::optional<QString> value) { return [value] { return value; }; };
    struct Row
    {
        const char *identifier;
        const char *shortVersion;
        std::optional<QString> cached;
        AppVersion expected;
    };
    // R's version is taken from a text like R 4.3.2 GUI 1.80; anything else stays whole, even
    // 4.3.2 (8160), which the general rules would split. The HALion identifier must match exactly:
    // with an X added, the cached 3.5.1 is ignored and 3.0 (1) is split into 3.0 and 1.
    const Row rows[] = {
        {"org.R-project.R", "R 4.3.2 GUI 1.80", std::nullopt, {"4.3.2", "8160"}},
        {"org.R-project.R", "4.3.2 (8160)", std::nullopt, {"4.3.2 (8160)", "8160"}}, // no other rule applies
        {"org.R-project.R", "R 4.3 GUI", std::nullopt, {"R 4.3 GUI", "8160"}},
        {"com.steinberg.vst3.HALionSonicStandalone", "3.0 (1)", QStringLiteral("3.5.1"), {"3.5.1", "8160"}},
        {"com.steinberg.vst3.HALionSonicStandalone", "3.0 (1)", std::nullopt, {"3.0 (1)", "8160"}},
        {"com.steinberg.vst3.HALionSonicStandaloneX", "3.0 (1)", QStringLiteral("3.5.1"), {"3.0", "1"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.identifier) + " " + row.shortVersion);
        const std::optional<AppVersion> version =
            read({{"CFBundleIdentifier", row.identifier}, {"CFBundleShortVersionString", row.shortVersion}, {"CFBundleVersion", "8160"}},
                 cache(row.cached));
        ASSERT_TRUE(version);
        EXPECT_EQ(version->version, row.expected.version);
        EXPECT_EQ(version->build, row.expected.build);
    }
}

// The module cache is read by the one strict XML reader: a cache it refuses gives no version.
TEST_F(VersionReaderTest, AModuleCacheThatIsNotStrictlyWellFormedGivesNoVersion)
{
    // The two markers stand in an attribute value and in element text, both away from the version,
    // so the expected 3.5.1 does not depend on them.
    const QByteArray valid = "<?xml version=\"1.0\"?>\n<root><list><item><string name=\"Group\" value=\"Components/HALion Sonic\"/>"
                             "<string name=\"Comment\" value=\"@ATTR@\"/><string name=\"BundleVersion\" value=\"3.5.1\"/>"
                             "<note>@TEXT@</note></item></list></root>";
    const QString path = m_dir.filePath(QStringLiteral("Module Cache.xml"));
    // True means that the document was accepted and its version found; a refused cache gives
    // nullopt, which compares unequal.
    test::expectReadsXmlStrictly(valid, [&path](const QByteArray &bytes) {
        test::writeFile(path, bytes);
        return UpdaterAppVersionReader::halionModuleCacheVersion(path) == QStringLiteral("3.5.1");
    });
}

TEST_F(VersionReaderTest, ModuleCacheIsReadWithoutEntitiesAndWithinItsSize)
{
    // The first item is a decoy with version 1.0 in another group. In the second, the version sits
    // one level deeper and before the Group element, so the reader can rely neither on order nor
    // on direct children.
    const QString good = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<root><list>"
        "<item><string name=\"Group\" value=\"Components/Other\"/><string name=\"BundleVersion\" value=\"1.0\"/></item>"
        "<item><obj><string name=\"BundleVersion\" value=\"3.5.1\"/></obj>"
        "<string name=\"Group\" value=\"Components/HALion Sonic\"/></item>"
        "</list></root>");
    struct Row
    {
        const char *what;
        QByteArray document;
        std::optional<QString> expected;
    };
    const Row rows[] = {
        {"the element of the group", good.toUtf8(), QStringLiteral("3.5.1")},
        {"no such group",
         "<root><item><string name=\"Group\" value=\"Components/Other\"/><string name=\"BundleVersion\" value=\"1\"/></item></root>",
         std::nullopt},
        {"no version element", "<root><item><string name=\"Group\" value=\"Components/HALion Sonic\"/></item></root>",
         std::nullopt},
        {"no value attribute",
         "<root><item><string name=\"Group\" value=\"Components/HALion Sonic\"/><string name=\"BundleVersion\"/></item></root>",
         std::nullopt},
        {"not well-formed", "<root><item>", std::nullopt},
        {"entities of its own refuse the cache",
         "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY v \"9.9\"><!ENTITY f SYSTEM \"file:///etc/hostname\">]>"
         "<root><item><string name=\"Group\" value=\"Components/HALion Sonic\"/><string name=\"BundleVersion\" value=\"&v;&f;\"/></item></root>",
         std::nullopt},
    };
    const QString path = m_dir.filePath(QStringLiteral("Module Cache.xml"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        test::writeFile(path, row.document);
        EXPECT_EQ(UpdaterAppVersionReader::halionModuleCacheVersion(path), row.expected);
    }
    EXPECT_EQ(UpdaterAppVersionReader::halionModuleCacheVersion(m_dir.filePath(QStringLiteral("missing.xml"))), std::nullopt);

    // A cache beyond the size limit is not parsed at all; one at the limit is.
    const auto padded = [&](qint64 size) {
        QByteArray document = good.toUtf8();
        // The padding goes between the XML declaration and the root element, where white space is
        // allowed. In front of the declaration it would make the document malformed, and the size
        // would no longer be the reason for a refusal.
        document.insert(document.indexOf("<root>"), QByteArray(size - document.size(), ' '));
        return document;
    };
    // One byte over the limit is refused and exactly the limit is read, which fixes the comparison
    // on both sides.
    test::writeFile(path, padded(UpdaterAppVersionReader::MaxModuleCacheBytes + 1));
    EXPECT_EQ(UpdaterAppVersionReader::halionModuleCacheVersion(path), std::nullopt);
    test::writeFile(path, padded(UpdaterAppVersionReader::MaxModuleCacheBytes));
    EXPECT_EQ(UpdaterAppVersionReader::halionModuleCacheVersion(path), QStringLiteral("3.5.1"));

    // A pipe in the cache's place is refused at once instead of blocking the reader.
    ASSERT_TRUE(QFile::remove(path));
    // Nobody opens the pipe for writing, so a plain blocking open for reading would hang here
    // forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(UpdaterAppVersionReader::halionModuleCacheVersion(path), std::nullopt);
    ASSERT_TRUE(QFile::remove(path));

    // A small cache is read in a few megabytes: the read takes what the file holds, not the limit.
    test::writeFile(path, good.toUtf8());
    const int status = test::runWithinAddressSpace(4 * 1024 * 1024, [&] {
        return UpdaterAppVersionReader::halionModuleCacheVersion(path) == QStringLiteral("3.5.1");
    });
    // Negative means the ceiling could not be applied. The skip has to come first, since the check
    // below would count that as a failure.
    if (status < 0)
        GTEST_SKIP() << "no ceiling on the address space under a sanitizer";
    EXPECT_EQ(status, 0) << "1: wrong answer, 2: out of memory, 3: died";
}

TEST_F(VersionReaderTest, SampleInfoPlistServesThroughALinkedBundle)
{
    PURGO_REQUIRE_SAMPLES();
    const QString path = makeBundleLinkedTo(QStringLiteral("Photo Booth.app"),
                                            test::samplesDir() + QStringLiteral("/info-plists/osquery-test_info.PhotoBooth.Info.plist"));
    // The plist is reached through a symbolic link, so the reader must follow it and still treat
    // the linking folder as the bundle.
    EXPECT_EQ(UpdaterAppVersionReader::installedVersion(platform::Bundle(path)), (AppVersion{"6.0", "517"}));
}

} // namespace
} // namespace purgo
