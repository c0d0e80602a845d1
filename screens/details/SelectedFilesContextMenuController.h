#pragma once

#include "screens/details/SelectedFilesContexMenuItem.h"
#include "toolkit/cocoa/OutlineView.h"

#include <QtCore/QPointer>

#include <functional>

class QMenu;

namespace purgo {

/// The small file menu of the review list: Show in Finder, Get Info and Quick Look for the
/// clicked row when its object stands for an existing file; no menu otherwise. The clicked row is
/// looked up again by each action, and the menu does not change the outline's selection.
class SelectedFilesContextMenuController final
{
public:
    /// `rowObject` tells what a row's item answers about its file (null: no file menu).
    using RowObject = std::function<const SelectedFilesContexMenuItemDelegate *(const OutlineItem &item)>;
    struct Actions
    {
        std::function<void(const QUrl &url)> reveal;
        std::function<void(const QString &path)> showInfo;
        std::function<void(const QString &path)> quickLook;
    };

    SelectedFilesContextMenuController(OutlineView *outlineView, RowObject rowObject, Actions actions = {});

    /// The menu for a click on `row` (the caller shows and deletes it); null when it has no entries.
    [[nodiscard]] QMenu *menuForClickedRow(int row);
    [[nodiscard]] int clickedRow() const { return m_clickedRow; }

    void showInFinderSelector();
    void getInfoSelector();
    void quickLookSelector();

private:
    [[nodiscard]] std::optional<QUrl> clickedURL() const;

    QPointer<OutlineView> m_outlineView;
    RowObject m_rowObject;
    Actions m_actions;
    int m_clickedRow = -1;
};

} // namespace purgo
