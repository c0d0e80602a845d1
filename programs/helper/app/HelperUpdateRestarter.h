#pragma once

#include "platform/FolderWatcher.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace purgo::helper {

/// Ends the helper when its own bundle is gone: it watches the bundle, the folder that holds the
/// enclosing main application (the bundle path without its last five components) and the Trash,
/// and after any change of any of them looks whether something still stands at the bundle path
/// (a final symbolic link not followed). A bundle replaced in place keeps the helper running;
/// the helper never starts itself again.
class HelperUpdateRestarter final
{
public:
    using QuitFunction = std::function<void()>;

    /// The process-wide restarter for the main bundle, quitting the application object; the first
    /// call starts the watch.
    static HelperUpdateRestarter &shared();

    /// A restarter for `bundlePath` (empty: watches nothing, never quits) that calls `quit` once.
    HelperUpdateRestarter(const QString &bundlePath, const QString &trashDirectory, QuitFunction quit);

    [[nodiscard]] const QString &bundlePath() const { return m_bundlePath; }
    /// The paths being watched (tests).
    [[nodiscard]] QStringList watchedPaths() const;
    [[nodiscard]] bool hasQuit() const { return m_quit == nullptr; }

    /// The check a change runs; true when it quit.
    bool checkBundle();

private:
    QString m_bundlePath;
    QuitFunction m_quit;
    std::unique_ptr<platform::FolderWatcher> m_queue;
};

} // namespace purgo::helper
