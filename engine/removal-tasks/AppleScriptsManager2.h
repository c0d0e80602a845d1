#pragma once

#include "engine/removal-tasks/IDataDecoder.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// One script the manager can run: the installed name (without ".scpt") and the bundle resource
/// that holds it encoded.
struct AppleScript
{
    QString nameInLibrary;
    QString bundleResourceName;
    QString bundleResourceExtension;

    /// The launch script that starts shell scripts ("PurgoRudivavevorLaunchScript", "astask3.db").
    [[nodiscard]] static AppleScript launchScript();
};

/// An object that can show, on its window, the panel that grants access to the Application
/// Scripts folder. Without a window it answers false at once.
class AppleScriptsManager2Delegate
{
public:
    virtual ~AppleScriptsManager2Delegate() = default;
    virtual void appleScriptsManagerNeedAccessToScriptsFolderWithFolder(
        const QString &folder, std::function<void(bool granted)> continueHandler) = 0;
};

/// Texts of the manager ("AppleScriptsManager2Localizable").
class AppleScriptsManager2Localizable final
{
public:
    AppleScriptsManager2Localizable() = delete;
    [[nodiscard]] static QString message();
    [[nodiscard]] static QString prompt();
    [[nodiscard]] static QString makeChangesPromptWithAppName(const QString &appName);
};

/// Runs an installed user script's handler. The stand-in of the system's user AppleScript task:
/// the default one knows the launch script's purpose (start a shell script through
/// platform::ScriptLauncher and answer its process id) and answers every other script with the
/// error "not available" (-1708).
class UserAppleScriptExecutor
{
public:
    using Completion = std::function<void(std::optional<QVariant> result, std::optional<QString> error)>;
    virtual ~UserAppleScriptExecutor() = default;
    /// Calls `handler` of the script installed at `scriptPath` with one list of strings.
    /// False when the file cannot be opened as a script task (nothing is called then).
    virtual bool execute(const QString &scriptPath, const QString &handler, const QStringList &parameters,
                         Completion completion) = 0;
};
using UserAppleScriptExecutorPtr = std::shared_ptr<UserAppleScriptExecutor>;

/// Installs shipped scripts into the program's Application Scripts folder, runs their handler
/// "action" with a list of strings, and removes the installed copy when its last run ended.
class AppleScriptsManager2 final : public std::enable_shared_from_this<AppleScriptsManager2>
{
public:
    using RunCompletion = std::function<void(bool success, std::optional<QVariant> result)>;
    using UrlCompletion = std::function<void(std::optional<QString> path)>;

    [[nodiscard]] static std::shared_ptr<AppleScriptsManager2> shared();
    AppleScriptsManager2();

    /// Any thread; `completion` is called at most once, on the main queue.
    void run(const AppleScript &script, const QStringList &parameters,
             const std::shared_ptr<AppleScriptsManager2Delegate> &delegate, RunCompletion completion);
    void loadUrl(const AppleScript &script, const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                 UrlCompletion completion);
    /// Main queue.
    void copyScript(const AppleScript &script, const QString &folder,
                    const std::shared_ptr<AppleScriptsManager2Delegate> &delegate, UrlCompletion completion);

    /// "~/Library/Application Scripts/<bundle identifier>".
    [[nodiscard]] static QString applicationScriptsFolder();

    void setDataDecoder(IDataDecoderPtr decoder);
    [[nodiscard]] IDataDecoderPtr dataDecoder() const;
    void setExecutor(UserAppleScriptExecutorPtr executor);
    [[nodiscard]] UserAppleScriptExecutorPtr executor() const;
    /// The executor that knows only the launch script (the default one).
    [[nodiscard]] static UserAppleScriptExecutorPtr makeLaunchScriptExecutor();
    /// Runs in progress for the installed script at `path`.
    [[nodiscard]] int usageCount(const QString &path) const;

private:
    void execute(const QString &path, const QStringList &parameters, RunCompletion completion);

    mutable std::mutex m_lock; // guards the fields below
    QHash<QString, int> m_scriptUrlUsage;
    IDataDecoderPtr m_decoder;
    UserAppleScriptExecutorPtr m_executor;
};

/// Whether the program may send Apple events to Finder. Here the AppleScript stand-in performs
/// Finder's work itself, so it may.
class PermissionToAutomateValidator final
{
public:
    PermissionToAutomateValidator() = delete;
    [[nodiscard]] static bool isPermittedToAutomateFinder() { return true; }
};

} // namespace purgo
