/*
 * Lays out bundles in a temporary folder and checks what Bundle says about them: identifiers,
 * versions, executable, resources and the raw Info.plist values. Most tests write a property list
 * and some small files, open the folder with Bundle::atPath() and compare the answers with paths
 * built by hand. Three layouts are covered, along with damaged or hostile contents, which must
 * give empty answers and not wrong ones. Two tests pin down when a dictionary is read again and
 * when a remembered one may be used. The main bundle is state shared by the whole process, so the
 * fixture resets it after each test.
 */
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

using purgo::platform::Bundle;
using purgo::platform::BundlePtr;
using purgo::platform::PropertyList;
using purgo::test::writeFile;

namespace {

// GoogleTest makes a new fixture for each test, so every test starts with an empty folder of its
// own, which is deleted along with the fixture.
class BundleTest : public ::testing::Test
{
protected:
    // The main bundle path outlives a test. Left set, it would name a deleted folder and break the
    // check that the main bundle defaults to the application's folder.
    void TearDown() override { Bundle::setMainBundlePath({}); }

    // Only puts the path together; nothing is created on disk.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Tests call this for bundles whose folders do not exist yet, so the write has to create them
    // too. A failed ASSERT leaves only this helper: the test itself goes on, and fails on its
    // later checks as well.
    void writeInfo(const QString &plistPath, const QVariantMap &info, PropertyList::Format format = PropertyList::Format::Xml)
    {
        ASSERT_TRUE(PropertyList::writeFile(plistPath, info, format).ok());
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(BundleTest, ReadsAStandardBundle)
{
    // Spaces, a dollar sign, quotes and letters beyond ASCII must come through unchanged, so the
    // name uses them all.
    const QString app = path(QStringLiteral("Tool $ 'Q' Ünï.app"));
    // Written in the binary format, while the other tests use the XML default, so both are read
    // through Bundle.
    writeInfo(app + QStringLiteral("/Contents/Info.plist"),
              {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.tool")},
               {QStringLiteral("CFBundleVersion"), QStringLiteral("412")},
               {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("4.1.2")},
               {QStringLiteral("CFBundleExecutable"), QStringLiteral("Tool")},
               {QStringLiteral("LSUIElement"), true}},
              PropertyList::Format::Binary);
    writeFile(app + QStringLiteral("/Contents/MacOS/Tool"), "#!");
    writeFile(app + QStringLiteral("/Contents/Resources/AppIcon.icns"), "icon");
    // The same file name is put in en.lproj and in Base.lproj, so the lookup has to choose;
    // Main.nib exists only in Base.lproj and shows the fallback.
    writeFile(app + QStringLiteral("/Contents/Resources/en.lproj/Localizable.strings"), "en");
    writeFile(app + QStringLiteral("/Contents/Resources/Base.lproj/Main.nib"), "nib");
    writeFile(app + QStringLiteral("/Contents/Resources/Base.lproj/Localizable.strings"), "base");
    writeFile(app + QStringLiteral("/Contents/Resources/Sounds/ding.aiff"), "snd");
    // Lies beside the bundle, three folders up from Contents/Resources. The climbing cases below
    // name a file that really exists, so an empty answer shows that the lookup refused it.
    writeFile(path(QStringLiteral("outside.txt")), "secret");

    const BundlePtr bundle = Bundle::atPath(app);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), app);
    EXPECT_EQ(bundle->infoPlistPath(), app + QStringLiteral("/Contents/Info.plist"));
    EXPECT_EQ(bundle->bundleIdentifier(), QStringLiteral("com.example.tool"));
    EXPECT_EQ(bundle->bundleVersion(), QStringLiteral("412"));
    EXPECT_EQ(bundle->shortVersionString(), QStringLiteral("4.1.2"));
    EXPECT_EQ(bundle->objectForInfoDictionaryKey(QStringLiteral("LSUIElement")), QVariant(true));
    // A missing key gives an invalid QVariant, which differs from a value that is present but
    // empty.
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey(QStringLiteral("Missing")).isValid());
    EXPECT_EQ(bundle->executablePath(), app + QStringLiteral("/Contents/MacOS/Tool"));
    EXPECT_EQ(bundle->resourcesPath(), app + QStringLiteral("/Contents/Resources"));

    const QString resources = app + QStringLiteral("/Contents/Resources/");
    // An empty `expected` means that the resource must not be found.
    struct Case
    {
        const char *name;
        QString resource;
        QString type;
        QString subdirectory;
        QString expected;
    };
    // A type may come with or without its dot, or be part of the name. An empty name finds nothing
    // even when the type would match. "." names a folder that exists and lies within the bundle,
    // so it has to be refused for not being a resource.
    const Case cases[] = {
        {"name and type", QStringLiteral("AppIcon"), QStringLiteral("icns"), {}, resources + QStringLiteral("AppIcon.icns")},
        {"type with a dot", QStringLiteral("AppIcon"), QStringLiteral(".icns"), {}, resources + QStringLiteral("AppIcon.icns")},
        {"whole file name", QStringLiteral("AppIcon.icns"), {}, {}, resources + QStringLiteral("AppIcon.icns")},
        {"en.lproj before Base.lproj", QStringLiteral("Localizable"), QStringLiteral("strings"), {},
         resources + QStringLiteral("en.lproj/Localizable.strings")},
        {"Base.lproj", QStringLiteral("Main"), QStringLiteral("nib"), {}, resources + QStringLiteral("Base.lproj/Main.nib")},
        {"subdirectory", QStringLiteral("ding"), QStringLiteral("aiff"), QStringLiteral("Sounds"),
         resources + QStringLiteral("Sounds/ding.aiff")},
        {"missing", QStringLiteral("Nope"), QStringLiteral("png"), {}, {}},
        {"wrong type", QStringLiteral("AppIcon"), QStringLiteral("png"), {}, {}},
        {"empty name", {}, QStringLiteral("icns"), {}, {}},
        {"climbs out of the bundle", QStringLiteral("../../../outside"), QStringLiteral("txt"), {}, {}},
        {"climbs out by subdirectory", QStringLiteral("outside"), QStringLiteral("txt"), QStringLiteral("../../.."), {}},
        {"names the resources folder itself", QStringLiteral("."), {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bundle->pathForResource(c.resource, c.type, c.subdirectory), c.expected);
    }
}

// In these two layouts there is no Contents folder, so the plist, the executable and the resources
// are each looked for elsewhere.
TEST_F(BundleTest, ReadsFrameworkStyleAndFlatBundles)
{
    const QString framework = path(QStringLiteral("Kit.framework"));
    writeInfo(framework + QStringLiteral("/Resources/Info.plist"),
              {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.kit")},
               {QStringLiteral("CFBundleExecutable"), QStringLiteral("Kit")}});
    writeFile(framework + QStringLiteral("/Resources/kit.png"), "png");
    const BundlePtr kit = Bundle::atPath(framework);
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->bundleIdentifier(), QStringLiteral("com.example.kit"));
    // The executable sits at the top of a framework, not in a MacOS folder. No such file was
    // written: the path is made from CFBundleExecutable without asking whether the file exists.
    EXPECT_EQ(kit->executablePath(), framework + QStringLiteral("/Kit"));
    EXPECT_EQ(kit->resourcesPath(), framework + QStringLiteral("/Resources"));
    EXPECT_EQ(kit->pathForResource(QStringLiteral("kit"), QStringLiteral("png")), framework + QStringLiteral("/Resources/kit.png"));

    const QString flat = path(QStringLiteral("Service.appex"));
    writeInfo(flat + QStringLiteral("/Info.plist"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.ext")},
                                                     {QStringLiteral("CFBundleExecutable"), QStringLiteral("Service")}});
    const BundlePtr ext = Bundle::atPath(flat);
    ASSERT_TRUE(ext);
    EXPECT_EQ(ext->bundleIdentifier(), QStringLiteral("com.example.ext"));
    EXPECT_EQ(ext->executablePath(), flat + QStringLiteral("/Service"));
    // In a flat bundle the resources folder is the bundle itself, which is why Info.plist can be
    // found as a resource below.
    EXPECT_EQ(ext->resourcesPath(), flat);
    EXPECT_EQ(ext->pathForResource(QStringLiteral("Info"), QStringLiteral("plist")), flat + QStringLiteral("/Info.plist"));
}

// Only a path that is not a folder gives no bundle. A folder with a missing or broken plist still
// gives one, whose answers are empty, so callers need to check both.
TEST_F(BundleTest, OddBundlesGiveEmptyAnswers)
{
    EXPECT_FALSE(Bundle::atPath(path(QStringLiteral("missing.app"))));
    EXPECT_FALSE(Bundle::atPath(QString()));
    writeFile(path(QStringLiteral("file.app")), "not a folder");
    EXPECT_FALSE(Bundle::atPath(path(QStringLiteral("file.app"))));

    // Contents exists, but without an Info.plist, so there is no plist path to report either.
    QDir().mkpath(path(QStringLiteral("Empty.app/Contents")));
    const BundlePtr empty = Bundle::atPath(path(QStringLiteral("Empty.app")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->infoDictionary().isEmpty());
    EXPECT_TRUE(empty->infoPlistPath().isEmpty());
    EXPECT_TRUE(empty->bundleIdentifier().isEmpty());
    EXPECT_TRUE(empty->executablePath().isEmpty());

    // The XML breaks off inside a key. What was read before the break is not handed out as a
    // partial dictionary.
    writeFile(path(QStringLiteral("Broken.app/Contents/Info.plist")), "<?xml version=\"1.0\"?><plist><dict><key>");
    const BundlePtr broken = Bundle::atPath(path(QStringLiteral("Broken.app")));
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->infoDictionary().isEmpty());

    // Well-formed, but each value is one that its accessor cannot use: a number, a list, and a
    // name that climbs out of Contents/MacOS.
    writeInfo(path(QStringLiteral("Typed.app/Contents/Info.plist")),
              {{QStringLiteral("CFBundleIdentifier"), qint64(5)},
               {QStringLiteral("CFBundleVersion"), QVariantList{QStringLiteral("1")}},
               {QStringLiteral("CFBundleExecutable"), QStringLiteral("../../../bin/sh")}});
    const BundlePtr typed = Bundle::atPath(path(QStringLiteral("Typed.app")));
    ASSERT_TRUE(typed);
    // Values of another type are not converted: the number 5 does not become "5", and the list's
    // single entry is not taken for the version.
    EXPECT_TRUE(typed->bundleIdentifier().isEmpty());
    EXPECT_TRUE(typed->bundleVersion().isEmpty());
    // A missing file is not the reason for the empty answer, since the framework's path above is
    // given without one. The climbing name itself is refused.
    EXPECT_TRUE(typed->executablePath().isEmpty());
    // The general lookup returns the value as stored, with its type, where the string accessor
    // above gave nothing.
    EXPECT_EQ(typed->objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")), QVariant(qint64(5)));
}

TEST_F(BundleTest, InfoDictionaryIsReadOnce)
{
    const QString app = path(QStringLiteral("Once.app"));
    writeInfo(app + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("first")}});
    const BundlePtr bundle = Bundle::atPath(app);
    ASSERT_TRUE(bundle);
    // This first question has to come before the rewrite, because it makes sure that the
    // dictionary has been read by then.
    EXPECT_EQ(bundle->bundleIdentifier(), QStringLiteral("first"));
    writeInfo(app + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("second")}});
    // The object keeps its answers for as long as it lives, even when the file changes. To see the
    // new contents a caller has to open the bundle again, as the next line does.
    EXPECT_EQ(bundle->bundleIdentifier(), QStringLiteral("first"));
    EXPECT_EQ(Bundle::atPath(app)->bundleIdentifier(), QStringLiteral("second"));
}

TEST_F(BundleTest, AnInfoPlistReadBeforeIsAnsweredOnlyWhileItIsTheSameFile)
{
    // Files last changed a while ago are remembered by identity: another bundle object finds
    // the same dictionary, a link pointed at another file or a file rewritten in place (same
    // size) is read anew.
    const QString a = path(QStringLiteral("a.plist"));
    const QString b = path(QStringLiteral("b.plist"));
    // The identifiers have the same length throughout this test, so the files are equal in size
    // and the size alone cannot tell them apart.
    writeInfo(a, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.aaaa")}});
    writeInfo(b, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.bbbb")}});
    // Lets the files grow old enough to be remembered. Without the wait they would count as just
    // changed, and the checks below would pass without the remembered answers being used.
    QThread::msleep(2100);
    const QString app = path(QStringLiteral("Linked.app"));
    const QString info = app + QStringLiteral("/Contents/Info.plist");
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents")));
    // The bundle's Info.plist is a link, so that the file behind an unchanged path can be swapped.
    ASSERT_TRUE(QFile::link(a, info));
    EXPECT_EQ(Bundle::atPath(app)->bundleIdentifier(), QStringLiteral("com.acme.aaaa"));
    // A second bundle object for the same file, which may now be answered from memory.
    EXPECT_EQ(Bundle::atPath(app)->bundleIdentifier(), QStringLiteral("com.acme.aaaa"));
    // Removes the link only; a.plist stays. The path is then the same as before but leads to
    // another file, so an answer remembered by path would be wrong.
    ASSERT_TRUE(QFile::remove(info));
    ASSERT_TRUE(QFile::link(b, info));
    EXPECT_EQ(Bundle::atPath(app)->bundleIdentifier(), QStringLiteral("com.acme.bbbb"));
    // Changes the file behind the link while the link itself stays as it was. The change has to be
    // noticed on the file that the link leads to.
    writeInfo(b, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.cccc")}});
    EXPECT_EQ(Bundle::atPath(app)->bundleIdentifier(), QStringLiteral("com.acme.cccc"));
}

TEST_F(BundleTest, ReadsRealInfoPlists)
{
    PURGO_REQUIRE_SAMPLES();
    const QString samples = purgo::test::samplesDir() + QStringLiteral("/info-plists/");
    struct Case
    {
        const char *sample;
        const char *identifier;
        const char *version;
        const char *shortVersion;
        const char *executable;
    };
    // The second sample still has its build placeholders, such as $(MARKETING_VERSION). They are
    // not expanded but returned as they are written.
    const Case cases[] = {
        {"binary-FMDB.framework-Info.plist", "org.cocoapods.FMDB", "1", "2.7.5", "FMDB"},
        {"maccy-Info.plist", "$(PRODUCT_BUNDLE_IDENTIFIER)", "$(CURRENT_PROJECT_VERSION)", "$(MARKETING_VERSION)",
         "$(EXECUTABLE_NAME)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sample);
        // The sample is linked into place, never copied.
        const QString app = path(QString::fromLatin1(c.sample) + QStringLiteral(".app"));
        ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents")));
        ASSERT_TRUE(QFile::link(samples + QLatin1String(c.sample), app + QStringLiteral("/Contents/Info.plist")));
        const BundlePtr bundle = Bundle::atPath(app);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->bundleIdentifier(), QString::fromUtf8(c.identifier));
        EXPECT_EQ(bundle->bundleVersion(), QString::fromUtf8(c.version));
        EXPECT_EQ(bundle->shortVersionString(), QString::fromUtf8(c.shortVersion));
        // The bundle holds nothing but the linked plist, so this path too is given for an
        // executable that does not exist.
        EXPECT_EQ(bundle->executablePath(), app + QStringLiteral("/Contents/MacOS/") + QString::fromUtf8(c.executable));
    }
    // Every sample gives a non-empty dictionary through a bundle.
    for (const QString &name : QDir(samples).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const QString app = path(QStringLiteral("all/") + name + QStringLiteral(".bundle"));
        ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents")));
        ASSERT_TRUE(QFile::link(samples + name, app + QStringLiteral("/Contents/Info.plist")));
        // Only asks for some content, so a sample added to the folder is covered without a row in
        // the table above.
        EXPECT_FALSE(Bundle::atPath(app)->infoDictionary().isEmpty());
    }
}

TEST_F(BundleTest, FindsTheMainBundle)
{
    struct Case
    {
        const char *executable;
        const char *bundle;
    };
    // A bundle is recognised only when the executable lies in a MacOS folder directly inside
    // Contents; having one of the two is not enough, and the executable's own folder is the
    // answer. For a helper nested in another app the innermost bundle counts.
    const Case cases[] = {
        {"/Applications/Purgo.app/Contents/MacOS/Purgo", "/Applications/Purgo.app"},
        {"/b/Purgo.app/Contents/Library/LoginItems/PurgoHelper.app/Contents/MacOS/PurgoHelper",
         "/b/Purgo.app/Contents/Library/LoginItems/PurgoHelper.app"},
        {"/usr/bin/tool", "/usr/bin"},
        {"/x/MacOS/tool", "/x/MacOS"},
        {"/x/Contents/bin/tool", "/x/Contents/bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(Bundle::bundlePathForExecutable(QString::fromUtf8(c.executable)), QString::fromUtf8(c.bundle));
    }

    // Holds only while no other main bundle path is set, which TearDown sees to for the tests
    // before this one.
    EXPECT_EQ(Bundle::mainBundle()->bundlePath(), QCoreApplication::applicationDirPath());
    // Repeated calls give the same object, not equal copies.
    EXPECT_EQ(Bundle::mainBundle(), Bundle::mainBundle());

    const QString app = path(QStringLiteral("Main.app"));
    writeInfo(app + QStringLiteral("/Contents/Info.plist"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.main")}});
    // The main bundle was already made by the calls above, so setting the path also has to replace
    // that object.
    Bundle::setMainBundlePath(app);
    EXPECT_EQ(Bundle::mainBundle()->bundlePath(), app);
    EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), QStringLiteral("com.example.main"));
}

// The dot in front is optional and case does not matter. The whole extension has to match: "apps"
// and "ap" are close to "app" but are refused, and a lone "." counts as no extension.
TEST(BundleExtensionsTest, KnowsPackageExtensions)
{
    for (const char *ext : {"app", ".app", "APP", "appex", "prefPane", "plugin", "bundle", "framework", "kext", "xpc",
                            "systemextension", "saver", "qlgenerator", "mdimporter"})
        EXPECT_TRUE(Bundle::isPackageExtension(QString::fromLatin1(ext))) << ext;
    for (const char *ext : {"", ".", "txt", "dmg", "pkg", "apps", "ap"})
        EXPECT_FALSE(Bundle::isPackageExtension(QString::fromLatin1(ext))) << ext;
}
