/*
 * Serves fixed HTTP answers from a table keyed by path, on a thread of its own. GET arrives
 * through the route and HEAD through the pre-routing hook; both end in `answer`, which records the
 * request, copies the path's entry and replies from that copy. One mutex guards the table and the
 * records, so a test may change answers or read counts while requests are served. The constructor
 * returns once the server runs, and the destructor stops it before the shared state goes.
 */
#include "tests/common/TestServer.h"

#include <QtCore/QUrl>

#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace purgo::test {

struct FileServer::Impl
{
    // What one path answers. A delay, HEAD fields or a redirect create an entry too, so `hasBody`
    // tells a path without a body (404 for GET unless it redirects) from one whose body is empty.
    struct Entry
    {
        std::string body;
        int status = 200;
        std::string contentType = "application/octet-stream";
        std::chrono::milliseconds delay{0};
        bool hasBody = false;
        std::vector<std::pair<std::string, std::string>> headFields;
        bool hasHeadFields = false;
        std::string location;
        int redirectStatus = 0;
        std::optional<Cut> cut;
        std::string contentEncoding;
    };
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards the three maps below. `port` needs no lock: it is set before the server thread
    // starts.
    mutable std::mutex mutex;
    std::map<std::string, Entry> entries;
    std::map<std::string, int> counts;
    std::map<std::string, Request> lastRequests;

    // The order of the checks decides which answer wins: redirect, HEAD fields, 404, cut body (GET
    // only), whole body.
    void answer(const httplib::Request &request, httplib::Response &response, bool head)
    {
        Entry entry;
        bool found = false;
        {
            // Held for the recording and the copy only, so a delayed answer blocks neither other
            // requests nor the test's setters.
            std::lock_guard lock(mutex);
            ++counts[request.path];
            Request record;
            record.method = QByteArray::fromStdString(request.method);
            for (const auto &[name, value] : request.headers)
                record.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
            const auto question = request.target.find('?');
            if (question != std::string::npos)
                record.rawQuery = QString::fromStdString(request.target.substr(question + 1));
            // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value:
            // "a=x%3Dy=z&&b" gives ("a", "x=y=z") and ("b", "").
            for (const QString &item : record.rawQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
                const QString name = item.section(QLatin1Char('='), 0, 0);
                const QString value = item.section(QLatin1Char('='), 1);
                record.query.append({QUrl::fromPercentEncoding(name.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8())});
            }
            lastRequests[request.path] = record;
            const auto it = entries.find(request.path);
            if (it != entries.end()) {
                entry = it->second;
                found = true;
            }
        }
        // An entry that holds nothing but a delay makes its 404 late as well.
        if (found && entry.delay.count() > 0)
            std::this_thread::sleep_for(entry.delay);
        if (found && entry.redirectStatus != 0) {
            response.status = entry.redirectStatus;
            const std::string location = !entry.location.empty() && entry.location.front() == '/'
                ? "http://127.0.0.1:" + std::to_string(port) + entry.location
                : entry.location;
            response.set_header("Location", location);
            return;
        }
        // Stands before the 404 check, so a path with header fields but no body still answers HEAD
        // with 200.
        if (head && found && entry.hasHeadFields) {
            response.status = 200;
            for (const auto &[name, value] : entry.headFields)
                response.set_header(name, value);
            return;
        }
        if (!found || !entry.hasBody) {
            response.status = 404;
            return;
        }
        response.status = entry.status;
        if (entry.cut && !head) {
            if (!entry.contentEncoding.empty())
                response.set_header("Content-Encoding", entry.contentEncoding);
            // The provider runs after this function has returned, so it captures its own copy of
            // the bytes.
            const std::string sent = entry.body;
            // A provider that answers false makes the server drop the connection there.
            if (*entry.cut == Cut::ShortOfLength) {
                // For 10 bytes, 21 are announced: the call at offset 0 sends the 10, the call at
                // offset 10 answers false, and the client misses 11.
                response.set_content_provider(2 * sent.size() + 1, entry.contentType,
                                              [sent](size_t offset, size_t, httplib::DataSink &sink) {
                                                  if (offset == 0)
                                                      sink.write(sent.data(), sent.size());
                                                  return offset == 0;
                                              });
            } else {
                response.set_chunked_content_provider(entry.contentType, [sent](size_t offset, httplib::DataSink &sink) {
                    if (offset == 0)
                        sink.write(sent.data(), sent.size());
                    return offset == 0;
                });
            }
            return;
        }
        response.set_content(entry.body, entry.contentType);
    }
};

FileServer::FileServer()
    : m_impl(std::make_unique<Impl>())
{
    Impl *impl = m_impl.get();
    impl->server.Get(".*", [impl](const httplib::Request &request, httplib::Response &response) { impl->answer(request, response, false); });
    // httplib would route HEAD to the GET handler, so HEAD is taken out before routing.
    impl->server.set_pre_routing_handler([impl](const httplib::Request &request, httplib::Response &response) {
        if (request.method != "HEAD")
            return httplib::Server::HandlerResponse::Unhandled;
        impl->answer(request, response, true);
        return httplib::Server::HandlerResponse::Handled;
    });
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // Neither a test's first request nor an early destructor meets a server that is not running
    // yet.
    while (!impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FileServer::~FileServer()
{
    // Makes `listen_after_bind` return, which ends the thread; the join has to come before
    // `m_impl` goes, since the handlers use it.
    m_impl->server.stop();
    m_impl->thread.join();
}

// Takes back an earlier redirect or cut, so the latest of `put`, `putCut` and `redirect` decides a
// GET. The path's delay and HEAD fields stay.
void FileServer::put(const QString &path, const QByteArray &body, int status, const QByteArray &contentType)
{
    std::lock_guard lock(m_impl->mutex);
    auto &entry = m_impl->entries[path.toStdString()];
    entry.body = body.toStdString();
    entry.status = status;
    entry.contentType = contentType.toStdString();
    entry.hasBody = true;
    entry.redirectStatus = 0;
    entry.cut.reset();
    entry.contentEncoding.clear();
}

void FileServer::putCut(const QString &path, const QByteArray &sent, Cut how, const QByteArray &contentEncoding)
{
    std::lock_guard lock(m_impl->mutex);
    auto &entry = m_impl->entries[path.toStdString()];
    entry.body = sent.toStdString();
    entry.status = 200;
    entry.contentType = "application/octet-stream";
    entry.hasBody = true;
    entry.redirectStatus = 0;
    entry.cut = how;
    entry.contentEncoding = contentEncoding.toStdString();
}

// Drops the delay, redirect and HEAD fields with the body; the request count and the last request
// stay.
void FileServer::remove(const QString &path)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->entries.erase(path.toStdString());
}

void FileServer::setDelay(const QString &path, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->entries[path.toStdString()].delay = delay;
}

void FileServer::setHeadFields(const QString &path, const QList<QPair<QByteArray, QByteArray>> &fields)
{
    std::lock_guard lock(m_impl->mutex);
    auto &entry = m_impl->entries[path.toStdString()];
    entry.headFields.clear();
    for (const auto &[name, value] : fields)
        entry.headFields.emplace_back(name.toStdString(), value.toStdString());
    // Set even for an empty list, which then gives a bare 200.
    entry.hasHeadFields = true;
}

// The body stays stored underneath but is not served until `put` or `putCut` clears the redirect.
void FileServer::redirect(const QString &path, const QString &location, int status)
{
    std::lock_guard lock(m_impl->mutex);
    auto &entry = m_impl->entries[path.toStdString()];
    entry.location = location.toStdString();
    entry.redirectStatus = status;
}

int FileServer::requests(const QString &path) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->counts.find(path.toStdString());
    return it == m_impl->counts.end() ? 0 : it->second;
}

// Requests that got a 404 or a redirect count too.
int FileServer::totalRequests() const
{
    std::lock_guard lock(m_impl->mutex);
    int total = 0;
    for (const auto &[path, count] : m_impl->counts)
        total += count;
    return total;
}

std::optional<FileServer::Request> FileServer::lastRequest(const QString &path) const
{
    std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->lastRequests.find(path.toStdString());
    if (it == m_impl->lastRequests.end())
        return std::nullopt;
    return it->second;
}

QString FileServer::url(const QString &path) const
{
    return origin() + path;
}

QString FileServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port);
}

} // namespace purgo::test
