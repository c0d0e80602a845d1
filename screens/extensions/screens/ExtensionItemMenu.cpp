#include "screens/extensions/screens/ExtensionItemMenu.h"

#include "screens/details/AppDependenciesVC.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/manager/ExtensionsListStructure.h"
#include "foundation/base/MacOSVersion.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "platform/Dispatch.h"

#include <QtWidgets/QMenu>

namespace purgo {

namespace {

const char *const KindProperty = "entryKind";
const char *const TypeProperty = "entryType";

} // namespace

namespace {

/// A call of the remains view's action of that name, looked up at each call (the start-up wiring
/// sets some of them later).
template<auto Member>
auto forwardToRemainsAction()
{
    return [](const auto &argument) {
        if (const auto &action = AppDependenciesVC::defaultFileActions().*Member)
            action(argument);
    };
}

} // namespace

ExtensionItemActions &ExtensionItemActions::shared()
{
    static ExtensionItemActions actions{
        forwardToRemainsAction<&RemainsFileActions::revealUrl>(),
        forwardToRemainsAction<&RemainsFileActions::showInfo>(),
        forwardToRemainsAction<&RemainsFileActions::quickLook>(),
        forwardToRemainsAction<&RemainsFileActions::webSearch>(),
        [](const extensions::GenericExtItemPtr &item) {
            if (const auto manager = extensions::ExtManager::sharedManager())
                if (const auto list = manager->userSkipList())
                    list->addExtItem(item);
        },
    };
    return actions;
}

bool canBeAddedToSkipList(const extensions::GenericExtItem &item)
{
    if (const auto *browser = dynamic_cast<const extensions::BrowserPluginExtItem *>(&item))
        return browser->canBeAddedToSkipList();
    return item.skipItemUniqueIdentifier().has_value();
}

class AppDepExtensionsContextualMenuController::StateRelay final
    : public extensions::StartupItemControllerListener,
      public screens::MainQueueRelay<AppDepExtensionsContextualMenuController>
{
public:
    using MainQueueRelay::MainQueueRelay;
    void startupItemControllerStateDidChange(extensions::StartupItemController &) override
    {
        post([](AppDepExtensionsContextualMenuController &controller) { controller.update(); });
    }
};

AppDepExtensionsContextualMenuController::AppDepExtensionsContextualMenuController()
    : m_stateRelay(std::make_shared<StateRelay>(this))
{
}

AppDepExtensionsContextualMenuController::~AppDepExtensionsContextualMenuController()
{
    m_stateRelay->forget();
}

std::shared_ptr<extensions::StartupItemControllerListener> AppDepExtensionsContextualMenuController::stateListener() const
{
    return m_stateRelay;
}

QString AppDepExtensionsContextualMenuController::menuSafe(const QString &text)
{
    QString safe = text;
    return safe.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool AppDepExtensionsContextualMenuController::beginMenu(QMenu *menu, bool hasItem)
{
    if (!menu)
        return false;
    menu->clear();
    if (!hasItem)
        return false;
    disconnect(menu, &QMenu::aboutToShow, this, nullptr);
    connect(menu, &QMenu::aboutToShow, this, &AppDepExtensionsContextualMenuController::update);
    return true;
}

QAction *AppDepExtensionsContextualMenuController::addEntry(const QString &kind, int type, const QString &title,
                                                            std::function<void()> action)
{
    QAction *entry = m_menu->addAction(title);
    entry->setProperty(KindProperty, kind);
    entry->setProperty(TypeProperty, type);
    entry->setShortcut(QKeySequence());
    connect(entry, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return entry;
}

QAction *AppDepExtensionsContextualMenuController::entry(const QString &kind) const
{
    if (!m_menu)
        return nullptr;
    for (QAction *action : m_menu->actions())
        if (action->property(KindProperty).toString() == kind)
            return action;
    return nullptr;
}

void AppDepExtensionsContextualMenuController::updateMenu(QMenu *menu, const extensions::GenericExtItemPtr &item, Block changeEnabled,
                                                          Block changeSelection, Block remove, Block manageInSystemPreferences)
{
    m_menu = menu;
    m_item = item;
    m_changeEnabled = std::move(changeEnabled);
    m_changeSelection = std::move(changeSelection);
    m_remove = std::move(remove);
    m_manage = std::move(manageInSystemPreferences);
    if (!beginMenu(menu, item != nullptr))
        return;

    const bool settingsWording = MacOSVersion().isMacOSHasVersion(QStringLiteral("13"), false, true);
    if (m_manage)
        addEntry(QStringLiteral("manage"), ExtMenuManage,
                 settingsWording ? StartupItemsLocalizable::menuItemManageInSystemPreferencesUPSettings()
                                 : StartupItemsLocalizable::menuItemManageInSystemPreferences(),
                 [this] { perform(QStringLiteral("manage")); });
    if (m_changeSelection)
        addEntry(QStringLiteral("select"), ExtMenuSelect,
                 item->isSelected() ? ExtensionsLocalizable::deselectItem() : ExtensionsLocalizable::selectItem(),
                 [this] { perform(QStringLiteral("select")); })
            ->setVisible(item->isCanBeSelected());
    if (item->canBeDisabled() && !item->isBroken() && m_changeEnabled)
        addEntry(QStringLiteral("enable"), ExtMenuEnable,
                 item->isEnabled() ? ExtensionsLocalizable::disableItem() : ExtensionsLocalizable::enableItem(),
                 [this] { perform(QStringLiteral("enable")); });
    if (m_remove)
        addEntry(QStringLiteral("remove"), ExtMenuRemove, ExtensionsLocalizable::removeItem(), [this] { perform(QStringLiteral("remove")); })
            ->setVisible(item->isCanBeSelected());
    menu->addSeparator();

    const auto *browser = dynamic_cast<const extensions::BrowserPluginExtItem *>(item.get());
    const bool hasPath = browser ? browser->pathToRevealInFinder().has_value() : item->executablePath().has_value();
    for (const auto &[kind, title] : {std::pair{QStringLiteral("reveal"), ExtensionsLocalizable::revealItem()},
                                      std::pair{QStringLiteral("getInfo"), ExtensionsLocalizable::getInfo()},
                                      std::pair{QStringLiteral("quickLook"), ExtensionsLocalizable::quickLook()}})
        addEntry(kind, ExtMenuOther, title, [this, kind = kind] { perform(kind); })->setVisible(hasPath);
    addEntry(QStringLiteral("lookUp"), ExtMenuOther, menuSafe(ExtensionsLocalizable::lookUpName(item->name())),
             [this] { perform(QStringLiteral("lookUp")); });
    const bool skippable = canBeAddedToSkipList(*item);
    QAction *separator = menu->addSeparator();
    separator->setProperty(KindProperty, QStringLiteral("skipSeparator"));
    separator->setVisible(skippable);
    addEntry(QStringLiteral("skip"), ExtMenuOther, menuSafe(ExtensionsLocalizable::addToSkipListName(item->displayName())),
             [this] { perform(QStringLiteral("skip")); })
        ->setVisible(skippable);
}

void AppDepExtensionsContextualMenuController::updateMenu(QMenu *menu, const extensions::ExtensionDependencyItemPtr &item)
{
    m_menu = menu;
    m_item = item;
    m_changeEnabled = m_changeSelection = m_remove = m_manage = nullptr;
    if (!beginMenu(menu, item != nullptr))
        return;
    addEntry(QStringLiteral("reveal"), ExtMenuOther, ExtensionsLocalizable::revealItem(), [this] { perform(QStringLiteral("reveal")); });
    addEntry(QStringLiteral("getInfo"), ExtMenuOther, ExtensionsLocalizable::getInfo(), [this] { perform(QStringLiteral("getInfo")); });
    addEntry(QStringLiteral("quickLook"), ExtMenuOther, ExtensionsLocalizable::quickLook(),
             [this] { perform(QStringLiteral("quickLook")); });
}

std::optional<QString> AppDepExtensionsContextualMenuController::pathFor(bool diveIntoApplication) const
{
    if (const auto *item = std::get_if<extensions::GenericExtItemPtr>(&m_item); item && *item)
        return extensions::ExtensionItemPathFinder::pathForExtensionItem(**item, diveIntoApplication);
    if (const auto *dependency = std::get_if<extensions::ExtensionDependencyItemPtr>(&m_item); dependency && *dependency)
        return extensions::ExtensionItemPathFinder::pathForDependencyItem(**dependency);
    return std::nullopt;
}

void AppDepExtensionsContextualMenuController::perform(const QString &kind)
{
    auto &actions = ExtensionItemActions::shared();
    const auto run = [](const Block &block) {
        if (block)
            block();
    };
    if (kind == QStringLiteral("manage"))
        return run(m_manage);
    if (kind == QStringLiteral("select"))
        return run(m_changeSelection);
    if (kind == QStringLiteral("enable"))
        return run(m_changeEnabled);
    if (kind == QStringLiteral("remove"))
        return run(m_remove);
    if (kind == QStringLiteral("reveal") || kind == QStringLiteral("getInfo")) {
        const auto path = pathFor(false);
        if (!path)
            return;
        if (kind == QStringLiteral("reveal") && actions.revealUrl)
            actions.revealUrl(QUrl::fromLocalFile(*path));
        else if (kind == QStringLiteral("getInfo") && actions.showInfo)
            actions.showInfo(*path);
        return;
    }
    if (kind == QStringLiteral("quickLook")) {
        if (const auto path = pathFor(true); path && actions.quickLook)
            actions.quickLook({*path});
        return;
    }
    const auto *item = std::get_if<extensions::GenericExtItemPtr>(&m_item);
    if (!item || !*item)
        return;
    if (kind == QStringLiteral("lookUp") && actions.webSearch) {
        actions.webSearch((*item)->name());
    } else if (kind == QStringLiteral("skip")) {
        const extensions::GenericExtItemPtr target = *item;
        if (m_delegate)
            m_delegate->willPerformActionFor(*this, ExtMenuAddToSkipList);
        if (actions.addToSkipList)
            actions.addToSkipList(target);
    }
}

bool AppDepExtensionsContextualMenuController::validateMenuItem(QAction *action)
{
    if (!action || action->isSeparator())
        return true;
    if (!m_delegate) {
        action->setEnabled(true);
        return true;
    }
    const QString kind = action->property(KindProperty).toString();
    if (const auto *item = std::get_if<extensions::GenericExtItemPtr>(&m_item); item && *item) {
        if (kind == QStringLiteral("select") && m_changeSelection)
            action->setText((*item)->isSelected() ? ExtensionsLocalizable::deselectItem() : ExtensionsLocalizable::selectItem());
        if (kind == QStringLiteral("enable") && (*item)->canBeDisabled() && m_changeEnabled)
            action->setText((*item)->isEnabled() ? ExtensionsLocalizable::disableItem() : ExtensionsLocalizable::enableItem());
    }
    const bool valid = m_delegate->isMenuItemValid(*this, action->property(TypeProperty).toInt(), m_item);
    action->setEnabled(valid);
    return valid;
}

void AppDepExtensionsContextualMenuController::update()
{
    if (!m_menu)
        return;
    for (QAction *action : m_menu->actions())
        validateMenuItem(action);
}

} // namespace purgo
