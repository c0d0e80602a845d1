#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QReadWriteLock>

#include <optional>

#include <unistd.h>

namespace purgo::platform {

namespace {

struct Roots
{
    QString root;
    QString home;
};

QReadWriteLock &lock()
{
    static QReadWriteLock l;
    return l;
}

std::optional<Roots> &storage()
{
    static std::optional<Roots> r;
    return r;
}

QString cleaned(const QString &path)
{
    if (path.isEmpty())
        return path;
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
        QReadLocker locker(&lock());
        if (storage())
            return *storage();
    }
    QWriteLocker locker(&lock());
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
    if (path == QLatin1String("~"))
        return home();
    if (path.startsWith(QLatin1String("~/")))
        return joined(home(), path.mid(1));
    return path;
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
    if (logicalPath == QLatin1String("~") || logicalPath.startsWith(QLatin1String("~/")))
        return cleaned(expandTilde(logicalPath));
    if (!logicalPath.startsWith(QLatin1Char('/')))
        return cleaned(logicalPath);
    const QString p = cleaned(logicalPath);
    if (r.root == QLatin1String("/"))
        return p;
    // Already physical: under the root, or under a home folder that lives outside the root.
    if (insideOrSame(p, r.root) || insideOrSame(p, r.home))
        return p;
    // The macOS form of a home folder kept outside the root.
    const QString logicalHome = QStringLiteral("/Users/") + QFileInfo(r.home).fileName();
    if (!insideOrSame(r.home, r.root) && insideOrSame(p, logicalHome))
        return joined(r.home, p.mid(logicalHome.size()));
    return joined(r.root, p);
}

QString SystemRoot::toLogical(const QString &physicalPath)
{
    if (physicalPath.isEmpty())
        return physicalPath;
    const Roots r = current();
    const QString p = cleaned(expandTilde(physicalPath));
    if (r.root == QLatin1String("/") || !p.startsWith(QLatin1Char('/')))
        return p;
    if (insideOrSame(p, r.root)) {
        const QString rest = p.mid(r.root.size());
        return rest.isEmpty() ? QStringLiteral("/") : rest;
    }
    if (insideOrSame(p, r.home))
        return QStringLiteral("/Users/") + QFileInfo(r.home).fileName() + p.mid(r.home.size());
    return p;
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
    return cleaned(QFileInfo(linkPath).absolutePath() + QLatin1Char('/') + text);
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
    return p != f && isInside(p, f);
}

void SystemRoot::set(const QString &rootPath, const QString &homePath)
{
    QWriteLocker locker(&lock());
    Roots r;
    r.root = cleaned(QFileInfo(rootPath.isEmpty() ? QStringLiteral("/") : rootPath).absoluteFilePath());
    r.home = cleaned(QFileInfo(homePath).absoluteFilePath());
    storage() = r;
}

void SystemRoot::reset()
{
    QWriteLocker locker(&lock());
    storage().reset();
}

} // namespace purgo::platform
