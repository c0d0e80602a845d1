#include "foundation/guard/TQLoginItemsLoader.h"

#include "platform/SessionLoginItemsFile.h"

namespace purgo {

std::optional<SessionLoginItemsList> SessionLoginItemsList::load()
{
    return loadFromFile(platform::SessionLoginItemsFile::defaultPath());
}

std::optional<SessionLoginItemsList> SessionLoginItemsList::loadFromFile(const QString &plistPath)
{
    const auto entries = platform::SessionLoginItemsFile(plistPath).read();
    if (!entries.ok())
        return std::nullopt;
    SessionLoginItemsList list;
    for (const platform::SessionLoginItemEntry &entry : *entries)
        list.items.append(SessionLoginItem{entry.name, entry.path.value_or(QString())});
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
