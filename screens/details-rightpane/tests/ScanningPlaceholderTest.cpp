// The scanning placeholder: the three kinds and the Trash rule, many reports collapsing into one
// main-queue block that shows the newest, the animation waiting for a rescan of the applications
// folder with nine or fewer usable applications, fewer icons when picks have none, a long path
// cut in the middle, the separator's listener, and a picture.
#include "screens/details-rightpane/DependenciesScanningStateViewController.h"

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/ScanningDirectoryNameListener.h"
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/ScanningAnimationView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

#include <thread>

namespace purgo {
namespace {

using namespace test;

// Returned as the Trash folder by the fixture's environment and also reported as a scanned folder,
// so the two match exactly in the Trash case.
const QString Trash = QStringLiteral("/Users/tester/.Trash");

// Makes an icon that is not null, which is what separates an application with a picture from one
// without. The rounded square leaves a transparent margin of 4 on each side of the 64 x 64 pixmap.
QIcon drawnIcon(QColor colour)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
    return QIcon(pixmap);
}

// Replaces the controllers' default environment with answers read from the fields below. The
// closures capture the fixture, so a test can change a field between two calls; for the same
// reason TearDown has to take the environment away before the fixture is destroyed.
class ScanningPlaceholderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScanningStateEnvironment environment;
        environment.potentialRandomAppsCount = [this] { return usableApps; };
        // No application object is ever offered, so an icon can come only from a picked path.
        environment.randomApp = []() -> AppsContainerPtr { return nullptr; };
        // Only stores the completion. The test decides when the rescan ends by calling it, which
        // lets it look at the state before, during and after.
        environment.rescanApplicationsFolder = [this](std::function<void()> completion) { rescans << std::move(completion); };
        // Walks through the paths in turn: with two paths the picks are the first, the second, the
        // first again. An empty list gives no path and leaves the counter alone, which also avoids
        // a division by zero in the remainder.
        environment.randomApplicationPath = [this]() -> std::optional<QString> {
            return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.at(next++ % paths.size()));
        };
        // Only names ending in .app get a picture; other paths get a null icon and stand for picks
        // that have none.
        environment.iconForFile = [](const QString &path) {
            return path.endsWith(QStringLiteral(".app")) ? drawnIcon(QColor(0x4a, 0x90, 0xe2)) : QIcon();
        };
        environment.trashDirectory = [] { return Trash; };
        DependenciesScanningStateViewController::setDefaultEnvironment(environment);
    }
    void TearDown() override { DependenciesScanningStateViewController::setDefaultEnvironment({}); }

    // Above the limit of nine, so by default a test does not wait for a rescan.
    std::int64_t usableApps = 20;
    QList<std::function<void()>> rescans;
    QStringList paths;
    int next = 0;
};

TEST_F(ScanningPlaceholderTest, KindsAndTheTrashRule)
{
    DependenciesScanningStateViewController vc;
    static_cast<void>(vc.view());
    EXPECT_EQ(vc.descriptiveTitle(), QStringLiteral("Scanning applications…"));
    struct Case
    {
        std::function<void()> report;
        const char *shown;
    };
    // The cases run in order on one controller, so each must replace the text left by the one
    // before. The Trash path falls back to the applications line instead of naming the folder, 7
    // matches none of the known kinds and empties the line, and the last path shows its angle
    // brackets literally, not as markup.
    const Case cases[] = {
        {[&] { vc.onStartSearchingForDependencies(); }, "Scanning service files…"},
        {[&] { vc.onScanningDirectoryChangedWithDirectoryName(QStringLiteral("/Library/Caches")); }, "Scanning /Library/Caches"},
        {[&] { vc.onScanningDirectoryChangedWithDirectoryName(Trash); }, "Scanning applications…"},
        {[&] { vc.setCurrentScanningObject(7); }, ""},
        {[&] { vc.onScanningDirectoryChangedWithDirectoryName(QStringLiteral("/Users/a/<b>x</b>")); }, "Scanning /Users/a/<b>x</b>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        c.report();
        // The report only queues a main-queue block; the label changes when that block runs here.
        processEvents();
        EXPECT_EQ(vc.textLabel->attributedStringValue().string, QString::fromUtf8(c.shown));
    }
}

TEST_F(ScanningPlaceholderTest, ManyReportsFromAWorkerShowTheNewestWithFewBlocks)
{
    DependenciesScanningStateViewController vc;
    static_cast<void>(vc.view());
    // The main thread is blocked in join while the worker reports, so no queued block can run
    // before all 2000 reports are in. That makes the count of exactly one applied description
    // predictable, and the single block must read the text of the last report, number 1999.
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            vc.onScanningDirectoryChangedWithDirectoryName(QStringLiteral("/Library/Folder %1").arg(i));
    });
    worker.join();
    processEvents();
    EXPECT_EQ(vc.textLabel->attributedStringValue().string, QStringLiteral("Scanning /Library/Folder 1999"));
    EXPECT_EQ(vc.appliedDescriptions(), 1) << "one pending block reads the newest report";
}

TEST_F(ScanningPlaceholderTest, RegistersAsTheSeparatorsFolderListener)
{
    // Before any scan, the placeholder makes no engine: the one the scan makes hears it, however
    // it is made; an engine made already hears it at once.
    for (const int made : {0, 1, 2}) {
        SCOPED_TRACE(made);
        // Each pass starts without a shared engine; otherwise the one from the previous pass would
        // answer for this one.
        DependenciesTreeSeparator::setShared(nullptr);
        if (made == 2)
            static_cast<void>(DependenciesTreeSeparator::GetInstance());
        DependenciesScanningStateViewController vc;
        static_cast<void>(vc.view());
        // currentInstance is used because GetInstance would itself make the engine whose absence
        // is checked here.
        if (made != 2)
            EXPECT_EQ(DependenciesTreeSeparator::currentInstance(), nullptr);
        const auto engine = made == 1 ? DependenciesTreeSeparator::RecreateInstance() : DependenciesTreeSeparator::GetInstance();
        const auto listener = engine->scanningDirectoryNameListener();
        ASSERT_TRUE(listener);
        // Called as the engine would call it during a scan. The placeholder's title changing
        // proves that the listener leads to this controller.
        listener->onScanningDirectoryChangedWithDirectoryName(QStringLiteral("/Applications/Utilities"));
        processEvents();
        EXPECT_EQ(vc.descriptiveTitle(), QStringLiteral("Scanning /Applications/Utilities"));
    }
    // The last engine outlives the placeholder that registered with it, so it is dropped instead
    // of being left to later tests.
    DependenciesTreeSeparator::setShared(nullptr);
}

TEST_F(ScanningPlaceholderTest, TheAnimationWaitsForARescanWithFewApplications)
{
    // The two sides of the limit: 9 still asks for a rescan, 10 starts the animation at once.
    for (const std::int64_t apps : {std::int64_t(9), std::int64_t(10)}) {
        SCOPED_TRACE(apps);
        usableApps = apps;
        // The pass with 9 leaves its completion in the list, which would break the check for an
        // empty list in the pass with 10.
        rescans.clear();
        DependenciesScanningStateViewController vc;
        static_cast<void>(vc.view());
        if (apps > 9) {
            EXPECT_TRUE(vc.animationStarted());
            EXPECT_TRUE(rescans.isEmpty());
            EXPECT_TRUE(vc.scanningAnimationContainer->layer());
            continue;
        }
        EXPECT_FALSE(vc.animationStarted());
        // Stops the test if no rescan was asked for, since the next step takes the first stored
        // completion.
        ASSERT_EQ(rescans.size(), 1);
        rescans[0]();
        EXPECT_FALSE(vc.animationStarted()) << "the completion hops to the main queue first";
        processEvents();
        EXPECT_TRUE(vc.animationStarted());
    }
}

TEST_F(ScanningPlaceholderTest, FewerIconsWhenPicksHaveNone)
{
    DependenciesScanningStateViewController vc;
    EXPECT_TRUE(vc.scanningAnimationViewWithAppsIconsWithMaxCount(5).isEmpty()) << "applications without icons";
    usableApps = 3;
    paths = {QStringLiteral("/Applications/Notes.app"), QStringLiteral("/Applications/readme.txt")};
    // Five picks alternate between the two paths: Notes.app at the first, third and fifth,
    // readme.txt at the second and fourth. The picks without an icon are dropped and not tried
    // again, so three icons remain out of five.
    EXPECT_EQ(vc.scanningAnimationViewWithAppsIconsWithMaxCount(5).size(), 3);
    paths.clear();
    EXPECT_TRUE(vc.scanningAnimationViewWithAppsIconsWithMaxCount(5).isEmpty());
}

TEST_F(ScanningPlaceholderTest, APathPickShowsTheApplicationsOwnIcon)
{
    // Without an icon source of its own the placeholder asks the workspace, as every list does:
    // an application's picture is its bundle's icon file.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString app = root.path() + QStringLiteral("/Painted.app");
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents/Resources")));
    // One plain colour, so reading a single pixel of the resulting icon is enough to recognise the
    // picture.
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(app + QStringLiteral("/Contents/Resources/AppIcon.png")));
    // The property list names the icon without an extension while the file is AppIcon.png, so the
    // lookup has to find the file from its base name.
    ASSERT_TRUE(platform::PropertyList::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.painted")},
                                                              {QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());

    // Sets no iconForFile, unlike the fixture's environment, so the lookup goes to the
    // placeholder's fallback. It replaces the fixture's default until TearDown clears it.
    ScanningStateEnvironment environment;
    environment.potentialRandomAppsCount = [] { return std::int64_t(0); };
    environment.randomApplicationPath = [app]() -> std::optional<QString> { return app; };
    DependenciesScanningStateViewController::setDefaultEnvironment(environment);
    DependenciesScanningStateViewController vc;
    const QList<QIcon> icons = vc.scanningAnimationViewWithAppsIconsWithMaxCount(2);
    // Both picks return the same application and both count: repeated picks are not merged.
    ASSERT_EQ(icons.size(), 2);
    for (const QIcon &icon : icons)
        EXPECT_EQ(QColor(icon.pixmap(32, 32).toImage().pixel(16, 16)), QColor(Qt::red)) << "the bundle's own picture";
}

TEST_F(ScanningPlaceholderTest, ALongPathIsCutInTheMiddle)
{
    DependenciesScanningStateViewController vc;
    // The pane is made narrow before the report, so the line is already too long when the text is
    // applied.
    vc.view()->resize(420, 900);
    const QString path = QStringLiteral("/Users/tester/Library/Application Support/Some Vendor/Some Product/Caches/Deeply/Nested/Folder/End");
    vc.onScanningDirectoryChangedWithDirectoryName(path);
    processEvents();
    const QString shown = vc.textLabel->attributedStringValue().string;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Scanning /Users")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Folder/End")));
    // The character is the single ellipsis sign, not three dots. Both ends of the path survive
    // around it, and the tooltip still carries the whole text.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(vc.textLabel->toolTip(), QStringLiteral("Scanning ") + path);
}

TEST_F(ScanningPlaceholderTest, TheHintNeverCoversTheTexts)
{
    DependenciesScanningStateViewController vc;
    QWidget *view = vc.view();
    // isVisible is true only inside a shown window. Without this the hint would count as hidden at
    // every height and the checks below would be skipped.
    view->show();
    vc.onScanningDirectoryChangedWithDirectoryName(QStringLiteral("/Users/tester/Library/Caches"));
    for (const int height : {1000, 700, 400}) {
        SCOPED_TRACE(height);
        view->resize(700, height);
        processEvents();
        QWidget *hint = vc.dndHintContainer();
        // Only the tall pane is required to show the hint. At the lower heights it may be hidden,
        // but where it is visible it must keep clear of both texts.
        if (height == 1000)
            EXPECT_TRUE(hint->isVisible());
        if (hint->isVisible()) {
            EXPECT_FALSE(hint->geometry().intersects(vc.textLabel->geometry()));
            EXPECT_FALSE(hint->geometry().intersects(vc.descriptionLabel->geometry()));
            EXPECT_LE(hint->geometry().bottom(), height);
        }
    }
}

TEST_F(ScanningPlaceholderTest, TheTextsStayInsideAPaneShorterThanThePicture)
{
    DependenciesScanningStateViewController vc;
    QWidget *view = vc.view();
    view->show();
    vc.onStartSearchingForDependencies();
    // The preferred height is used, not the current geometry, so the threshold below stays the
    // same while the pane shrinks.
    const int pictureHeight = vc.scanningAnimationContainer->sizeHint().height();
    // A tall pane, the main window's own at its first size, and shorter ones.
    for (const int height : {1000, 700, 595, 520, 300}) {
        SCOPED_TRACE(height);
        view->resize(626, height);
        processEvents();
        const QRect line = vc.textLabel->geometry();
        const QRect description = vc.descriptionLabel->geometry();
        EXPECT_GE(line.top(), 0);
        EXPECT_LE(description.bottom(), height) << "the hint to wait is not cut at the pane's foot";
        EXPECT_LT(line.bottom(), description.top()) << "the two lines do not overlap";
        EXPECT_GE(line.height(), vc.textLabel->sizeHint().height());
        // Two layouts are accepted. If the picture, both lines and 20 more fit, the text starts at
        // or below the picture's foot; in a shorter pane the picture stays at the top and the
        // texts may move up over it.
        if (height >= pictureHeight + line.height() + description.height() + 20)
            EXPECT_GE(line.top(), vc.scanningAnimationContainer->geometry().bottom()) << "room enough: under the picture";
        else
            EXPECT_EQ(vc.scanningAnimationContainer->geometry().top(), 0) << "the picture keeps its top";
    }
}

TEST_F(ScanningPlaceholderTest, Picture)
{
    // The program's own images: the animation's folder and circles, the hint's icon.
    platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
    animations::PurgoAnimationsBundle::setResourceBundleForTesting(
        animations::PurgoAnimationsBundle::findResourceBundle({binaryDir() + QStringLiteral("/Purgo.app/Contents/Resources")}));
    // Three applications are under the limit, so the animation waits for the rescan that the test
    // completes by hand below. The single path is used for every pick.
    usableApps = 3;
    paths = {QStringLiteral("/Applications/Notes.app")};
    DependenciesScanningStateViewController vc;
    QWidget *view = vc.view();
    view->resize(700, 1000);
    view->show();
    ASSERT_EQ(rescans.size(), 1);
    rescans[0]();
    processEvents(50);
    vc.onScanningDirectoryChangedWithDirectoryName(QStringLiteral("/Users/tester/Library/Application Support/Example"));
    processEvents(600);
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(view->grab().save(folder + QStringLiteral("/right-pane-scanning-placeholder.png")));
    EXPECT_GE(vc.textLabel->height(), vc.textLabel->sizeHint().height()) << "the scanning line is not cut";
    // The main window's pane at its first size is shorter than the picture and its texts.
    view->resize(626, 595);
    processEvents(50);
    EXPECT_TRUE(view->grab().save(folder + QStringLiteral("/right-pane-scanning-placeholder-short.png")));
    // Both overrides are process-wide and would otherwise reach the tests that run after this one.
    animations::PurgoAnimationsBundle::setResourceBundleForTesting(std::nullopt);
    platform::Bundle::setMainBundlePath({});
}

} // namespace
} // namespace purgo
