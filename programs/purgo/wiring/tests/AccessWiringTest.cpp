// The access wiring end to end on a demo home: the remains view's reveal of a dot-file goes
// through the shared hidden-files manager and the shipped check script, and reaches a recording
// file manager on the session bus once "AppleShowAllFiles" is on.
#include "programs/purgo/wiring/AccessWiring.h"

#include "screens/details/AppDependenciesVC.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "screens/removal-ui/HiddensManager.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/HiddenFilesScripts.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// A stand-in file manager on the session bus that records what it was asked to show.
class RecordingFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Grows with every call and is never cleared, so a second reveal of the same file would leave
    // two entries and fail the equality check in the test.
    QStringList shown;

public slots:
    // QtDBus derives the bus method from this slot: its name becomes the member and its two
    // parameters the signature "ass". The unused startupId must therefore stay, or calls with both
    // arguments would no longer match.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

TEST(AccessWiringTest, ADotFileIsRevealedOnceHiddenFilesAreShown)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no D-Bus session bus (run under dbus-run-session)";
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // A bus name has one primary owner, so on a desktop session with its own file manager the
    // registration below could not succeed; the test skips instead.
    if (bus.interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a file manager already owns " << service.toStdString();
    RecordingFileManager manager;
    // The object is exported before the name is claimed, so a caller that sees the name also finds
    // the object.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.path() + QStringLiteral("/Users/ann");
    QDir().mkpath(home + QStringLiteral("/Library/Preferences"));
    platform::SystemRoot::set(root.path(), home);
    platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
    const QString dotFile = home + QStringLiteral("/.tool-settings");
    test::writeFile(dotFile, "x");

    wireAccess();
    EXPECT_TRUE(AppleScriptsManager2::shared()->executor());
    platform::UserDefaults::suite(HiddenFilesScripts::finderSuite)->set(HiddenFilesScripts::showAllFilesKey, true);

    AppDependenciesVC view;
    view.doRevealInFinderPath(dotFile);
    const QString expected = QUrl::fromLocalFile(dotFile).toString(QUrl::FullyEncoded);
    QDeadlineTimer deadline(10000);
    // The slot runs from this thread's event loop, so sleeping here would never deliver the call.
    // After ten seconds the loop gives up, and the comparison below fails on an empty list rather
    // than hanging.
    while (manager.shown.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(manager.shown, QStringList{expected});
    EXPECT_FALSE(HiddensManager::sharedManager()->isUpdating());
    EXPECT_EQ(test::readFile(AppleScriptsManager2::applicationScriptsFolder() + QLatin1Char('/')
                             + HiddenFilesScripts::check + QStringLiteral(".scpt")),
              HiddenFilesScripts::shippedBytes(HiddenFilesScripts::check).value_or(QByteArray()))
        << "the check script was installed from the bundle";

    // The revealer, bundle path and system root are process-wide, so they are put back for later
    // tests in the same process.
    AppDependenciesVC::setHiddenItemRevealer(nullptr);
    bus.unregisterService(service);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    platform::Bundle::setMainBundlePath({});
    platform::SystemRoot::reset();
}

} // namespace
} // namespace purgo

#include "AccessWiringTest.moc"
