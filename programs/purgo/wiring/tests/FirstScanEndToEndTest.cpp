// The main window on the demo tree of `./run.sh` while its first scan runs: a user who goes from
// screen to screen and back to Applications (Ctrl+2, Ctrl+1) before the list is complete gets the
// list once it is, with nothing lost or crashed on the way.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"
#include "programs/purgo/wiring/tests/MainWindowOffline.h"

#include "screens/main-window/WindowController.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "engine/apps-list/AppsList.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

TEST(FirstScanEndToEndTest, TheScreensCanBeShownWhileTheFirstScanRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const demo::DemoTree tree =
        startOnDemoTree(dir.filePath(QStringLiteral("demo-root")), demo::DemoOptions{QStringLiteral("demo"), 24, 2000, 1}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    wireMainWindowOffline(QStringLiteral(PURGO_MACOS_DIR));

    const std::unique_ptr<main_window::WindowController> window = createMainWindow();
    window->window()->resize(1152, 712);
    window->showWindow();
    QApplication::setActiveWindow(window->window());
    const auto manager = AppsListManager::sharedManager();
    // From the first moment on, back and forth between Remaining Files and Applications, every
    // few milliseconds, until the list is complete and its sizes known.
    int switches = 0;
    QElapsedTimer clock;
    clock.start();
    const auto complete = [&] {
        return manager->getList() && manager->getList()->countOfApps() > 0 && !manager->isScanning() && allSizesKnown(manager->getList());
    };
    while (!complete() && clock.elapsed() < kScanPatienceMs) {
        if (switches % 2 == 0)
            window->showScreen(1);
        else
            window->showApplications();
        ++switches;
        spinUntil([] { return false; }, 5 + switches % 7);
    }
    ASSERT_TRUE(complete()) << "the scan did not finish";
    window->showApplications();
    drainEvents();
    EXPECT_GT(switches, 2) << "the scan ended before the screens were switched";
    EXPECT_GE(manager->getList()->countOfApps(), 24) << "every demo application is listed";
}

} // namespace
} // namespace purgo::test
