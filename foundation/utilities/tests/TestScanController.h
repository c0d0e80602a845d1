/*
 * Builds a manager from its configuration, wraps it in a controller, and forwards both
 * time-limited calls to that controller. The scoped class passes a fresh instance to the static
 * bridge on construction and passes null on destruction, so code that goes through the bridge
 * needs no controller handed to it.
 */
#pragma once

// A real scan watchdog for the tests, with all its files in a temporary folder, installed in the
// time-limit bridge for the life of the object.

#include "foundation/utilities/LimitedTimePerformerBridge.h"

#include "foundation/guard/LimitedTimePerformer.h"
#include "foundation/guard/LimitedTimePerformerController.h"
#include "foundation/guard/LimitedTimePerformerManager.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace purgo::test {

class TestScanController final : public LimitedTimeScanController
{
public:
    TestScanController()
    {
        LimitedTimePerformerManager::Configuration managerConfiguration;
        managerConfiguration.defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("defaults.plist")));
        managerConfiguration.failedIdentifiersPath = m_dir.filePath(QStringLiteral("SkippedIdentifiers.plist"));
        managerConfiguration.performer = std::make_shared<LimitedTimePerformer>(std::shared_ptr<TQLoger>{});
        managerConfiguration.startChecker = false;
        LimitedTimePerformerController::Configuration configuration;
        // The manager has to exist before the controller that takes it; managerConfiguration is
        // moved from here and must not be read afterwards.
        configuration.manager = LimitedTimePerformerManager::make(std::move(managerConfiguration));
        configuration.home = m_dir.filePath(QStringLiteral("home"));
        configuration.mobileDataPerformer = std::make_shared<LimitedTimePerformer>(std::shared_ptr<TQLoger>{});
        configuration.appName = QStringLiteral("Test");
        m_controller = LimitedTimePerformerController::make(std::move(configuration));
    }

    std::int64_t calculateIntWithMaxTime(double maxTime, std::int64_t defaultValue, const QString &identifier,
                                         const QString &scanItemId, const std::function<std::int64_t()> &block) override
    {
        // The lambda holds its own copy of the block, so it does not depend on the caller's
        // reference. The cast matters where std::int64_t and qint64 are distinct types of the same
        // width.
        return m_controller->calculateIntWithMaxTime(maxTime, defaultValue, identifier, scanItemId,
                                                     [block] { return qint64(block()); });
    }
    bool performWithMaxTime(double maxTime, const QString &identifier, const QString &scanItemId,
                            const std::function<void()> &block) override
    {
        return m_controller->performWithMaxTime(maxTime, identifier, scanItemId, block);
    }

private:
    // Declared before m_controller, so it is destroyed after it: this object's hold on the
    // controller is released before the folder is deleted.
    QTemporaryDir m_dir;
    std::shared_ptr<LimitedTimePerformerController> m_controller;
};

/// Installs a TestScanController in the bridge while it lives.
class ScopedTestScanController
{
public:
    ScopedTestScanController() { LimitedTimePerformerBridge::setScanController(std::make_shared<TestScanController>()); }
    // Sets null instead of putting back an earlier controller, so scopes must not nest: the end of
    // an inner one would leave the outer one without its controller.
    ~ScopedTestScanController() { LimitedTimePerformerBridge::setScanController(nullptr); }
    // A copy's destructor would clear the bridge while the original still lives.
    ScopedTestScanController(const ScopedTestScanController &) = delete;
    ScopedTestScanController &operator=(const ScopedTestScanController &) = delete;
};

} // namespace purgo::test
