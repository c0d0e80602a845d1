#pragma once

#include "engine/files/ExtensionSkipItems.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

/// The rule file's group codes as extension group types: "la", "li", "si" 0, "ip" 1, "w" 2,
/// "ss" 3, "bp" 4, "pp" 5, "inst" 6, anything else 7 (no group).
class KBExtGroupTypeWrapper final
{
public:
    KBExtGroupTypeWrapper() = delete;
    [[nodiscard]] static ExtGroupType groupTypeForGroupID(const QString &groupID);
};

/// One rule of the extension skip list.
class KBExtensionSkipItem final : public KBExtensionsSkipListItemParameters
{
public:
    /// `initWithItem:`: a leading "~/" of the path is expanded to the home folder.
    explicit KBExtensionSkipItem(const KBXMLExtensionsSkipListItem &item);

    [[nodiscard]] ExtGroupType groupType() const override { return m_groupType; }
    [[nodiscard]] std::optional<QString> kbextName() const override { return m_name; }
    [[nodiscard]] std::optional<QString> kbextBundleID() const override { return m_bundleID; }
    [[nodiscard]] std::optional<QString> kbextPath() const override { return m_path; }
    [[nodiscard]] std::optional<QString> kbextMainAppPath() const override { return m_mainAppPath; }
    [[nodiscard]] std::optional<QString> kbextBrowserExtensionID() const override { return m_browserExtensionID; }

private:
    ExtGroupType m_groupType;
    std::optional<QString> m_name;
    std::optional<QString> m_bundleID;
    std::optional<QString> m_path;
    std::optional<QString> m_mainAppPath;
    std::optional<QString> m_browserExtensionID;
};

/// Answers whether an extension is one the system never lists.
class KBExtensionsSkipList
{
public:
    virtual ~KBExtensionsSkipList() = default;
    [[nodiscard]] virtual bool contains(const KBExtensionsSkipListItemParameters &item) const = 0;
};

/// The rule file's extension skip list, grouped by extension group type. Filled while the
/// knowledge base loads, only read afterwards (no locking).
class MutableExtensionsSkipList final : public KBExtensionsSkipList
{
public:
    void addItem(const std::shared_ptr<const KBExtensionSkipItem> &item);
    [[nodiscard]] bool contains(const KBExtensionsSkipListItemParameters &item) const override;
    [[nodiscard]] const QHash<ExtGroupType, std::shared_ptr<KBExtensionSkipItemsGroup>> &groups() const { return m_groups; }

private:
    QHash<ExtGroupType, std::shared_ptr<KBExtensionSkipItemsGroup>> m_groups;
};

} // namespace purgo
