#pragma once

// The removal logs that the end-to-end tests read back: the files of the log folder and the
// Trash moves the new ones list.

#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace purgo::test {

/// The removal log files of the log folder, once the queued log work has finished.
inline QSet<QString> removalLogFilesNow()
{
    QSet<QString> files;
    EXPECT_TRUE(Log::waitForPendingWork(20000)) << "queued log work did not finish";
    const std::optional<QString> folder = QOLog::shared()->logFolderPath();
    if (!folder)
        return files;
    QDirIterator it(*folder, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(it.next());
    return files;
}

/// The original paths that the removal logs not in `before` list as moved to the Trash, by
/// group, sorted. Every such log decodes, and every Trash place it names is in `home`'s Trash.
inline QMap<QString, QStringList> movedByNewRemovalLogs(const QSet<QString> &before, const QString &home)
{
    QMap<QString, QStringList> moved;
    for (const QString &path : removalLogFilesNow()) {
        if (before.contains(path))
            continue;
        const auto log = HRDecodedRemoveLog::decode(readFile(path));
        EXPECT_TRUE(log.ok()) << path.toStdString();
        if (!log)
            continue;
        for (auto change = log->changes.cbegin(); change != log->changes.cend(); ++change) {
            for (const HRRemovedFileItem &item : change.value().movedToTrash) {
                moved[change.key()].append(item.originalPath);
                EXPECT_TRUE(item.pathInTrash.startsWith(home + QStringLiteral("/.Trash/"))) << item.pathInTrash.toStdString();
                EXPECT_TRUE(QFileInfo::exists(item.pathInTrash)) << item.pathInTrash.toStdString();
            }
        }
    }
    for (QStringList &paths : moved)
        paths.sort();
    return moved;
}

} // namespace purgo::test
