#pragma once

#include "engine/details-core/AIPromptInfo.h"
#include "platform/SystemLanguageModel.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// What a summary is made from. The manager passes the bundle identifier in lower case.
struct FileInsightInputData
{
    QString bundleId;
    std::optional<QString> path;
    std::optional<QString> name;
    PromptInfo promptInfo;
};

/// A summary made for an application.
struct FileInsight
{
    QString summary;
};

/// The response language: the user's locale when the model supports it, else English.
struct ResponseLanguage
{
    QString code; ///< "de", "zh", "en"
    QString name; ///< "German", "Traditional Chinese", "English"
};

/// One summary request per application and run: a short, neutral summary made by the on-device
/// language model in the user's language, or the apps-info description (translated when the
/// user's language is not English) when there is one.
///
/// `generateSummary` returns at once; its handler is called on the main thread at most once: with
/// the text, or with nothing when no summary can be had. A later `generateSummary`, or the end of
/// the request, cancels the running model task, whose result then reaches nobody. Model calls run
/// on the global queue and hold the request weakly.
///
///     auto request = AIFileInsightRequest::make(key, completion);
///     request->generateSummary(input, [](const std::optional<QString> &text) { ... });
///
/// Main thread only (the tasks never touch the request's fields).
class AIFileInsightRequest final : public std::enable_shared_from_this<AIFileInsightRequest>
{
    struct Private
    {
    };

public:
    using Completion = std::function<void(const std::optional<QString> &)>;
    using Handler = std::function<void(const std::optional<QString> &)>;

    /// What the request asks of the system. Empty members take the defaults.
    struct Environment
    {
        /// The user's locale identifier ("de-DE", "zh-Hant-TW"). Default: the system locale.
        std::function<QString()> localeIdentifier;
        /// Default: `platform::SystemLanguageModel::defaultModel()` at each use.
        std::function<platform::SystemLanguageModelPtr()> model;
    };

    [[nodiscard]] static std::shared_ptr<AIFileInsightRequest> make(QString bundleID, Completion completion,
                                                                     Environment environment = {});
    AIFileInsightRequest(Private, QString bundleID, Completion completion, Environment environment);
    ~AIFileInsightRequest();
    AIFileInsightRequest(const AIFileInsightRequest &) = delete;
    AIFileInsightRequest &operator=(const AIFileInsightRequest &) = delete;

    [[nodiscard]] const QString &bundleID() const { return m_bundleID; }
    void setBundleID(const QString &bundleID) { m_bundleID = bundleID; }
    /// Read and replaced by the manager; never called by the request itself.
    [[nodiscard]] const Completion &completion() const { return m_completion; }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    void generateSummary(const FileInsightInputData &input, Handler handler);

    /// The model is available, or could be once the user switches it on or it is ready.
    [[nodiscard]] static bool isAppleIntelligenceSupported(const platform::SystemLanguageModelPtr &model = {});

    // The texts of a request, for its tests.
    [[nodiscard]] ResponseLanguage responseLanguage() const;
    [[nodiscard]] static QString languageInstruction(const ResponseLanguage &language);
    [[nodiscard]] static QString makePrompt(const FileInsightInputData &input, const ResponseLanguage &language);
    [[nodiscard]] static QStringList summaryInstructions(const ResponseLanguage &language);
    [[nodiscard]] static QStringList translationInstructions(const ResponseLanguage &language);
    [[nodiscard]] static QString translationPrompt(const QString &text, const ResponseLanguage &language);

private:
    [[nodiscard]] platform::SystemLanguageModelPtr model() const;
    void translateSummary(const QString &text, Handler handler);
    /// Runs `respond` on the global queue unless the request is gone when the task starts; the
    /// result goes to `deliver` on the main thread unless the task was cancelled.
    void startModelTask(QStringList instructions, QString prompt,
                        std::function<void(const platform::Result<QString> &)> deliver);

    platform::LanguageModelCancelFlag m_currentTask; // the running task's cancel flag; none at first
    Completion m_completion;
    QString m_bundleID;
    const Environment m_environment;
};

} // namespace purgo
