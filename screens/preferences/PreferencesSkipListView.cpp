/*
 * Shows the skipped entries of several stores as one table and lets the user add and remove them.
 * updateData flattens the stores into m_arrSkipList, where a string is a section title and
 * anything else an entry; the table's delegate methods answer from that list, so a list index is a
 * table row. Paths from the open panel or a drop go through addPathesArrayToSkipList, removals
 * through onPressRemoveButton. Both change the stores, not the list, and then call updateSettings,
 * which saves and rebuilds. The selection is held as row numbers in m_selection and pushed onto
 * the table from there.
 */
#include "screens/preferences/PreferencesSkipListView.h"

#include "engine/texts/AppModelLocalizable.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AppsSearch.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtGroups.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/extensions/scanners/SpotlightGroups.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListItem.h"
#include "engine/kb/domains/SkipListManager.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "screens/preferences/PreferencesServices.h"
#include "engine/updates-discovery/UpdatesSkipList.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/FileManagerUtils.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace purgo {

namespace {

constexpr int kInstallationsGroupType = 6;

/// The path an entry of the general skip list or of the extensions' skip list stands for.
std::optional<QString> matchablePath(const SkipListRow &row)
{
    if (const auto *item = std::get_if<std::shared_ptr<const SkipListItem>>(&row))
        return (*item)->path();
    if (const auto *item = std::get_if<std::shared_ptr<extensions::UserExtSkipItem>>(&row))
        return (*item)->path();
    // Titles, leftovers and updates end here, so a search by path never finds them.
    return std::nullopt;
}

std::shared_ptr<extensions::UserExtSkipList> extensionsSkipList()
{
    const auto manager = PreferencesServices::current().extManager();
    return manager ? std::dynamic_pointer_cast<extensions::UserExtSkipList>(manager->userSkipList()) : nullptr;
}

} // namespace

// The predicate reads m_arrSkipList at the time it is asked, so it judges rows by the current
// list: titles and rows past the end do not qualify for selection.
PreferencesSkipListView::PreferencesSkipListView(QWidget *parent)
    : NSViewWindowNotDraggableOldObjc(parent), m_selection([this](int row) {
          return row < m_arrSkipList.size() && !std::holds_alternative<QString>(m_arrSkipList.at(row));
      })
{
    setObjectName(QStringLiteral("PreferencesSkipListView"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    tableViewSkipList = new TableView;
    tableViewSkipList->setDelegate(this);
    const PreferencesListFrame frame = buildPreferencesListFrame(this, tableViewSkipList, PreferencesWCLocalizable::skipListTableTitle(),
                                                                 PreferencesWCLocalizable::skipListTableFooterHint());
    tableTitle = frame.title;
    m_scrollView = frame.scroll;
    addButton = frame.plus;
    m_removeButton = frame.minus;
    instructionInTableFooterTextField = frame.hint;
    addButton->setAccessibleName(PreferencesWCLocalizable::addToSkipListAccessibilityLabel());
    m_removeButton->setAccessibleName(PreferencesWCLocalizable::removeFromSkipListAccessibilityLabel());

    connect(addButton, &Button::activated, this, [this] { onPreessAddButton(); });
    connect(m_removeButton, &Button::activated, this, [this] { onPressRemoveButton(); });
    connect(tableViewSkipList, &TableView::selectionDidChange, this, [this](int row) {
        m_selection.tableSelected(row);
        applySelection();
        updateRemoveButton();
    });
    connect(m_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { applySelection(); });
}

// Left to QWidget's destructor, the children would go only after this class's members,
// m_arrSkipList among them, are already destroyed.
PreferencesSkipListView::~PreferencesSkipListView()
{
    // The table asks its delegate while it goes, so it goes while this view is whole.
    delete m_scrollView.data();
}

void PreferencesSkipListView::loadDefaultInformation()
{
    // Keeps the table current when the skip list is changed elsewhere. Delivery goes through the
    // main queue, so the view may be gone when the callback runs; self is then null.
    m_skipListObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::SkipListChangedNotificationName(), {},
        [self = QPointer<PreferencesSkipListView>(this)](const platform::Notification &) {
            if (self)
                self->updateData();
        },
        platform::DispatchQueue::main());
    m_skipListManager = PreferencesServices::current().skipListManager();
    updateData();
}

void PreferencesSkipListView::updateData()
{
    const PreferencesServices &services = PreferencesServices::current();
    if (!m_skipListManager)
        m_skipListManager = services.skipListManager();
    m_arrSkipList.clear();
    // Adds the title only together with entries, so an empty store leaves no trace. Two folders,
    // no files and one application give five rows: title, folder, folder, title, application, with
    // the titles at 0 and 3.
    auto section = [this](const QString &title, const auto &entries) {
        if (entries.empty())
            return;
        m_arrSkipList.append(title);
        for (const auto &entry : entries)
            m_arrSkipList.append(entry);
    };
    if (m_skipListManager) {
        section(PreferencesWCLocalizable::skipListTableSectionFoldersTitle(), m_skipListManager->cachedFolders());
        section(PreferencesWCLocalizable::skipListTableSectionFilesTitle(), m_skipListManager->cachedFiles());
        section(PreferencesWCLocalizable::skipListTableSectionApplicationsTitle(), m_skipListManager->cachedApplications());
    }
    if (const auto leftovers = services.skipLeftoversManager())
        section(PreferencesWCLocalizable::skipListTableSectionRemainsTitle(), leftovers->skipItems());
    if (const auto extensionsList = extensionsSkipList()) {
        for (const QString &identifier : extensionsList->groupIdentifiersWithItems()) {
            const int type = extensions::UserExtSkipList::convertGroupTypeFromGroupIdentifier(identifier);
            // A group type for which no name is found gets no section, and its entries stay out of
            // the table.
            const QString name = AppModelLocalizable::extensionsGroupNameForType(type);
            if (name.isEmpty())
                continue;
            section(name, extensionsList->itemsForGroupIdentifier(identifier).value_or(QList<extensions::UserExtSkipItemPtr>{}));
        }
    }
    if (const auto updates = services.updatesSkipList())
        section(PreferencesWCLocalizable::skipListTableSectionUpdatesTitle(), updates->skippedItems());

    // The selection is made of row numbers and the rows have just changed, so the set is handed
    // over once more while the predicate sees the new list. The table is then reloaded before the
    // selection is applied to it.
    m_selection.set(m_selection.rows());
    tableViewSkipList->reloadData();
    tableViewSkipList->adjustSize();
    applySelection();
    updateRemoveButton();
}

void PreferencesSkipListView::updateSettings()
{
    platform::UserDefaults::standard()->synchronize();
    if (const auto leftovers = PreferencesServices::current().skipLeftoversManager())
        leftovers->synchronize();
    // A quit within the list's save delay must not lose the change.
    if (m_skipListManager)
        m_skipListManager->flushPendingSave();
    updateData();
}

void PreferencesSkipListView::updateRemoveButton()
{
    m_removeButton->setEnabled(!m_selection.rows().isEmpty());
}

void PreferencesSkipListView::selectRowIndexes(const QSet<int> &rows)
{
    m_selection.set(rows);
    applySelection();
    updateRemoveButton();
}

void PreferencesSkipListView::applySelection()
{
    if (tableViewSkipList)
        m_selection.apply(*tableViewSkipList);
}

// Gives the table row of the first match, counting the titles it passes over. With a title in row
// 0 and the folder /Data/Work in row 1, the path /Data/Work/a.txt gives 1 when checkAsChild is
// true and NotFound when it is false. The test goes one way: a parent of a listed folder does not
// match.
qsizetype PreferencesSkipListView::pathIndexInList(const QString &path, bool checkAsChild) const
{
    for (qsizetype i = 0; i < m_arrSkipList.size(); ++i) {
        const auto candidate = matchablePath(m_arrSkipList.at(i));
        if (!candidate)
            continue;
        if (*candidate == path || (checkAsChild && StringParentFolder::isInFolder(path, *candidate)))
            return i;
    }
    return NotFound;
}

bool PreferencesSkipListView::isAllowedPathForDrag(const QString &path)
{
    // Looks at the link itself, so a symbolic link whose target is gone can still be dropped.
    return FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(path);
}

void PreferencesSkipListView::addPathesArrayToSkipList(const QStringList &paths)
{
    const PreferencesServices &services = PreferencesServices::current();
    QSet<int> rowsToSelect;
    QStringList newPaths;
    // Splits the input: a path already listed, or lying in a listed folder, is just selected; the
    // rest are new, each kept once even if given twice.
    for (const QString &path : paths) {
        const qsizetype index = pathIndexInList(path, true);
        if (index != NotFound)
            rowsToSelect.insert(static_cast<int>(index));
        else if (!newPaths.contains(path))
            newPaths.append(path);
    }
    if (!newPaths.isEmpty()) {
        const auto extManager = services.extManager();
        std::shared_ptr<extensions::ExtGroupWithSpotlightSearch> installations;
        std::vector<std::shared_ptr<extensions::GenericExtGroup>> groups;
        if (extManager && extManager->groups()) {
            groups = extManager->groups()->allGroupsIncludeHidden();
            installations = std::dynamic_pointer_cast<extensions::ExtGroupWithSpotlightSearch>(
                extManager->groups()->findGroupWithType(kInstallationsGroupType, true));
        }
        const auto appsList = services.appsListManager();
        QStringList added;
        for (const QString &path : std::as_const(newPaths)) {
            bool isDirectory = false;
            const bool exists = QFileInfo::exists(path); // follows links: a dangling link is no folder
            if (exists)
                isDirectory = QFileInfo(path).isDir();
            const bool isApplication = ApplicationDirectoryUtils::isApplicationAtPath(path);
            // A path that is no directory is offered to the installations group first. If the
            // group takes it, the path goes into neither the general skip list nor the added list.
            // Directories, application bundles among them, are never offered.
            if (!isDirectory && installations && installations->addToSkipListItemWithPath(path))
                continue;
            // The two flags mean folder and file. A plain folder gives true and false, a plain
            // file false and true, and an application bundle false and false although it is a
            // directory on disk.
            if (m_skipListManager)
                m_skipListManager->addSkipListItem(
                    SkipListItem::make(path, isDirectory && !isApplication, !isDirectory && !isApplication));
            if (appsList)
                appsList->updateModelAfterAddToSkipListBundleWithPath(path);
            if (!isApplication)
                services.removeCachedDependencyItemsUnder(path);
            added.append(path);
        }
        // Done once with the whole batch, hidden groups included; paths the installations group
        // took are not in it.
        for (const auto &group : groups)
            group->skipAllItemsInFolders(added);
    }
    updateSettings();
    // New paths have no row until updateSettings has rebuilt the list, so they are looked up only
    // now.
    for (const QString &path : std::as_const(newPaths)) {
        const qsizetype index = pathIndexInList(path, true);
        if (index != NotFound)
            rowsToSelect.insert(static_cast<int>(index));
    }
    tableViewSkipList->setFocus();
    if (!rowsToSelect.isEmpty()) {
        selectRowIndexes(rowsToSelect);
        scrollToTopRow(*tableViewSkipList, *std::min_element(rowsToSelect.cbegin(), rowsToSelect.cend()));
    }
}

void PreferencesSkipListView::onPreessAddButton()
{
    PreferencesOpenPanelRequest request;
    request.prompt = PreferencesWCLocalizable::skipListAddButtonLabel();
    request.canChooseFiles = true;
    request.canChooseDirectories = true;
    request.allowsMultipleSelection = true;
    const QStringList paths = PreferencesServices::current().runOpenPanel(request);
    if (!paths.isEmpty())
        addPathesArrayToSkipList(paths);
}

void PreferencesSkipListView::onPressRemoveButton()
{
    const PreferencesServices &services = PreferencesServices::current();
    const auto appsList = services.appsListManager();
    const auto operation = appsList ? appsList->getAddAppsOpertion() : nullptr;
    const auto leftovers = services.skipLeftoversManager();
    const auto extensionsList = extensionsSkipList();
    const auto updates = services.updatesSkipList();
    QList<int> rows = m_selection.rows().values();
    std::sort(rows.begin(), rows.end());
    // The stores announce each change at once and the list is rebuilt from them, so the selected
    // entries are taken before the first change.
    QList<SkipListRow> selected;
    for (const int row : std::as_const(rows)) {
        if (row < m_arrSkipList.size())
            selected.append(m_arrSkipList.at(row));
    }
    for (const SkipListRow &element : std::as_const(selected)) {
        if (const auto *item = std::get_if<std::shared_ptr<const SkipListItem>>(&element)) {
            // An entry that has meanwhile left the store is passed over. Otherwise its path is
            // noted for the apps list, then dropped from the skip list.
            if (m_skipListManager && m_skipListManager->contains((*item)->path())) {
                if (operation)
                    operation->addTaskForPath((*item)->path());
                m_skipListManager->remove((*item)->path());
            }
        } else if (const auto *remains = std::get_if<std::shared_ptr<const SkipLeftoverItem>>(&element)) {
            // When no full identifier can be rebuilt, the apps list restores nothing, yet the
            // entry itself is still removed from its store.
            const auto identifier = DomainIdentifierBuilder::shared()->restoreDomainIdentifierByUniqueIdentifier((*remains)->identifier());
            if (appsList && identifier)
                appsList->restoreFromSkipListLeftoverWithIdentifier(identifier);
            if (leftovers)
                leftovers->removeItem(**remains);
        } else if (const auto *extension = std::get_if<std::shared_ptr<extensions::UserExtSkipItem>>(&element)) {
            if (extensionsList)
                extensionsList->removeSkipItem(*extension);
        } else if (const auto *update = std::get_if<std::shared_ptr<const UpdaterSkipItem>>(&element)) {
            if (updates)
                updates->remove((*update)->path());
        }
    }
    // Cleared before the rebuild, since the old numbers would now hit other entries: with a title
    // in row 0, removing row 1 moves the entry of row 2 into row 1.
    m_selection.clear();
    updateSettings();
    // Comes after the stores are changed and saved, so the removed paths are no longer skipped
    // when the apps list works off the tasks collected in the loop.
    if (appsList)
        appsList->performAddAppsOperation();
    tableViewSkipList->setFocus();
}

void PreferencesSkipListView::keyPressEvent(QKeyEvent *event)
{
    // Both keys remove, whatever the state of the button; with nothing selected no entry is taken
    // out.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        onPressRemoveButton();
        event->accept();
        return;
    }
    NSViewWindowNotDraggableOldObjc::keyPressEvent(event);
}

QStringList PreferencesSkipListView::droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void PreferencesSkipListView::dragEnterEvent(QDragEnterEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    // One bad path refuses the whole drag: of three files with one missing, none is taken. The
    // empty case is tested apart because all_of is true for an empty list.
    const bool allowed = !paths.isEmpty() && std::all_of(paths.cbegin(), paths.cend(), &isAllowedPathForDrag);
    if (allowed)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt sends move events only after the enter event was accepted, so the paths need no second look
// here.
void PreferencesSkipListView::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void PreferencesSkipListView::dropEvent(QDropEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    QStringList paths = droppedPaths(event->mimeData());
    // Files can vanish between enter and drop, so the check is repeated; here the missing ones are
    // sorted out and the rest go on.
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const QString &p) { return !isAllowedPathForDrag(p); }), paths.end());
    event->acceptProposedAction();
    if (paths.isEmpty())
        return;
    // The paths are copied into the closure because the event's data need not outlive the event,
    // and the view may be gone by the time it runs.
    platform::onMain([self = QPointer<PreferencesSkipListView>(this), paths] {
        if (self)
            self->addPathesArrayToSkipList(paths);
    });
}

int PreferencesSkipListView::numberOfRows(const TableView &) const
{
    return static_cast<int>(m_arrSkipList.size());
}

QWidget *PreferencesSkipListView::viewForCell(TableView &, int, int row)
{
    if (row < 0 || row >= m_arrSkipList.size())
        return nullptr;
    const SkipListRow &element = m_arrSkipList.at(row);
    if (const auto *title = std::get_if<QString>(&element)) {
        auto *cell = new PrefsTableGroupCellView;
        cell->configureWithString(*title);
        return cell;
    }
    // A new cell per row: the lists are short, and cells kept for reuse would outlive a window
    // that is going away.
    auto *cell = new PrefsTableCellView;
    if (const auto *extension = std::get_if<std::shared_ptr<extensions::UserExtSkipItem>>(&element)) {
        // An extension entry may have no path; it then shows its name with an empty image.
        const auto path = (*extension)->path();
        cell->configureWithWithName((*extension)->displayName(), path ? WorkspaceIcons::iconForFile(*path) : QImage(), path);
    } else if (const auto *remains = std::get_if<std::shared_ptr<const SkipLeftoverItem>>(&element)) {
        cell->configureWithWithName((*remains)->name(), namedImage(QStringLiteral("remains_item_icon")), std::nullopt);
    } else {
        const auto listed = matchablePath(element);
        // What is left here is a general entry, which has a path, or an update. A new alternative
        // in SkipListRow needs its own branch above, or std::get throws for it.
        const QString path = listed ? *listed : std::get<std::shared_ptr<const UpdaterSkipItem>>(element)->path();
        cell->configureWithWithName(path, WorkspaceIcons::iconForFile(path), path);
    }
    return cell;
}

double PreferencesSkipListView::heightOfRow(const TableView &, int row) const
{
    return row >= 0 && row < m_arrSkipList.size() && std::holds_alternative<QString>(m_arrSkipList.at(row)) ? 32.0 : 31.0;
}

bool PreferencesSkipListView::isGroupRow(const TableView &, int row) const
{
    return row >= 0 && row < m_arrSkipList.size() && std::holds_alternative<QString>(m_arrSkipList.at(row));
}

bool PreferencesSkipListView::shouldSelectRow(const TableView &table, int row) const
{
    // Refuses titles only. Rows out of range pass, as isGroupRow answers false for them.
    return row < 0 || !isGroupRow(table, row);
}

TableRowView *PreferencesSkipListView::rowViewForRow(TableView &table, int row)
{
    if (isGroupRow(table, row)) {
        auto *view = new PrefsTableGroupRowView;
        view->setGroupRowStyle(true);
        return view;
    }
    auto *view = new PrefsTableRowView;
    // The separator value is 2 just when another entry follows. For title, A, B, title, C, row A
    // gets 2, while B, before a title, and C, at the end, get 0.
    const bool nextIsEntry = row + 1 < m_arrSkipList.size() && !std::holds_alternative<QString>(m_arrSkipList.at(row + 1));
    view->setSeparator(nextIsEntry ? 2 : 0);
    return view;
}

} // namespace purgo
