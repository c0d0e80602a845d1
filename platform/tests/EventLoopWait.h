#pragma once

// Waiting on the main event loop, shared by the tests of queues and notifications.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>

#include <functional>

namespace purgo::test {

/// Failure guard only: a hang becomes a failed test instead of a stuck CI job.
inline constexpr qint64 kPatience = 30000;

/// Runs the main event loop until `done` or the patience runs out; false on running out.
inline bool spinUntil(const std::function<bool()> &done, qint64 patienceMs = kPatience)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > patienceMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace purgo::test
