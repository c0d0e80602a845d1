#pragma once

// The list controller over a model of its own, on a manual clock, with recording neighbours;
// the search bar is a fake unless a test keeps the real one.

#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-list/tests/ListControllerFakes.h"
#include "screens/main-window-list/tests/ListFixture.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

namespace purgo::test {

class ListControllerFixture : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(clock);
        host = std::make_shared<RecordingHost>();
        bar = std::make_shared<RecordingBottomBar>();
        delegate = std::make_shared<RecordingDelegate>();
        search = std::make_shared<FakeSearchBar>();
        AppsListHooks::shared() = {};
        manager->setCanPerformActions(true);
    }
    void TearDown() override
    {
        controller.reset();
        AppsListHooks::shared() = {};
        platform::Clock::setDefaultClock(nullptr);
        ListFixture::TearDown();
    }

    /// The controller over the model filled so far; the model's own notices are heard first.
    void start(bool fakeSearchBar = true)
    {
        controller = AppsListVC::make(host, bar, manager, ApplicationsDirectoryLightScanner::make());
        controller->setDelegate(delegate);
        if (fakeSearchBar)
            controller->setSearchBarPresenter(search);
        controller->view()->resize(420, 640);
        controller->view()->show();
        drainMainQueue();
        controller->updateSortingWithCurrentFilters(false);
        drainMainQueue();
    }
    void switchTo(ScreenState state)
    {
        controller->willHide();
        host->state = state;
        controller->didShow();
    }
    /// Saves a picture of `widget` (the column by default) under build/artefacts.
    void saveArtefact(const QString &name, QWidget *widget = nullptr)
    {
        drainMainQueue();
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE((widget ? widget : controller->view())->grab().save(folder + QLatin1Char('/') + name));
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<RecordingBottomBar> bar;
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<FakeSearchBar> search;
    std::shared_ptr<AppsListVC> controller;
};

} // namespace purgo::test
