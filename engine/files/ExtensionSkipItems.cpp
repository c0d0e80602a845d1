/*
 * Indexes skip rules by property and value, and tests extensions against them. addItem files a
 * rule under each value it has; contains gathers the rules that share at least one value with the
 * extension and then compares each in full. Rules and extensions are both read through
 * valueForProperty, so the two sides are treated alike. Lookup and comparison walk only
 * m_usesProperties, which addItem has to keep in step with the index.
 */
#include "engine/files/ExtensionSkipItems.h"

#include <unordered_set>

namespace purgo {

QString label(KBExtensionSkipItemProperty property)
{
    switch (property) {
    case KBExtensionSkipItemProperty::name:
        return QStringLiteral("name");
    case KBExtensionSkipItemProperty::bundleID:
        return QStringLiteral("bundleID");
    case KBExtensionSkipItemProperty::path:
        return QStringLiteral("path");
    case KBExtensionSkipItemProperty::mainAppPath:
        return QStringLiteral("mainAppPath");
    // The text differs from the enumerator's name; it has to equal the attribute key that
    // fromElement reads.
    case KBExtensionSkipItemProperty::browserExtensionID:
        return QStringLiteral("browserExtID");
    }
    return {};
}

std::optional<QString> valueForProperty(const KBExtensionsSkipListItemParameters &item,
                                        KBExtensionSkipItemProperty property)
{
    switch (property) {
    case KBExtensionSkipItemProperty::name:
        return item.kbextName();
    case KBExtensionSkipItemProperty::bundleID:
        return item.kbextBundleID();
    case KBExtensionSkipItemProperty::path:
        return item.kbextPath();
    case KBExtensionSkipItemProperty::mainAppPath:
        return item.kbextMainAppPath();
    case KBExtensionSkipItemProperty::browserExtensionID:
        return item.kbextBrowserExtensionID();
    }
    return std::nullopt;
}

QString createSkipParametersString(const KBExtensionsSkipListItemParameters &item)
{
    QString text;
    for (const KBExtensionSkipItemProperty property : kAllKBExtensionSkipItemProperties) {
        // Only an absent value is left out; a present but empty text still gets its line.
        if (const auto value = valueForProperty(item, property))
            text += QStringLiteral("  ") + label(property) + QStringLiteral(":  ") + *value + QLatin1Char('\n');
    }
    return text;
}

std::shared_ptr<const KBXMLExtensionsSkipListItem>
KBXMLExtensionsSkipListItem::fromElement(const QString &elementName, const QMap<QString, QString> &attributes)
{
    if (elementName != QLatin1String("item") || !attributes.contains(QStringLiteral("group")))
        return nullptr;
    auto item = std::make_shared<KBXMLExtensionsSkipListItem>(Private{});
    // Keeps a missing attribute apart from one written as empty text, a difference that a plain
    // value() lookup with isEmpty() would lose.
    const auto optional = [&](const char *key) -> std::optional<QString> {
        const auto it = attributes.constFind(QLatin1String(key));
        if (it == attributes.constEnd())
            return std::nullopt;
        return *it;
    };
    item->m_groupID = attributes.value(QStringLiteral("group"));
    item->m_name = optional("name");
    item->m_path = optional("path");
    item->m_bundleID = optional("bundleID");
    item->m_mainAppPath = optional("mainAppPath");
    item->m_browserExtensionID = optional("browserExtID");
    return item;
}

KBExtensionSkipItemsGroup::KBExtensionSkipItemsGroup(ExtGroupType type)
    : m_type(type)
    , m_skipItemsInfo([] { return ValueIndex(); })
{
}

void KBExtensionSkipItemsGroup::addItem(const KBExtensionSkipItemPtr &item)
{
    if (!item || item->groupType() != m_type)
        return;
    // A rule with none of the five values is filed nowhere, so contains never finds it, although
    // skipItemMatches alone would return true for it.
    for (const auto property : kAllKBExtensionSkipItemProperties) {
        const auto value = valueForProperty(*item, property);
        if (!value)
            continue;
        m_skipItemsInfo.valueForKey(property).valueForKey(*value)->add(item);
        m_usesProperties.insert(property);
    }
}

std::optional<std::vector<KBExtensionSkipItemPtr>>
KBExtensionSkipItemsGroup::candidatesFor(const KBExtensionsSkipListItemParameters &item) const
{
    std::vector<KBExtensionSkipItemPtr> candidates;
    std::unordered_set<KBExtensionSkipItemPtr> seen;
    bool found = false;
    // The set iterates in enumerator order, which puts candidates found by name before those found
    // by bundleID, and so on.
    for (const auto property : m_usesProperties) {
        const auto value = valueForProperty(item, property);
        if (!value)
            continue;
        const ValueIndex *index = m_skipItemsInfo.existingValueForKey(property);
        if (!index)
            continue;
        const auto *set = index->existingValueForKey(*value);
        if (!set || !*set)
            continue;
        found = true;
        for (const auto &candidate : (*set)->allElements()) {
            // A rule with both a name and a path can turn up under each; the pointer set lets it
            // into the result once.
            if (seen.insert(candidate).second)
                candidates.push_back(candidate);
        }
    }
    if (!found)
        return std::nullopt;
    return candidates;
}

bool KBExtensionSkipItemsGroup::skipItemMatches(const KBExtensionsSkipListItemParameters &skipItem,
                                                const KBExtensionsSkipListItemParameters &item) const
{
    // Walking the used properties is enough for a filed rule, because addItem entered each
    // property that the rule has.
    for (const auto property : m_usesProperties) {
        const auto expected = valueForProperty(skipItem, property);
        if (!expected)
            continue;
        const auto actual = valueForProperty(item, property);
        // An absent value fails as well: a rule with name "Foo" and bundleID "a.b" rejects an
        // extension named "Foo" that has no bundleID.
        if (!actual || *actual != *expected)
            return false;
    }
    return true;
}

bool KBExtensionSkipItemsGroup::contains(const KBExtensionsSkipListItemParameters &item) const
{
    // Sharing one value is a sufficient filter: a filed rule that matches agrees on all its
    // values, so it is found under at least one of them.
    const auto candidates = candidatesFor(item);
    if (!candidates)
        return false;
    for (const auto &candidate : *candidates) {
        if (skipItemMatches(*candidate, item))
            return true;
    }
    return false;
}

} // namespace purgo
