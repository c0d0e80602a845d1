#pragma once

#include "engine/removal-review/OperationsDisplayInfo.h"

namespace purgo {

/// The panel as its list asks it.
class SelectedFilesDataDisplayControllerDelegate
{
public:
    virtual ~SelectedFilesDataDisplayControllerDelegate() = default;
    [[nodiscard]] virtual bool isRemovingProcessing() const = 0;
    [[nodiscard]] virtual OperationsDisplayInfoPtr removerDisplayInfo() const = 0;
};

} // namespace purgo
