#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace purgo {

class AppDependencyItem;
class SimpleFileTreeItem;

/// What a folder-entry cell shows of one row, without knowing the model class behind it.
class TreeItemCellViewDisplayItem
{
public:
    virtual ~TreeItemCellViewDisplayItem() = default;
    [[nodiscard]] virtual QString title() const = 0;
    /// A suggested title colour; the cells draw the title in their own style.
    [[nodiscard]] virtual std::optional<QColor> titleColor() const = 0;
    [[nodiscard]] virtual QImage image() const = 0;
    [[nodiscard]] virtual bool showAliasSign() const = 0;
    /// A bundle version; none hides the version label.
    [[nodiscard]] virtual std::optional<QString> version() const = 0;
    /// `pathString` is a real path (shown in display form and revealable), not a plain text.
    [[nodiscard]] virtual bool isPathStringRepresentsPath() const = 0;
    [[nodiscard]] virtual QString pathString() const = 0;
    /// Something exists at the path; with a real path it allows the reveal button.
    [[nodiscard]] virtual bool fileExistsAtSpecifiedPath() const = 0;
    virtual void setFileExistsAtSpecifiedPath(bool exists) = 0;
};
using TreeItemCellViewDisplayItemPtr = std::shared_ptr<TreeItemCellViewDisplayItem>;

/// A snapshot of one model object, taken when its row is drawn. Only whether the file exists can
/// change afterwards.
///
///     auto display = TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(entry);
///     cell->configureWithDisplayItem(display);
class TreeItemCellViewDisplayItemImp final : public TreeItemCellViewDisplayItem
{
public:
    /// Stands for a source without a path: its icon and path line.
    static inline const QString NonExistentPath = QStringLiteral("/NonExistent.file");

    /// An entry of a folder item: its name, the icon of its path, the alias badge.
    [[nodiscard]] static std::shared_ptr<TreeItemCellViewDisplayItemImp> withSimpleFileTreeItem(const SimpleFileTreeItem &item);
    /// A file of an extension: no title, only its icon and path (none: the placeholder path).
    [[nodiscard]] static std::shared_ptr<TreeItemCellViewDisplayItemImp>
    withExtensionDependencyPath(const std::optional<QString> &path);
    /// A related item: its name, icon and version; the Dock icon shows its group's name as
    /// plain text instead of a path.
    [[nodiscard]] static std::shared_ptr<TreeItemCellViewDisplayItemImp> withAppDependencyItem(const AppDependencyItem &item);

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] std::optional<QColor> titleColor() const override { return m_titleColor; }
    [[nodiscard]] QImage image() const override { return m_image; }
    [[nodiscard]] bool showAliasSign() const override { return m_showAliasSign; }
    [[nodiscard]] std::optional<QString> version() const override { return m_version; }
    [[nodiscard]] bool isPathStringRepresentsPath() const override { return m_isPathStringRepresentsPath; }
    [[nodiscard]] QString pathString() const override { return m_pathString; }
    [[nodiscard]] bool fileExistsAtSpecifiedPath() const override { return m_fileExistsAtSpecifiedPath; }
    void setFileExistsAtSpecifiedPath(bool exists) override { m_fileExistsAtSpecifiedPath = exists; }

    /// How a related item fills the path line: a real path, or the Dock-icon group's name.
    [[nodiscard]] static bool isPathStringRepresentsPath(const AppDependencyItem &item);
    [[nodiscard]] static QString pathString(const AppDependencyItem &item);

private:
    TreeItemCellViewDisplayItemImp() = default;

    QString m_title;
    std::optional<QColor> m_titleColor;
    QImage m_image;
    bool m_showAliasSign = false;
    std::optional<QString> m_version;
    bool m_isPathStringRepresentsPath = true;
    QString m_pathString;
    bool m_fileExistsAtSpecifiedPath = false;
};

} // namespace purgo
