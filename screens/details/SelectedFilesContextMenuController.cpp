/*
 * Builds the file menu for a clicked review row and carries out its entries. menuForClickedRow()
 * stores the row number, and clickedURL() turns that number into a URL both when the menu is built
 * and again when an entry is chosen. The result goes to one of three replaceable actions.
 */
#include "screens/details/SelectedFilesContextMenuController.h"

#include "screens/details/QuickLookController.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/texts/AppsListLocalizable.h"
#include "platform/desktop/Workspace.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtWidgets/QMenu>

namespace purgo {

SelectedFilesContextMenuController::SelectedFilesContextMenuController(OutlineView *outlineView, RowObject rowObject, Actions actions)
    : m_outlineView(outlineView), m_rowObject(std::move(rowObject)), m_actions(std::move(actions))
{
    // Each empty action gets its default separately, so a caller can replace just one. The
    // selectors call these functions without testing them, and calling an empty std::function
    // throws.
    if (!m_actions.reveal)
        m_actions.reveal = [](const QUrl &url) { Workspace::revealInFinderUrl(url); };
    if (!m_actions.showInfo)
        m_actions.showInfo = [](const QString &path) { platform::Workspace::showInfo(path); };
    if (!m_actions.quickLook)
        m_actions.quickLook = [](const QString &path) {
            QuickLookController::sharedQuickLookController().setFileItemByPath(path);
            QuickLookController::showPreviewPanel();
        };
}

std::optional<QUrl> SelectedFilesContextMenuController::clickedURL() const
{
    // The list may have gone or shrunk since the click, and the row is -1 before the first one; in
    // these cases there is no URL and the chosen entry does nothing.
    if (!m_outlineView || m_clickedRow < 0 || m_clickedRow >= m_outlineView->numberOfRows() || !m_rowObject)
        return std::nullopt;
    const SelectedFilesContexMenuItemDelegate *object = m_rowObject(m_outlineView->itemAtRow(m_clickedRow));
    if (!object)
        return std::nullopt;
    return object->fileURLForSelectedFilesContexMenu();
}

QMenu *SelectedFilesContextMenuController::menuForClickedRow(int row)
{
    m_clickedRow = row;
    const std::optional<QUrl> url = clickedURL();
    if (!url)
        return nullptr;
    // clickedURL() has just returned a URL, so the list, the row and the lookup function have
    // already been checked.
    const SelectedFilesContexMenuItemDelegate *object = m_rowObject(m_outlineView->itemAtRow(row));
    if (!object->fileExistsAtSpecifiedPath())
        return nullptr;
    // The list is the menu's parent, so it deletes the menu if the caller has not. The entries
    // capture this controller, which must outlive the menu.
    auto *menu = new QMenu(m_outlineView);
    menu->addAction(AppsListLocalizable::revealItem(), [this] { showInFinderSelector(); });
    menu->addAction(AppsListLocalizable::getInfoOfItem(), [this] { getInfoSelector(); });
    menu->addAction(AppDependenciesLocalizable::quickLookItem(), [this] { quickLookSelector(); });
    return menu;
}

void SelectedFilesContextMenuController::showInFinderSelector()
{
    if (const std::optional<QUrl> url = clickedURL())
        m_actions.reveal(*url);
}

void SelectedFilesContextMenuController::getInfoSelector()
{
    if (const std::optional<QUrl> url = clickedURL())
        m_actions.showInfo(url->toLocalFile());
}

void SelectedFilesContextMenuController::quickLookSelector()
{
    if (const std::optional<QUrl> url = clickedURL())
        m_actions.quickLook(url->toLocalFile());
}

} // namespace purgo
