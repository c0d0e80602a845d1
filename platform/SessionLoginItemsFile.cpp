#include "platform/SessionLoginItemsFile.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/ExclusiveFileLock.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QVariant>

#include <algorithm>

namespace purgo::platform {

namespace {

const QString kLoginSessionItems = QStringLiteral("SessionItems");
const QString kLoginCustomListItems = QStringLiteral("CustomListItems");
const QString kLoginItemName = QStringLiteral("Name");
const QString kLoginItemPath = QStringLiteral("Path");

/// The whole file; an empty dictionary when it does not exist. A list whose "SessionItems" is
/// no dictionary, or whose "CustomListItems" is no array, is not taken for a list.
Result<QVariantMap> readRoot(const QString &path)
{
    auto root = PropertyList::readDictionaryFile(path);
    if (!root) {
        if (root.error().code() == Error::NotFound && !QFileInfo::exists(path))
            return QVariantMap();
        return Error(Error::PlatformDomain, root.error().code(),
                     QStringLiteral("the login-items list %1 cannot be read").arg(path), root.error());
    }
    const QVariant session = root->value(kLoginSessionItems);
    const bool sessionOk = !session.isValid() || session.typeId() == QMetaType::QVariantMap;
    const QVariant items = sessionOk ? session.toMap().value(kLoginCustomListItems) : QVariant();
    if (!sessionOk || (items.isValid() && items.typeId() != QMetaType::QVariantList))
        return Error::platform(Error::InvalidData, QStringLiteral("%1 holds no login-items list").arg(path));
    return *root;
}

SessionLoginItemEntry entryFrom(const QVariantMap &fields)
{
    SessionLoginItemEntry entry;
    const QVariant name = fields.value(kLoginItemName);
    if (name.typeId() == QMetaType::QString)
        entry.name = name.toString();
    const QVariant path = fields.value(kLoginItemPath);
    if (path.typeId() == QMetaType::QString && !path.toString().isEmpty())
        entry.path = SystemRoot::toPhysical(path.toString());
    return entry;
}

QVariantList itemsOf(const QVariantMap &root)
{
    return root.value(kLoginSessionItems).toMap().value(kLoginCustomListItems).toList();
}

/// The file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Result<void> writeItems(const QString &path, QVariantMap root, const QVariantList &items)
{
    QVariantMap session = root.value(kLoginSessionItems).toMap();
    session.insert(kLoginCustomListItems, items);
    root.insert(kLoginSessionItems, session);
    return PropertyList::writeFile(path, root, PropertyList::Format::Binary);
}

} // namespace

SessionLoginItemsFile::SessionLoginItemsFile() : m_path(defaultPath()) {}

SessionLoginItemsFile::SessionLoginItemsFile(QString path) : m_path(std::move(path)) {}

QString SessionLoginItemsFile::defaultPath()
{
    return SystemRoot::resolve(QStringLiteral("~/Library/Preferences/com.apple.loginitems.plist"));
}

QString SessionLoginItemsFile::displayNameForPath(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

Result<QList<SessionLoginItemEntry>> SessionLoginItemsFile::read() const
{
    auto root = readRoot(m_path);
    if (!root)
        return root.error();
    QList<SessionLoginItemEntry> entries;
    for (const QVariant &item : itemsOf(*root)) {
        if (item.typeId() == QMetaType::QVariantMap)
            entries.append(entryFrom(item.toMap()));
    }
    return entries;
}

Result<void> SessionLoginItemsFile::append(const QString &physicalPath, const QString &name) const
{
    internal::ExclusiveFileLock lock(m_path);
    if (lock.error())
        return *lock.error();
    auto root = readRoot(m_path);
    if (!root)
        return root.error();
    QVariantList items = itemsOf(*root);
    items.append(QVariantMap{{kLoginItemName, name}, {kLoginItemPath, SystemRoot::toLogical(physicalPath)}});
    return writeItems(m_path, *root, items);
}

Result<bool> SessionLoginItemsFile::removeFirst(const std::function<bool(const SessionLoginItemEntry &)> &matches) const
{
    auto taken = takeFirst(matches);
    if (!taken)
        return taken.error();
    return taken->has_value();
}

QString SessionLoginItemsFile::RemovedItem::logicalPath() const
{
    return fields.value(kLoginItemPath).toString();
}

Result<std::optional<SessionLoginItemsFile::RemovedItem>>
SessionLoginItemsFile::takeFirst(const std::function<bool(const SessionLoginItemEntry &)> &matches) const
{
    internal::ExclusiveFileLock lock(m_path);
    if (lock.error())
        return *lock.error();
    const QByteArray before = readBytes(m_path);
    auto root = readRoot(m_path);
    if (!root)
        return root.error();
    QVariantList items = itemsOf(*root);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QVariant &item = items.at(i);
        if (item.typeId() != QMetaType::QVariantMap || !matches || !matches(entryFrom(item.toMap())))
            continue;
        RemovedItem removed{i, item.toMap(), before, {}, m_path};
        items.removeAt(i);
        auto written = writeItems(m_path, *root, items);
        if (!written)
            return written.error();
        removed.fileAfter = readBytes(m_path);
        return std::optional<RemovedItem>(std::move(removed));
    }
    return std::optional<RemovedItem>();
}

Result<void> SessionLoginItemsFile::putBack(const RemovedItem &item) const
{
    internal::ExclusiveFileLock lock(m_path);
    if (lock.error())
        return *lock.error();
    // Nothing else changed the list since: it is again exactly the file it was.
    if (!item.fileBefore.isEmpty() && !item.fileAfter.isEmpty() && readBytes(m_path) == item.fileAfter) {
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(item.fileBefore) != item.fileBefore.size() || !file.commit())
            return Error::platform(Error::IoError, QStringLiteral("cannot write ") + m_path);
        return {};
    }
    auto root = readRoot(m_path);
    if (!root)
        return root.error();
    QVariantList items = itemsOf(*root);
    for (const QVariant &existing : items)
        if (existing.typeId() == QMetaType::QVariantMap && existing.toMap().value(kLoginItemPath) == item.fields.value(kLoginItemPath))
            return {};
    items.insert(std::clamp<qsizetype>(item.index, 0, items.size()), item.fields);
    return writeItems(m_path, *root, items);
}

} // namespace purgo::platform
