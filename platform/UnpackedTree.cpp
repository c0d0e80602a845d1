/*
 * Inspects a folder tree that an archive was unpacked into, through folder descriptors opened
 * without following links. While the unpacking runs, the function from watch measures the tree now
 * and then and returns false once it exceeds the given bounds. Afterwards takeOver walks the tree
 * once, listing each item and setting owners and modes as it goes, then checks the list against
 * the limits and returns the total size of the files. The walk acts before those checks, so a
 * refused tree is still on disk with owners and modes already changed.
 */
#include "platform/UnpackedTree.h"

#include "platform/OwnedFd.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::platform {

namespace {

/// How deep the watch on an unpacking goes (a tree may go `ArchiveLimits::maxDepth` deep; deeper
/// the walk after the unpacking refuses it).
constexpr int MaxWatchedDepth = 512;

/// The names in the folder open as `dirFd`, sorted; nothing when it cannot be read.
std::optional<QList<QByteArray>> namesAt(int dirFd)
{
    // closedir also closes the descriptor behind it, so it gets a duplicate and the caller's stays
    // open. Both share one read position, hence the rewind: without it a second listing of the
    // same folder could start at its end.
    const int listFd = ::dup(dirFd);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return std::nullopt;
    }
    QList<QByteArray> names;
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Lists a folder before its contents, in name order, with paths relative to the top. The top is
// depth 0: with maxDepth 2 the folder a/b is read, while a folder a/b/c ends the walk with
// tooDeep. On an early end, items keeps what was found so far.
UnpackedTree::WalkEnd walkBelow(int dirFd, const QByteArray &prefix, int depth, qsizetype maxItems, int maxDepth,
                                QList<UnpackedTree::Item> &items, const std::optional<UnpackingUser> &owner)
{
    using WalkEnd = UnpackedTree::WalkEnd;
    if (depth > maxDepth)
        return WalkEnd::tooDeep;
    const std::optional<QList<QByteArray>> names = namesAt(dirFd);
    if (!names)
        return WalkEnd::failed;
    for (const QByteArray &name : *names) {
        struct stat st{};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return WalkEnd::failed;
        if (items.size() >= maxItems)
            return WalkEnd::tooMany;
        // Owner and mode belong to the file, not to the name, so changing them here would also
        // change it under its other name. Such a file is left as it is, and takeOver refuses it.
        const bool secondName = S_ISREG(st.st_mode) && st.st_nlink != 1;
        if (owner && !secondName)
            (void)::fchownat(dirFd, name.constData(), owner->uid, owner->gid, AT_SYMLINK_NOFOLLOW);
        // Holds the mode read before the changes, so that takeOver still sees set-id and sticky
        // bits that fchownat or fchmodat may have cleared.
        UnpackedTree::Item item{prefix.isEmpty() ? name : prefix + '/' + name, mode_t(st.st_mode & S_IFMT), qint64(st.st_size),
                                st.st_nlink, {}, mode_t(st.st_mode & 07777)};
        // A folder loses write access for group and others, and its owner gains full access, which
        // reading it may need: 0777 becomes 0755 and 0500 becomes 0700.
        if (S_ISDIR(st.st_mode)) {
            (void)::fchmodat(dirFd, name.constData(), (st.st_mode & 0755) | 0700, 0);
            items << item;
            const OwnedFd folder(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.fd < 0)
                return WalkEnd::failed;
            if (const WalkEnd end = walkBelow(folder.fd, item.path, depth + 1, maxItems, maxDepth, items, owner); end != WalkEnd::done)
                return end;
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            if (!secondName)
                (void)::fchmodat(dirFd, name.constData(), st.st_mode & 0755, 0);
        } else if (S_ISLNK(st.st_mode)) {
            QByteArray target(4097, '\0');
            const ssize_t n = ::readlinkat(dirFd, name.constData(), target.data(), size_t(target.size()));
            if (n < 0)
                return WalkEnd::failed;
            target.truncate(n);
            item.target = target;
        }
        items << item;
    }
    return WalkEnd::done;
}

// Returns false only when a bound is passed, and then stops at once. Items that vanish or cannot
// be read are passed over, since the tree may change while this runs. usage adds up through the
// whole recursion and is not set to zero here.
bool measureBelow(int dirFd, int depth, const UnpackedTree::Usage &most, UnpackedTree::Usage &usage)
{
    const std::optional<QList<QByteArray>> names = namesAt(dirFd);
    if (!names)
        return true; // gone meanwhile: the walk after the unpacking judges
    for (const QByteArray &name : *names) {
        struct stat st{};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ++usage.items;
        if (S_ISREG(st.st_mode))
            usage.bytes += qint64(st.st_size);
        if (usage.items > most.items || usage.bytes > most.bytes)
            return false;
        if (!S_ISDIR(st.st_mode) || depth > MaxWatchedDepth)
            continue;
        OwnedFd folder(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A folder may be closed even to its owner, such as one with mode 0000. Adding 0700 lets
        // it be opened, so that its contents are counted as well.
        if (folder.fd < 0 && errno == EACCES && ::fchmodat(dirFd, name.constData(), (st.st_mode & 07777) | 0700, 0) == 0)
            folder = OwnedFd(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.fd >= 0 && !measureBelow(folder.fd, depth + 1, most, usage))
            return false;
    }
    return true;
}

Error refusal(ArchiveExtractor::Code code, const QString &message)
{
    return Error(ArchiveExtractor::Domain, code, message);
}

Error unsafeItem(const QByteArray &path)
{
    return refusal(ArchiveExtractor::UnsafeEntry, QStringLiteral("Unsafe archive entry: ") + ArchiveExtractor::escapedName(path));
}

} // namespace

UnpackedTree::WalkEnd UnpackedTree::walk(int dirFd, qsizetype maxItems, int maxDepth, QList<Item> &items,
                                         const std::optional<UnpackingUser> &owner)
{
    return walkBelow(dirFd, {}, 0, maxItems, maxDepth, items, owner);
}

bool UnpackedTree::measure(int dirFd, const Usage &most, Usage &usage)
{
    return measureBelow(dirFd, 0, most, usage);
}

// The returned function holds just the number dirFd, so the descriptor must stay open as long as
// the function is used. Copies of it share next, and so the pause.
std::function<bool()> UnpackedTree::watch(int dirFd, const Usage &most)
{
    // Starts at the clock's epoch, so the first call measures. A measurement from second 100 to
    // 102 sets next to 108; calls before that return true without looking, which keeps measuring
    // to about a quarter of the time.
    auto next = std::make_shared<std::chrono::steady_clock::time_point>();
    return [dirFd, most, next] {
        const auto start = std::chrono::steady_clock::now();
        if (start < *next)
            return true;
        Usage usage;
        const bool within = measure(dirFd, most, usage);
        *next = std::chrono::steady_clock::now() + 3 * (std::chrono::steady_clock::now() - start);
        return within;
    };
}

Result<qint64> UnpackedTree::takeOver(int dirFd, const UnpackingUser &owner, const ArchiveLimits &limits)
{
    QList<Item> items;
    switch (walk(dirFd, limits.maxEntries, limits.maxDepth, items, owner)) {
    case WalkEnd::done:
        break;
    case WalkEnd::tooMany:
        return refusal(ArchiveExtractor::TooLarge, QStringLiteral("The archive holds more than %1 items").arg(limits.maxEntries));
    case WalkEnd::tooDeep:
        return refusal(ArchiveExtractor::UnsafeEntry, QStringLiteral("The archive's folders lie more than %1 deep").arg(limits.maxDepth));
    case WalkEnd::failed:
        return refusal(ArchiveExtractor::WriteFailed,
                       QStringLiteral("cannot read what was unpacked: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Gathered before the checks, so that resolveArchiveLink gets every link of the tree,
    // including those sorted after the one in question.
    QHash<QByteArray, QByteArray> links;
    for (const Item &item : std::as_const(items))
        if (item.type == S_IFLNK)
            links.insert(item.path, item.target);
    qint64 total = 0;
    for (const Item &item : std::as_const(items)) {
        if (item.path.size() > limits.maxPathBytes || !isSafeArchiveMemberName(item.path, limits.maxDepth))
            return unsafeItem(item.path);
        // A set-id or sticky bit was never the archive's to give: whatever made it is refused.
        if ((item.mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0 && item.type != S_IFLNK)
            return unsafeItem(item.path);
        switch (item.type) {
        case S_IFDIR:
            break;
        case S_IFREG:
            // A second name of a file: its bytes could be reached, and changed, from elsewhere.
            if (item.links != 1)
                return unsafeItem(item.path);
            // Subtracting keeps the sum from overflowing: with a total limit of 100 and 70
            // counted, a file of 30 passes and one of 31 is refused.
            if (item.size > limits.maxEntryBytes || item.size > limits.maxTotalBytes - total)
                return refusal(ArchiveExtractor::TooLarge, QStringLiteral("The archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
            total += item.size;
            break;
        case S_IFLNK: {
            // The folder holding the link is where a relative target starts: a/b/link gives a and
            // b, and a link at the top gives an empty list.
            QList<QByteArray> folder = item.path.split('/');
            folder.removeLast();
            if (item.target.size() > limits.maxPathBytes || !resolveArchiveLink(folder, item.target, links))
                return unsafeItem(item.path);
            break;
        }
        default:
            return unsafeItem(item.path);
        }
    }
    return total;
}

} // namespace purgo::platform
