#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

namespace purgo::platform {

/// Watches single files and folders for changes, each item itself (not its subtree), on the
/// thread it lives on (the main thread). A folder's entries created, deleted or moved in or out,
/// and a file written, are `Write`; a changed owner, mode or time `Attrib`; the item deleted
/// `Delete`; the item moved `Rename`; its file system unmounted `Revoke`. Within one wake-up the
/// delegate hears each kind once per path. When the kernel's event queue overflows every watched
/// path reports `Write`, so that a listener lists again. No polling: work happens only on events.
///
///     m_watcher = std::make_unique<FolderWatcher>([this](FolderWatcher *, FolderWatcher::Change, const QString &path) { refresh(path); });
///     m_watcher->addPath(trashFolder);
class FolderWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderWatcher)

public:
    enum class Change { Write, Attrib, Delete, Rename, Revoke };
    using Delegate = std::function<void(FolderWatcher *watcher, Change change, const QString &path)>;

    /// At most this many paths are watched by one watcher (more are refused and logged).
    static constexpr int MaxWatches = 4096;

    explicit FolderWatcher(Delegate delegate, QObject *parent = nullptr);
    ~FolderWatcher() override;

    /// Starts watching `path`. False when it cannot be watched (missing, unreadable, the limit
    /// reached): such a path is simply not watched. Adding a watched path again changes nothing.
    bool addPath(const QString &path);
    void removePath(const QString &path);
    void removeAllPaths();
    [[nodiscard]] QStringList watchedPaths() const;
    [[nodiscard]] bool isWatching(const QString &path) const;

    [[nodiscard]] static QString changeName(Change change);

private:
    void readEvents();

    Delegate m_delegate;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, QString> m_pathOfWatch;
    QHash<QString, int> m_watchOfPath;
    bool m_limitLogged = false;
};

} // namespace purgo::platform
