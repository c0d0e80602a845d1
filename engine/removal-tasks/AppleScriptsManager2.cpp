#include "engine/removal-tasks/AppleScriptsManager2.h"

#include "engine/files/PathsGenerator.h"
#include "foundation/base/LocalizationManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>

Q_LOGGING_CATEGORY(lcAppleScripts, "purgo.tasks.applescripts")

namespace purgo {

namespace {

const QString kScriptsTable = QStringLiteral("AppleScriptsManager2Localizable");
const QString kLaunchScriptName = QStringLiteral("PurgoRudivavevorLaunchScript");
constexpr int kNotAvailable = -1708;

/// The launch script's purpose, done here: start the shell script at argument 1 (with
/// administrator rights when argument 2 is "adm") with its output in the file at argument 4.
class LaunchScriptExecutor final : public UserAppleScriptExecutor
{
public:
    bool execute(const QString &scriptPath, const QString &handler, const QStringList &parameters,
                 Completion completion) override
    {
        if (!QFile::exists(scriptPath))
            return false;
        if (QFileInfo(scriptPath).completeBaseName() != kLaunchScriptName || handler != QLatin1String("action")
            || parameters.size() != 4) {
            platform::DispatchQueue::global().async([completion] {
                completion(std::nullopt, QStringLiteral("%1: this script is not available on this system")
                                             .arg(kNotAvailable));
            });
            return true;
        }
        platform::ScriptLauncher::Request request;
        request.scriptPath = parameters.at(0);
        request.admin = parameters.at(1) == QLatin1String("adm");
        request.prompt = parameters.at(2);
        request.outputPath = parameters.at(3);
        platform::DispatchQueue::global().async([request, completion] {
            const auto pid = platform::ScriptLauncher::launch(request);
            if (pid)
                completion(QVariant(*pid), std::nullopt);
            else
                completion(std::nullopt, pid.error().toString());
        });
        return true;
    }
};

} // namespace

AppleScript AppleScript::launchScript()
{
    return AppleScript{kLaunchScriptName, QStringLiteral("astask3"), QStringLiteral("db")};
}

QString AppleScriptsManager2Localizable::message()
{
    return localized(kScriptsTable, QStringLiteral("Message"), QStringLiteral("Grant access to selected folder"));
}

QString AppleScriptsManager2Localizable::prompt()
{
    return localized(kScriptsTable, QStringLiteral("Prompt"), QStringLiteral("Grant Access"));
}

QString AppleScriptsManager2Localizable::makeChangesPromptWithAppName(const QString &appName)
{
    return localizedFormat(kScriptsTable, QStringLiteral("MakeChangesPrompt"), QStringLiteral("%@ wants to make changes."),
                           {appName});
}

std::shared_ptr<AppleScriptsManager2> AppleScriptsManager2::shared()
{
    static const auto instance = std::make_shared<AppleScriptsManager2>();
    return instance;
}

AppleScriptsManager2::AppleScriptsManager2()
    : m_executor(std::make_shared<LaunchScriptExecutor>())
{
}

void AppleScriptsManager2::setDataDecoder(IDataDecoderPtr decoder)
{
    std::lock_guard guard(m_lock);
    m_decoder = std::move(decoder);
}

IDataDecoderPtr AppleScriptsManager2::dataDecoder() const
{
    std::lock_guard guard(m_lock);
    return m_decoder;
}

void AppleScriptsManager2::setExecutor(UserAppleScriptExecutorPtr executor)
{
    std::lock_guard guard(m_lock);
    m_executor = executor ? std::move(executor) : std::make_shared<LaunchScriptExecutor>();
}

UserAppleScriptExecutorPtr AppleScriptsManager2::executor() const
{
    std::lock_guard guard(m_lock);
    return m_executor;
}

UserAppleScriptExecutorPtr AppleScriptsManager2::makeLaunchScriptExecutor()
{
    return std::make_shared<LaunchScriptExecutor>();
}

int AppleScriptsManager2::usageCount(const QString &path) const
{
    std::lock_guard guard(m_lock);
    return m_scriptUrlUsage.value(path, 0);
}

QString AppleScriptsManager2::applicationScriptsFolder()
{
    QString identifier = platform::Bundle::mainBundle()->bundleIdentifier();
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')) || identifier.startsWith(QLatin1Char('.')))
        identifier = PathsGenerator::mainAppBundleIdentifier();
    return PathsGenerator().buildUserLibraryDirectory() + QStringLiteral("/Application Scripts/") + identifier;
}

void AppleScriptsManager2::run(const AppleScript &script, const QStringList &parameters,
                               const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                               RunCompletion completion)
{
    auto self = shared_from_this();
    loadUrl(script, delegate, [self, parameters, completion](std::optional<QString> path) {
        if (!path) {
            platform::onMain([completion] {
                if (completion)
                    completion(false, std::nullopt);
            });
            return;
        }
        self->execute(*path, parameters, completion);
    });
}

void AppleScriptsManager2::loadUrl(const AppleScript &script,
                                   const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                                   UrlCompletion completion)
{
    auto self = shared_from_this();
    platform::SerialQueue queue(QStringLiteral("AppleScriptsManager2.loadUrl"));
    queue.async([self, script, delegate, completion] {
        const QString folder = applicationScriptsFolder();
        if (!QDir().mkpath(folder)) {
            platform::onMain([completion] { completion(std::nullopt); });
            return;
        }
        platform::onMain([self, script, folder, delegate, completion] {
            self->copyScript(script, folder, delegate, completion);
        });
    });
}

void AppleScriptsManager2::copyScript(const AppleScript &script, const QString &folder,
                                      const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                                      UrlCompletion completion)
{
    const QString target = folder + QLatin1Char('/') + script.nameInLibrary + QStringLiteral(".scpt");
    if (platform::FileSystem::exists(target)) {
        completion(target);
        return;
    }
    const QString resource =
        platform::Bundle::mainBundle()->pathForResource(script.bundleResourceName, script.bundleResourceExtension);
    if (resource.isEmpty()) {
        qCWarning(lcAppleScripts) << "no bundle resource" << script.bundleResourceName;
        completion(std::nullopt);
        return;
    }
    IDataDecoderPtr decoder;
    {
        std::lock_guard guard(m_lock);
        decoder = m_decoder;
    }
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly) && decoder) {
        if (const auto plain = decoder->decompressData(file.readAll())) {
            QSaveFile out(target);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(*plain);
                (void)out.commit();
            }
        }
    }
    if (platform::FileSystem::exists(target)) {
        completion(target);
        return;
    }
    if (!delegate) {
        completion(std::nullopt);
        return;
    }
    auto self = shared_from_this();
    delegate->appleScriptsManagerNeedAccessToScriptsFolderWithFolder(
        folder, [self, script, folder, delegate, completion](bool granted) {
            if (!granted) {
                completion(std::nullopt);
                return;
            }
            platform::onMain([self, script, folder, delegate, completion] {
                self->copyScript(script, folder, delegate, completion);
            });
        });
}

void AppleScriptsManager2::execute(const QString &path, const QStringList &parameters, RunCompletion completion)
{
    UserAppleScriptExecutorPtr executor;
    {
        std::lock_guard guard(m_lock);
        executor = m_executor;
    }
    auto self = shared_from_this();
    auto once = std::make_shared<std::once_flag>();
    {
        std::lock_guard guard(m_lock);
        m_scriptUrlUsage[path] += 1;
    }
    const bool started = executor->execute(
        path, QStringLiteral("action"), parameters,
        [self, path, completion, once](std::optional<QVariant> result, std::optional<QString> error) {
            std::call_once(*once, [&] {
                if (error)
                    qCWarning(lcAppleScripts) << "script handler failed:" << *error;
                const bool success = !error.has_value();
                const std::optional<QVariant> value = success ? result : std::nullopt;
                platform::onMain([completion, success, value] {
                    if (completion)
                        completion(success, value);
                });
                std::lock_guard guard(self->m_lock);
                const int count = self->m_scriptUrlUsage.value(path, 0) - 1;
                if (count < 1) {
                    self->m_scriptUrlUsage.remove(path);
                    QFile::remove(path);
                } else {
                    self->m_scriptUrlUsage.insert(path, count);
                }
            });
        });
    if (!started) {
        std::lock_guard guard(m_lock);
        const int count = m_scriptUrlUsage.value(path, 0) - 1;
        if (count < 1)
            m_scriptUrlUsage.remove(path);
        else
            m_scriptUrlUsage.insert(path, count);
        platform::onMain([completion] {
            if (completion)
                completion(false, std::nullopt);
        });
    }
}

} // namespace purgo
