#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <atomic>
#include <memory>

namespace purgo {

/// The rating package's clock: seconds since 1970-01-01 00:00 UTC.
class TimeSource
{
public:
    virtual ~TimeSource() = default;
    [[nodiscard]] virtual double timeIntervalSince1970() const = 0;
};

/// The application's build version, as the rating package records it.
class VersionSource
{
public:
    virtual ~VersionSource() = default;
    [[nodiscard]] virtual QString version() const = 0;
};

/// How the rating package's stores hand work to their queues.
class DispatchStrategy
{
public:
    virtual ~DispatchStrategy() = default;
    virtual void dispatch(const platform::DispatchQueue &queue, platform::Task block) = 0;
};

using TimeSourcePtr = std::shared_ptr<TimeSource>;
using VersionSourcePtr = std::shared_ptr<VersionSource>;
using DispatchStrategyPtr = std::shared_ptr<DispatchStrategy>;

/// The system clock, read anew at each call.
class RealTimeSource final : public TimeSource
{
public:
    [[nodiscard]] double timeIntervalSince1970() const override;
};

/// "CFBundleVersion" of the main bundle when it is a string, else "Unknown"; read at each call.
class VersionSourceImp final : public VersionSource
{
public:
    [[nodiscard]] QString version() const override;
};

/// Queues the block on the queue and returns at once.
class RealDispatchStrategy final : public DispatchStrategy
{
public:
    void dispatch(const platform::DispatchQueue &queue, platform::Task block) override;
};

/// A clock that answers what it was set to (tests).
class ManualTimeSource final : public TimeSource
{
public:
    explicit ManualTimeSource(double value = 0) : m_value(value) {}
    [[nodiscard]] double timeIntervalSince1970() const override { return m_value.load(); }
    void setTimeIntervalSince1970(double value) { m_value.store(value); }

private:
    std::atomic<double> m_value;
};

/// A version source that answers what it was set to (tests).
class ManualVersionSource final : public VersionSource
{
public:
    explicit ManualVersionSource(QString version = {}) : m_version(std::move(version)) {}
    [[nodiscard]] QString version() const override;
    void setVersion(const QString &version);

private:
    mutable QMutex m_mutex;
    QString m_version;
};

/// Runs the block on the queue and waits until it has run (tests).
class SyncDispatchStrategy final : public DispatchStrategy
{
public:
    void dispatch(const platform::DispatchQueue &queue, platform::Task block) override;
};

} // namespace purgo
