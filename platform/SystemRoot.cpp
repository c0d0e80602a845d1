#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <mutex>
#include <optional>
#include <shared_mutex>

#include <unistd.h>

namespace purgo::platform {

namespace {

struct Roots
{
    QString root;
    QString home;
};

// A standard lock rather than QReadWriteLock: its locking runs inside Qt's library, which the
// thread sanitizer does not see into, so every reader would look unordered against `set`.
std::shared_mutex &lock()
{
    static std::shared_mutex l;
    return l;
}

std::optional<Roots> &storage()
{
    static std::optional<Roots> r;
    return r;
}

/// An absolute path without ".", "..", doubled or trailing slashes. ".." takes away the
/// component before it; at the top it stays at "/", as the kernel resolves "/..".
/// True when `path` starts with "/" and has no empty, "." or ".." component and no trailing
/// slash (or is "/" itself): cleaning it would give it back unchanged.
bool isCleanedAbsolute(QStringView path)
{
    if (path.isEmpty() || path.front() != u'/')
        return false;
    if (path.size() == 1)
        return true;
    qsizetype start = 1;
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/')
            continue;
        const qsizetype length = i - start;
        if (length == 0 || (length == 1 && path[start] == u'.')
            || (length == 2 && path[start] == u'.' && path[start + 1] == u'.'))
            return false;
        start = i + 1;
    }
    return true;
}

QString cleanedAbsolute(const QString &path)
{
    // Most paths are clean already: they are handed back without being taken apart.
    if (isCleanedAbsolute(path))
        return path;
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString cleaned(const QString &path)
{
    if (path.isEmpty())
        return path;
    if (path.startsWith(QLatin1Char('/')))
        return cleanedAbsolute(path);
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

Roots fromEnvironment()
{
    Roots r;
    QString root = qEnvironmentVariable("PURGO_ROOT");
    if (root.isEmpty())
        root = QStringLiteral("/");
    r.root = cleaned(QFileInfo(root).absoluteFilePath());
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::homePath();
    r.home = cleaned(QFileInfo(home).absoluteFilePath());
    return r;
}

Roots current()
{
    {
        std::shared_lock locker(lock());
        if (storage())
            return *storage();
    }
    std::unique_lock locker(lock());
    if (!storage())
        storage() = fromEnvironment();
    return *storage();
}

bool insideOrSame(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    if (!path.startsWith(folder))
        return false;
    return path.size() == folder.size() || path.at(folder.size()) == QLatin1Char('/');
}

QString joined(const QString &base, const QString &rest)
{
    // rest starts with '/' or is empty
    if (base == QLatin1String("/"))
        return rest.isEmpty() ? base : rest;
    if (rest == QLatin1String("/"))
        return base;
    return base + rest;
}

/// The name macOS gives a home folder kept outside the root: "/Users/<name>".
QString logicalHomeOutsideRoot(const Roots &r)
{
    return QStringLiteral("/Users/") + QFileInfo(r.home).fileName();
}

/// `physicalPath` (absolute, cleaned) as macOS names it; a path outside the root and the home
/// folder is returned as it is.
QString logicalOf(const QString &physicalPath, const Roots &r)
{
    if (r.root == QLatin1String("/"))
        return physicalPath;
    if (insideOrSame(physicalPath, r.root)) {
        const QString rest = physicalPath.mid(r.root.size());
        return rest.isEmpty() ? QStringLiteral("/") : rest;
    }
    if (insideOrSame(physicalPath, r.home))
        return logicalHomeOutsideRoot(r) + physicalPath.mid(r.home.size());
    return physicalPath;
}

/// A cleaned logical absolute path placed on this machine: under the home folder when it names
/// a home folder kept outside the root, else under the root.
QString reRooted(const QString &logicalPath, const Roots &r)
{
    if (r.root == QLatin1String("/"))
        return logicalPath;
    const QString logicalHome = logicalHomeOutsideRoot(r);
    if (!insideOrSame(r.home, r.root) && insideOrSame(logicalPath, logicalHome))
        return joined(r.home, logicalPath.mid(logicalHome.size()));
    return joined(r.root, logicalPath);
}

/// A logical absolute path placed on this machine. Cleaning comes first, so ".." never climbs
/// above the logical "/" and the result always lies under the root or the home folder.
QString physicalOf(const QString &logicalPath, const Roots &r)
{
    const QString p = cleanedAbsolute(logicalPath);
    // Already physical: under the root, or under a home folder that lives outside the root.
    if (r.root != QLatin1String("/") && (insideOrSame(p, r.root) || insideOrSame(p, r.home)))
        return p;
    return reRooted(p, r);
}

bool isTildePath(const QString &path)
{
    return path == QLatin1String("~") || path.startsWith(QLatin1String("~/"));
}

/// "~" and "~/…" against the home folder's logical form, then placed on this machine: "..",
/// however many, cannot climb out of the root.
QString expandedTilde(const QString &path, const Roots &r)
{
    return reRooted(cleanedAbsolute(logicalOf(r.home, r) + QLatin1Char('/') + path.mid(1)), r);
}

} // namespace

QString SystemRoot::root()
{
    return current().root;
}

QString SystemRoot::home()
{
    return current().home;
}

QString SystemRoot::userName()
{
    const QString h = home();
    const qsizetype slash = h.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? h.mid(slash + 1) : h;
}

bool SystemRoot::isRealRoot()
{
    return root() == QLatin1String("/");
}

QString SystemRoot::expandTilde(const QString &path)
{
    if (!isTildePath(path))
        return path;
    return expandedTilde(path, current());
}

QString SystemRoot::abbreviateWithTilde(const QString &path)
{
    const QString h = home();
    const QString p = cleaned(path);
    if (p == h)
        return QStringLiteral("~");
    if (h != QLatin1String("/") && insideOrSame(p, h))
        return QStringLiteral("~") + p.mid(h.size());
    return path;
}

QString SystemRoot::standardized(const QString &path)
{
    return cleaned(expandTilde(path));
}

QString SystemRoot::resolve(const QString &path)
{
    return toPhysical(path);
}

QString SystemRoot::toPhysical(const QString &logicalPath)
{
    if (logicalPath.isEmpty())
        return logicalPath;
    const Roots r = current();
    if (isTildePath(logicalPath))
        return expandedTilde(logicalPath, r);
    if (!logicalPath.startsWith(QLatin1Char('/')))
        return cleaned(logicalPath);
    return physicalOf(logicalPath, r);
}

QString SystemRoot::toLogical(const QString &physicalPath)
{
    if (physicalPath.isEmpty())
        return physicalPath;
    const Roots r = current();
    const QString p = cleaned(isTildePath(physicalPath) ? expandedTilde(physicalPath, r) : physicalPath);
    if (!p.startsWith(QLatin1Char('/')))
        return p;
    return logicalOf(p, r);
}

QString SystemRoot::linkTarget(const QString &linkPath)
{
    const QString target = QFile::symLinkTarget(linkPath);
    if (target.isEmpty())
        return {};
    // QFile::symLinkTarget returns an absolute path; read the raw text to tell absolute links.
    QByteArray raw(4096, '\0');
    const QByteArray native = QFile::encodeName(linkPath);
    const ssize_t n = ::readlink(native.constData(), raw.data(), raw.size() - 1);
    if (n <= 0)
        return {};
    const QString text = QFile::decodeName(raw.left(n));
    if (text.startsWith(QLatin1Char('/')))
        return toPhysical(text);
    // A relative target is taken against the link's own folder as macOS names it, so that ".."
    // stops at the logical "/" and the result is placed under the root like any logical path.
    const Roots r = current();
    const QString folder = cleanedAbsolute(QFileInfo(linkPath).absolutePath());
    if (r.root != QLatin1String("/") && !insideOrSame(folder, r.root) && !insideOrSame(folder, r.home))
        return cleanedAbsolute(folder + QLatin1Char('/') + text); // a link outside the tree
    return reRooted(cleanedAbsolute(logicalOf(folder, r) + QLatin1Char('/') + text), r);
}

bool SystemRoot::isInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return insideOrSame(cleaned(path), cleaned(folder));
}

bool SystemRoot::isStrictlyInside(const QString &path, const QString &folder)
{
    const QString p = cleaned(path);
    const QString f = cleaned(folder);
    return !p.isEmpty() && !f.isEmpty() && p != f && insideOrSame(p, f);
}

void SystemRoot::set(const QString &rootPath, const QString &homePath)
{
    std::unique_lock locker(lock());
    Roots r;
    r.root = cleaned(QFileInfo(rootPath.isEmpty() ? QStringLiteral("/") : rootPath).absoluteFilePath());
    r.home = cleaned(QFileInfo(homePath).absoluteFilePath());
    storage() = r;
}

void SystemRoot::reset()
{
    std::unique_lock locker(lock());
    storage().reset();
}

} // namespace purgo::platform
