#pragma once

// Shared by the helper program's tests: copies of folders and of the built main application.

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include <initializer_list>

namespace purgo::helper::test {

/// Copies a file or a folder with everything in it (links are copied as files); false on the
/// first failure.
inline bool copyTree(const QString &from, const QString &to)
{
    if (QFileInfo(from).isFile())
        return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

/// Copies these parts of the built main application's "Contents" (`contents`) into the bundle
/// at `bundle`; false on the first failure.
inline bool copyMainApplication(const QString &contents, const QString &bundle, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        const QString from = contents + QLatin1String(part);
        const QString to = bundle + QStringLiteral("/Contents") + QLatin1String(part);
        if (!copyTree(from, to))
            return false;
        if (QFileInfo(from).isExecutable() && QFileInfo(from).isFile())
            QFile::setPermissions(to, QFileInfo(from).permissions());
    }
    return true;
}

} // namespace purgo::helper::test
