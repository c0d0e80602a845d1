#pragma once

#include "engine/removal-review/OperationsDisplayInfo.h"

class QWidget;

namespace purgo {

class SelectedFilesCellView;

/// The panel as its list asks it.
class SelectedFilesDataDisplayControllerDelegate
{
public:
    virtual ~SelectedFilesDataDisplayControllerDelegate() = default;
    [[nodiscard]] virtual bool isRemovingProcessing() const = 0;
    [[nodiscard]] virtual OperationsDisplayInfoPtr removerDisplayInfo() const = 0;
};

/// The review list's side of an item row: its status button was pressed.
class SelectedFilesCellViewListener
{
public:
    virtual ~SelectedFilesCellViewListener() = default;
    virtual void cellViewOnStatusButtonPressed(SelectedFilesCellView &cell) = 0;
};

/// The review list's side of a row's expand button: the row is to open (true) or close.
class SelectedFilesCellExpandStateListener
{
public:
    virtual ~SelectedFilesCellExpandStateListener() = default;
    virtual void cellViewExpandedStateChanged(QWidget &cell, bool expanded) = 0;
};

} // namespace purgo
