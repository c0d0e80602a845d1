#pragma once

#include "engine/updates-core/UpdaterItem.h"
#include "engine/updates-core/UpdaterTypes.h"

#include <memory>

namespace purgo {

class UpdaterListStructure;
class UpdatesSection;
using UpdatesSectionPtr = std::shared_ptr<UpdatesSection>;
using UpdaterDisplayItemPtr = std::shared_ptr<UpdaterBaseDisplayItem>;

/// Told when the check box of an update's row was pressed (the list controller).
class UpdaterAppItemCellDelegate
{
public:
    virtual ~UpdaterAppItemCellDelegate() = default;
    /// `item` may be null (a cell without an item).
    virtual void onItemCheckboxClicked(const UpdaterItemPtr &item) = 0;
};

/// Told when the disclosure triangle of a section row was pressed (the list controller).
class UpdaterSectionCellViewListener
{
public:
    virtual ~UpdaterSectionCellViewListener() = default;
    virtual void toggleExpansion(const UpdatesSectionPtr &section) = 0;
};

/// Told on the main queue, after the setter returned, that the list was rebuilt.
class UpdaterListStructureListener
{
public:
    virtual ~UpdaterListStructureListener() = default;
    virtual void onListStructureChanged(UpdaterListStructure &structure) = 0;
};

} // namespace purgo
