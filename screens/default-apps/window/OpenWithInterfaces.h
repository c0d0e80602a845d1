#pragma once

#include <QtCore/QString>

#include <memory>

namespace purgo {

class DefaultApplicationsContainer;
using DefaultApplicationsContainerPtr = std::shared_ptr<DefaultApplicationsContainer>;
class DefaultApplicationCell;
class SelectDefaultApplicationVC;

/// Told when the selected document type changes.
class DefaultApplicationsVCDelegate
{
public:
    virtual ~DefaultApplicationsVCDelegate() = default;
    /// None: nothing is selected.
    virtual void defaultApplicationDidSelectContainer(const DefaultApplicationsContainerPtr &container) = 0;
};

/// Refreshes the Open With window's action button.
class OpenWithBottomBarUpdate
{
public:
    virtual ~OpenWithBottomBarUpdate() = default;
    virtual void updateBottomBar() = 0;
};

/// What the chooser asks of the Open With window.
class SelectDefaultApplicationVCDelegate
{
public:
    virtual ~SelectDefaultApplicationVCDelegate() = default;
    /// Whether the application can be shown with its supported document types.
    [[nodiscard]] virtual bool selectDefaultApplicationsControllerCanShowInApplicationsAppWithBundleID(SelectDefaultApplicationVC &controller,
                                                                                                     const QString &bundleID) = 0;
    /// Shows the application with its supported document types.
    virtual void selectDefaultApplicationsControllerTryToSelectAppWithBundleID(SelectDefaultApplicationVC &controller,
                                                                              const QString &bundleID) = 0;
};

/// Told when a row's show-all-files button is pressed.
class DefaultApplicationCellDelegate
{
public:
    virtual ~DefaultApplicationCellDelegate() = default;
    virtual void defaultApplicationCellDidPressShowAllFiles(DefaultApplicationCell &cell) = 0;
};

} // namespace purgo
