/*
 * Builds the right-click menu anew each time it is about to show and carries out the entry the
 * user picks. Opening runs `menuNeedsUpdate`, which chooses entries from the delegate's current
 * item, and then `menuWillOpen`, which selects the clicked row. Each action carries its entry as a
 * property for validation to read back, while a trigger goes straight to `perform`. The item is
 * not kept between these steps: each asks the delegate again, so the delegate has to be alive and
 * still know the item when an entry is picked. The reset requester is one weak pointer shared by
 * all controllers.
 */
#include "screens/main-window-list/AppsListContextMenuController.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/updates-core/ReleaseNotesText.h"

#include <QtCore/QFileInfo>

namespace purgo {

namespace {

const char *const EntryProperty = "appsListEntry";

// Returned by reference so that the setter can write through it; the static inside is made on
// first use and is the same for all callers.
std::weak_ptr<DomainResetRequester> &resetRequester()
{
    static std::weak_ptr<DomainResetRequester> requester;
    return requester;
}

/// A menu title shows "&" as typed, never as a shortcut mark.
QString menuTitle(const QString &text)
{
    // "Q&A" goes in as "Q&&A", which Qt draws with one ampersand.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool folderAccessibleForMenu()
{
    const auto &hook = AppsListHooks::shared().isUserFolderAccessibleCachedValue;
    // With no hook set the folder counts as accessible, so no entry is held back.
    return !hook || hook();
}

} // namespace

bool canRevealAppsContainer(const AppsContainerPtr &item)
{
    if (std::dynamic_pointer_cast<SingleAppItem>(item))
        return true;
    // A group without a common path has no single folder to show, so it is refused before the disk
    // is asked.
    const auto group = std::dynamic_pointer_cast<AppsGroupItem>(item);
    if (!group || !group->commonPath())
        return false;
    const QFileInfo info(*group->commonPath());
    // `exists` follows links and is false for a link whose target is gone, so the link itself is
    // asked about as well.
    return info.exists() || info.isSymLink();
}

namespace {

bool sizeCalculated(const AppsContainerPtr &item)
{
    // An item without a container counts as not calculated, which leaves its uninstall and reset
    // entries disabled.
    const auto container = item->dependenciesContainer();
    return container && container->isSizeCalculated();
}

} // namespace

QString decodedDisplayName(const AppsContainerPtr &item)
{
    if (!item)
        return {};
    const QString name = item->displayName();
    const std::optional<QString> decoded = NSAttributedString::fromHTML(name);
    // A name that cannot be decoded, or decodes to nothing, is used as it stands, so a title does
    // not lose its name.
    return decoded && !decoded->isEmpty() ? *decoded : name;
}

AppsListContextMenuController::AppsListContextMenuController(std::weak_ptr<AppsListContextMenuControllerDelegate> delegate, QObject *parent)
    : QObject(parent), m_delegate(std::move(delegate)), m_menu(new QMenu)
{
    // `aboutToShow` comes before the menu is on screen, so the entries are in place when it is
    // laid out. The rebuild goes first because its question to the delegate also settles which
    // item is the selected one.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        menuNeedsUpdate();
        menuWillOpen();
    });
}

AppsListContextMenuController::~AppsListContextMenuController()
{
    // The menu was made without a parent, so it is deleted here; the `QPointer` is null if it has
    // gone already, and deleting null does nothing.
    delete m_menu.data();
}

void AppsListContextMenuController::setResetRequester(std::weak_ptr<DomainResetRequester> requester)
{
    resetRequester() = std::move(requester);
}

bool AppsListContextMenuController::hasResetRequester()
{
    return !resetRequester().expired();
}

QAction *AppsListContextMenuController::add(Entry entry, const QString &title)
{
    QAction *action = m_menu->addAction(menuTitle(title));
    action->setProperty(EntryProperty, int(entry));
    // The entry is captured by value and does not depend on the action, which the next rebuild
    // removes.
    connect(action, &QAction::triggered, this, [this, entry] { perform(entry); });
    return action;
}

std::optional<AppsListContextMenuController::Entry> AppsListContextMenuController::entryOf(const QAction *action) const
{
    // Separators carry no such property, so they yield no entry.
    const QVariant value = action ? action->property(EntryProperty) : QVariant();
    if (!value.isValid())
        return std::nullopt;
    return Entry(value.toInt());
}

void AppsListContextMenuController::menuNeedsUpdate()
{
    // Clearing comes before the checks: when the delegate is gone or refuses, the menu is left
    // empty instead of showing entries for an earlier item.
    m_menu->clear();
    const auto delegate = m_delegate.lock();
    if (!delegate || !delegate->canUseContextMenuForSelectedItem())
        return;
    const AppsContainerPtr item = delegate->getItemForContextMenu();
    if (!item)
        return;
    const auto container = item->dependenciesContainer();
    // True only when the selection could be changed but the user folder is not accessible. It then
    // holds back the select and deselect entries of a leftover and the service files entry of an
    // application; uninstalling stays on offer.
    const bool blocked = container && container->isCanChangeSelection() && !folderAccessibleForMenu();
    const QString name = decodedDisplayName(item);

    if (item->isLeftover()) {
        add(Entry::uninstall, AppsListLocalizable::removeFileTitleWithName(name));
        m_menu->addSeparator();
        if (!blocked) {
            // Only remove state 1 offers deselecting; any other state, or no container, offers
            // selecting.
            if (!container || container->getRemoveState() != 1)
                add(Entry::selectClickedRow, AppsListLocalizable::selectForRemovalItem());
            else
                add(Entry::deselectClickedRow, AppsListLocalizable::deselectItem());
        }
        add(Entry::lookUp, AppsListLocalizable::lookUp(name));
        add(Entry::addToSkipList, AppsListLocalizable::addToSkipList(name));
    } else {
        const bool single = !item->isGroupContainer();
        if (canRevealAppsContainer(item)) {
            add(Entry::reveal, AppsListLocalizable::revealItem());
            add(Entry::getInfo, AppsListLocalizable::getInfoOfItem());
        }
        // This separator comes first for an item that cannot be revealed. `QMenu` by default hides
        // leading, trailing and doubled separators, so the branches need not keep track of them.
        m_menu->addSeparator();
        if (!single) {
            add(Entry::uninstall, AppsListLocalizable::uninstallItem());
            m_menu->addSeparator();
        } else {
            add(Entry::uninstall, AppsListLocalizable::uninstallApplicationItem());
            add(Entry::resetApplication, AppsListLocalizable::resetApplicationItem());
        }
        const bool expert = delegate->isExpertModeOn();
        if (expert) {
            if (single)
                m_menu->addSeparator();
            // With a container at least one of the two entries appears. Something ticked and more
            // left to tick gives both, everything ticked gives only deselecting, and nothing
            // ticked gives only selecting, even if nothing can be ticked.
            if (container && (container->hasAnyPossibleToSelect() || !container->hasAnySelected()))
                add(Entry::selectForRemoval, AppsListLocalizable::selectApplicationForRemovalItem());
            if (container && container->hasAnySelected())
                add(Entry::deselectFromRemoval, AppsListLocalizable::deselectApplicationItem());
        }
        if (!blocked) {
            if (expert) {
                add(Entry::selectServiceFiles, AppsListLocalizable::selectServiceFilesOfItem());
                m_menu->addSeparator();
            } else if (single) {
                m_menu->addSeparator();
            }
        }
        if (single)
            add(Entry::launch, AppsListLocalizable::launch(name));
        add(Entry::lookUp, AppsListLocalizable::lookUp(name));
        m_menu->addSeparator();
        add(Entry::addToSkipList, AppsListLocalizable::addToSkipList(name));
    }
    for (QAction *action : m_menu->actions())
        if (!action->isSeparator())
            action->setEnabled(validateMenuItem(action));
}

bool AppsListContextMenuController::validateMenuItem(QAction *action)
{
    const std::optional<Entry> entry = entryOf(action);
    const auto delegate = m_delegate.lock();
    const AppsContainerPtr item = delegate ? delegate->getItemForContextMenu() : nullptr;
    // An action without an entry, or a menu without an item, stays enabled; `perform` does nothing
    // without an item.
    if (!entry || !item)
        return true;
    const auto container = item->dependenciesContainer();
    const bool groupInExpertMode = item->isGroupContainer() && delegate->isExpertModeOn();
    switch (*entry) {
    case Entry::selectServiceFiles:
        action->setText(menuTitle(AppsListLocalizable::selectServiceFilesOfItem()));
        return container && container->hasItemsForResetSelection();
    case Entry::selectForRemoval:
        action->setText(menuTitle(groupInExpertMode ? AppsListLocalizable::selectForRemovalItem()
                                                    : AppsListLocalizable::selectApplicationForRemovalItem()));
        return sizeCalculated(item);
    case Entry::deselectFromRemoval:
        action->setText(menuTitle(groupInExpertMode ? AppsListLocalizable::deSelectFromRemovalItem()
                                                    : AppsListLocalizable::deselectApplicationItem()));
        return sizeCalculated(item);
    // These wait until the size is calculated. The check runs again at the next opening, not while
    // the menu is open.
    case Entry::uninstall:
    case Entry::resetApplication:
        return sizeCalculated(item);
    default:
        return true;
    }
}

void AppsListContextMenuController::menuWillOpen()
{
    const auto delegate = m_delegate.lock();
    if (!delegate || !delegate->getItemForContextMenu())
        return;
    AppsListOutlineView *outline = delegate->getOutlineViewForContextMenu();
    // A clicked row of -1 means the press hit no row, and the selection then stays as it is.
    if (outline && outline->clickedRow() >= 0)
        outline->selectRow(outline->clickedRow());
}

void AppsListContextMenuController::popUp(const QPoint &globalPosition)
{
    m_menu->popup(globalPosition);
}

void AppsListContextMenuController::perform(Entry entry)
{
    const auto delegate = m_delegate.lock();
    const AppsContainerPtr item = delegate ? delegate->getItemForContextMenu() : nullptr;
    if (!item)
        return;
    const auto container = item->dependenciesContainer();
    RemainsFileActions &actions = AppDependenciesVC::defaultFileActions();
    switch (entry) {
    // A leftover's select entry ticks the container directly, whereas `selectForRemoval` leaves
    // the work to the delegate.
    case Entry::selectClickedRow:
        if (container)
            container->setSelection(true);
        break;
    case Entry::deselectClickedRow:
    case Entry::deselectFromRemoval:
        if (container)
            container->setSelection(false);
        break;
    case Entry::selectForRemoval:
        delegate->fromContextMenuSelectForRemove(item);
        break;
    case Entry::uninstall:
        delegate->fromContextMenuPerformQuickUninstall(item);
        break;
    case Entry::selectServiceFiles:
        delegate->performSelectServiceFilesWithApp(item);
        break;
    case Entry::addToSkipList:
        delegate->moveItemForContextMenuToSkipList();
        break;
    case Entry::resetApplication: {
        // Tested before the question is put, so the user is not asked when nobody could act on the
        // answer.
        if (resetRequester().expired())
            return;
        // The completion holds the item but not the controller, so it does not depend on this menu
        // still existing. The requester is locked again inside because it may go away while the
        // question is open.
        delegate->fromContextMenuSelectUninstallType(item, [item](std::int64_t answer) {
            const auto requester = resetRequester().lock();
            if (answer == 2 || !requester)
                return;
            QList<DomainIdentifierPtr> identifiers;
            // Only entries whose main bundle has a path are reset; the others are left out without
            // a message.
            const auto withMainBundle = [&identifiers](const AppsContainerPtr &entry) {
                const auto bundle = entry ? entry->getMainBundleDependencyItem() : nullptr;
                if (bundle && !bundle->getPathOfItem().isEmpty())
                    identifiers.append(entry->domainIdentifier());
            };
            if (const auto group = std::dynamic_pointer_cast<AppsGroupItem>(item)) {
                for (const AppsContainerPtr &member : group->childrenCopy())
                    withMainBundle(member);
            } else {
                withMainBundle(item);
            }
            // Answer 0 passes true and answer 1 passes false; answer 2 has already returned above.
            requester->resetDomainIdentifiers(identifiers, answer == 0);
        });
        break;
    }
    case Entry::launch:
        // The file actions are replaceable callbacks, and one that is not set turns its entry into
        // a no-op.
        if (const auto bundle = item->getMainBundleDependencyItem(); bundle && actions.launch)
            actions.launch(bundle->getPathOfItem());
        break;
    case Entry::reveal:
        if (const QUrl url = item->getInteractiveURL(); !url.isEmpty() && actions.revealUrl)
            actions.revealUrl(url);
        break;
    case Entry::getInfo:
        if (const QUrl url = item->getInteractiveURL(); !url.isEmpty() && actions.showInfo)
            actions.showInfo(url.toLocalFile());
        break;
    case Entry::lookUp:
        if (actions.webSearch)
            actions.webSearch(decodedDisplayName(item));
        break;
    }
}

} // namespace purgo
