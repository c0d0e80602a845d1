/*
 * Keeps the hidden leftovers in a hash keyed by unique identifier and carries them to and from the
 * user defaults as a list of JSON texts. The constructor decodes the stored list, adding and
 * removing edit the hash, and synchronize encodes all of it for the save operation, so edits are
 * lost unless synchronize follows. A mutex guards the shared pointer to the manager, but not the
 * manager's contents.
 */
#include "engine/kb/domains/SkipLeftovers.h"

#include "foundation/utilities/AppNotification.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

#include <mutex>

namespace purgo {

namespace {

std::mutex g_skipLeftoversLock;

// Callers hold g_skipLeftoversLock for as long as they use the returned reference.
std::shared_ptr<SkipLeftoversManager> &sharedManager()
{
    static std::shared_ptr<SkipLeftoversManager> manager;
    return manager;
}

} // namespace

std::optional<QString> SkipLeftoverItem::jsonString() const
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("id"), m_identifier);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

SkipLeftoverItemPtr SkipLeftoverItem::fromJSONString(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonObject object = document.object();
    // One value of another type rejects the whole text, even under an unrelated key:
    // {"name":"A","id":"b","n":1} gives null. Extra keys with text values are accepted and
    // ignored.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString())
            return nullptr;
    }
    if (!object.contains(QStringLiteral("name")) || !object.contains(QStringLiteral("id")))
        return nullptr;
    return std::make_shared<const SkipLeftoverItem>(object.value(QStringLiteral("name")).toString(),
                                                    object.value(QStringLiteral("id")).toString());
}

SkipLeftoversManager::SkipLeftoversManager(const QVariant &data, SaveOperation saveOperation)
    : m_saveOperation(std::move(saveOperation))
{
    // m_saveOperation is already set at this point, so a manager left empty by an early return can
    // still save.
    const int type = data.metaType().id();
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
        return;
    const QVariantList list = data.toList();
    // The elements are checked before the first is decoded, so one number among the texts leaves
    // the manager empty, not half filled. A text that fails to decode in the next loop costs just
    // that entry.
    for (const QVariant &element : list) {
        if (element.metaType().id() != QMetaType::QString)
            return; // not a list of texts: empty
    }
    for (const QVariant &element : list) {
        if (auto item = SkipLeftoverItem::fromJSONString(element.toString()))
            m_items.insert(item->identifier(), item);
    }
}

std::shared_ptr<SkipLeftoversManager> SkipLeftoversManager::makeWithDefaults(const platform::UserDefaultsPtr &defaults)
{
    QVariant data = defaults->value(storedListKey);
    if (!data.isValid())
        data = QVariantList();
    return std::make_shared<SkipLeftoversManager>(data, [defaults](const QVariantList &texts) {
        // The new list is set before the notification goes out, so a listener that reads the
        // defaults finds it there.
        defaults->set(storedListKey, texts);
        AppNotification::CreateSkipListChangedNotification();
        defaults->synchronize();
    });
}

std::shared_ptr<SkipLeftoversManager> SkipLeftoversManager::shared()
{
    // Creation happens under the lock, so two simultaneous first callers get the same manager.
    std::lock_guard guard(g_skipLeftoversLock);
    auto &manager = sharedManager();
    if (!manager)
        manager = makeWithDefaults(platform::UserDefaults::standard());
    return manager;
}

// Null makes the next call of shared build a fresh manager from the standard defaults. Holders of
// the previous pointer keep the previous manager.
void SkipLeftoversManager::setShared(std::shared_ptr<SkipLeftoversManager> manager)
{
    std::lock_guard guard(g_skipLeftoversLock);
    sharedManager() = std::move(manager);
}

void SkipLeftoversManager::addDomainIdentifier(const DomainIdentifierPtr &identifier, const QString &name)
{
    if (!identifier)
        return;
    // The same string becomes the key and the item's identifier; removeItem depends on the two
    // being equal.
    const QString unique = identifier->uniqueIdentifier();
    m_items.insert(unique, std::make_shared<const SkipLeftoverItem>(name, unique));
}

void SkipLeftoversManager::removeItem(const SkipLeftoverItem &item)
{
    m_items.remove(item.identifier());
}

QList<SkipLeftoverItemPtr> SkipLeftoversManager::skipItems() const
{
    return m_items.values();
}

QStringList SkipLeftoversManager::buildListOfSkipUniqueIdentifiers() const
{
    return m_items.keys();
}

QList<DomainIdentifierPtr> SkipLeftoversManager::buildListOfSkipDomainIdenfiers() const
{
    QList<DomainIdentifierPtr> identifiers;
    const auto builder = DomainIdentifierBuilder::shared();
    // Identifiers that the builder cannot restore are left out of the result but stay in the hash,
    // so synchronize still saves them.
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        if (auto identifier = builder->restoreDomainIdentifierByUniqueIdentifier(it.key()))
            identifiers.append(identifier);
    }
    return identifiers;
}

void SkipLeftoversManager::synchronize()
{
    QVariantList texts;
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        if (const auto text = it.value()->jsonString())
            texts.append(*text);
    }
    if (m_saveOperation)
        m_saveOperation(texts);
}

void SkipLeftoversManager::reset()
{
    // Unlike adding and removing, this saves at once, handing the save operation an empty list.
    m_items.clear();
    synchronize();
}

} // namespace purgo
