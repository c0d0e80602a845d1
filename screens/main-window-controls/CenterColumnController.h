#pragma once

#include "screens/main-window-controls/AppMenuGeneralFileMenuDelegate.h"
#include "engine/main-window-core/BottomBarStateConfigurator.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class QWidget;

namespace purgo {

class NoAppsFoundInfo;

/// A list screen of the main window's central column (extensions, startup programs, updates)
/// as the column host drives it: its view, the search field, the right pane's empty-state
/// answers, the File menu's commands, the bottom bar's answers and the bottom bar's action.
/// Main thread only.
class CenterColumnController : public AppMenuGeneralFileMenuDelegate
{
public:
    ~CenterColumnController() override = default;

    /// The column's view, owned by the controller; the host places it in the central column.
    [[nodiscard]] virtual QWidget *columnView() = 0;
    /// Keyboard focus moves into the column.
    virtual void makeFirstResponder() {}

    virtual void makeSearchBarActive() = 0;
    [[nodiscard]] virtual bool hasntResultsForNonEmptySearchQuery() const = 0;
    /// Null: the search left nothing to describe.
    [[nodiscard]] virtual std::shared_ptr<NoAppsFoundInfo> getNoAppsFoundInfo() = 0;
    [[nodiscard]] virtual bool shouldDescribeReasonOfBeingEmpty() const = 0;
    /// None: the right pane shows no description.
    [[nodiscard]] virtual std::optional<QString> buildRightPanelDescriptionLabel() const = 0;

    /// The Edit menu's "Deselect All" on this screen.
    virtual void performDeselectAll() {}
    /// The bottom bar's action button was pressed while this screen is on show.
    virtual void performBottomBarAction() = 0;
    /// The bottom bar's answers for this screen; null: the bar shows a disabled "Remove".
    [[nodiscard]] virtual std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() = 0;
};

/// The bottom bar as the screens see it: they ask it to re-read their answers.
class BottomBarRefreshProtocol
{
public:
    virtual ~BottomBarRefreshProtocol() = default;
    virtual void update() = 0;
};

} // namespace purgo
