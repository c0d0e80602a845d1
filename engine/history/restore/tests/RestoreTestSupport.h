#pragma once

// What the restore tests that run real scripts share: the task layer pointed at the helper
// programs of the build, and a launch script it can read.

#include "platform/AdminRunner.h"
#include "platform/ScriptLauncher.h"
#include "platform/TrashRecord.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/IDataDecoder.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo::test {

/// The launch script's stored form is the implementer's; this one accepts "PLAIN:".
class RestorePlainDecoder final : public IDataDecoder
{
public:
    std::optional<QByteArray> decompressData(const QByteArray &data) const override
    {
        if (!data.startsWith("PLAIN:"))
            return std::nullopt;
        return data.mid(6);
    }
};

/// Points the task layer at the build's AppleScript stand-in, preferences tool and root side,
/// and reads the launch script with `RestorePlainDecoder`.
inline void useRestoreTaskStandIns()
{
    const QString helpers = QStringLiteral(PURGO_MACOS_DIR);
    platform::ScriptLauncher::setAppleScriptStandInPath(helpers + QStringLiteral("/purgo-osascript"));
    platform::ScriptLauncher::setDefaultsStandInPath(helpers + QStringLiteral("/purgo-defaults"));
    platform::AdminRunner::setRunnerPath(helpers + QStringLiteral("/purgo-root-runner"));
    AppleScriptsManager2::shared()->setDataDecoder(std::make_shared<RestorePlainDecoder>());
    AppleScriptsManager2::shared()->setExecutor({});
}

/// Gives the bundle at `bundle` the launch script that `RestorePlainDecoder` reads.
inline void writeRestoreLaunchScript(const QString &bundle)
{
    writeFile(bundle + QStringLiteral("/Contents/Resources/astask3.db"), "PLAIN:compiled launch script");
}

/// Which of root's records of what it took to the Trash name the item now at `trashedPath`: the
/// record of the tree this process works on, and the machine's own, which no test may write.
struct RecordedIn
{
    bool tree = false;
    bool machine = false;
};
inline RecordedIn recordsNaming(const QString &trashedPath)
{
    const QByteArray named = QFile::encodeName(trashedPath).toHex();
    return {readFile(platform::TrashRecord::folder() + QStringLiteral("/trash-record")).contains(named),
            readFile(QStringLiteral("/var/lib/com.quillory.Purgo/trash-record")).contains(named)};
}

} // namespace purgo::test
