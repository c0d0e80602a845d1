#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <functional>
#include <memory>

namespace purgo {
class TQTimer;
} // namespace purgo

namespace purgo {

/// Answers whether the program has Full Disk Access. Called off the main thread.
using FullDiskAccessProbe = std::function<bool()>;

/// The probe every guidance window asks unless given another:
/// `SecurityAndPrivacyAccessManager::isAccessGranted` for full disk access (the protected
/// "Library/Mail" folder of the home, "Library/Safari" before system 13.4, can be listed and
/// holds an entry).
[[nodiscard]] FullDiskAccessProbe defaultFullDiskAccessProbe();

/// Told on the main thread that the probe found access.
class TQDiskAccessTimerDelegate
{
public:
    virtual ~TQDiskAccessTimerDelegate() = default;
    virtual void diskAccessGranted() = 0;
};

/// Notices a grant of Full Disk Access while a guidance window is open: while running it asks
/// the probe four times a second on the timer's background queue; the first yes tells the
/// delegate once, on the main thread, and stops the timer.
///
/// The delegate is told at most once per `start()`: every main-thread notice carries the run it
/// was found in, and notices of an earlier run, of a stopped timer or queued while an earlier
/// notice of the same run waited for a busy main thread are dropped. Destroying the timer drops
/// its pending notices too.
///
/// `start`, `stop` and the delegate belong to the main thread.
///
///     m_timer.setDelegate(weak_from_this());
///     m_timer.start();   // when the window shows
///     m_timer.stop();    // when it closes, for any reason
class TQDiskAccessTimer final
{
public:
    /// The probe period in seconds.
    static constexpr double interval = 0.25;

    /// `probe` null: `defaultFullDiskAccessProbe()`; `clock` null: the default clock.
    explicit TQDiskAccessTimer(FullDiskAccessProbe probe = {}, platform::ClockPtr clock = {});
    ~TQDiskAccessTimer();
    TQDiskAccessTimer(const TQDiskAccessTimer &) = delete;
    TQDiskAccessTimer &operator=(const TQDiskAccessTimer &) = delete;

    void setDelegate(std::weak_ptr<TQDiskAccessTimerDelegate> delegate);

    /// The repeating timer that drives the probe.
    [[nodiscard]] TQTimer &timer() const;
    [[nodiscard]] bool isRunning() const;

    /// Starts probing: at once, then every quarter second. A running timer keeps running unchanged.
    void start();
    /// Stops probing; a stopped timer stays stopped.
    void stop();

private:
    struct State;
    static void tick(const std::weak_ptr<State> &weakState);
    static void deliver(const std::weak_ptr<State> &weakState, quint64 run);

    std::shared_ptr<State> m_state;
};

} // namespace purgo
