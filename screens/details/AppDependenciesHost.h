#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QString>

class QWidget;

namespace purgo {

class ConcurrentSelectionAlertManager;

/// The host of the remains view in the main window: the selection questions and the note that an
/// application group's common folder stays. Set by start-up wiring as the main window lands.
class AppDependenciesHost
{
public:
    virtual ~AppDependenciesHost() = default;
    [[nodiscard]] virtual ConcurrentSelectionAlertManager *concurrentSelectionAlertManager() = 0;
    virtual void showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &group) = 0;
};

/// Shows hidden files the file manager would not show; set by start-up wiring.
class HiddenItemRevealer
{
public:
    virtual ~HiddenItemRevealer() = default;
    [[nodiscard]] virtual bool isItemHidden(const QString &path) const = 0;
    virtual void showHiddenFileAt(const QString &path, QWidget *window) = 0;
};

} // namespace purgo
