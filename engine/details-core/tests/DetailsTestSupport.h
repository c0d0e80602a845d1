#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <functional>

namespace purgo::test {

/// How long a wait may take: a sanitized build on a loaded machine runs several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PURGO_DETAILS_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PURGO_DETAILS_SLOW_BUILD 1
#endif
#endif
#ifdef PURGO_DETAILS_SLOW_BUILD
inline constexpr qint64 DefaultWaitMs = 30000;
#else
inline constexpr qint64 DefaultWaitMs = 5000;
#endif

/// Runs the event loop until `done`, for at most `timeoutMs`.
inline bool waitUntil(const std::function<bool()> &done, qint64 timeoutMs = DefaultWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

/// Runs the event loop for `ms` (to see that nothing more arrives).
inline void spinFor(qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace purgo::test
