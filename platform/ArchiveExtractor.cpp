#include "platform/ArchiveExtractor.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace purgo::platform {

bool isSafeArchiveMemberName(const QByteArray &name, int maxDepth)
{
    if (name.isEmpty() || name.startsWith('/'))
        return false;
    for (const char c : name) {
        if (c == '\\' || (unsigned char)c < 0x20 || c == 0x7f)
            return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(name);
    if (decoder.hasError() || decoded.isEmpty())
        return false;
    QByteArray trimmed = name;
    if (trimmed.endsWith('/'))
        trimmed.chop(1);
    const QList<QByteArray> components = trimmed.split('/');
    if (components.size() > maxDepth)
        return false;
    for (const QByteArray &component : components) {
        if (component.isEmpty() || component == "." || component == "..")
            return false;
    }
    return true;
}

namespace {

std::optional<QList<QByteArray>> resolveLink(QList<QByteArray> stack, const QByteArray &target,
                                             const QHash<QByteArray, QByteArray> &links, int depth)
{
    if (depth > 40 || target.isEmpty() || target.startsWith('/'))
        return std::nullopt;
    for (const QByteArray &component : target.split('/')) {
        if (component.isEmpty() || component == ".")
            continue;
        if (component == "..") {
            if (stack.isEmpty())
                return std::nullopt;
            stack.removeLast();
            continue;
        }
        stack.append(component);
        const auto link = links.constFind(stack.join('/'));
        if (link != links.constEnd()) {
            // A link on the way: what it leads to takes its place.
            stack.removeLast();
            std::optional<QList<QByteArray>> through = resolveLink(stack, link.value(), links, depth + 1);
            if (!through)
                return std::nullopt;
            stack = *through;
        }
    }
    return stack;
}

} // namespace

std::optional<QList<QByteArray>> resolveArchiveLink(QList<QByteArray> folder, const QByteArray &target,
                                                    const QHash<QByteArray, QByteArray> &links)
{
    return resolveLink(std::move(folder), target, links, 0);
}

QString ArchiveExtractor::escapedName(const QByteArray &name)
{
    QString out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto u = (unsigned char)c;
        if (c == '\\')
            out += QLatin1String("\\\\");
        else if (u >= 0x20 && u < 0x7f)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

ArchiveUtf8Names::ArchiveUtf8Names()
{
    // The thread's locale with the character set of C.UTF-8 (always there in glibc); the other
    // categories stay as they are.
    const locale_t current = ::duplocale(::uselocale(locale_t(nullptr)));
    if (!current)
        return;
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", current);
    if (!utf8) {
        ::freelocale(current);
        return;
    }
    m_previous = ::uselocale(utf8);
}

ArchiveUtf8Names::~ArchiveUtf8Names()
{
    if (!m_previous)
        return;
    const locale_t made = ::uselocale(static_cast<locale_t>(m_previous));
    ::freelocale(made);
}

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

/// What an entry names, read as UTF-8 (under `ArchiveUtf8Names`): its path and, for links, the
/// target. A name that is there but does not read as UTF-8 (libarchive then keeps it only in the
/// locale's form, or drops it) leaves `readable` false, with the form it has in `unreadable`.
struct EntryNames
{
    bool readable = true;
    QByteArray unreadable;
    QByteArray path;
    std::optional<QByteArray> hardlink; ///< set for a hard link
    std::optional<QByteArray> symlink;  ///< set for a symbolic link
};

EntryNames entryNames(archive_entry *entry)
{
    EntryNames names;
    // The UTF-8 form first; the locale's form only tells whether a name was there at all.
    auto take = [&names](const char *utf8, const char *(*local)(archive_entry *), archive_entry *from) -> std::optional<QByteArray> {
        if (utf8)
            return QByteArray(utf8);
        if (const char *there = local(from)) {
            names.readable = false;
            names.unreadable = QByteArray(there);
        }
        return std::nullopt;
    };
    const std::optional<QByteArray> path = take(archive_entry_pathname_utf8(entry), &archive_entry_pathname, entry);
    if (!path)
        names.readable = false;
    names.path = path.value_or(QByteArray());
    names.hardlink = take(archive_entry_hardlink_utf8(entry), &archive_entry_hardlink, entry);
    if (archive_entry_filetype(entry) == AE_IFLNK) {
        names.symlink = take(archive_entry_symlink_utf8(entry), &archive_entry_symlink, entry);
        if (!names.symlink)
            names.readable = false;
    }
    return names;
}

/// The refusal of an entry whose name or link target does not read as UTF-8, or is missing.
Error unreadableName(const EntryNames &names, qint64 entry)
{
    const QByteArray shown = names.unreadable.isEmpty() ? names.path : names.unreadable;
    return Error(ArchiveExtractor::Domain, ArchiveExtractor::UnsafeEntry,
                 QStringLiteral("Unsafe archive entry: ")
                     + (shown.isEmpty() ? QStringLiteral("entry %1 has no readable name").arg(entry) : ArchiveExtractor::escapedName(shown)));
}

/// The name without leading "./"; empty for the archive's own top folder ("", ".", "./").
QByteArray memberPath(QByteArray name)
{
    while (name.startsWith("./"))
        name.remove(0, 2);
    if (name == ".")
        name.clear();
    return name;
}

class Fd final
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

struct Source
{
    int fd = -1;
    qint64 size = 0;
    qint64 fed = 0;
    QByteArray buffer;
    const ArchiveExtractor::Options *options = nullptr;
};

la_ssize_t readSource(archive *a, void *client, const void **data)
{
    auto *s = static_cast<Source *>(client);
    if (s->options->stop && s->options->stop->load()) {
        archive_set_error(a, ECANCELED, "stopped");
        return -1;
    }
    ssize_t n;
    do {
        n = ::read(s->fd, s->buffer.data(), size_t(s->buffer.size()));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        archive_set_error(a, errno, "%s", std::strerror(errno));
        return -1;
    }
    s->fed += n;
    *data = s->buffer.constData();
    if (n > 0 && s->options->progress && s->size > 0)
        s->options->progress(qMin(1.0, double(s->fed) / double(s->size)));
    return n;
}

la_int64_t seekSource(archive *, void *client, la_int64_t offset, int whence)
{
    auto *s = static_cast<Source *>(client);
    const off_t at = ::lseek(s->fd, off_t(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

la_int64_t skipSource(archive *, void *client, la_int64_t request)
{
    auto *s = static_cast<Source *>(client);
    const off_t here = ::lseek(s->fd, 0, SEEK_CUR);
    if (here < 0 || request <= 0)
        return 0;
    const la_int64_t step = qMin<la_int64_t>(request, qMax<qint64>(0, s->size - here));
    if (::lseek(s->fd, off_t(step), SEEK_CUR) < 0)
        return 0;
    return step;
}

/// Whether the data blocks of one member still move on. A reader may hand an empty block, or
/// one that starts past the last one's end (a hole); a block that carries nothing and starts
/// no further than where the member already reaches is none, and a member whose blocks stop
/// moving on is damaged (libarchive's xar reader answers a compressed stream that ends before
/// its declared length with such blocks for ever).
class BlockProgress final
{
public:
    /// False when the block of `size` bytes at `offset` is the last one that may stand still.
    bool advances(la_int64_t offset, size_t size)
    {
        const bool moved = size > 0 || qint64(offset) > m_end;
        m_end = qMax(m_end, qint64(offset) + qint64(size));
        m_still = moved ? 0 : m_still + 1;
        return m_still <= MaxStillBlocks;
    }
    /// The message of a member whose blocks stopped moving on.
    static QString damaged() { return QStringLiteral("a member's data stops short of its declared length"); }

private:
    static constexpr int MaxStillBlocks = 4;
    qint64 m_end = 0;
    int m_still = 0;
};

/// The unpacking of one archive into one destination.
class Extraction final
{
public:
    Extraction(archive *a, int root, const ArchiveExtractor::Options &options, qint64 archiveBytes)
        : m_archive(a), m_root(root), m_options(options)
    {
        const ArchiveLimits &limits = options.limits;
        if (limits.maxExpansion > 0) {
            const qint64 source = options.sourceBytes >= 0 ? options.sourceBytes : archiveBytes;
            m_sourceBytes = source;
            const double bound = qMax(double(limits.minExpansionBytes), limits.maxExpansion * double(qMax<qint64>(0, source)));
            m_expansionBytes = qint64(qMin(bound, 9.0e18)) - qMax<qint64>(0, options.alreadyWritten);
        }
    }

    Result<void> run();
    /// Removes what this extraction made, newest first.
    void removeMade();
    [[nodiscard]] qint64 written() const { return m_totalBytes; }

private:
    Error unsafe(const QByteArray &name, const char *why) const
    {
        Q_UNUSED(why);
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::UnsafeEntry,
                     QStringLiteral("Unsafe archive entry: ") + ArchiveExtractor::escapedName(name));
    }
    Error writeFailed(const QByteArray &name, int err) const
    {
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::WriteFailed,
                     QStringLiteral("cannot write %1: %2").arg(ArchiveExtractor::escapedName(name),
                                                              QString::fromLocal8Bit(std::strerror(err))));
    }

    /// The folder at `components` below the root, made when missing (`create`), never through a
    /// link. -1 with errno set on failure (ELOOP/ENOTDIR for a link or a file on the way).
    int openFolder(const QList<QByteArray> &components, bool create);
    /// Where `target`, a link in the folder `stack`, leads below the root, resolved lexically
    /// through the links made so far; nothing when it leads out.
    [[nodiscard]] std::optional<QList<QByteArray>> resolve(const QList<QByteArray> &stack, const QByteArray &target) const;

    Result<void> writeFile(archive_entry *entry, const QByteArray &name, int parent, const QByteArray &leaf);
    /// Reads the data of the file `name`, counted against the bounds, and writes it to `file`
    /// (none: -1, a listing), with the length its entry declares.
    Result<void> readData(archive_entry *entry, const QByteArray &name, int file);
    /// The entry `name` of a listing (`Options::listing`), checked as an unpacking checks it.
    Result<void> list(archive_entry *entry, const EntryNames &names, const QByteArray &name, const QList<QByteArray> &components);
    /// After the last block of a file that reaches `end`: gives it the length its entry declares
    /// (a sparse member's holes after its data, or all of it when it is holes alone), counted
    /// like written bytes; a declared length beyond the bounds refuses the archive.
    Result<void> extendToDeclaredLength(archive_entry *entry, const QByteArray &name, int file, qint64 end);
    /// Checks that `more` bytes may still be written: within the expansion bound and above the
    /// free-space reserve.
    Result<void> reserve(const QByteArray &name, qint64 more);

    struct Made
    {
        QByteArray path;
        bool folder = false;
    };

    archive *m_archive;
    int m_root;
    const ArchiveExtractor::Options &m_options;
    QByteArray m_cachedParentKey;
    Fd m_cachedParent;
    bool m_hasCachedParent = false;
    QHash<QByteArray, QByteArray> m_links; ///< member path → link target
    QSet<QByteArray> m_files;              ///< regular files made, for hard links
    QSet<QByteArray> m_listed;             ///< a listing's members that are no folder
    QSet<QByteArray> m_listedFolders;      ///< a listing's folders
    qint64 m_totalBytes = 0;
    qint64 m_expansionBytes = std::numeric_limits<qint64>::max();
    qint64 m_sourceBytes = 0;
    /// Free bytes when last asked and what was written since.
    qint64 m_freeBytes = -1;
    qint64 m_writtenSinceFree = 0;
    QList<Made> m_made;
};

Result<void> Extraction::reserve(const QByteArray &name, qint64 more)
{
    const ArchiveLimits &limits = m_options.limits;
    if (m_totalBytes + more > m_expansionBytes) {
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::TooLarge,
                     QStringLiteral("The archive unpacks to more than %1 bytes, %2 times the %3 bytes it came as; refused at %4")
                         .arg(m_expansionBytes + qMax<qint64>(0, m_options.alreadyWritten))
                         .arg(limits.maxExpansion)
                         .arg(m_sourceBytes)
                         .arg(ArchiveExtractor::escapedName(name)));
    }
    if (limits.freeSpaceReserve < 0 || m_options.listing)
        return {};
    // Asked again every few megabytes; in between, what was written is taken off.
    constexpr qint64 AskEvery = 4 * 1024 * 1024;
    if (m_freeBytes < 0 || m_writtenSinceFree >= AskEvery) {
        if (m_options.freeBytes) {
            if (const qint64 free = m_options.freeBytes(m_root); free >= 0) {
                m_freeBytes = free;
                m_writtenSinceFree = 0;
            }
        } else if (struct statvfs vfs {}; ::fstatvfs(m_root, &vfs) == 0) {
            m_freeBytes = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
            m_writtenSinceFree = 0;
        }
    }
    if (m_freeBytes >= 0 && m_freeBytes - m_writtenSinceFree - more < limits.freeSpaceReserve)
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::TooLarge,
                     QStringLiteral("Unpacking the archive would leave less than %1 bytes free; refused at %2")
                         .arg(limits.freeSpaceReserve)
                         .arg(ArchiveExtractor::escapedName(name)));
    m_writtenSinceFree += more;
    return {};
}

void Extraction::removeMade()
{
    m_cachedParent.reset();
    m_hasCachedParent = false;
    for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
        QList<QByteArray> components = it->path.split('/');
        const QByteArray leaf = components.takeLast();
        Fd parent(openFolder(components, false));
        if (parent.valid())
            (void)::unlinkat(parent.get(), leaf.constData(), it->folder ? AT_REMOVEDIR : 0);
    }
    m_made.clear();
}

int Extraction::openFolder(const QList<QByteArray> &components, bool create)
{
    int current = ::dup(m_root);
    if (current < 0)
        return -1;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QByteArray &component = components[i];
        int next = ::openat(current, component.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(current, component.constData(), 0755) == 0) {
                m_made.append({components.mid(0, i + 1).join('/'), true});
            } else if (errno != EEXIST) {
                const int err = errno;
                ::close(current);
                errno = err;
                return -1;
            }
            next = ::openat(current, component.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        const int err = errno;
        ::close(current);
        if (next < 0) {
            errno = err;
            return -1;
        }
        current = next;
    }
    return current;
}

std::optional<QList<QByteArray>> Extraction::resolve(const QList<QByteArray> &stack, const QByteArray &target) const
{
    return resolveArchiveLink(stack, target, m_links);
}

Result<void> Extraction::writeFile(archive_entry *entry, const QByteArray &name, int parent, const QByteArray &leaf)
{
    Fd file(::openat(parent, leaf.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        if (errno == EEXIST || errno == ELOOP)
            return unsafe(name, "exists");
        return writeFailed(name, errno);
    }
    m_made.append({name, false});
    if (Result<void> read = readData(entry, name, file.get()); !read)
        return read;
    const mode_t mode = mode_t(archive_entry_perm(entry)) & 0755;
    if (::fchmod(file.get(), mode) != 0)
        return writeFailed(name, errno);
    if (archive_entry_mtime_is_set(entry)) {
        const timespec times[2] = {{0, UTIME_OMIT}, {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
        (void)::futimens(file.get(), times);
    }
    m_files.insert(name);
    return {};
}

Result<void> Extraction::readData(archive_entry *entry, const QByteArray &name, int file)
{
    qint64 entryBytes = 0;
    qint64 entryEnd = 0; ///< the file's length so far, holes included
    BlockProgress progress;
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(m_archive, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        // A warning while reading data is a damaged member (a checksum that does not match what
        // came, a length short of its record), never one to keep.
        if (status != ARCHIVE_OK) {
            if (m_options.stop && m_options.stop->load())
                return Error(ArchiveExtractor::Domain, ArchiveExtractor::Stopped, QStringLiteral("stopped"));
            return Error(ArchiveExtractor::Domain, ArchiveExtractor::Unreadable,
                         QString::fromUtf8(archive_error_string(m_archive)));
        }
        if (!progress.advances(offset, size))
            return Error(ArchiveExtractor::Domain, ArchiveExtractor::Unreadable,
                         ArchiveExtractor::escapedName(name) + QStringLiteral(": ") + BlockProgress::damaged());
        entryBytes += qint64(size);
        if (offset < 0 || entryBytes > m_options.limits.maxEntryBytes
            || qint64(offset) + qint64(size) > m_options.limits.maxEntryBytes)
            return unsafe(name, "too large");
        const qint64 end = qMax(entryEnd, qint64(offset) + qint64(size));
        if (Result<void> room = reserve(name, end - entryEnd); !room)
            return room;
        m_totalBytes += end - entryEnd;
        entryEnd = end;
        if (m_totalBytes > m_options.limits.maxTotalBytes)
            return unsafe(name, "too large");
        const char *p = static_cast<const char *>(block);
        size_t left = file < 0 ? 0 : size;
        off_t at = off_t(offset);
        while (left > 0) {
            const ssize_t n = ::pwrite(file, p, left, at);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return writeFailed(name, errno);
            }
            p += n;
            left -= size_t(n);
            at += n;
        }
    }
    return extendToDeclaredLength(entry, name, file, entryEnd);
}

Result<void> Extraction::list(archive_entry *entry, const EntryNames &names, const QByteArray &name,
                              const QList<QByteArray> &components)
{
    // Nothing is made below a link or a file, as an unpacking makes nothing through one.
    for (qsizetype i = 1; i <= components.size(); ++i) {
        if (m_listed.contains(components.mid(0, i).join('/')))
            return unsafe(name, "through a link or file");
    }
    const bool folder = !names.hardlink && archive_entry_filetype(entry) == AE_IFDIR;
    if (m_listed.contains(name) || (!folder && m_listedFolders.contains(name)))
        return unsafe(name, "exists");
    ArchiveListedMember member;
    member.name = name;
    member.mode = quint32(archive_entry_perm(entry)) & 07777;
    member.names = qMax(1u, quint32(archive_entry_nlink(entry)));
    if (names.hardlink) {
        const QByteArray target = memberPath(*names.hardlink);
        if (!isSafeArchiveMemberName(target, m_options.limits.maxDepth) || target.endsWith('/') || !m_files.contains(target))
            return unsafe(name, "hard link");
        member.kind = ArchiveListedMember::Kind::hardLink;
        member.target = target;
    } else {
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            member.kind = ArchiveListedMember::Kind::folder;
            break;
        case AE_IFLNK: {
            const QByteArray target = names.symlink.value_or(QByteArray());
            if (target.size() > m_options.limits.maxPathBytes || !resolve(components, target)) {
                if (m_options.skipOutsideTopLinks && components.isEmpty())
                    return {};
                return unsafe(name, "link out");
            }
            member.kind = ArchiveListedMember::Kind::link;
            member.target = target;
            m_links.insert(name, target);
            break;
        }
        case AE_IFREG:
            member.kind = ArchiveListedMember::Kind::file;
            if (Result<void> read = readData(entry, name, -1); !read)
                return read;
            m_files.insert(name);
            break;
        default:
            return unsafe(name, "device, fifo or socket");
        }
    }
    (folder ? m_listedFolders : m_listed).insert(name);
    m_options.listing(member);
    return {};
}

Result<void> Extraction::extendToDeclaredLength(archive_entry *entry, const QByteArray &name, int file, qint64 end)
{
    if (!archive_entry_size_is_set(entry))
        return {};
    const la_int64_t declared = archive_entry_size(entry);
    if (declared <= end)
        return {};
    const ArchiveLimits &limits = m_options.limits;
    if (declared > limits.maxEntryBytes)
        return unsafe(name, "too large");
    if (Result<void> room = reserve(name, declared - end); !room)
        return room;
    m_totalBytes += declared - end;
    if (m_totalBytes > limits.maxTotalBytes)
        return unsafe(name, "too large");
    if (file >= 0 && ::ftruncate(file, off_t(declared)) != 0)
        return writeFailed(name, errno);
    return {};
}

Result<void> Extraction::run()
{
    qint64 entries = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        if (m_options.stop && m_options.stop->load())
            return Error(ArchiveExtractor::Domain, ArchiveExtractor::Stopped, QStringLiteral("stopped"));
        const int status = archive_read_next_header(m_archive, &entry);
        if (status == ARCHIVE_EOF)
            return {};
        if (status < ARCHIVE_WARN) {
            if (m_options.stop && m_options.stop->load())
                return Error(ArchiveExtractor::Domain, ArchiveExtractor::Stopped, QStringLiteral("stopped"));
            return Error(ArchiveExtractor::Domain, ArchiveExtractor::Unreadable,
                         QString::fromUtf8(archive_error_string(m_archive)));
        }
        const EntryNames names = entryNames(entry);
        if (++entries > m_options.limits.maxEntries)
            return unsafe(names.path, "too many entries");
        if (!names.readable)
            return unreadableName(names, entries);
        if (names.path.size() > m_options.limits.maxPathBytes)
            return unsafe(names.path, "path too long");
        const QByteArray name = memberPath(names.path);
        if (name.isEmpty()) {
            if (archive_entry_filetype(entry) == AE_IFDIR && !names.hardlink)
                continue; // the archive's own top folder
            return unreadableName(names, entries); // a file or link needs a name
        }
        if (m_options.skipResourceForkFolder && (name == "__MACOSX" || name.startsWith("__MACOSX/")))
            continue;
        if (m_options.memberFilter && !m_options.memberFilter(name))
            continue;
        if (!isSafeArchiveMemberName(name, m_options.limits.maxDepth))
            return unsafe(name, "name");

        QByteArray trimmed = name;
        if (trimmed.endsWith('/'))
            trimmed.chop(1);
        QList<QByteArray> components = trimmed.split('/');
        const QByteArray leaf = components.takeLast();
        const QByteArray parentKey = components.join('/');
        if (m_options.listing) {
            if (trimmed != name && (names.hardlink || archive_entry_filetype(entry) != AE_IFDIR))
                return unsafe(name, "file named as folder");
            if (Result<void> listed = list(entry, names, trimmed, components); !listed)
                return listed.error();
            continue;
        }

        // The parent folder, kept open while entries stay in it.
        if (!m_hasCachedParent || parentKey != m_cachedParentKey) {
            m_cachedParent.reset();
            m_hasCachedParent = false;
            const int fd = openFolder(components, true);
            if (fd < 0) {
                if (errno == ELOOP || errno == ENOTDIR)
                    return unsafe(name, "through a link or file");
                return writeFailed(name, errno);
            }
            m_cachedParent = Fd(fd);
            m_cachedParentKey = parentKey;
            m_hasCachedParent = true;
        }
        const int parent = m_cachedParent.get();

        if (names.hardlink) {
            const QByteArray target = memberPath(*names.hardlink);
            if (!isSafeArchiveMemberName(target, m_options.limits.maxDepth) || target.endsWith('/')
                || !m_files.contains(target))
                return unsafe(name, "hard link");
            QList<QByteArray> targetComponents = target.split('/');
            const QByteArray targetLeaf = targetComponents.takeLast();
            Fd targetParent(openFolder(targetComponents, false));
            if (!targetParent.valid())
                return unsafe(name, "hard link");
            if (::linkat(targetParent.get(), targetLeaf.constData(), parent, leaf.constData(), 0) != 0) {
                if (errno == EEXIST)
                    return unsafe(name, "exists");
                return writeFailed(name, errno);
            }
            m_made.append({trimmed, false});
            continue;
        }

        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR: {
            if (::mkdirat(parent, leaf.constData(), 0700) == 0)
                m_made.append({trimmed, true});
            else if (errno != EEXIST)
                return writeFailed(name, errno);
            Fd folder(::openat(parent, leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.valid()) {
                if (errno == ELOOP || errno == ENOTDIR)
                    return unsafe(name, "folder over a link or file");
                return writeFailed(name, errno);
            }
            (void)::fchmod(folder.get(), (mode_t(archive_entry_perm(entry)) & 0755) | 0700);
            break;
        }
        case AE_IFLNK: {
            const QByteArray target = names.symlink.value_or(QByteArray());
            if (target.size() > m_options.limits.maxPathBytes || !resolve(components, target)) {
                if (m_options.skipOutsideTopLinks && components.isEmpty())
                    continue;
                return unsafe(name, "link out");
            }
            if (::symlinkat(target.constData(), parent, leaf.constData()) != 0) {
                if (errno == EEXIST)
                    return unsafe(name, "exists");
                return writeFailed(name, errno);
            }
            m_made.append({trimmed, false});
            m_links.insert(trimmed, target);
            break;
        }
        case AE_IFREG: {
            if (name.endsWith('/'))
                return unsafe(name, "file named as folder");
            if (Result<void> written = writeFile(entry, trimmed, parent, leaf); !written)
                return written.error();
            break;
        }
        default:
            return unsafe(name, "device, fifo or socket");
        }
    }
}

} // namespace

namespace {

/// An archive file opened for reading, with the reader fed from it. Not movable: the reader
/// keeps the address of `state`.
struct OpenArchive
{
    Fd file;
    Source state;
    ArchivePtr reader{nullptr, &archive_read_free};
};

/// The archive at `archivePath` (a regular file only) opened with a reader of every format and
/// filter.
Result<std::unique_ptr<OpenArchive>> openArchive(const QString &archivePath, const ArchiveExtractor::Options &options)
{
    auto open = std::make_unique<OpenArchive>();
    // A descriptor handed in is read as it is, from its start: its file need not be one this
    // process could open.
    const std::optional<int> handed = ArchiveExtractor::descriptorOfPath(archivePath);
    open->file = Fd(handed ? ::fcntl(*handed, F_DUPFD_CLOEXEC, 0) : ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_CLOEXEC));
    if (handed && open->file.valid() && ::lseek(open->file.get(), 0, SEEK_SET) != 0)
        open->file = Fd();
    if (!open->file.valid())
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::Unreadable,
                     QStringLiteral("cannot open %1: %2").arg(archivePath, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(open->file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::Unreadable, QStringLiteral("not a regular file: %1").arg(archivePath));
    open->state.fd = open->file.get();
    open->state.size = qint64(st.st_size);
    open->state.buffer.resize(ArchiveExtractor::ReadChunkBytes);
    open->state.options = &options;

    archive *a = archive_read_new();
    if (!a)
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::Unreadable, QStringLiteral("out of memory"));
    open->reader.reset(a);
    archive_read_support_filter_all(a);
    archive_read_support_format_all(a);
    archive_read_set_callback_data(a, &open->state);
    archive_read_set_read_callback(a, &readSource);
    archive_read_set_seek_callback(a, &seekSource);
    archive_read_set_skip_callback(a, &skipSource);
    if (archive_read_open1(a) != ARCHIVE_OK) {
        if (options.stop && options.stop->load())
            return Error(ArchiveExtractor::Domain, ArchiveExtractor::Stopped, QStringLiteral("stopped"));
        return Error(ArchiveExtractor::Domain, ArchiveExtractor::Unreadable,
                     QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(archive_error_string(a))));
    }
    return open;
}

} // namespace

namespace {

quint64 littleEndian(const char *p, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(p[i]);
    return value;
}

/// Bytes of the file open as `fd`, read at their offsets through a window of its own (the
/// descriptor's offset, which the reader uses, stays where it is).
class FileWindow final
{
public:
    static constexpr qint64 WindowBytes = 256 * 1024;

    FileWindow(int fd, qint64 size) : m_fd(fd), m_size(size) {}

    /// `length` bytes (at most `WindowBytes`) at `offset`; null when the file holds fewer there.
    const char *at(qint64 offset, qint64 length)
    {
        if (offset < 0 || length < 0 || length > WindowBytes || offset > m_size - length)
            return nullptr;
        if (offset < m_start || offset + length > m_start + m_bytes.size()) {
            m_start = offset;
            m_bytes.resize(qsizetype(qMin(WindowBytes, m_size - offset)));
            qsizetype got = 0;
            while (got < m_bytes.size()) {
                const ssize_t n = ::pread(m_fd, m_bytes.data() + got, size_t(m_bytes.size() - got), off_t(offset + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += qsizetype(n);
            }
            m_bytes.resize(got);
            if (got < length)
                return nullptr;
        }
        return m_bytes.constData() + (offset - m_start);
    }

private:
    int m_fd;
    qint64 m_size;
    qint64 m_start = 0;
    QByteArray m_bytes;
};

/// Where a ZIP's central directory lies, as the reader finds it.
struct ZipDirectory
{
    qint64 start = 0;  ///< the first record
    qint64 end = 0;    ///< the end record
    qint64 shift = 0;  ///< what data put before the archive moved every offset by
};

/// For a ZIP (a file that starts with a ZIP signature): its central directory, found as the
/// reader finds it; nothing when there is none this finds (the reader then goes by the local
/// headers alone).
std::optional<ZipDirectory> findZipDirectory(FileWindow &file, qint64 size)
{
    const char *start = file.at(0, 4);
    if (!start || start[0] != 'P' || start[1] != 'K')
        return std::nullopt;
    const QByteArray kind(start + 2, 2);
    if (kind != "\x03\x04" && kind != "\x05\x06" && kind != "\x07\x08" && kind != "00")
        return std::nullopt;

    // The end record lies within the last 22 bytes and the longest comment.
    const qint64 tail = qMin<qint64>(size, 22 + 0xffff);
    const char *end = file.at(size - tail, tail);
    if (!end)
        return std::nullopt;
    qint64 record = -1;
    for (qint64 i = tail - 22; i >= 0; --i) {
        const char *p = end + i;
        if (std::memcmp(p, "PK\x05\x06", 4) == 0 && littleEndian(p + 4, 2) == 0 && littleEndian(p + 6, 2) == 0
            && littleEndian(p + 8, 2) == littleEndian(p + 10, 2)) {
            record = size - tail + i;
            break;
        }
    }
    const char *endRecord = record >= 0 ? file.at(record, 22) : nullptr;
    if (!endRecord)
        return std::nullopt;
    qint64 directory = qint64(littleEndian(endRecord + 16, 4));
    if (record >= 20) {
        const char *locator = file.at(record - 20, 20);
        if (locator && std::memcmp(locator, "PK\x06\x07", 4) == 0) {
            const quint64 at = littleEndian(locator + 8, 8);
            const char *record64 = at < quint64(size) ? file.at(qint64(at), 56) : nullptr;
            if (record64 && std::memcmp(record64, "PK\x06\x06", 4) == 0 && littleEndian(record64 + 48, 8) < quint64(size))
                directory = qint64(littleEndian(record64 + 48, 8));
        }
    }
    // Data put before the archive moves the directory beyond the offset recorded: its first
    // record is the first signature from there on.
    const qint64 recorded = directory;
    for (;; ++directory) {
        const char *p = file.at(directory, 4);
        if (!p || directory > record)
            return std::nullopt;
        if (std::memcmp(p, "PK\x01\x02", 4) == 0 || std::memcmp(p, "PK\x05\x06", 4) == 0 || std::memcmp(p, "PK\x06\x06", 4) == 0)
            break;
    }
    return ZipDirectory{directory, record, directory - recorded};
}

/// One record of a ZIP's central directory, or a local header, as far as the two must agree.
struct ZipEntryFacts
{
    QByteArray name;
    quint64 compressed = 0;
    quint64 uncompressed = 0;
};

/// The sizes of a header whose 32-bit fields say 0xffffffff, from its ZIP64 extra field
/// (`extra`, `extraBytes` long): `local` headers hold both sizes there, the central directory
/// only the fields it marked.
void readZip64Sizes(const char *extra, qint64 extraBytes, bool local, ZipEntryFacts &facts)
{
    const bool uncompressedThere = local || facts.uncompressed == 0xffffffffu;
    const bool compressedThere = local || facts.compressed == 0xffffffffu;
    for (qint64 at = 0; at + 4 <= extraBytes;) {
        const quint64 id = littleEndian(extra + at, 2);
        const qint64 length = qint64(littleEndian(extra + at + 2, 2));
        if (at + 4 + length > extraBytes)
            return;
        if (id == 0x0001) {
            const char *field = extra + at + 4;
            qint64 left = length;
            if (uncompressedThere && left >= 8) {
                facts.uncompressed = littleEndian(field, 8);
                field += 8;
                left -= 8;
            }
            if (compressedThere && left >= 8)
                facts.compressed = littleEndian(field, 8);
            return;
        }
        at += 4 + length;
    }
}

/// For a ZIP: the name of the first entry whose central directory record and local header
/// disagree on its name or a size the local header states (a local header that is not where
/// its record says counts as disagreeing); nothing when every one agrees or there is no directory this finds. The
/// reader unpacks by the local headers while most tools list the directory: one archive must
/// not be two trees.
std::optional<QByteArray> zipDisagreement(int fd, qint64 size)
{
    FileWindow file(fd, size);
    const std::optional<ZipDirectory> directory = findZipDirectory(file, size);
    if (!directory)
        return std::nullopt;
    FileWindow local(fd, size);
    for (qint64 at = directory->start;;) {
        const char *p = file.at(at, 46);
        if (!p || std::memcmp(p, "PK\x01\x02", 4) != 0)
            return std::nullopt;
        const qint64 nameBytes = qint64(littleEndian(p + 28, 2));
        const qint64 extraBytes = qint64(littleEndian(p + 30, 2));
        const qint64 skip = 46 + nameBytes + extraBytes + qint64(littleEndian(p + 32, 2));
        ZipEntryFacts central;
        central.compressed = littleEndian(p + 20, 4);
        central.uncompressed = littleEndian(p + 24, 4);
        const qint64 localAt = qint64(littleEndian(p + 42, 4)) + directory->shift;
        const char *name = file.at(at + 46, nameBytes);
        if (!name)
            return std::nullopt;
        central.name = QByteArray(name, qsizetype(nameBytes));
        if (central.compressed == 0xffffffffu || central.uncompressed == 0xffffffffu) {
            if (const char *extra = file.at(at + 46 + nameBytes, extraBytes))
                readZip64Sizes(extra, extraBytes, false, central);
        }

        const char *header = local.at(localAt, 30);
        if (!header || std::memcmp(header, "PK\x03\x04", 4) != 0)
            return central.name;
        ZipEntryFacts own;
        own.compressed = littleEndian(header + 18, 4);
        own.uncompressed = littleEndian(header + 22, 4);
        const qint64 ownNameBytes = qint64(littleEndian(header + 26, 2));
        const qint64 ownExtraBytes = qint64(littleEndian(header + 28, 2));
        const char *ownName = local.at(localAt + 30, ownNameBytes);
        if (!ownName || QByteArray(ownName, qsizetype(ownNameBytes)) != central.name)
            return central.name;
        if (own.compressed == 0xffffffffu || own.uncompressed == 0xffffffffu) {
            if (const char *extra = local.at(localAt + 30 + ownNameBytes, ownExtraBytes))
                readZip64Sizes(extra, ownExtraBytes, true, own);
        }
        // A size the local header leaves at zero (it follows the data) is the directory's, as
        // the reader takes it; one it states must be the directory's.
        if ((own.compressed != 0 && own.compressed != central.compressed) || (own.uncompressed != 0 && own.uncompressed != central.uncompressed))
            return central.name;
        at += skip;
    }
}

/// For a ZIP: the name of the first entry its central directory lists beyond `maxEntries`,
/// found by walking the directory's records as the reader does (the end record's own count may
/// lie); nothing when it lists no more, or when there is no directory this finds (the reader
/// then goes by the local headers, and the bound holds entry by entry).
std::optional<QByteArray> zipEntryBeyond(int fd, qint64 size, qint64 maxEntries)
{
    FileWindow file(fd, size);
    const std::optional<ZipDirectory> directory = findZipDirectory(file, size);
    if (!directory)
        return std::nullopt;
    qint64 entries = 0;
    for (qint64 at = directory->start;;) {
        const char *p = file.at(at, 46);
        if (!p || std::memcmp(p, "PK\x01\x02", 4) != 0)
            return std::nullopt;
        const qint64 nameBytes = qint64(littleEndian(p + 28, 2));
        const qint64 skip = 46 + nameBytes + qint64(littleEndian(p + 30, 2)) + qint64(littleEndian(p + 32, 2));
        if (++entries > maxEntries) {
            const char *name = file.at(at + 46, nameBytes);
            return name ? QByteArray(name, qsizetype(nameBytes)) : QByteArray();
        }
        at += skip;
    }
}

} // namespace

QString ArchiveExtractor::descriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

std::optional<int> ArchiveExtractor::descriptorOfPath(const QString &path)
{
    static const QString prefix = QStringLiteral("/proc/self/fd/");
    if (!path.startsWith(prefix))
        return std::nullopt;
    bool number = false;
    const int fd = path.mid(prefix.size()).toInt(&number);
    if (!number || fd < 0 || QString::number(fd) != path.mid(prefix.size()))
        return std::nullopt;
    return fd;
}

Result<void> ArchiveExtractor::extract(const QString &archivePath, const QString &destination, const Options &options)
{
    const ArchiveUtf8Names utf8Names;
    auto open = openArchive(archivePath, options);
    if (!open)
        return open.error();
    // A ZIP lists its entries up front: one with more than the bound is refused before any is made.
    if (const std::optional<QByteArray> beyond = zipEntryBeyond(open.value()->file.get(), open.value()->state.size,
                                                                 options.limits.maxEntries))
        return Error(Domain, UnsafeEntry, QStringLiteral("Unsafe archive entry: ") + escapedName(*beyond));
    if (const std::optional<QByteArray> differs = zipDisagreement(open.value()->file.get(), open.value()->state.size))
        return Error(Domain, UnsafeEntry,
                     QStringLiteral("Unsafe archive entry: ") + escapedName(*differs)
                         + QStringLiteral(" (the central directory and its local header disagree)"));
    Fd root(::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return Error(Domain, WriteFailed, QStringLiteral("cannot open %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(errno))));

    Extraction extraction(open.value()->reader.get(), root.get(), options, open.value()->state.size);
    Result<void> result = extraction.run();
    if (!result)
        extraction.removeMade();
    if (options.written)
        *options.written = result ? extraction.written() : 0;
    if (result && options.progress)
        options.progress(1.0);
    return result;
}

Result<QByteArray> ArchiveExtractor::readMember(const QString &archivePath, const QByteArray &memberName, qint64 maxBytes)
{
    const Options options;
    const ArchiveUtf8Names utf8Names;
    auto open = openArchive(archivePath, options);
    if (!open)
        return open.error();
    if (const std::optional<QByteArray> differs = zipDisagreement(open.value()->file.get(), open.value()->state.size))
        return Error(Domain, Unreadable,
                     QStringLiteral("%1: the central directory and the local header of %2 disagree").arg(archivePath, escapedName(*differs)));
    archive *a = open.value()->reader.get();

    archive_entry *entry = nullptr;
    for (qint64 entries = 0; entries < options.limits.maxEntries; ++entries) {
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return Error(Domain, Unreadable, QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(archive_error_string(a))));
        // A member whose name cannot be read might be the one asked for.
        const EntryNames names = entryNames(entry);
        if (!names.readable || (memberPath(names.path).isEmpty() && archive_entry_filetype(entry) != AE_IFDIR))
            return unreadableName(names, entries + 1);
        if (memberName != names.path || archive_entry_filetype(entry) != AE_IFREG)
            continue;
        // Block by block, so that a member whose blocks stop moving on ends as damaged (the
        // reader's own copy loop would wait on it for ever); holes read as zeros.
        QByteArray data;
        BlockProgress progress;
        for (;;) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(a, &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK)
                return Error(Domain, Unreadable, QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(archive_error_string(a))));
            if (!progress.advances(offset, size))
                return Error(Domain, Unreadable, QStringLiteral("%1: %2").arg(archivePath, BlockProgress::damaged()));
            if (offset < data.size())
                return Error(Domain, Unreadable, QStringLiteral("%1: a member's blocks come out of order").arg(archivePath));
            if (qint64(offset) + qint64(size) > maxBytes)
                return Error(Domain, MemberTooLarge, QStringLiteral("%1: member larger than %2 bytes").arg(archivePath).arg(maxBytes));
            data.resize(qsizetype(offset), '\0');
            data.append(static_cast<const char *>(block), qsizetype(size));
        }
        // A declared length beyond the last block is a hole at the end.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > data.size()) {
            if (archive_entry_size(entry) > maxBytes)
                return Error(Domain, MemberTooLarge, QStringLiteral("%1: member larger than %2 bytes").arg(archivePath).arg(maxBytes));
            data.resize(qsizetype(archive_entry_size(entry)), '\0');
        }
        return data;
    }
    return Error(Domain, MemberMissing, QStringLiteral("%1: no member %2").arg(archivePath, escapedName(memberName)));
}

} // namespace purgo::platform
