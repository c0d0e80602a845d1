#pragma once

// The main window's side of the remains view in tests: a selection-question manager whose
// answer the test scripts, and a count of the group-folder notes.

#include "screens/details/AppDependenciesVC.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"

#include <QtCore/QStringList>

namespace purgo::test {

class ScriptedRemainsHost final : public AppDependenciesHost
{
public:
    ScriptedRemainsHost()
        : manager([this](const ConcurrentSelectionAlertManager::Alert &alert, QWidget *, std::function<void(int)> done) {
              asked << alert.title;
              done(response);
          })
    {
    }
    ConcurrentSelectionAlertManager *concurrentSelectionAlertManager() override { return &manager; }
    void showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &) override { ++folderAlerts; }

    int response = 0; // the partial-selection question: 0 selects, 1 cancels
    QStringList asked;
    int folderAlerts = 0;
    ConcurrentSelectionAlertManager manager;
};

} // namespace purgo::test
