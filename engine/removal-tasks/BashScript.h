#pragma once

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// A script object: supplies the complete text of one shell script and says how it must run.
///
/// Implementations are not changed while the runner builds them.
class BashScript
{
public:
    virtual ~BashScript() = default;

    /// The script must run with administrator rights.
    [[nodiscard]] virtual bool requireAdminPrivileges() const = 0;
    /// `buildScript` may run off the main thread.
    [[nodiscard]] virtual bool allowBackgroundBuild() const = 0;
    /// The complete shell script text.
    [[nodiscard]] virtual QString buildScript() const = 0;
};
using BashScriptPtr = std::shared_ptr<BashScript>;

/// Builds `script`'s text on the global background queue when it allows that, else on the main
/// queue, and calls `completion` with the text on that same queue. Never calls back before it
/// returns; keeps the script alive until then.
void buildScriptAsync(const BashScriptPtr &script, std::function<void(const QString &)> completion);

/// What one shell task came to. The default is not performed, not timed out, no errors.
struct BashTaskExecutionResult
{
    /// The script was started (the launch returned a process id, or the root loop ran it).
    bool taskPerformed = false;
    /// The time-out elapsed while the started process still existed.
    bool timedOut = false;
    /// The error blocks the script wrote into its output; nothing (not an empty list) when none.
    std::optional<QList<platform::Error>> errors;
    /// The exit status of the script when the start strategy learnt it; nothing otherwise. It is
    /// logged and kept for callers that want it; success is still `taskPerformed` and `errors`.
    std::optional<int> exitStatus;

    /// The first error, when there is one.
    [[nodiscard]] const platform::Error *firstError() const
    {
        return errors && !errors->isEmpty() ? &errors->first() : nullptr;
    }
};

/// The domain of errors that scripts report in their output.
inline const QString BashTaskErrorDomain = QStringLiteral("com.quillory.bashtask");

/// The error blocks of an output text ("TQERROR;1;<number>", message lines, "TQERROREND"), in
/// text order; nothing when there is none.
[[nodiscard]] std::optional<QList<platform::Error>> errorsFromOutput(const QString &text);
/// The same for a file read as UTF-8; nothing when it cannot be read or holds no block.
[[nodiscard]] std::optional<QList<platform::Error>> errorsFromOutputFile(const QString &path);

} // namespace purgo
