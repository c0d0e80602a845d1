#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Finds the Homebrew Caskroom and the brew program, maps installed applications to cask
/// tokens, and builds the text that uninstalls the casks of removed applications.
class HomebrewManager final
{
public:
    /// The cached answer of the one "brew --caskroom" query.
    struct BrewCaskroom
    {
        std::optional<QString> path; ///< nothing: notFound
    };

    [[nodiscard]] static HomebrewManager &shared();
    HomebrewManager();

    /// Clears the map and scans the Caskroom on the manager's queue.
    void startScan();
    [[nodiscard]] bool isReady() const { return m_isReady; }

    /// The cask token of an application path (exact text); does not wait for a scan.
    [[nodiscard]] std::optional<QString> nameFor(const QString &appPath) const;
    [[nodiscard]] std::optional<QString> installedVersionFor(const QString &token);
    [[nodiscard]] std::optional<QString> brewPath() const;
    [[nodiscard]] std::optional<QString> caskroomPath();
    [[nodiscard]] std::optional<QString> scriptRemovalTextFor(const QSet<QString> &paths) const;
    /// The uninstall lines for `tokens`, or nothing for an empty set.
    [[nodiscard]] std::optional<QString> uninstallTextFor(const QStringList &tokens) const;

    /// The three places tried first, in order.
    [[nodiscard]] QStringList potentialCaskroomPaths() const;
    [[nodiscard]] QStringList potentialBrewPaths() const;
    /// Waits until the scans queued so far have run (tests).
    void waitForScans();
    /// Forgets the cached query answer (tests).
    void resetCaskroomQuery();

private:
    [[nodiscard]] QHash<QString, QString> collectMap(const QString &caskroom) const;

    mutable std::mutex m_lock; // guards m_namesForAppPath and the writes of m_isReady
    std::atomic_bool m_isReady{false};
    QHash<QString, QString> m_namesForAppPath;
    platform::SerialQueue m_queue{QStringLiteral("HomebrewManagerQueue")};
    std::mutex m_queryLock; // guards m_customCaskRoomRequestResult
    std::optional<BrewCaskroom> m_customCaskRoomRequestResult;
};

} // namespace purgo
