/*
 * Checks that a resource bundle is picked from an ordered list of folders, that pictures are read
 * out of it by name, and that the default list starts at the running program's own resources. Two
 * tests build small bundles in a temporary folder, one looks into the built application, and the
 * last points the process at a made-up main bundle for a moment.
 */
#include "toolkit/cocoa/PackageBundle.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

using namespace purgo;

namespace {

const QByteArray Svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"10\">"
                       "<rect width=\"12\" height=\"10\" fill=\"#ff0000\"/></svg>";

// The marker becomes the bundle identifier: bundles made in several folders share one name, and
// the identifier tells which of them was found.
QString makeResourceBundle(const QString &folder, const QByteArray &marker)
{
    const QString bundle = folder + QLatin1Char('/') + VOVevezEreziviBundle::bundleName();
    purgo::test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
                               + marker + "</string></dict></plist>");
    purgo::test::writeFile(bundle + QStringLiteral("/Contents/Resources/dot.svg"), Svg);
    return bundle;
}

} // namespace

TEST(PackageBundle, FirstCandidateHoldingTheBundleWins)
{
    QTemporaryDir tmp;
    const QString resources = tmp.path() + QStringLiteral("/Main.app/Contents/Resources");
    const QString beside = tmp.path() + QStringLiteral("/code/Resources");
    makeResourceBundle(resources, "main");
    makeResourceBundle(beside, "code");

    auto found = VOVevezEreziviBundle::findResourceBundle({resources, beside});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bundleIdentifier(), QStringLiteral("main"));
    found = VOVevezEreziviBundle::findResourceBundle({tmp.path() + QStringLiteral("/nowhere"), beside});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bundleIdentifier(), QStringLiteral("code"));
    // The bundles lie deeper inside this folder, not directly in it, so nothing is found: the
    // search does not descend.
    EXPECT_FALSE(VOVevezEreziviBundle::findResourceBundle({tmp.path()}));
}

TEST(PackageBundle, ImagesByName)
{
    QTemporaryDir tmp;
    const auto bundle = platform::Bundle::atPath(makeResourceBundle(tmp.path(), "x"));
    ASSERT_TRUE(bundle);
    const QImage image = VOVevezEreziviBundle::image(*bundle, QStringLiteral("dot"));
    ASSERT_FALSE(image.isNull());
    // Measured in points, so the check also holds for a picture rendered denser: 24 by 20 pixels
    // at ratio 2 still give 12 by 10.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(12, 10));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(VOVevezEreziviBundle::image(*bundle, QStringLiteral("missing")).isNull());
    EXPECT_TRUE(VOVevezEreziviBundle::image(*bundle, QStringLiteral("../../Info")).isNull());
}

// Needs the assembled application in the binary folder. Each program is searched just in its own
// Resources, so a bundle in the outer application does not cover for a helper without one.
TEST(PackageBundle, BuiltProgramsCarryTheBundleWithTheWindowButtons)
{
    const QString contents = purgo::test::binaryDir() + QStringLiteral("/Purgo.app/Contents");
    for (const QString &program : {contents, contents + QStringLiteral("/Library/LoginItems/PurgoHelper.app/Contents"),
                                   contents + QStringLiteral("/Library/LoginItems/PurgoMonitor.app/Contents")}) {
        SCOPED_TRACE(program.toStdString());
        const auto bundle = VOVevezEreziviBundle::findResourceBundle({program + QStringLiteral("/Resources")});
        ASSERT_TRUE(bundle);
        EXPECT_FALSE(VOVevezEreziviBundle::image(*bundle, QStringLiteral("window_btn_red")).isNull());
        EXPECT_FALSE(VOVevezEreziviBundle::image(*bundle, QStringLiteral("window_btn_red_select")).isNull());
    }
}

TEST(PackageBundle, CandidatesStartWithTheMainBundlesResources)
{
    QTemporaryDir tmp;
    const QString app = tmp.path() + QStringLiteral("/Main.app");
    purgo::test::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                           "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
    platform::Bundle::setMainBundlePath(app);
    const QStringList folders = VOVevezEreziviBundle::candidateFolders();
    // The main bundle path is shared by the whole process. It is cleared before the checks because
    // a failing ASSERT leaves the test at once and would keep the path set for later tests.
    platform::Bundle::setMainBundlePath(QString());

    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders.first(), QDir::cleanPath(app + QStringLiteral("/Contents/Resources")));
    EXPECT_EQ(folders.last(), QDir::cleanPath(app));
    QStringList unique = folders;
    // removeDuplicates returns how many entries it dropped, so 0 means no folder is listed twice.
    EXPECT_EQ(unique.removeDuplicates(), 0);
}
