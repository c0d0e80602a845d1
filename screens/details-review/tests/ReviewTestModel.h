#pragma once

// A scripted review: display items of every class over scripted sources, a grouping that hands
// the list exactly the groups a test names, and a list in an offscreen window.

#include "screens/details/RemainsOutlineCells.h"
#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-review/OperationsDisplayInfo.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace purgo {
class SimpleFileTree;
class UpdateAppDisplayItem;
class RemoveDisplayGroupedExtensionItem;
} // namespace purgo

namespace purgo::test {

/// A file of a scripted application.
class ScriptedDependency final : public AppDependencyItemInterface
{
public:
    ScriptedDependency(QString name, QString path, std::int32_t type = 0, quint64 size = 4096);

    [[nodiscard]] UnifiedRemoveFileItemPtr unifiedRemoveItem() const override { return m_remove; }
    [[nodiscard]] std::int32_t getType() const override { return m_type; }
    [[nodiscard]] QString getName() const override { return m_name; }
    [[nodiscard]] QString getPath() const override { return m_path; }
    [[nodiscard]] QString getIconPath() const override { return m_path; }
    [[nodiscard]] QString getDisplaySize() const override;
    [[nodiscard]] quint64 getSize() const override { return m_size; }
    [[nodiscard]] bool isNeedCalculateSize() const override { return needsSize; }
    [[nodiscard]] bool isHighLevelItem() const override { return true; }
    [[nodiscard]] qint64 deepCount() const override { return 1; }
    [[nodiscard]] bool checkIsRemovedByUser() const override { return false; }
    [[nodiscard]] bool isBundleDepItem() const override { return false; }
    [[nodiscard]] std::shared_ptr<const SimpleFileTree> folderFileTree() const override { return tree; }

    bool needsSize = false;
    std::shared_ptr<SimpleFileTree> tree;

private:
    QString m_name;
    QString m_path;
    std::int32_t m_type;
    quint64 m_size;
    UnifiedRemoveFileItemPtr m_remove;
};

/// A scripted application with its files.
class ScriptedApp final : public AppsContainerInterface
{
public:
    ScriptedApp(QString name, QList<AppDependencyItemInterfacePtr> files) : m_name(std::move(name)), m_files(std::move(files)) {}
    [[nodiscard]] QString displayName() const override { return m_name; }
    [[nodiscard]] QString getIconPath() const override { return QStringLiteral("/Applications/%1.app").arg(m_name); }
    [[nodiscard]] bool isLeftover() const override { return false; }
    [[nodiscard]] QList<AppDependencyItemInterfacePtr> dependencyItems() const override { return m_files; }
    [[nodiscard]] bool isSizeCalculated() const override { return sized; }
    [[nodiscard]] bool isRemovedFromItsList() const override { return false; }
    [[nodiscard]] QString interactivePath() const override { return getIconPath(); }

    bool sized = true;

private:
    QString m_name;
    QList<AppDependencyItemInterfacePtr> m_files;
};

/// A tree of `count` files below `folder`.
[[nodiscard]] std::shared_ptr<SimpleFileTree> fileTree(const QString &folder, int count);

/// An application row with one related file per path (paths in the user's Library), an uninstall
/// unless `cleanUp`. `dependencies` receives the related files' sources when given.
[[nodiscard]] std::shared_ptr<RemoveDisplayAppItem> appRow(const QString &name, const QStringList &paths, bool cleanUp = false,
                                                           QList<std::shared_ptr<ScriptedDependency>> *dependencies = nullptr);
/// A row of one related file (kind 0 a file, 1 a Dock icon, 2 a login item).
[[nodiscard]] std::shared_ptr<RemoveDisplayAppDependencyItem> relatedRow(const QString &name, const QString &path, std::int32_t type = 0);
/// A plain file row.
[[nodiscard]] std::shared_ptr<RemoveDisplayFileItem> fileRow(const QString &path);
/// A session login item row.
[[nodiscard]] std::shared_ptr<RemoveDisplayExtensionLoginItem> loginRow(const QString &name);
/// An extension row with files of its own.
[[nodiscard]] std::shared_ptr<RemoveDisplayGroupedExtensionItem> groupedExtensionRow(const QString &name, const QStringList &paths);
/// A browser extension row with these files.
[[nodiscard]] std::shared_ptr<RemoveDisplayBrowserExtensionItem> browserRow(const QString &name, const QStringList &paths);
/// An update row.
[[nodiscard]] std::shared_ptr<UpdateAppDisplayItem> updateRow(const QString &name);
/// A display item of a class the list does not show.
[[nodiscard]] ReviewDisplayItemPtr unknownRow();

/// Hands the list the groups a test names, in order; a group without a title is untitled.
class ScriptedGroups final : public SelectedFilesGroups
{
public:
    struct Group
    {
        std::optional<QString> title;
        QList<ReviewDisplayItemPtr> items;
        bool untitled = false;
    };
    void addItemsFrom(const OperationsDisplayInfoPtr &) override { ++asked; }
    void addTo(ReviewDisplayItemsContainer &container) override;

    QList<Group> groups;
    int asked = 0;
};

/// Images come from the built bundle's resources (true) or from no bundle (false).
void useBuiltBundleImages(bool use);

/// The review list in an offscreen window of 720 × `height` points, its panel scripted.
class ListHost final : public SelectedFilesDataDisplayControllerDelegate
{
public:
    explicit ListHost(int height = 640);
    ~ListHost() override;

    [[nodiscard]] bool isRemovingProcessing() const override { return removing; }
    [[nodiscard]] OperationsDisplayInfoPtr removerDisplayInfo() const override { return info; }

    /// Shows the window and lets the list lay out its rows.
    void show();
    /// The outline row of a top-level row object, or −1.
    [[nodiscard]] int rowOf(const SelectedFilesListItemPtr &node) const;
    /// The cell of the outline row, made when needed.
    [[nodiscard]] QWidget *cellAt(int row) const;
    /// Saves the window to build/artefacts/<name>.png, once no text of it is cut at the bottom.
    void save(const QString &name) const;

    bool removing = false;
    OperationsDisplayInfoPtr info;
    std::unique_ptr<QWidget> window;
    QScrollArea *scroll = nullptr;
    CustomOutlineView *outline = nullptr;
    std::unique_ptr<SelectedFilesDataDisplayController> list;
};

/// Lets queued main-thread work (tracker notices, posted events) run.
void settle();

} // namespace purgo::test
