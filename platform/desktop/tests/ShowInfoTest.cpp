// Get Info: the desktop's file manager is asked for the item's properties window.
#include "platform/desktop/Workspace.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

namespace purgo::platform {
namespace {

/// A stand-in file manager on the session bus that records the properties windows asked for.
class RecordingFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList properties;

public slots:
    // Exported over D-Bus under this very name. The parameter types form the signature the caller
    // must match, a string list and a string, so renaming or retyping the slot would leave the
    // call unanswered.
    void ShowItemProperties(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        properties += uris;
    }
};

TEST(ShowInfoTest, AsksTheFileManagerForThePropertiesOfTheItem)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no D-Bus session bus (run under dbus-run-session)";
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // A name that already has an owner could not be claimed, and the request would go to the real
    // file manager.
    if (bus.interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a file manager already owns " << service.toStdString();
    RecordingFileManager manager;
    // The object is registered before the name, so whoever sees the service also finds its object.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    EXPECT_FALSE(Workspace::showInfo(QString()));
    const QString path = QStringLiteral("/Users/ann/Library/Caches/a \"quoted\" $name");
    EXPECT_TRUE(Workspace::showInfo(path));
    // Sending does not wait for delivery. The slot runs from this thread's event loop, so events
    // are processed until something is recorded or five seconds pass.
    QDeadlineTimer deadline(5000);
    while (manager.properties.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Exactly one entry also shows that the empty path above sent nothing.
    EXPECT_EQ(manager.properties, QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});

    // The session bus connection is shared by the process, while the manager is local to this
    // test.
    bus.unregisterService(service);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

} // namespace
} // namespace purgo::platform

#include "ShowInfoTest.moc"
