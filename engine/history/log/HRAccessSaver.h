#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>
#include <mutex>

namespace purgo {

/// The store of bookmarks of Trash locations: the removal-log writer saves one for every file
/// it logs as moved to the Trash, and the history opens them all before it reads the logs, so
/// that those files stay reachable. A bookmark here is the path's UTF-8 bytes (there is no
/// sandbox to open); the store keeps its list in a property-list array of data values.
///
/// Thread-safe: the writer saves on its background threads while the history loads on the main
/// thread.
class HRAccessSaver final
{
public:
    /// A store of the file at `filePath`, read now: a missing or unreadable file, or one that is
    /// not an array of data values, gives an empty list.
    explicit HRAccessSaver(QString filePath);

    /// The process-wide store at `defaultFilePath()`, made on first use.
    [[nodiscard]] static std::shared_ptr<HRAccessSaver> shared();
    /// "HRAccessSaver" in the removal-log folder, or in the Documents folder when there is none.
    [[nodiscard]] static QString defaultFilePath();
    /// Tests only: replaces the shared store; null makes a new one at the next use.
    static void setSharedForTesting(std::shared_ptr<HRAccessSaver> saver);

    /// Appends the bookmark of `url`; a URL that gives none is logged and changes nothing.
    void save(const QUrl &url);
    /// Resolves every saved bookmark in order; one that fails is logged and skipped. The paths
    /// that resolved.
    QStringList loadAll() const;
    /// Writes the whole list to the file atomically; a failure is logged.
    void sync() const;

    [[nodiscard]] QList<QByteArray> array() const;
    [[nodiscard]] const QString &filePath() const { return m_filePath; }

    /// The bookmark data of a file URL.
    [[nodiscard]] static platform::Result<QByteArray> bookmarkData(const QUrl &url);
    /// The path a bookmark stands for; an error when it is not a path or nothing is there.
    [[nodiscard]] static platform::Result<QString> resolveBookmarkData(const QByteArray &data);

    /// The file's name.
    static inline const QString FileName = QStringLiteral("HRAccessSaver");

private:
    const QString m_filePath;
    mutable std::mutex m_lock;
    QList<QByteArray> m_array;
};

} // namespace purgo
