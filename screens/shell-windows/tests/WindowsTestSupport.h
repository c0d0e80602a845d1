#pragma once

// A recording application delegate for the removal-request window: it answers whether the main
// window is open (and opens it when asked to create it) and notes every call in order.

#include "screens/shell-ui/RequestWindowHost.h"

#include <QtCore/QStringList>

#include <functional>

namespace purgo::test {

class RecordingRequestWindowHost final : public RequestWindowHost
{
public:
    bool mainWindowOpened = false;
    QStringList calls;
    /// Runs at `closeFastRemoveCtrl` (the delegate forgets the controller there).
    std::function<void()> onForget;

    bool isMainWindowOpened() const override { return mainWindowOpened; }
    void makeMainWindowActive() override { calls << QStringLiteral("makeMainWindowActive"); }
    void createWindowController() override
    {
        calls << QStringLiteral("createWindowController");
        mainWindowOpened = true;
    }
    void showAplications() override { calls << QStringLiteral("showAplications"); }
    void showUpdates() override { calls << QStringLiteral("showUpdates"); }
    void closeFastRemoveCtrl() override
    {
        calls << QStringLiteral("closeFastRemoveCtrl");
        if (onForget)
            onForget();
    }
    void terminate() override { calls << QStringLiteral("terminate"); }
};

} // namespace purgo::test
