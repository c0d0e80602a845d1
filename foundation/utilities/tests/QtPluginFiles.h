#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <dlfcn.h>

namespace purgo::test {

/// The plugin files of one kind ("imageformats", "networkinformation") in Qt's library paths.
inline QStringList qtPluginFiles(const QString &kind)
{
    QStringList plugins;
    for (const QString &folder : QCoreApplication::libraryPaths())
        for (const QFileInfo &file : QDir(folder + QLatin1Char('/') + kind).entryInfoList(QDir::Files))
            plugins << file.absoluteFilePath();
    return plugins;
}

/// Whether every one of the libraries is loaded in this process (asking loads none).
inline bool allLoaded(const QStringList &libraries)
{
    for (const QString &library : libraries) {
        void *handle = dlopen(QFile::encodeName(library).constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            return false;
        dlclose(handle);
    }
    return true;
}

} // namespace purgo::test
