#include "platform/FolderWatcher.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace purgo::platform {

namespace {

Q_LOGGING_CATEGORY(lcFolderWatcher, "purgo.platform.folderwatcher")

constexpr uint32_t WatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB
    | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr size_t BufferSize = 64 * 1024;
constexpr int MaxReadsPerWakeUp = 64;
constexpr int KindCount = 5;

} // namespace

FolderWatcher::FolderWatcher(Delegate delegate, QObject *parent) : QObject(parent), m_delegate(std::move(delegate))
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcFolderWatcher) << "no inotify instance:" << qt_error_string(errno);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
}

FolderWatcher::~FolderWatcher()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderWatcher::addPath(const QString &path)
{
    if (m_fd < 0 || path.isEmpty())
        return false;
    if (m_watchOfPath.contains(path))
        return true;
    if (m_watchOfPath.size() >= MaxWatches) {
        if (!m_limitLogged)
            qCWarning(lcFolderWatcher) << "watch limit of" << MaxWatches << "reached; not watching" << path;
        m_limitLogged = true;
        return false;
    }
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), WatchMask);
    if (wd < 0)
        return false;
    // Two paths of one item (a link, a second spelling) share a watch; the later name reports.
    if (const QString old = m_pathOfWatch.value(wd); !old.isEmpty())
        m_watchOfPath.remove(old);
    m_pathOfWatch.insert(wd, path);
    m_watchOfPath.insert(path, wd);
    return true;
}

void FolderWatcher::removePath(const QString &path)
{
    const auto it = m_watchOfPath.constFind(path);
    if (it == m_watchOfPath.cend())
        return;
    const int wd = it.value();
    m_watchOfPath.erase(it);
    m_pathOfWatch.remove(wd);
    ::inotify_rm_watch(m_fd, wd);
    m_limitLogged = false;
}

void FolderWatcher::removeAllPaths()
{
    for (auto it = m_pathOfWatch.cbegin(); it != m_pathOfWatch.cend(); ++it)
        ::inotify_rm_watch(m_fd, it.key());
    m_pathOfWatch.clear();
    m_watchOfPath.clear();
    m_limitLogged = false;
}

QStringList FolderWatcher::watchedPaths() const
{
    return m_watchOfPath.keys();
}

bool FolderWatcher::isWatching(const QString &path) const
{
    return m_watchOfPath.contains(path);
}

QString FolderWatcher::changeName(Change change)
{
    switch (change) {
    case Change::Write: return QStringLiteral("write");
    case Change::Attrib: return QStringLiteral("attrib");
    case Change::Delete: return QStringLiteral("delete");
    case Change::Rename: return QStringLiteral("rename");
    case Change::Revoke: return QStringLiteral("revoke");
    }
    return {};
}

void FolderWatcher::readEvents()
{
    // Kinds seen per watch in this wake-up, in the order the watches first reported.
    std::vector<std::pair<int, std::array<bool, KindCount>>> seen;
    const auto note = [&seen](int wd, Change change) {
        for (auto &[w, kinds] : seen) {
            if (w == wd) {
                kinds[static_cast<int>(change)] = true;
                return;
            }
        }
        std::array<bool, KindCount> kinds{};
        kinds[static_cast<int>(change)] = true;
        seen.emplace_back(wd, kinds);
    };
    bool overflow = false;
    std::vector<int> gone;
    alignas(inotify_event) static thread_local std::array<char, BufferSize> buffer;
    for (int reads = 0; reads < MaxReadsPerWakeUp; ++reads) {
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
            offset += ssize_t(sizeof(inotify_event)) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                gone.push_back(event->wd);
                continue;
            }
            // A folder hears about its entries, not about what happens inside them.
            const bool self = event->len == 0;
            if ((event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                || (self && (event->mask & (IN_MODIFY | IN_CLOSE_WRITE))))
                note(event->wd, Change::Write);
            if (self && (event->mask & IN_ATTRIB))
                note(event->wd, Change::Attrib);
            if (event->mask & IN_DELETE_SELF)
                note(event->wd, Change::Delete);
            if (event->mask & IN_MOVE_SELF)
                note(event->wd, Change::Rename);
            if (event->mask & IN_UNMOUNT)
                note(event->wd, Change::Revoke);
        }
    }

    // Paths are taken now: the delegate may add or remove watches while it hears them.
    std::vector<std::pair<QString, Change>> reports;
    if (overflow) {
        for (auto it = m_pathOfWatch.cbegin(); it != m_pathOfWatch.cend(); ++it)
            reports.emplace_back(it.value(), Change::Write);
    }
    for (const auto &[wd, kinds] : seen) {
        const QString path = m_pathOfWatch.value(wd);
        if (path.isEmpty())
            continue;
        for (int k = 0; k < KindCount; ++k) {
            if (kinds[k] && !(overflow && k == static_cast<int>(Change::Write)))
                reports.emplace_back(path, static_cast<Change>(k));
        }
    }
    // A watch the kernel dropped (its item deleted or unmounted) is no longer ours.
    for (const int wd : gone) {
        const QString path = m_pathOfWatch.take(wd);
        if (!path.isEmpty() && m_watchOfPath.value(path, -1) == wd)
            m_watchOfPath.remove(path);
    }
    QPointer<FolderWatcher> self(this);
    for (const auto &[path, change] : reports) {
        if (!self)
            return;
        if (m_delegate)
            m_delegate(this, change, path);
    }
}

} // namespace purgo::platform
