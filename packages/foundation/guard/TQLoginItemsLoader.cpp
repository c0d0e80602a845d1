#include "packages/foundation/guard/TQLoginItemsLoader.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

namespace purgo {

std::optional<SessionLoginItemsList> SessionLoginItemsList::load()
{
    return loadFromFile(
        platform::SystemRoot::resolve(QStringLiteral("~/Library/Preferences/com.apple.loginitems.plist")));
}

std::optional<SessionLoginItemsList> SessionLoginItemsList::loadFromFile(const QString &plistPath)
{
    const auto root = platform::PropertyList::readDictionaryFile(plistPath);
    if (!root.ok())
        return std::nullopt;
    const QVariantMap session = root.value().value(QStringLiteral("SessionItems")).toMap();
    SessionLoginItemsList list;
    for (const QVariant &entry : session.value(QStringLiteral("CustomListItems")).toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap fields = entry.toMap();
        SessionLoginItem item;
        const QVariant name = fields.value(QStringLiteral("Name"));
        if (name.typeId() == QMetaType::QString)
            item.displayName = name.toString();
        const QVariant path = fields.value(QStringLiteral("Path"));
        if (path.typeId() == QMetaType::QString && !path.toString().isEmpty())
            item.path = platform::SystemRoot::toPhysical(path.toString());
        list.items.append(item);
    }
    return list;
}

TQLoginItemsLoader::TQLoginItemsLoader()
    : m_source([] { return SessionLoginItemsList::load(); })
{
}

TQLoginItemsLoader::TQLoginItemsLoader(Source source)
    : m_source(std::move(source))
{
}

void TQLoginItemsLoader::enumerateSessionLoginItems(const Visitor &visitor) const
{
    if (!visitor || !m_source)
        return;
    const std::optional<SessionLoginItemsList> list = m_source();
    if (!list)
        return;
    for (const SessionLoginItem &item : list->items) {
        if (!visitor(*list, item))
            return;
    }
}

QStringList TQLoginItemsLoader::loginItemsNames() const
{
    QStringList names;
    enumerateSessionLoginItems([&](const SessionLoginItemsList &, const SessionLoginItem &item) {
        if (item.displayName)
            names.append(*item.displayName);
        return true;
    });
    return names;
}

} // namespace purgo
