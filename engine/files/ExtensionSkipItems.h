#pragma once

#include "foundation/collectors/Collectors.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace purgo {

/// The numbering of the extension groups: 0 startup programs, 1 internet plug-ins, 2 widgets,
/// 3 screen savers, 4 browser extensions, 5 preference panes, 6 installation files, 7 none.
using ExtGroupType = int;

/// The common face of a knowledge-base extension skip rule and of a found extension: a group
/// type and five optional texts.
class KBExtensionsSkipListItemParameters
{
public:
    virtual ~KBExtensionsSkipListItemParameters() = default;

    [[nodiscard]] virtual ExtGroupType groupType() const = 0;
    [[nodiscard]] virtual std::optional<QString> kbextName() const = 0;
    [[nodiscard]] virtual std::optional<QString> kbextBundleID() const = 0;
    [[nodiscard]] virtual std::optional<QString> kbextPath() const = 0;
    [[nodiscard]] virtual std::optional<QString> kbextMainAppPath() const = 0;
    [[nodiscard]] virtual std::optional<QString> kbextBrowserExtensionID() const = 0;
};

using KBExtensionSkipItemPtr = std::shared_ptr<const KBExtensionsSkipListItemParameters>;

/// The five compared properties, in their fixed order.
enum class KBExtensionSkipItemProperty { name, bundleID, path, mainAppPath, browserExtensionID };

inline constexpr std::array<KBExtensionSkipItemProperty, 5> kAllKBExtensionSkipItemProperties{
    KBExtensionSkipItemProperty::name, KBExtensionSkipItemProperty::bundleID, KBExtensionSkipItemProperty::path,
    KBExtensionSkipItemProperty::mainAppPath, KBExtensionSkipItemProperty::browserExtensionID};

/// The rule file's attribute name of a property: "name", "bundleID", "path", "mainAppPath",
/// "browserExtID".
[[nodiscard]] QString label(KBExtensionSkipItemProperty property);

/// The value of `property` for any item of the parameters interface.
[[nodiscard]] std::optional<QString> valueForProperty(const KBExtensionsSkipListItemParameters &item,
                                                      KBExtensionSkipItemProperty property);

/// The compared properties that `item` has, for a diagnostic report: one line a property, in
/// their fixed order, "  <label>:  <value>\n"; empty for an item without any.
[[nodiscard]] QString createSkipParametersString(const KBExtensionsSkipListItemParameters &item);

/// One "item" element of the rule file's extensions skip list, attributes exactly as written.
class KBXMLExtensionsSkipListItem final
{
    struct Private
    {
    };

public:
    /// Nothing unless the element is named "item" and has a "group" attribute.
    [[nodiscard]] static std::shared_ptr<const KBXMLExtensionsSkipListItem>
    fromElement(const QString &elementName, const QMap<QString, QString> &attributes);

    explicit KBXMLExtensionsSkipListItem(Private) {}

    [[nodiscard]] const QString &groupID() const { return m_groupID; }
    [[nodiscard]] const std::optional<QString> &name() const { return m_name; }
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] const std::optional<QString> &bundleID() const { return m_bundleID; }
    [[nodiscard]] const std::optional<QString> &mainAppPath() const { return m_mainAppPath; }
    [[nodiscard]] const std::optional<QString> &browserExtensionID() const { return m_browserExtensionID; }

private:
    QString m_groupID;
    std::optional<QString> m_name;
    std::optional<QString> m_path;
    std::optional<QString> m_bundleID;
    std::optional<QString> m_mainAppPath;
    std::optional<QString> m_browserExtensionID;
};

/// The extension skip rules of one group type, indexed by property and value.
///
/// A rule matches an extension when every property the rule names has exactly the same text in
/// the extension (case-sensitive); properties the rule leaves out are free. Candidates are looked
/// up under every property in use, so the answer does not depend on any set order.
///
/// No locking: filled while the knowledge base loads, read afterwards.
class KBExtensionSkipItemsGroup final
{
public:
    using ValueIndex = SpecifiedCollector<QString, KBExtensionSkipItemPtr>;
    /// property → value → rules with that value (by identity).
    using CacheTree = Collector<KBExtensionSkipItemProperty, ValueIndex>;

    explicit KBExtensionSkipItemsGroup(ExtGroupType type);

    [[nodiscard]] ExtGroupType type() const { return m_type; }
    [[nodiscard]] const std::set<KBExtensionSkipItemProperty> &usesProperties() const { return m_usesProperties; }

    /// Files the rule under each property it has a value for; a rule of another type is ignored.
    void addItem(const KBExtensionSkipItemPtr &item);

    /// True when some rule of the group matches `item`.
    [[nodiscard]] bool contains(const KBExtensionsSkipListItemParameters &item) const;

    /// The rules filed under any property value of `item` (each once, property order first);
    /// nothing when no property yields a rule.
    [[nodiscard]] std::optional<std::vector<KBExtensionSkipItemPtr>>
    candidatesFor(const KBExtensionsSkipListItemParameters &item) const;

    /// The full comparison of one rule with one item.
    [[nodiscard]] bool skipItemMatches(const KBExtensionsSkipListItemParameters &skipItem,
                                       const KBExtensionsSkipListItemParameters &item) const;

private:
    ExtGroupType m_type;
    CacheTree m_skipItemsInfo;
    std::set<KBExtensionSkipItemProperty> m_usesProperties;
};

} // namespace purgo
