#include "platform/LaunchServices.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <mutex>

namespace purgo::platform {

namespace {

const QString kHandlersKey = QStringLiteral("LSHandlers");
const QString kContentTypeKey = QStringLiteral("LSHandlerContentType");
const QString kRoleAllKey = QStringLiteral("LSHandlerRoleAll");

std::mutex &handlerStoreLock()
{
    static std::mutex lock;
    return lock;
}

bool isHandlerForType(const QVariant &entry, const QString &contentType)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant type = entry.toMap().value(kContentTypeKey);
    return type.typeId() == QMetaType::QString && type.toString().compare(contentType, Qt::CaseInsensitive) == 0;
}

QString handlerOfEntry(const QVariantMap &entry)
{
    for (const char *role : {"LSHandlerRoleAll", "LSHandlerRoleViewer", "LSHandlerRoleEditor"}) {
        const QVariant value = entry.value(QString::fromLatin1(role));
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString();
    }
    return QString();
}

} // namespace

QString LaunchServices::handlerStorePath()
{
    return SystemRoot::home() + HandlerStoreSubpath;
}

QString LaunchServices::copyDefaultRoleHandlerForContentType(const QString &contentType)
{
    if (contentType.isEmpty())
        return QString();
    std::lock_guard guard(handlerStoreLock());
    const Result<QVariantMap> store = PropertyList::readDictionaryFile(handlerStorePath());
    if (!store.ok())
        return QString();
    const QVariant handlers = store->value(kHandlersKey);
    if (handlers.typeId() != QMetaType::QVariantList)
        return QString();
    for (const QVariant &entry : handlers.toList()) {
        if (isHandlerForType(entry, contentType)) {
            const QString handler = handlerOfEntry(entry.toMap());
            if (!handler.isEmpty())
                return handler;
        }
    }
    return QString();
}

Result<void> LaunchServices::setDefaultRoleHandlerForContentType(const QString &contentType, const QString &bundleID)
{
    if (contentType.isEmpty() || bundleID.isEmpty())
        return Error::platform(Error::InvalidData, QStringLiteral("A content type and a bundle identifier are needed"));
    std::lock_guard guard(handlerStoreLock());
    const QString path = handlerStorePath();
    QVariantMap store;
    if (QFileInfo::exists(path)) {
        Result<QVariantMap> read = PropertyList::readDictionaryFile(path);
        if (!read.ok())
            return Error(read.error().domain(), read.error().code(),
                         QStringLiteral("The handler store cannot be read"), read.error());
        store = std::move(read.value());
    }
    QVariantList handlers;
    const QVariant existing = store.value(kHandlersKey);
    if (existing.isValid() && existing.typeId() != QMetaType::QVariantList)
        return Error::platform(Error::InvalidData, QStringLiteral("The handler store has no handler list"));
    handlers = existing.toList();
    bool replaced = false;
    for (QVariant &entry : handlers) {
        if (!isHandlerForType(entry, contentType))
            continue;
        QVariantMap map = entry.toMap();
        map.insert(kRoleAllKey, bundleID);
        map.remove(QStringLiteral("LSHandlerRoleViewer"));
        map.remove(QStringLiteral("LSHandlerRoleEditor"));
        entry = map;
        replaced = true;
    }
    if (!replaced)
        handlers.append(QVariantMap{{kContentTypeKey, contentType}, {kRoleAllKey, bundleID}});
    store.insert(kHandlersKey, handlers);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error::platform(Error::IoError, QStringLiteral("The handler store's folder cannot be made"));
    return PropertyList::writeFile(path, store, PropertyList::Format::Binary);
}

} // namespace purgo::platform
