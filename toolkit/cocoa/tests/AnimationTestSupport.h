#pragma once

// Qt's animations driven by hand in tests.

#include <QtCore/QAbstractAnimation>
#include <QtCore/QCoreApplication>

namespace purgo::test {

/// Qt's animations (property animations and groups) run on this driver's time while it lives:
/// `step(ms)` moves them on by exactly that much.
class SteppedAnimationDriver final : public QAnimationDriver
{
public:
    SteppedAnimationDriver() { install(); }
    ~SteppedAnimationDriver() override { uninstall(); }
    SteppedAnimationDriver(const SteppedAnimationDriver &) = delete;
    SteppedAnimationDriver &operator=(const SteppedAnimationDriver &) = delete;

    [[nodiscard]] qint64 elapsed() const override { return m_elapsed; }
    /// Lets animations that were just started register (and the driver start) at the current
    /// time, then advances them by `ms`.
    void step(qint64 ms)
    {
        for (int round = 0; round < 2; ++round) {
            QCoreApplication::processEvents();
            advance();
        }
        m_elapsed += ms;
        advance();
    }

protected:
    // The animation timer adds the driver's time to where it stood when the driver started, so
    // each start counts from 0.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

} // namespace purgo::test
