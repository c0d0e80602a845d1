/*
 * Sets up the process-wide state the toolkit tests share and gives them a few builders and event
 * loop waits. A global GoogleTest environment looks up the resource bundle once before the tests
 * run. The functions below it are independent of it and of each other. The version reader also
 * works through shared paths, which it swaps and puts back within one call.
 */
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "toolkit/cocoa/PackageBundle.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>

namespace purgo::test {

namespace {

// The package's resources (the title-button images) as the built programs carry them: the main
// bundle is the built application, and the resource bundle is found once, before any test runs.
class PackageResources final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The path must be set before the lookup below, which is made under it.
        platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
        static_cast<void>(VOVevezEreziviBundle::resourceBundle());
        platform::Bundle::setMainBundlePath(QString());
    }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. Initialising this
// pointer is what registers it.
[[maybe_unused]] ::testing::Environment *const packageResources = ::testing::AddGlobalTestEnvironment(new PackageResources);

} // namespace

ScreenInfo screenWithScale(double scale)
{
    // The second rectangle starts 25 down and ends at 25 + 850 = 875, leaving 25 free at the top
    // and the bottom.
    return {QStringLiteral("test"), QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 850), scale};
}

std::shared_ptr<const MacOSVersion> systemVersion(const QString &productVersion)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/System/Library/CoreServices");
    QDir().mkpath(folder);
    const auto written = platform::PropertyList::writeFile(folder + QStringLiteral("/SystemVersion.plist"),
                                                           QVariantMap{{QStringLiteral("ProductVersion"), productVersion}},
                                                           platform::PropertyList::Format::Xml);
    EXPECT_TRUE(bool(written));
    const QString oldRoot = platform::SystemRoot::root();
    const QString oldHome = platform::SystemRoot::home();
    // Root and home are global, so the version is constructed between this swap and the restoring
    // call below.
    platform::SystemRoot::set(root.path(), root.path() + QStringLiteral("/Users/test"));
    auto version = std::make_shared<const MacOSVersion>();
    platform::SystemRoot::set(oldRoot, oldHome);
    return version;
}

bool showAndActivate(QWidget *window)
{
    window->show();
    // Activation is asked for only once the window is exposed, and a timeout of either wait gives
    // false.
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void processEvents(int ms)
{
    // Zero or less handles the pending events once and returns, while a positive value keeps the
    // loop running for that long.
    if (ms <= 0)
        QCoreApplication::processEvents();
    else
        QTest::qWait(ms);
}

} // namespace purgo::test
