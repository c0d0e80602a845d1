#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>

namespace purgo {

class ScanLocationManager;

/// A row of the Locations tab's folder list.
class LocationsItem
{
public:
    virtual ~LocationsItem() = default;
    [[nodiscard]] virtual QImage icon() const = 0;
    [[nodiscard]] virtual QString name() const = 0;
};
using LocationsItemPtr = std::shared_ptr<LocationsItem>;

/// A row that holds other rows; the tab tells group rows from folder rows by this class.
class LocationsGroupItem : public LocationsItem
{
public:
    [[nodiscard]] virtual QList<LocationsItemPtr> children() const = 0;
    [[nodiscard]] virtual bool isExpanded() const = 0;
    virtual void setIsExpanded(bool expanded) = 0;
};

/// One scan location: the folder's icon, its path as shown (`DisplayPathUtility::convertPath`:
/// "~/…", "/Applications") and the full path, which every operation on the folder uses.
class LocationPath final : public LocationsItem
{
public:
    /// Takes the folder's icon now.
    explicit LocationPath(QString path);

    [[nodiscard]] QImage icon() const override { return m_icon; }
    [[nodiscard]] QString name() const override { return m_name; }
    [[nodiscard]] const QString &path() const { return m_path; }


private:
    QImage m_icon;
    QString m_name;
    const QString m_path;
};
using LocationPathPtr = std::shared_ptr<LocationPath>;

/// The group of automatically added folders (a tagged title: the `d` part is drawn dimmer).
class LocationsGroup final : public LocationsGroupItem
{
public:
    LocationsGroup(QString title, QList<LocationsItemPtr> children);

    [[nodiscard]] QImage icon() const override { return m_icon; }
    [[nodiscard]] QString name() const override { return m_name; }
    [[nodiscard]] QList<LocationsItemPtr> children() const override { return m_children; }
    void setChildren(QList<LocationsItemPtr> children) { m_children = std::move(children); }
    [[nodiscard]] bool isExpanded() const override { return m_isExpanded; }
    void setIsExpanded(bool expanded) override { m_isExpanded = expanded; }

private:
    QImage m_icon;
    QString m_name;
    bool m_isExpanded = false;
    QList<LocationsItemPtr> m_children;
};
using LocationsGroupPtr = std::shared_ptr<LocationsGroup>;

/// Turns the scan-location manager's list into the Locations tab's rows: default and user folders
/// one per row in the manager's order, then, when there are any, one group of the automatically
/// added folders. The same group object (with its expanded flag) serves every build. GUI thread.
///
///     LocationsListBuilder builder;
///     const auto rows = builder.buildItems();
class LocationsListBuilder final
{
public:
    /// `manager` null: the shared manager; `homeDirectory` empty: the user's home folder.
    explicit LocationsListBuilder(std::shared_ptr<ScanLocationManager> manager = {},
                                 std::function<QString()> homeDirectory = {});

    [[nodiscard]] QList<LocationsItemPtr> buildItems() const;
    [[nodiscard]] const LocationsGroupPtr &group() const { return m_group; }

private:
    std::shared_ptr<ScanLocationManager> m_manager;
    std::function<QString()> m_homeDirectory;
    LocationsGroupPtr m_group;
};

} // namespace purgo
