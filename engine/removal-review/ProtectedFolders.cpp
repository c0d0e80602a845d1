#include "engine/removal-review/ProtectedFolders.h"

#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>

namespace purgo {

namespace {

using platform::SystemRoot;

QStringList exactProtectedFolders()
{
    QStringList folders;
    for (const char *logical : {"/", "/System", "/Library", "/Applications", "/Users", "/private", "/Volumes"})
        folders.append(SystemRoot::resolve(QString::fromLatin1(logical)));
    folders.append(SystemRoot::home());
    folders.append(SystemRoot::resolve(QStringLiteral("~/Library")));
    return folders;
}

// The folder that directly holds `path`; empty for the root.
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return path == QLatin1String("/") ? QString() : QStringLiteral("/");
    return path.left(slash);
}

} // namespace

bool ProtectedFolders::isCleanAbsolutePath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    return QDir::cleanPath(path) == path;
}

bool ProtectedFolders::isInsideRootOrHome(const QString &path)
{
    return SystemRoot::isInside(path, SystemRoot::root()) || SystemRoot::isInside(path, SystemRoot::home());
}

bool ProtectedFolders::isProtected(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    if (name == QLatin1String(".Trash") || name == QLatin1String(".Trashes"))
        return true;
    const QStringList exact = exactProtectedFolders();
    for (const QString &folder : exact) {
        // The folder itself, or an ancestor of it.
        if (SystemRoot::isInside(folder, path))
            return true;
    }
    const QString parent = parentOf(path);
    for (const QString &library : {SystemRoot::resolve(QStringLiteral("/Library")), SystemRoot::resolve(QStringLiteral("~/Library"))}) {
        if (parent == library)
            return true;
    }
    // An ancestor of a Trash folder of the home or of a volume is covered above (the home,
    // "/Volumes" and the root are protected themselves).
    return false;
}

} // namespace purgo
