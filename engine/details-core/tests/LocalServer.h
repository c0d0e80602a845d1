/*
 * Runs an httplib server on a thread of its own for as long as the object lives. Its handler and
 * the test's calls share the answers, the counts and the last query under one mutex. The
 * constructor returns once the server is running, so requests can be sent at once; the destructor
 * releases held answers before it stops the server and joins the thread.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the tests: fixed answers by path, a count of requests by
// path, and answers that can be held back (a hung server) until the server stops.
#include <httplib.h>

#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace purgo::test {

class LocalServer final
{
public:
    struct Answer
    {
        int status = 200;
        std::string body;
        bool hang = false; ///< holds the answer back until the server stops
    };

    LocalServer()
    {
        m_server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            std::unique_lock lock(m_mutex);
            // Counted before the look-up, so a request answered with 404 counts too.
            ++m_requests[request.path];
            lastQuery = request.params;
            const auto it = m_answers.find(request.path);
            if (it == m_answers.end()) {
                response.status = 404;
                return;
            }
            // A copy, because the wait below gives up the mutex and answer() may replace the entry
            // meanwhile.
            const Answer answer = it->second;
            if (answer.hang)
                m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_stopping; });
            response.status = answer.status;
            response.set_content(answer.body, "application/octet-stream");
        });
        // The system picks a free port, so servers of tests running side by side do not collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        {
            // Set under the mutex, so a handler about to wait cannot miss it.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_server.stop();
        m_thread.join();
    }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    [[nodiscard]] QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    [[nodiscard]] QString url(const std::string &path) const { return base() + QString::fromStdString(path); }

    void answer(const std::string &path, Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers[path] = std::move(answer);
    }
    void answer(const std::string &path, const QByteArray &body) { answer(path, Answer{200, body.toStdString(), false}); }
    [[nodiscard]] int requests(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        // An unknown path gets an entry of 0, which leaves the total unchanged.
        return m_requests[path];
    }
    [[nodiscard]] int totalRequests()
    {
        std::lock_guard lock(m_mutex);
        int total = 0;
        for (const auto &entry : m_requests)
            total += entry.second;
        return total;
    }
    [[nodiscard]] httplib::Params query()
    {
        std::lock_guard lock(m_mutex);
        return lastQuery;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_requests;
    httplib::Params lastQuery;
};

} // namespace purgo::test
