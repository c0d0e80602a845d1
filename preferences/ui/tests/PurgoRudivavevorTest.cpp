// The suite's own uninstallation: the order of the chain's steps, the Dock restart appended after
// the uninstall script, a failing or skipped login-item step, and the script's outcome.

#include "preferences/ui/PurgoRudivavevor.h"

#include "removal/tasks/CustomBashScript.h"
#include "removal/tasks/ScriptObjects.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

struct Recorder
{
    QStringList calls;
    std::shared_ptr<CompoundBashScript> script;
    std::function<void()> pendingDisable; // a login-item answer the test gives later
};

PurgoRudivavevor::Services recordingServices(Recorder &r, bool inDock, QString monitor, bool disableAnswersLater,
                                            bool disableSucceeds)
{
    PurgoRudivavevor::Services s;
    s.bundlePath = [] { return QStringLiteral("/root/Applications/Purgo.app"); };
    s.identity = [](const QString &path) {
        return UninstallPurgoScript::Identity{path, std::nullopt, QStringLiteral("com.quillory.Purgo-Tri"),
                                              QStringLiteral("com.quillory.Purgo-Tri-UIHelper")};
    };
    s.isInDock = [&r, inDock](const QString &path) {
        r.calls.append(QStringLiteral("isInDock ") + path);
        return inDock;
    };
    s.removeFromDock = [&r](const QString &path, const std::shared_ptr<CompoundBashScript> &script, std::function<void()> done) {
        r.calls.append(QStringLiteral("removeFromDock ") + path);
        script->append(std::make_shared<CustomBashScript>(QStringLiteral("pkill -x Dock"), false));
        done();
    };
    s.switchHelperOff = [&r] { r.calls.append(QStringLiteral("helperOff")); };
    s.monitorBundleIdentifier = [monitor] { return monitor; };
    s.disableLoginItem = [&r, disableAnswersLater, disableSucceeds](const QString &id, std::function<void(bool)> completion) {
        r.calls.append(QStringLiteral("disable ") + id);
        if (disableAnswersLater)
            r.pendingDisable = [completion, disableSucceeds] { completion(disableSucceeds); };
        else
            completion(disableSucceeds);
    };
    s.runScript = [&r](const std::shared_ptr<CompoundBashScript> &script, PurgoRudivavevor::ScriptCompletion completion) {
        r.calls.append(QStringLiteral("runScript"));
        r.script = script;
        BashTaskExecutionResult result;
        result.taskPerformed = true;
        completion(result);
    };
    return s;
}

TEST(PurgoRudivavevorTest, TheChainRunsEveryStepInOrder)
{
    const struct
    {
        const char *name;
        bool inDock;
        QString monitor;
        bool disableSucceeds;
        QStringList calls;
        qsizetype scriptParts;
    } rows[] = {
        {"no Dock tile", false, QStringLiteral("com.quillory.Purgo-Tri-Monitor"), true,
         {"isInDock /root/Applications/Purgo.app", "helperOff", "disable com.quillory.Purgo-Tri-Monitor", "runScript"},
         1},
        {"with a Dock tile", true, QStringLiteral("com.quillory.Purgo-Tri-Monitor"), true,
         {"isInDock /root/Applications/Purgo.app", "removeFromDock /root/Applications/Purgo.app", "helperOff",
          "disable com.quillory.Purgo-Tri-Monitor", "runScript"},
         2},
        {"a failing disable", false, QStringLiteral("com.quillory.Purgo-Tri-Monitor"), false,
         {"isInDock /root/Applications/Purgo.app", "helperOff", "disable com.quillory.Purgo-Tri-Monitor", "runScript"},
         1},
        {"no monitor identifier", false, QString(), true, {"isInDock /root/Applications/Purgo.app", "helperOff", "runScript"}, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Recorder r;
        std::optional<bool> performed;
        PurgoRudivavevor(recordingServices(r, row.inDock, row.monitor, false, row.disableSucceeds))
            .uninstall([&performed](const BashTaskExecutionResult &result) { performed = result.taskPerformed; });
        EXPECT_EQ(r.calls, row.calls);
        ASSERT_TRUE(r.script);
        ASSERT_EQ(r.script->scripts().size(), row.scriptParts);
        // The uninstall script comes first, so the Dock restarts only after the files went.
        EXPECT_TRUE(std::dynamic_pointer_cast<UninstallPurgoScript>(r.script->scripts().first()));
        EXPECT_EQ(performed, std::optional<bool>(true));
    }
}

TEST(PurgoRudivavevorTest, TheScriptWaitsForTheLoginItemAnswer)
{
    Recorder r;
    PurgoRudivavevor(recordingServices(r, false, QStringLiteral("m.id"), true, false)).uninstall();
    EXPECT_FALSE(r.calls.contains(QStringLiteral("runScript")));
    ASSERT_TRUE(r.pendingDisable);
    r.pendingDisable();
    EXPECT_EQ(r.calls.last(), QStringLiteral("runScript"));
}

} // namespace
} // namespace purgo
