#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "foundation/utilities/WeakListeners.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace purgo {

class AppsListSection;
using AppsListSectionPtr = std::shared_ptr<AppsListSection>;

/// One named section row of the applications list, between its entries. It cannot be selected.
/// Whether it is expanded is remembered by name for the life of the process, so a section the
/// user collapsed stays collapsed when the list is rebuilt, even as a new object.
///
///     const auto section = AppsListSection::make(u"Unused"_s);
///     section->append(entries);
///     section->setIsExpanded(false); // later sections named "Unused" start collapsed
///
/// Main thread only.
class AppsListSection final : public AppsListItem
{
    struct Private
    {
    };

public:
    AppsListSection(Private, QString name);
    [[nodiscard]] static AppsListSectionPtr make(const QString &name);

    [[nodiscard]] const QString &name() const { return m_name; }

    void add(const AppsListItemPtr &item);
    void append(const QList<AppsListItemPtr> &items);
    void clearItems() { m_items.clear(); }
    [[nodiscard]] const QList<AppsListItemPtr> &items() const { return m_items; }

    // AppsListItem
    [[nodiscard]] bool isSelectableObject() const override { return false; }
    [[nodiscard]] bool isExpanded() const override { return m_isExpanded; }
    /// A change is remembered under the name and told to the row views.
    void setIsExpanded(bool expanded) override;
    [[nodiscard]] std::int64_t displayCountOfChildren() const override { return m_items.size(); }
    [[nodiscard]] AppsListItemPtr displayChildAtIndex(std::int64_t index) const override;
    /// This very object is among the items.
    [[nodiscard]] bool containsItem(const AppsListItemPtr &item) const override;
    [[nodiscard]] std::shared_ptr<ViewListeners> viewListeners() const override { return m_viewListeners; }
    void setViewListeners(std::shared_ptr<ViewListeners> listeners) override;
    void addViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) override;
    void removeViewListener(const std::shared_ptr<AppsListItemViewListener> &listener) override;

    /// Forgets every remembered expanded state (tests only).
    static void resetExpandedStatesForTesting();

private:
    std::shared_ptr<ViewListeners> m_viewListeners = std::make_shared<ViewListeners>();
    const QString m_name;
    QList<AppsListItemPtr> m_items;
    bool m_isExpanded = true;
};

} // namespace purgo
