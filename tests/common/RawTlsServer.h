#pragma once

// A TLS server on 127.0.0.1 that answers every request with the same raw bytes and closes the
// connection: for answers no HTTP library sends, such as a chunk whose size line is no number.
// It serves on a thread of its own, one connection at a time, with blocking sockets.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

#include <atomic>
#include <memory>
#include <utility>

#include <sys/socket.h>

namespace purgo::test {

class RawTlsServer final
{
public:
    /// How the server ends a connection after its answer.
    enum class Ending {
        ClosureAlert, ///< TLS's closure alert, then the close
        Close,        ///< the connection's close alone, no alert
        Reset,        ///< a reset, no alert
    };

    /// Serves with the PEM certificate and RSA key at these paths (see TestCertificate.h).
    RawTlsServer(const QString &certPath, const QString &keyPath, QByteArray answer, Ending ending = Ending::ClosureAlert)
        : m_ending(ending)
    {
        m_thread.reset(QThread::create([this, certPath, keyPath, answer = std::move(answer)] { serve(certPath, keyPath, answer); }));
        m_thread->start();
        while (m_port.load() == 0)
            QThread::msleep(1);
    }
    ~RawTlsServer()
    {
        m_stop = true;
        m_thread->wait();
    }
    RawTlsServer(const RawTlsServer &) = delete;
    RawTlsServer &operator=(const RawTlsServer &) = delete;

    /// The port; -1 when the server could not listen.
    [[nodiscard]] int port() const { return m_port.load(); }
    /// Requests read and answered so far (a connection whose handshake failed, or that asked
    /// nothing, is none).
    [[nodiscard]] int requests() const { return m_requests.load(); }

private:
    /// Keeps the descriptors of accepted connections for the serving loop.
    class Listener final : public QTcpServer
    {
    public:
        QList<qintptr> accepted;

    protected:
        void incomingConnection(qintptr descriptor) override { accepted.append(descriptor); }
    };

    void serve(const QString &certPath, const QString &keyPath, const QByteArray &answer)
    {
        Listener listener;
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            m_port = -1;
            return;
        }
        const QSslCertificate certificate = QSslCertificate::fromPath(certPath).value(0);
        QFile keyFile(keyPath);
        (void)keyFile.open(QIODevice::ReadOnly);
        const QSslKey key(&keyFile, QSsl::Rsa);
        m_port = listener.serverPort();
        while (!m_stop) {
            if (!listener.waitForNewConnection(20))
                continue;
            for (const qintptr descriptor : std::exchange(listener.accepted, {})) {
                QSslSocket socket;
                if (!socket.setSocketDescriptor(descriptor))
                    continue;
                socket.setLocalCertificate(certificate);
                socket.setPrivateKey(key);
                socket.startServerEncryption();
                if (!socket.waitForEncrypted(5000))
                    continue;
                // The request may have come with the end of the handshake.
                QByteArray request = socket.readAll();
                while (!request.contains("\r\n\r\n") && socket.waitForReadyRead(5000))
                    request += socket.readAll();
                if (!request.contains("\r\n\r\n"))
                    continue; // the client went without asking anything
                ++m_requests;
                socket.write(answer);
                while ((socket.bytesToWrite() > 0 || socket.encryptedBytesToWrite() > 0) && socket.waitForBytesWritten(5000)) {
                }
                if (m_ending != Ending::ClosureAlert) {
                    if (m_ending == Ending::Reset) {
                        // A reset drops what is not yet sent: the answer goes first.
                        QThread::msleep(50);
                        const ::linger now{1, 0};
                        ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
                    }
                    socket.abort();
                    continue;
                }
                socket.disconnectFromHost();
                if (socket.state() != QAbstractSocket::UnconnectedState)
                    socket.waitForDisconnected(1000);
            }
        }
    }

    const Ending m_ending;
    std::unique_ptr<QThread> m_thread;
    std::atomic_int m_port{0};
    std::atomic_int m_requests{0};
    std::atomic_bool m_stop{false};
};

} // namespace purgo::test
