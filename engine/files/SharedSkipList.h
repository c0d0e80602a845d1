#pragma once

#include <QtCore/QString>

#include <functional>
#include <mutex>

namespace purgo {

/// Whether the user's skip list made a scan leave out an application bundle, for the hint of
/// the applications list. One process-wide object; thread-safe.
class SharedSkipList final
{
public:
    using ApplicationTest = std::function<bool(const QString &path)>;

    SharedSkipList() = default;
    SharedSkipList(const SharedSkipList &) = delete;
    SharedSkipList &operator=(const SharedSkipList &) = delete;

    [[nodiscard]] static SharedSkipList &shared();

    [[nodiscard]] bool hasSkippedApps() const;
    void reset();

    /// Sets the flag when `path` has the extension "app" (any case) and is an application.
    void onSkippedWithPath(const QString &path);

    /// Replaces the test whether a path is an application bundle (the application-folder
    /// utilities install theirs; until then an existing folder counts). An empty test restores
    /// the default.
    static void setApplicationTest(ApplicationTest test);

private:
    mutable std::mutex m_lock;
    bool m_hasSkippedAppsPrivate = false;
};

} // namespace purgo
