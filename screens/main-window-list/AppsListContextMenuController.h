#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <cstdint>
#include <functional>
#include <memory>

namespace purgo {

class AppsListOutlineView;
class DomainResetRequester;

/// What the right-click menu asks of the list controller.
class AppsListContextMenuControllerDelegate
{
public:
    virtual ~AppsListContextMenuControllerDelegate() = default;
    [[nodiscard]] virtual AppsListOutlineView *getOutlineViewForContextMenu() = 0;
    /// The clicked row holds an item, which becomes the selected one.
    [[nodiscard]] virtual bool canUseContextMenuForSelectedItem() = 0;
    [[nodiscard]] virtual AppsContainerPtr getItemForContextMenu() = 0;
    [[nodiscard]] virtual bool isExpertModeOn() const = 0;
    virtual void fromContextMenuSelectForRemove(const AppsContainerPtr &item) = 0;
    virtual void fromContextMenuPerformQuickUninstall(const AppsContainerPtr &item) = 0;
    /// The completion hears 0 (keep shared service files), 1 (full reset) or 2 (cancelled).
    virtual void fromContextMenuSelectUninstallType(const AppsContainerPtr &item, std::function<void(std::int64_t)> completion) = 0;
    virtual void performSelectServiceFilesWithApp(const AppsContainerPtr &item) = 0;
    virtual void moveItemForContextMenuToSkipList() = 0;
};

/// A single application, or a group whose folder is still there (a final link not followed): what
/// Show in Finder and Get Info can act on.
[[nodiscard]] bool canRevealAppsContainer(const AppsContainerPtr &item);

/// The display name with HTML character references decoded and tags dropped, read without
/// loading anything; the plain name when it cannot be read.
[[nodiscard]] QString decodedDisplayName(const AppsContainerPtr &item);

/// The right-click menu of the applications and remains lists: built afresh from the clicked
/// item and the remove mode each time it opens, its titles and enabling set by validation, its
/// entries handed to the delegate (held weakly).
///
///     AppsListContextMenuController menu(listController);
///     menu.menuNeedsUpdate(); // done when the menu is about to show
class AppsListContextMenuController final : public QObject
{
    Q_OBJECT

public:
    /// The menu's entries, for finding them.
    enum class Entry {
        reveal, getInfo, uninstall, resetApplication, selectForRemoval, deselectFromRemoval, selectClickedRow, deselectClickedRow,
        selectServiceFiles, launch, lookUp, addToSkipList
    };

    explicit AppsListContextMenuController(std::weak_ptr<AppsListContextMenuControllerDelegate> delegate, QObject *parent = nullptr);
    ~AppsListContextMenuController() override;

    [[nodiscard]] QMenu *contextMenu() const { return m_menu; }
    /// Rebuilds the entries, then validates them.
    void menuNeedsUpdate();
    /// Selects the clicked row alone when the menu is about an item.
    void menuWillOpen();
    /// Sets the title and enabling of one entry; false: disabled.
    bool validateMenuItem(QAction *action);
    /// The entry of an action of this menu.
    [[nodiscard]] std::optional<Entry> entryOf(const QAction *action) const;
    /// Carries out an entry.
    void perform(Entry entry);
    /// Opens the menu at a point of the outline (a right click).
    void popUp(const QPoint &globalPosition);

    /// Who resets applications ("Reset Application" does nothing without one); held weakly.
    static void setResetRequester(std::weak_ptr<DomainResetRequester> requester);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasResetRequester();

private:
    QAction *add(Entry entry, const QString &title);

    std::weak_ptr<AppsListContextMenuControllerDelegate> m_delegate;
    QPointer<QMenu> m_menu;
};

} // namespace purgo
