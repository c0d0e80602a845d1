#pragma once

#include "engine/extensions/model/ExtensionsFilterCondition.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace purgo::extensions {
class StartupItemController;
using StartupItemControllerPtr = std::shared_ptr<StartupItemController>;
} // namespace purgo::extensions

/// The decisions of the startup-programs screen that need no view: its rows and when they
/// changed, the bottom bar's action kind and title, and the details' breakable names.
namespace purgo {

/// One row of the startup-programs table: a section title or a program.
struct StartupCellObject
{
    /// Set for a header row.
    std::optional<QString> header;
    /// Set for a program row.
    extensions::StartupItemControllerPtr controller;

    [[nodiscard]] static StartupCellObject makeHeader(const QString &title) { return {title, nullptr}; }
    [[nodiscard]] static StartupCellObject makeRegular(extensions::StartupItemControllerPtr controller)
    {
        return {std::nullopt, std::move(controller)};
    }
    [[nodiscard]] bool isHeader() const { return header.has_value(); }

    /// Headers with equal titles, or programs whose controllers wrap the very same item.
    friend bool operator==(const StartupCellObject &a, const StartupCellObject &b);
};

/// Equal in number and pairwise equal: the screen then keeps its old rows (and their
/// controllers with their listeners) and reloads nothing.
[[nodiscard]] bool sameStartupRows(const std::vector<StartupCellObject> &a, const std::vector<StartupCellObject> &b);

/// The bottom bar's action on the startup-programs screen.
enum class StartupButtonType { remove = 0, enable = 1, disable = 2 };

/// The action kind for the selected program (null: none). A busy program keeps `previous` (or
/// `remove`); an idle one stores its kind in `previous`: `remove` when it cannot be switched,
/// else `disable` when it is on and `enable` when it is off.
[[nodiscard]] StartupButtonType requestedButtonType(const extensions::StartupItemController *selected,
                                                    std::optional<StartupButtonType> &previous);
/// The action button's title: without a selected row the state filter decides ("Enable" for the
/// disabled programs, "Disable" otherwise), with one the kind.
[[nodiscard]] QString startupActionTitle(bool hasSelectedRow, StartupButtonType type, extensions::StartupProgramStateFilter filter);
/// The action's analytics identifier: 0 remove, 2 enable, 3 disable.
[[nodiscard]] int startupBottomBarAnalyticsIdentifier(StartupButtonType type);

/// A name that wraps at sensible places: a zero-width space after every character that is not a
/// letter and before every capital; no two in a row and none at the start.
[[nodiscard]] QString makeNameBreakable(const QString &name);

/// Where the login-item popover points for a row of `rowRect` (the table's coordinates): a
/// 34 × 30 box 68 points from the row's right edge and 17 below its top.
[[nodiscard]] QRectF loginItemPopoverAnchor(const QRectF &rowRect);

} // namespace purgo
