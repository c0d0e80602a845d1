#pragma once

#include "engine/kb/domains/DomainIdentifier.h"
#include "platform/UserDefaults.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// One hidden set of leftovers: the name it was shown under and the unique identifier of its
/// domain.
class SkipLeftoverItem final
{
public:
    SkipLeftoverItem(QString name, QString identifier) : m_name(std::move(name)), m_identifier(std::move(identifier)) {}

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QString &identifier() const { return m_identifier; }

    /// The stored text: a compact JSON object {"name", "id"}.
    [[nodiscard]] std::optional<QString> jsonString() const;
    /// Nothing unless the text is a JSON object of texts with "name" and "id".
    [[nodiscard]] static std::shared_ptr<const SkipLeftoverItem> fromJSONString(const QString &text);

private:
    QString m_name;
    QString m_identifier;
};

using SkipLeftoverItemPtr = std::shared_ptr<const SkipLeftoverItem>;

/// The user's list of hidden leftovers, by domain identifier. Adding and removing change memory
/// only; `synchronize` hands the whole stored form to the save operation.
///
/// No order: lists come in the map's order. Used from the main thread.
class SkipLeftoversManager final
{
public:
    static inline const QString storedListKey = QStringLiteral("KEY_skip_leftovers");

    using SaveOperation = std::function<void(const QVariantList &storedTexts)>;

    /// `initWithData:saveOperation:`: data that is not a list of texts gives an empty manager;
    /// unreadable texts are dropped; of two texts with one identifier the later wins.
    SkipLeftoversManager(const QVariant &data, SaveOperation saveOperation);

    /// The process-wide manager (the `skipLeftoversManager` accessor): filled from
    /// "KEY_skip_leftovers" of the standard user defaults; its save writes there, posts
    /// "SkipListChangedNotification" and synchronises the defaults.
    [[nodiscard]] static std::shared_ptr<SkipLeftoversManager> shared();
    static void setShared(std::shared_ptr<SkipLeftoversManager> manager);
    /// The manager `shared` makes, over any defaults.
    [[nodiscard]] static std::shared_ptr<SkipLeftoversManager> makeWithDefaults(const platform::UserDefaultsPtr &defaults);

    /// Puts an entry for the identifier's unique identifier (replacing one of the same).
    void addDomainIdentifier(const DomainIdentifierPtr &identifier, const QString &name);
    /// Removes the entry with the item's identifier (any object with that identifier).
    void removeItem(const SkipLeftoverItem &item);

    [[nodiscard]] QList<SkipLeftoverItemPtr> skipItems() const;
    [[nodiscard]] QStringList buildListOfSkipUniqueIdentifiers() const;
    /// The identifiers that still restore.
    [[nodiscard]] QList<DomainIdentifierPtr> buildListOfSkipDomainIdenfiers() const;

    void synchronize();
    void reset();

private:
    SaveOperation m_saveOperation;
    QHash<QString, SkipLeftoverItemPtr> m_items;
};

} // namespace purgo
