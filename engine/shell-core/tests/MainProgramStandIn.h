#pragma once

// The main program as another process would be, for the companion programs' end-to-end tests:
// its document server, listening under the main program's identifier on a thread of its own, so
// that a hand-over, which waits for the server's answer, gets it.

#include "engine/shell-core/WatcherMessage.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace purgo::test {

class MainProgramStandIn final : public QThread
{
public:
    MainProgramStandIn() = default;
    ~MainProgramStandIn() override { stop(); }
    MainProgramStandIn(const MainProgramStandIn &) = delete;
    MainProgramStandIn &operator=(const MainProgramStandIn &) = delete;

    /// Starts the server and waits until it listens: the reason it does not, else empty.
    QString listen()
    {
        start();
        std::unique_lock lock(m_side->lock);
        m_side->changed.wait(lock, [this] { return m_side->started; });
        return m_side->failure;
    }
    /// Ends the server's thread (again, should the first request come before its loop runs).
    void stop()
    {
        if (!isRunning())
            return;
        do
            quit();
        while (!wait(50));
    }
    /// The paths handed over so far, in their order.
    [[nodiscard]] QStringList received() const
    {
        std::lock_guard guard(m_side->lock);
        return m_side->received;
    }

protected:
    void run() override
    {
        const std::shared_ptr<Side> side = m_side;
        auto server = platform::DocumentOpenServer::listen(WatcherSettings::GetInstance().getMainAppBundleID(), [side](const QString &path) {
            std::lock_guard guard(side->lock);
            side->received.append(path);
        });
        {
            std::lock_guard guard(side->lock);
            side->started = true;
            if (!server)
                side->failure = server.error().message();
        }
        side->changed.notify_all();
        if (server)
            exec();
    }

private:
    /// What the server's thread shares with the test, under a lock of our own (Qt's own
    /// hand-overs between threads are not seen by the thread checker).
    struct Side
    {
        mutable std::mutex lock;
        std::condition_variable changed;
        bool started = false; // guarded by lock
        QString failure;      // guarded by lock
        QStringList received; // guarded by lock
    };
    const std::shared_ptr<Side> m_side = std::make_shared<Side>();
};

} // namespace purgo::test
