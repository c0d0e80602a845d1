/*
 * Checks over a real session bus that revealing a URL reaches the file manager as one request with
 * that URL encoded. The test takes the file manager's bus name itself, so it is skipped when there
 * is no bus or the name is taken.
 */
#include "foundation/utilities/SystemUtilities.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

namespace purgo {
namespace {

/// A stand-in file manager on the session bus that records what it was asked to show.
class FakeFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

TEST(RevealInFinderTest, AsksTheFileManagerToSelectTheItem)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no D-Bus session bus (run under dbus-run-session)";
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (bus.interface()->isServiceRegistered(service))
        GTEST_SKIP() << "a file manager already owns " << service.toStdString();
    FakeFileManager manager;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));

    // The empty URL goes first: an entry recorded for it would break the exact comparison below.
    Workspace::revealInFinderUrl(QUrl());
    const QUrl item = QUrl::fromLocalFile(QStringLiteral("/Users/ann/My Files/a \"quoted\" $name.txt"));
    Workspace::revealInFinderUrl(item, true);
    // The request is delivered through this thread's event loop, so events must be processed until
    // it arrives. The limit of 5000 ms turns a lost request into a failure instead of a hang.
    QDeadlineTimer deadline(5000);
    while (manager.shown.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(manager.shown, QStringList({item.toString(QUrl::FullyEncoded)})) << "one request, for the one URL";

    bus.unregisterService(service);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

} // namespace
} // namespace purgo

#include "RevealTest.moc"
