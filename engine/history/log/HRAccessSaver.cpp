/*
 * Keeps an in-memory list of bookmarks that is filled from a property-list file once, at
 * construction, and goes back to the file only through sync(). save() turns a URL into path bytes
 * and appends them; loadAll() takes a copy of the list and turns the bytes back into paths that
 * still exist. One mutex guards the list of each store, and a separate one guards the slot of the
 * shared store.
 */
#include "engine/history/log/HRAccessSaver.h"

#include "engine/history/log/QOLog.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStringDecoder>
#include <QtCore/QVariant>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAccessSaver, "purgo.history.bookmarks")

std::mutex &sharedSaverLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<HRAccessSaver> &sharedSaverSlot()
{
    static std::shared_ptr<HRAccessSaver> saver;
    return saver;
}

// All or nothing: a single element of another type discards the whole list, so [data, string,
// data] reads as empty rather than as two bookmarks.
QList<QByteArray> readBookmarkArray(const QString &path)
{
    const auto value = platform::PropertyList::readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return {};
    QList<QByteArray> array;
    for (const QVariant &element : value->toList()) {
        if (element.typeId() != QMetaType::QByteArray)
            return {};
        array.append(element.toByteArray());
    }
    return array;
}

} // namespace

// m_array is read through m_filePath, which works because the header declares m_filePath first;
// members are initialised in declaration order.
HRAccessSaver::HRAccessSaver(QString filePath) : m_filePath(std::move(filePath)), m_array(readBookmarkArray(m_filePath)) {}

// The store is built, and its file read, while the slot's lock is held, so two first callers get
// the same store. The mutex is not recursive: nothing reached from the constructor or
// defaultFilePath() may call shared() again.
std::shared_ptr<HRAccessSaver> HRAccessSaver::shared()
{
    std::lock_guard guard(sharedSaverLock());
    std::shared_ptr<HRAccessSaver> &slot = sharedSaverSlot();
    if (!slot)
        slot = std::make_shared<HRAccessSaver>(defaultFilePath());
    return slot;
}

void HRAccessSaver::setSharedForTesting(std::shared_ptr<HRAccessSaver> saver)
{
    std::lock_guard guard(sharedSaverLock());
    sharedSaverSlot() = std::move(saver);
}

QString HRAccessSaver::defaultFilePath()
{
    if (const std::optional<QString> folder = QOLog::shared()->logFolderPath())
        return QDir(*folder).filePath(FileName);
    return QDir(platform::SystemRoot::home() + QStringLiteral("/Documents")).filePath(FileName);
}

platform::Result<QByteArray> HRAccessSaver::bookmarkData(const QUrl &url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("no bookmark for %1: not a file URL").arg(url.toString()));
    return path.toUtf8();
}

platform::Result<QString> HRAccessSaver::resolveBookmarkData(const QByteArray &data)
{
    // Stateless makes a sequence cut off at the end of the data an error instead of input kept for
    // a next call. hasError() means something only after the conversion to QString on the next
    // line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder(data);
    if (decoder.hasError() || path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("the bookmark data is no path"));
    if (!platform::FileSystem::exists(path))
        return platform::Error::platform(platform::Error::NotFound, QStringLiteral("%1 no longer exists").arg(path));
    return path;
}

void HRAccessSaver::save(const QUrl &url)
{
    const auto data = bookmarkData(url);
    if (!data) {
        qCWarning(lcAccessSaver) << data.error().toString();
        return;
    }
    // Taken only once the data is ready, so a refused URL never waits for the lock. Repeated URLs
    // are kept as repeated entries.
    std::lock_guard guard(m_lock);
    m_array.append(*data);
}

QStringList HRAccessSaver::loadAll() const
{
    // Works on a copy, so the file-system checks below run without the lock and a save() meanwhile
    // is not held up.
    const QList<QByteArray> bookmarks = array();
    QStringList resolved;
    for (const QByteArray &bookmark : bookmarks) {
        const auto path = resolveBookmarkData(bookmark);
        if (!path) {
            qCWarning(lcAccessSaver) << path.error().toString();
            continue;
        }
        resolved.append(*path);
    }
    return resolved;
}

void HRAccessSaver::sync() const
{
    // Held through the write, so that a later list is never overwritten by an earlier one.
    std::lock_guard guard(m_lock);
    QVariantList list;
    list.reserve(m_array.size());
    for (const QByteArray &bookmark : m_array)
        list.append(QVariant(bookmark));
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (const auto written = platform::PropertyList::writeFile(m_filePath, list, platform::PropertyList::Format::Binary);
        !written)
        qCWarning(lcAccessSaver) << "bookmarks not saved:" << written.error().toString();
}

QList<QByteArray> HRAccessSaver::array() const
{
    std::lock_guard guard(m_lock);
    return m_array;
}

} // namespace purgo
