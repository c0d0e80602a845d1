/*
 * Checks which paths count as application folders and how the outermost bundle around a path is
 * found, comparing the directory utilities with the file-layer callers that have to give the same
 * answers. The tests run on a temporary tree that mixes real bundles with a link, a plain file and
 * misleading names. The file layer and the skip list take their application test from a
 * process-wide setting, so a test that installs one changes later results until it is removed
 * again.
 */
#include "engine/apps/ApplicationDirectoryHooks.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileLayerServices.h"
#include "engine/files/SharedSkipList.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/StringExtensions.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace purgo;

namespace {

class ApplicationDirectoryUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // mkpath creates the bundle folders on the way. The set covers an application nested in
        // another, upper-case suffixes, a kernel extension inside a kernel extension, and a name
        // that merely contains ".app" in the middle.
        for (const char *folder : {"/Applications/Foo.app/Contents/MacOS",
                                   "/Applications/Outer.app/Contents/Library/LoginItems/Inner.app/Contents/MacOS",
                                   "/Applications/UPPER.APP/Contents", "/Library/PreferencePanes/Sync.PREFPANE/Contents",
                                   "/Library/Extensions/A.kext/Contents/PlugIns/B.kext", "/Plain/Folder.app.d/x"})
            ASSERT_TRUE(QDir().mkpath(p(folder)));
        test::writeFile(p("/Applications/Foo.app/Contents/MacOS/foo"), "#!/bin/sh\n");
        test::writeFile(p("/Applications/Fake.app"), "a file, not a bundle");
        // The link leads to a real bundle, so when it is rejected the reason can only be that it
        // is a link.
        ASSERT_TRUE(QFile::link(p("/Applications/Foo.app"), p("/Applications/Link.app")));
    }
    void TearDown() override
    {
        // These settings and the shared flag outlive the test object; without this, the test that
        // installs its own hook would decide the results of whichever test runs next.
        FileLayerServices::setApplicationTest({});
        SharedSkipList::setApplicationTest({});
        SharedSkipList::shared().reset();
    }

    QString p(const char *relative) const { return m_dir.path() + QString::fromUtf8(relative); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ApplicationDirectoryUtilsTest, ApplicationsAreRealFoldersNamedApp)
{
    struct Row
    {
        const char *path;
        bool expected;
    };
    // The suffix is compared without regard to case and a trailing slash is tolerated, but the
    // path itself has to be an existing folder: Fake.app is a file and Missing.app does not exist.
    const Row rows[] = {{"/Applications/Foo.app", true},
                        {"/Applications/Foo.app/", true},
                        {"/Applications/UPPER.APP", true},
                        {"/Applications/Link.app", false},
                        {"/Applications/Fake.app", false},
                        {"/Applications/Missing.app", false},
                        {"/Plain/Folder.app.d", false},
                        {"/Library/PreferencePanes/Sync.PREFPANE", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        // The path, URL and file-layer entry points are asked the same question for each row, so a
        // rule changed in one of them alone fails here.
        EXPECT_EQ(ApplicationDirectoryUtils::isApplicationAtPath(p(row.path)), row.expected);
        EXPECT_EQ(ApplicationDirectoryUtils::isApplicationAtURL(QUrl::fromLocalFile(p(row.path))), row.expected);
        EXPECT_EQ(FileLayerServices::isApplicationFolder(p(row.path)), row.expected);
    }
    // A null path, an empty URL and a URL that is not a local file all give false, even when the
    // last component ends in ".app".
    EXPECT_FALSE(ApplicationDirectoryUtils::isApplicationAtPath(QString()));
    EXPECT_FALSE(ApplicationDirectoryUtils::isApplicationAtURL(QUrl()));
    EXPECT_FALSE(ApplicationDirectoryUtils::isApplicationAtURL(QUrl("https://example.com/Foo.app")));
}

TEST_F(ApplicationDirectoryUtilsTest, EnclosingBundleThroughEveryCaller)
{
    struct Row
    {
        const char *path;
        const char *application; // outermost enclosing application, "" for none
        const char *bundle;      // the same, preference panes and kernel extensions included
    };
    // The search starts above the parent of the given path. For Foo.app/Contents/Info.plist the
    // parent is Contents, so Foo.app is tested and found; for Foo.app/Contents the parent is
    // Foo.app itself, so testing begins at Applications and finds nothing.
    const Row rows[] = {
        {"/Applications/Foo.app/Contents/Info.plist", "/Applications/Foo.app", "/Applications/Foo.app"},
        {"/Applications/Foo.app/Contents/MacOS/foo", "/Applications/Foo.app", "/Applications/Foo.app"},
        {"/Applications/Foo.app/Contents", "", ""},
        {"/Applications/Foo.app", "", ""},
        {"/Applications/Outer.app/Contents/Library/LoginItems/Inner.app/Contents/MacOS", "/Applications/Outer.app",
         "/Applications/Outer.app"},
        {"/Applications/UPPER.APP/Contents/x", "/Applications/UPPER.APP", "/Applications/UPPER.APP"},
        {"/Applications/Link.app/Contents/Info.plist", "", ""},
        {"/Applications/Fake.app/x/y", "", ""},
        {"/Library/PreferencePanes/Sync.PREFPANE/Contents/Info.plist", "", "/Library/PreferencePanes/Sync.PREFPANE"},
        {"/Library/PreferencePanes/Sync.PREFPANE/Contents", "", ""},
        {"/Library/Extensions/A.kext/Contents/PlugIns/B.kext", "", "/Library/Extensions/A.kext"},
        {"/Plain/Folder.app.d/x/y", "", ""},
    };
    // Turns the "" of a row into nullopt and anything else into a path inside the temporary tree.
    auto expected = [&](const char *relative) {
        return *relative ? std::optional<QString>(p(relative)) : std::nullopt;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const QString path = p(row.path);
        EXPECT_EQ(ApplicationDirectoryUtils::parentAppPathForPath(path), expected(row.application));
        EXPECT_EQ(ApplicationDirectoryUtils::parentBundlePathForPath(path), expected(row.bundle));
        EXPECT_EQ(BundleDepFileItem::parentBundlePathForPath(path), expected(row.bundle));
        EXPECT_EQ(StringParentFolder::parentBundlePath(path), expected(row.bundle));
    }
    // Too few components: nothing is tested at all.
    int asked = 0;
    // Accepts whatever it is asked about, so the result shows which path was tested first and the
    // counter shows how many were.
    auto counting = [&](const QString &) { ++asked; return true; };
    EXPECT_EQ(ApplicationDirectoryUtils::parentAppPathForPath("/a", counting), std::nullopt);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ApplicationDirectoryUtils::parentAppPathForPath("/a/b", counting), std::optional<QString>("/"));
    EXPECT_EQ(asked, 1) << "only the root is above the parent of a two-level path";
}

TEST_F(ApplicationDirectoryUtilsTest, AnInstalledTestDecidesForTheFileLayer)
{
    // File items ask the installed test: a test that knows no application finds no parent.
    FileLayerServices::setApplicationTest([](const QString &) { return false; });
    const QString executable = p("/Applications/Foo.app/Contents/MacOS/foo");
    EXPECT_EQ(BundleDepFileItem::parentBundlePathForPath(executable), std::nullopt);
    // The utilities look at the disk themselves and do not consult the installed test, so they
    // still find Foo.app.
    EXPECT_EQ(ApplicationDirectoryUtils::parentAppPathForPath(executable), std::optional<QString>(p("/Applications/Foo.app")));

    // Start-up installs the utilities for the file layer and the skipped-applications flag: a
    // plain folder named ".app" is an application, a link or a file is not.
    installApplicationDirectoryUtils();
    EXPECT_EQ(BundleDepFileItem::parentBundlePathForPath(executable), std::optional<QString>(p("/Applications/Foo.app")));
    EXPECT_FALSE(FileLayerServices::isApplicationAtPath(p("/Applications/Link.app")));
    // Clears what earlier calls may have raised, so the flag reflects only the two reports that
    // follow: first the link, which must leave it down, then the real folder.
    SharedSkipList::shared().reset();
    SharedSkipList::shared().onSkippedWithPath(p("/Applications/Link.app"));
    EXPECT_FALSE(SharedSkipList::shared().hasSkippedApps());
    SharedSkipList::shared().onSkippedWithPath(p("/Applications/Foo.app"));
    EXPECT_TRUE(SharedSkipList::shared().hasSkippedApps());
}
