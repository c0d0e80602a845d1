/*
 * Runs a small HTTP server on a thread of its own and logs the requests its handlers receive. A
 * GET is answered from a table of files, a POST from a list of statuses kept per path. The test
 * thread fills these tables and reads the log under the same mutex that the handlers take. The
 * constructor returns once the server is running; the destructor stops it and joins the thread
 * before the shared state goes.
 */
#include "engine/promotion/tests/UploadServer.h"

#include <httplib.h>

#include <QtCore/QMutex>

#include <thread>

namespace purgo::test {

struct UploadServer::Impl
{
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards the three containers below. The port needs no lock, as it is set before the thread
    // starts.
    mutable QMutex mutex;
    QList<Received> received;
    QMap<QString, QByteArray> files;
    QMap<QString, QList<int>> statuses;

    void record(const httplib::Request &req)
    {
        Received r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        r.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        r.contentLength = QByteArray::fromStdString(req.get_header_value("Content-Length"));
        r.body = QByteArray::fromStdString(req.body);
        for (const auto &[name, part] : req.files)
            r.fields.append({QString::fromStdString(name), QByteArray::fromStdString(part.content)});
        // This lock ends with the call. The handlers take the same non-recursive mutex right
        // afterwards, so calling record() with it held would deadlock.
        const QMutexLocker lock(&mutex);
        received.append(r);
    }
};

QByteArray UploadServer::Received::field(const QString &name) const
{
    for (const auto &[key, value] : fields) {
        if (key == name)
            return value;
    }
    // A missing field looks the same as an empty one; check the size of `fields` where that
    // matters.
    return {};
}

UploadServer::UploadServer() : m_impl(std::make_unique<Impl>())
{
    Impl *impl = m_impl.get();
    impl->server.Get(".*", [impl](const httplib::Request &req, httplib::Response &res) {
        impl->record(req);
        const QMutexLocker lock(&impl->mutex);
        const QString path = QString::fromStdString(req.path);
        if (!impl->files.contains(path)) {
            res.status = 404;
            return;
        }
        res.set_content(impl->files.value(path).toStdString(), "application/octet-stream");
    });
    impl->server.Post(".*", [impl](const httplib::Request &req, httplib::Response &res) {
        impl->record(req);
        const QMutexLocker lock(&impl->mutex);
        QList<int> &queue = impl->statuses[QString::fromStdString(req.path)];
        // With {200, 500, 200} the first two POSTs take 200 and 500 off the list; the last 200
        // stays and answers the third and later ones.
        res.status = queue.isEmpty() ? 200 : (queue.size() > 1 ? queue.takeFirst() : queue.first());
        res.set_content("ok", "text/plain");
    });
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // Without the wait, a short test could reach stop() before the server runs, and the join in
    // the destructor might then never return.
    while (!impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UploadServer::~UploadServer()
{
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

void UploadServer::putFile(const QString &path, const QByteArray &body)
{
    const QMutexLocker lock(&m_impl->mutex);
    m_impl->files.insert(path, body);
}

void UploadServer::setPostStatus(const QString &path, int status)
{
    setPostStatuses(path, {status});
}

void UploadServer::setPostStatuses(const QString &path, const QList<int> &statuses)
{
    const QMutexLocker lock(&m_impl->mutex);
    m_impl->statuses.insert(path, statuses);
}

QList<UploadServer::Received> UploadServer::received() const
{
    const QMutexLocker lock(&m_impl->mutex);
    return m_impl->received;
}

QList<UploadServer::Received> UploadServer::received(const QString &path) const
{
    QList<Received> matching;
    for (const Received &r : received()) {
        if (r.path == path)
            matching.append(r);
    }
    return matching;
}

int UploadServer::totalRequests() const
{
    const QMutexLocker lock(&m_impl->mutex);
    return int(m_impl->received.size());
}

QUrl UploadServer::url(const QString &path) const
{
    return QUrl(origin() + path);
}

QString UploadServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port);
}

} // namespace purgo::test
