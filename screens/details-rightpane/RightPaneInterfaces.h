#pragma once

#include "engine/apps/protocols/ScreenState.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace purgo {

class RemainsEmptyViewSelectionManager;

/// Where the container reads the current screen of its window (the applications screen answers).
class ApplicationsScreenState
{
public:
    virtual ~ApplicationsScreenState() = default;
    [[nodiscard]] virtual ScreenState screenState() const = 0;
};

/// Told whenever the container shows another child (or none).
class AppDependenciesContainerControllerDelegate
{
public:
    virtual ~AppDependenciesContainerControllerDelegate() = default;
    virtual void appDepenciesContainerChangedOnContoller(const ViewControllerPtr &visibleViewController) = 0;
};

/// What the empty-selection placeholder shows, supplied by the screen behind it.
class DependenciesEmptySelectionStateDataSource
{
public:
    virtual ~DependenciesEmptySelectionStateDataSource() = default;
    /// Identity of the state; a change rebuilds the placeholder.
    [[nodiscard]] virtual std::int64_t stateID() const = 0;
    /// True: icon, title and description; false: the screen's illustration.
    [[nodiscard]] virtual bool shouldDescribeReasonOfBeingEmpty() const = 0;
    [[nodiscard]] virtual bool shouldShowDnDHint() const = 0;
    /// The illustration (the placeholder takes it into its view).
    [[nodiscard]] virtual QWidget *rightPanelEmptyView() = 0;
    /// Told of the remains illustration; null: none.
    [[nodiscard]] virtual RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() = 0;
    /// Tagged texts (markup) and the icon of the explanation face; none: not given.
    [[nodiscard]] virtual std::optional<QString> buildRightPanelDescriptionLabel() const = 0;
    [[nodiscard]] virtual std::optional<QImage> buildRightPanelIcon() const = 0;
    [[nodiscard]] virtual std::optional<QString> buildRightPanelTitle() const = 0;
    [[nodiscard]] virtual bool isLeftoversOnScreen() const = 0;
    /// A search with a non-empty query found nothing (read by the container).
    [[nodiscard]] virtual bool hasntResultsForNonEmptySearchQuery() const = 0;
};

/// The empty-selection placeholder as the container drives it.
class EmptySelectionStatePage
{
public:
    virtual ~EmptySelectionStatePage() = default;
    virtual void setController(const std::weak_ptr<DependenciesEmptySelectionStateDataSource> &controller) = 0;
    virtual void updateContent() = 0;
    /// Host of the drag-and-drop hint; null: none.
    [[nodiscard]] virtual QWidget *dndHintView() const = 0;
};

/// The scanning placeholder as the container reads it.
class ScanningStatePage
{
public:
    virtual ~ScanningStatePage() = default;
    /// Host of the drag-and-drop hint; null: none.
    [[nodiscard]] virtual QWidget *dndHintContainer() const = 0;
};

} // namespace purgo
