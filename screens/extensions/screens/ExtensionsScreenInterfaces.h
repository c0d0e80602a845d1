#pragma once

#include "engine/extensions/model/ExtGroupTypes.h"

#include <memory>
#include <variant>

namespace purgo::extensions {
class ExtensionDependencyItem;
using ExtensionDependencyItemPtr = std::shared_ptr<ExtensionDependencyItem>;
class GenericExtItem;
using GenericExtItemPtr = std::shared_ptr<GenericExtItem>;
class StartupItemController;
using StartupItemControllerPtr = std::shared_ptr<StartupItemController>;
} // namespace purgo::extensions

namespace purgo {

class AppDepExtensionsContextualMenuController;
class AppDepExtensionsSortController;
class StartupItemCell;

/// The owner of a sort button: told of a chosen sort and asked which sorts its group allows.
class AppDepExtensionsSortControllerDelegate
{
public:
    virtual ~AppDepExtensionsSortControllerDelegate() = default;
    virtual void appDepExtensionsSortControllerSortDidCHange(AppDepExtensionsSortController &controller) = 0;
    [[nodiscard]] virtual bool appDepExtensionsSortControllerIsSortValid(AppDepExtensionsSortController &controller,
                                                                         extensions::ExtGroupSortType sort) = 0;
};

/// The item a context menu was built for.
using ExtMenuTarget = std::variant<std::monostate, extensions::GenericExtItemPtr, extensions::ExtensionDependencyItemPtr>;

/// The entry types a validation delegate judges: 0 enable/disable, 1 remove, 2 select for
/// removal, 3 manage in the system's settings, 4 any other; 5 announces adding to the skip list.
enum ExtMenuEntryType : int { ExtMenuEnable = 0, ExtMenuRemove = 1, ExtMenuSelect = 2, ExtMenuManage = 3, ExtMenuOther = 4, ExtMenuAddToSkipList = 5 };

/// Judges a context menu's entries and hears of the actions that change its list.
class AppDepExtensionsContextualMenuControllerValidationDelegate
{
public:
    virtual ~AppDepExtensionsContextualMenuControllerValidationDelegate() = default;
    [[nodiscard]] virtual bool isMenuItemValid(AppDepExtensionsContextualMenuController &controller, int type,
                                               const ExtMenuTarget &item) = 0;
    virtual void willPerformActionFor(AppDepExtensionsContextualMenuController &controller, int type) = 0;
};

/// What a program cell tells the startup-programs screen.
class StartupItemCellDelegate
{
public:
    virtual ~StartupItemCellDelegate() = default;
    virtual void startupItemCellWantsToRemove(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) = 0;
    virtual void startupItemCellWillClearNewMark(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) = 0;
    virtual void startupItemCellDidClearNewMark(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) = 0;
    virtual void startupItemCellWillSwitch(StartupItemCell &cell, const extensions::StartupItemControllerPtr &item) = 0;
};

} // namespace purgo
