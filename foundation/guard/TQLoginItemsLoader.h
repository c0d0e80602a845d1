#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace purgo {

/// One item of the user's session login-items list.
struct SessionLoginItem
{
    std::optional<QString> displayName; ///< nothing when the list gives no name
    QString path;                       ///< physical path of the item; empty when unknown
};

/// A snapshot of the session login-items list, in list order.
struct SessionLoginItemsList
{
    QList<SessionLoginItem> items;

    /// The list of this user (`platform::SessionLoginItemsFile`): each item's "Name", and its
    /// "Path" when present. An absent list is empty; nothing when the file cannot be read.
    [[nodiscard]] static std::optional<SessionLoginItemsList> load();
    [[nodiscard]] static std::optional<SessionLoginItemsList> loadFromFile(const QString &plistPath);
};

/// Lists the current user's session login items (for the watchdog's report).
///
///     const QStringList names = TQLoginItemsLoader().loginItemsNames();
class TQLoginItemsLoader final
{
public:
    using Visitor = std::function<bool(const SessionLoginItemsList &list, const SessionLoginItem &item)>;
    using Source = std::function<std::optional<SessionLoginItemsList>()>;

    /// Reads the user's list.
    TQLoginItemsLoader();
    /// Reads the list from `source` (tests).
    explicit TQLoginItemsLoader(Source source);

    /// Calls `visitor` for each item in list order until it answers false. Nothing happens
    /// without a visitor or when the list cannot be read.
    void enumerateSessionLoginItems(const Visitor &visitor) const;
    /// The display names of all items, in list order; items without a name are left out.
    [[nodiscard]] QStringList loginItemsNames() const;

private:
    Source m_source;
};

} // namespace purgo
