#pragma once

#include <atomic>

namespace purgo {

/// Records, for the whole process, that the application was asked to open files (how the
/// menu-bar helper and the Trash monitor hand work over). Set by the open-files handler, never
/// reset; read by the review panel at the end of a removal. Thread-safe.
class AppMonitorManager final
{
public:
    [[nodiscard]] static AppMonitorManager &shared();

    [[nodiscard]] bool isLaunchedFromMonitor() const { return m_isLaunchedFromMonitor.load(); }
    void setIsLaunchedFromMonitor(bool launched) { m_isLaunchedFromMonitor.store(launched); }

private:
    AppMonitorManager() = default;

    std::atomic_bool m_isLaunchedFromMonitor{false};
};

} // namespace purgo
