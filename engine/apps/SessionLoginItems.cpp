#include "engine/apps/SessionLoginItems.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtGui/QImageReader>
#include <QtGui/QPainter>

namespace purgo {

namespace {

constexpr int IconSize = 32;

/// The icon file of the item's bundle, when the item is one.
QString iconPathFor(const QString &path)
{
    if (!platform::FileSystem::isDirectory(path))
        return {};
    const platform::Bundle bundle(path);
    return BundleUtils::iconImagePath(bundle).value_or(QString());
}

} // namespace

bool SessionLoginItemRecord::isEqualToRecord(const SessionLoginItemRecord &other) const
{
    const bool sameUrl = (url.isEmpty() && other.url.isEmpty()) || url == other.url;
    return sameUrl && displayName == other.displayName;
}

SessionLoginItems::SessionLoginItems() = default;

SessionLoginItems::SessionLoginItems(QString listPath) : m_listPath(std::move(listPath)) {}

SessionLoginItems &SessionLoginItems::sharedInstance()
{
    static SessionLoginItems instance;
    return instance;
}

platform::SessionLoginItemsFile SessionLoginItems::list() const
{
    return m_listPath ? platform::SessionLoginItemsFile(*m_listPath) : platform::SessionLoginItemsFile();
}

SessionLoginItemRecord SessionLoginItems::recordFor(const platform::SessionLoginItemEntry &entry, bool withIcon)
{
    SessionLoginItemRecord record;
    // Resolved without asking anyone: an item whose file is gone has no URL.
    if (entry.path && platform::FileSystem::exists(*entry.path)) {
        record.url = QUrl::fromLocalFile(*entry.path);
        if (withIcon) {
            const QString icon = iconPathFor(*entry.path);
            if (!icon.isEmpty())
                record.icon = imageFromIconRef(icon);
        }
    }
    record.displayName = entry.name;
    return record;
}

QList<SessionLoginItemRecord> SessionLoginItems::items() const
{
    std::lock_guard guard(m_itemsLock);
    return m_items;
}

void SessionLoginItems::enumerateSessionLoginItems(const ListVisitor &visitor) const
{
    if (!visitor)
        return;
    const platform::SessionLoginItemsFile file = list();
    const auto snapshot = file.read();
    if (!snapshot)
        return;
    for (const platform::SessionLoginItemEntry &entry : *snapshot) {
        if (!visitor(file, entry))
            break;
    }
}

void SessionLoginItems::enumerateSessionItems(const ItemVisitor &visitor) const
{
    if (!visitor)
        return;
    enumerateSessionLoginItems([&](const platform::SessionLoginItemsFile &, const platform::SessionLoginItemEntry &entry) {
        const SessionLoginItemRecord record = recordFor(entry, true);
        visitor(record.url, record.icon, record.displayName);
        return true;
    });
}

void SessionLoginItems::updateLoginItemRecords()
{
    QList<SessionLoginItemRecord> records;
    enumerateSessionItems([&](const QUrl &url, const QImage &icon, const std::optional<QString> &name) {
        records.append(SessionLoginItemRecord{url, name, icon});
    });
    std::lock_guard guard(m_itemsLock);
    m_items = std::move(records);
}

void SessionLoginItems::updateLoginItemsAndEnumerate(const RecordVisitor &visitor)
{
    updateLoginItemRecords();
    if (!visitor)
        return;
    for (qsizetype i = 0;; ++i) {
        SessionLoginItemRecord record;
        {
            std::lock_guard guard(m_itemsLock);
            if (i >= m_items.size())
                break;
            record = m_items.at(i);
        }
        visitor(record);
    }
}

void SessionLoginItems::enumerateItems(const RecordVisitor &visitor)
{
    std::lock_guard monitor(m_monitor);
    updateLoginItemsAndEnumerate(visitor);
}

bool SessionLoginItems::hasRecord(const SessionLoginItemRecord &record, bool update)
{
    std::lock_guard monitor(m_monitor);
    if (update)
        updateLoginItemRecords();
    const QList<SessionLoginItemRecord> records = items();
    for (const SessionLoginItemRecord &stored : records) {
        if (stored.isEqualToRecord(record))
            return true;
    }
    return false;
}

bool SessionLoginItems::removeRecord(const SessionLoginItemRecord &record, int *errorNumber,
                                     std::optional<platform::SessionLoginItemsFile::RemovedItem> *taken)
{
    if (taken)
        taken->reset();
    std::lock_guard monitor(m_monitor);
    const platform::SessionLoginItemsFile file = list();
    // A list that cannot be read is no list without the item: the caller must not take the
    // item for gone.
    if (!file.read()) {
        if (errorNumber)
            *errorNumber = ListUnavailableError;
        return false;
    }
    const auto removed = file.takeFirst([&](const platform::SessionLoginItemEntry &entry) {
        return recordFor(entry, false).isEqualToRecord(record);
    });
    if (!removed) {
        if (errorNumber)
            *errorNumber = RemoveFailedError;
        return false;
    }
    if (*removed) {
        // Kept so that switching it on again puts it back where it was.
        std::lock_guard places(m_placesLock);
        m_removedPlaces.insert(platform::SystemRoot::toPhysical((*removed)->logicalPath()), **removed);
        if (taken)
            *taken = **removed;
        if (errorNumber)
            *errorNumber = NoError;
    }
    updateLoginItemRecords();
    return true;
}

bool SessionLoginItems::addRecord(const SessionLoginItemRecord &record)
{
    if (!record.url.isLocalFile())
        return false;
    const QString path = record.url.toLocalFile();
    std::optional<platform::SessionLoginItemsFile::RemovedItem> place;
    {
        std::lock_guard places(m_placesLock);
        if (m_removedPlaces.contains(path))
            place = m_removedPlaces.take(path);
    }
    // An item this program took out goes back at its place, with every key it had.
    if (place)
        return list().putBack(*place).ok();
    return list().append(path, platform::SessionLoginItemsFile::displayNameForPath(path)).ok();
}

QImage SessionLoginItems::imageFromIconRef(const QString &iconPath)
{
    QImageReader reader(iconPath);
    const QImage source = reader.read();
    if (source.isNull())
        return {};
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, IconSize, IconSize), source);
    painter.end();
    return image;
}

} // namespace purgo
