/*
 * Hands addresses, files and bundles to other programs, keeping no state between calls. Web and
 * mail addresses go through QDesktopServices, properties requests over the session bus, and
 * bundles start as detached processes. Opening a file first offers the path to a running program
 * over a local socket, and starts the bundle's executable only when that attempt reports no
 * listener. The socket waits block the calling thread, so a slow listener holds the caller up.
 */
#include "platform/desktop/Workspace.h"

#include "platform/Bundle.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalSocket>

#include <unistd.h>
#include <QtGui/QDesktopServices>

Q_LOGGING_CATEGORY(lcWorkspace, "purgo.platform.workspace")

namespace purgo::platform {

bool Workspace::openURL(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool desktopScheme = scheme == QLatin1String("http") || scheme == QLatin1String("https")
                               || scheme == QLatin1String("mailto");
    // Checked before the desktop is involved, so a "file:" address is never passed on. An empty
    // address is invalid and ends here too.
    if (!url.isValid() || !desktopScheme) {
        // User name and password are cut from the address before it reaches the log.
        qCInfo(lcWorkspace) << "nothing on this system opens" << url.toString(QUrl::RemoveUserInfo);
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcWorkspace) << "the desktop did not open" << url.toString(QUrl::RemoveUserInfo);
        return false;
    }
    return true;
}

bool Workspace::showInfo(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Only queues the message. True says it was sent, not that a file manager showed a window.
    return QDBusConnection::sessionBus().send(call);
}

namespace {

Result<qint64> launchBundle(const QString &bundlePath, const QStringList &arguments)
{
    const BundlePtr bundle = Bundle::atPath(bundlePath);
    if (!bundle)
        return Error::platform(Error::NotFound, QStringLiteral("no application at ") + bundlePath);
    const QString executable = bundle->executablePath();
    const QFileInfo info(executable);
    // A folder can carry the execute permission too, hence the separate test for a regular file.
    if (executable.isEmpty() || !info.isFile() || !info.isExecutable())
        return Error::platform(Error::NotFound, QStringLiteral("no executable in ") + bundle->bundlePath());

    QProcess process;
    // Program and arguments are set apart, so an argument with spaces or quotes stays one
    // argument.
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    // The child does not inherit the caller's folder; a relative path among the arguments resolves
    // against "/".
    process.setWorkingDirectory(QStringLiteral("/"));
    // A detached child would otherwise share the caller's standard streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    // Detached, the child outlives the local QProcess object.
    if (!process.startDetached(&pid)) {
        qCWarning(lcWorkspace) << "cannot start" << info.absoluteFilePath();
        return Error::platform(Error::ProcessFailed, QStringLiteral("cannot start ") + info.absoluteFilePath());
    }
    return pid;
}

/// How a hand-over to a running program went.
enum class HandOver { Taken, NoListener, Unconfirmed };

/// The listener answers once it has read the path; a busy or starved program may take a while.
constexpr int kAnswerWaitMs = 10000;

/// Hands `path` to the program listening for `identifier`. NoListener when none listens, the
/// listener is not a process of this user, or it went away without an answer; Unconfirmed when a
/// listener of ours holds the connection but did not answer in time (it runs: another copy must
/// not be started beside it).
HandOver sendToRunningProgram(const QString &identifier, const QString &path)
{
    const Result<QString> socketPath = PrivateMessageFolder::socketPathFor(identifier);
    if (!socketPath)
        return HandOver::NoListener;
    const QByteArray bytes = path.toUtf8();
    // The limit counts UTF-8 bytes, not characters: "é" takes two.
    if (bytes.size() > DocumentOpenServer::MaxPathBytes)
        return HandOver::NoListener;
    QLocalSocket socket;
    socket.connectToServer(*socketPath);
    if (!socket.waitForConnected(500))
        return HandOver::NoListener;
    // The peer's user is compared before any byte of the path is written.
    if (DocumentOpenServer::peerUserId(socket.socketDescriptor()) != qint64(::geteuid())) {
        qCWarning(lcWorkspace) << "the listener of" << identifier << "is not ours";
        socket.abort();
        return HandOver::NoListener;
    }
    // The frame is a four-byte big-endian length, then the path. "/a/é" is five bytes, so its
    // header is 00 00 00 05.
    char header[4];
    qToBigEndian<qint32>(qint32(bytes.size()), header);
    socket.write(header, 4);
    socket.write(bytes);
    // Each wait has its own limit, so both together can take twice kAnswerWaitMs. Any answer but
    // "k" falls through to the connection check.
    if (socket.waitForBytesWritten(kAnswerWaitMs) && socket.waitForReadyRead(kAnswerWaitMs) && socket.read(1) == "k")
        return HandOver::Taken;
    // A listener that went away without an answer has ended; one still connected runs.
    if (socket.state() != QLocalSocket::ConnectedState)
        return HandOver::NoListener;
    qCWarning(lcWorkspace) << "the running" << identifier << "did not confirm" << path;
    return HandOver::Unconfirmed;
}

} // namespace

Result<qint64> Workspace::launchApplication(const QUrl &bundleUrl, const QStringList &arguments)
{
    if (!bundleUrl.isLocalFile())
        return Error::platform(Error::InvalidData, QStringLiteral("not a file URL: ") + bundleUrl.toString());
    return launchBundle(bundleUrl.toLocalFile(), arguments);
}

bool Workspace::openFile(const QString &path, const QString &bundlePath, bool activate)
{
    Q_UNUSED(activate)
    const BundlePtr bundle = Bundle::atPath(bundlePath);
    if (path.isEmpty() || !bundle)
        return false;
    // The socket path derives from the identifier; a bundle without one is started directly.
    if (!bundle->bundleIdentifier().isEmpty()) {
        switch (sendToRunningProgram(bundle->bundleIdentifier(), path)) {
        case HandOver::Taken: return true;
        case HandOver::Unconfirmed: return false;
        case HandOver::NoListener: break;
        }
    }
    return bool(launchBundle(bundle->bundlePath(), {path}));
}

} // namespace purgo::platform
