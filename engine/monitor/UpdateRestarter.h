#pragma once

#include "platform/FolderWatcher.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace purgo::monitor {

/// Quits the monitor when its own bundle is removed or replaced by a build with another
/// "CFBundleVersion" (compared exactly, so a change of letter case counts). It watches the
/// bundle, the folder that holds the enclosing program (the bundle path without its last five
/// components), the Trash, and the bundle's "Contents" folder and Info.plist (a file edited in
/// place is not seen by a watch of the bundle folder). A bundle that is gone when the restarter
/// starts, or that cannot be watched, quits at once; after a watched item moves or is deleted the
/// paths are watched afresh. It never starts the monitor again.
class UpdateRestarter final
{
public:
    using QuitFunction = std::function<void()>;

    /// The process-wide restarter for the main bundle, quitting the application; the first call
    /// starts the watch.
    static UpdateRestarter &GetInstance();

    /// A restarter for `bundlePath` (empty: watches nothing, never quits) that calls `quit`.
    UpdateRestarter(const QString &bundlePath, const QString &trashDirectory, QuitFunction quit);

    [[nodiscard]] const QString &bundlePath() const { return m_sBundlePath; }
    [[nodiscard]] const QString &lastBuild() const { return m_lastBuild; }
    /// The paths being watched (tests).
    [[nodiscard]] QStringList watchedPaths() const;
    /// True once the quit function was called.
    [[nodiscard]] bool hasQuit() const { return m_quit == nullptr; }

    /// The check a change of any watched path runs; true when it quit.
    bool checkBundle();

private:
    /// Watches every path that can be watched; true when the bundle itself is watched.
    bool watchPaths();
    [[nodiscard]] QString infoPlistPath() const;
    [[nodiscard]] QString readVersion() const;

    QString m_sBundlePath;
    QStringList m_watched;
    QString m_lastBuild;
    QuitFunction m_quit;
    std::unique_ptr<platform::FolderWatcher> m_pKQueue;
};

} // namespace purgo::monitor
