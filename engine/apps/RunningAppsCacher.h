#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <mutex>

namespace purgo {

/// Answers, many times in a row, whether an application with a bundle identifier is running,
/// from a set read once: the first question after `clear` reads the running applications again.
///
/// Thread-safe.
///
///     RunningAppsCacher::shared().clear();   // a new collection sees the processes of now
///     if (RunningAppsCacher::shared().isRunning(identifier)) ...
class RunningAppsCacher final
{
public:
    /// The bundle identifiers of the running applications (those without one left out).
    using RunningIdentifiers = std::function<QStringList()>;

    /// `source` null: this user's running applications from the process table.
    explicit RunningAppsCacher(RunningIdentifiers source = {});
    RunningAppsCacher(const RunningAppsCacher &) = delete;
    RunningAppsCacher &operator=(const RunningAppsCacher &) = delete;

    [[nodiscard]] static RunningAppsCacher &shared();

    void clear();
    /// Replaces the set by the identifiers running now.
    void refresh();
    /// Whether `bundleIdentifier` (compared exactly) is in the set; an empty set is refreshed
    /// first.
    [[nodiscard]] bool isRunning(const QString &bundleIdentifier);

private:
    [[nodiscard]] QSet<QString> readRunning() const;

    const RunningIdentifiers m_source;
    QSet<QString> runningAppsBundleIds; // Guarded by lock.
    mutable std::mutex lock;
};

} // namespace purgo
