#pragma once

#include "engine/extensions/model/ExtItem.h"
#include "screens/extensions/screens/ExtensionsScreenInterfaces.h"
#include "engine/extensions/startup/StartupItemController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>
#include <variant>

class QAction;
class QWidget;

namespace purgo {

class AppDepExtensionsContextualMenuController;

/// What the menu's file entries do outside the program; the defaults are the remains view's
/// (file manager, information window, Quick Look, web search) and the shared manager's skip
/// list. Tests replace them.
struct ExtensionItemActions
{
    std::function<void(const QUrl &url)> revealUrl;
    std::function<void(const QString &path)> showInfo;
    std::function<void(const QStringList &paths)> quickLook;
    std::function<void(const QString &name)> webSearch;
    std::function<void(const extensions::GenericExtItemPtr &item)> addToSkipList;

    [[nodiscard]] static ExtensionItemActions &shared();
};

/// Builds the context menu of an extension item or of one of its files. An item's menu holds,
/// when the caller gives their blocks, manage in the system's settings, select for removal,
/// enable or disable, and remove; then Show in Finder, Get Info and Quick Look (when the item has
/// a path), Look Up, and adding to the skip list (when the item may be skipped). A file's menu
/// holds the three file entries. Names in entry titles are shown as written.
class AppDepExtensionsContextualMenuController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDepExtensionsContextualMenuController)

public:
    using Block = std::function<void()>;

    AppDepExtensionsContextualMenuController();
    ~AppDepExtensionsContextualMenuController() override;

    void setValidationDelegate(AppDepExtensionsContextualMenuControllerValidationDelegate *delegate) { m_delegate = delegate; }
    void updateMenu(QMenu *menu, const extensions::GenericExtItemPtr &item, Block changeEnabled, Block changeSelection,
                    Block remove, Block manageInSystemPreferences);
    void updateMenu(QMenu *menu, const extensions::ExtensionDependencyItemPtr &item);
    [[nodiscard]] const ExtMenuTarget &item() const { return m_item; }
    [[nodiscard]] QMenu *menu() const { return m_menu; }

    /// Retitles the selection and switch entries to the item's state, then asks the delegate;
    /// every entry is enabled without a delegate.
    bool validateMenuItem(QAction *action);
    /// Validates every entry again (an open menu follows its item).
    void update();
    /// Hears a startup item's state changes (any thread) and updates the menu on the main queue.
    [[nodiscard]] std::shared_ptr<extensions::StartupItemControllerListener> stateListener() const;

    /// The entry of `kind` ("manage", "select", "enable", "remove", "reveal", "getInfo",
    /// "quickLook", "lookUp", "skip"), or null.
    [[nodiscard]] QAction *entry(const QString &kind) const;

    /// An ampersand doubled, so that a menu shows the name as written.
    [[nodiscard]] static QString menuSafe(const QString &text);

private:
    class StateRelay;
    /// Empties the menu and has it revalidated whenever it opens; false without menu or item.
    bool beginMenu(QMenu *menu, bool hasItem);
    QAction *addEntry(const QString &kind, int type, const QString &title, std::function<void()> action);
    void perform(const QString &kind);
    [[nodiscard]] std::optional<QString> pathFor(bool diveIntoApplication) const;

    AppDepExtensionsContextualMenuControllerValidationDelegate *m_delegate = nullptr;
    QPointer<QMenu> m_menu;
    ExtMenuTarget m_item;
    Block m_changeEnabled;
    Block m_changeSelection;
    Block m_remove;
    Block m_manage;
    std::shared_ptr<StateRelay> m_stateRelay;
};

/// Whether an item may be put on the user's skip list from its menu.
[[nodiscard]] bool canBeAddedToSkipList(const extensions::GenericExtItem &item);

} // namespace purgo
