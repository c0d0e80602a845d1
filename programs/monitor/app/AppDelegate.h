#pragma once

#include "engine/monitor/AppsInTrashWatcher.h"
#include "engine/monitor/NameExcluder.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace purgo::monitor {

/// Where the delegate looks and what it calls; the defaults are the real ones.
struct MonitorEnvironment
{
    QString trashDirectory;                      // empty: the user's Trash
    std::function<QString()> ownBundlePath;      // null: the main bundle's path
    std::function<bool()> fullAccessGranted;     // null: the full-disk-access probe
    bool quitOnBundleChange = true;              // false: no `UpdateRestarter` (tests)
};

/// The Trash monitor's application delegate: the launch sequence, the files handed to the
/// monitor, and the decision on every bundle found in the Trash (a distributed notification
/// for the main program, then the leftovers window). Main thread only.
class AppDelegate final
{
public:
    /// Posted for each accepted bundle; the object is the bundle's path in the Trash.
    static constexpr const char *AppMovedToTrashNotification = "com.quillory.UserDidMoveApplicationToTrashEvent";

    using Environment = MonitorEnvironment;
    /// Shows a bundle in the leftovers window.
    using WindowPresenter = std::function<void(const platform::BundlePtr &bundle)>;

    explicit AppDelegate(Environment environment = {});
    ~AppDelegate();

    void setWindowPresenter(WindowPresenter presenter) { m_presenter = std::move(presenter); }

    void applicationDidFinishLaunching();
    /// Always true, whatever the file was.
    bool openFile(const QString &path);
    void openFiles(const QStringList &paths);
    void onAppMovedToTrash(const platform::BundlePtr &bundle);

    [[nodiscard]] MonitorCommands &commands() { return *m_commands; }
    [[nodiscard]] AppsInTrashWatcher *trashWatcher() const { return m_pTrashWatcher.get(); }
    [[nodiscard]] const QString &trashDirectory() const { return m_trash; }

private:
    void startWatching();

    Environment m_env;
    QString m_trash;
    std::unique_ptr<MonitorCommands> m_commands;
    std::unique_ptr<AppsInTrashWatcher> m_pTrashWatcher;
    WindowPresenter m_presenter;
};

} // namespace purgo::monitor
