/*
 * Picks the source of a summary: the kbDescription text as it stands for English, the same text
 * translated by the model for another language, or a new text from the model when there is none.
 * The response language is settled first, from the locale and what the model supports, and shapes
 * the instructions and prompts. Model calls pass through startModelTask, which works on the global
 * queue and delivers on the main thread. Each task has its own cancel flag, shared with the
 * request through m_currentTask; raising it keeps a late result from being delivered.
 */
#include "engine/details-core/AIFileInsightRequest.h"

#include "platform/Dispatch.h"

#include <QtCore/QRegularExpression>

namespace purgo {

namespace {

/// The language and the script subtag an identifier names ("zh-Hant-TW": "zh", "Hant").
struct LocaleParts
{
    QString language;
    QString script;
};

// Only the first two subtags are read: "zh_Hant_TW" gives "zh" and "Hant", while "de-DE" gives
// "de" and no script, since "DE" has two letters. An empty identifier or an unknown language
// leaves the language empty, which responseLanguage turns into English.
LocaleParts partsOf(const QString &identifier)
{
    static const QRegularExpression separators(QStringLiteral("[-_.@]"));
    const QStringList subtags = identifier.split(separators, Qt::SkipEmptyParts);
    LocaleParts parts;
    if (subtags.isEmpty())
        return parts;
    const QLocale::Language language = QLocale::codeToLanguage(subtags.constFirst());
    // Going to QLocale's value and back gives one spelling for a language, so "DE" becomes "de"
    // and the later comparisons with "zh" and "en" hold.
    if (language != QLocale::AnyLanguage && language != QLocale::C)
        parts.language = QLocale::languageToCode(language);
    // A subtag of four characters is taken as a script and put in title case: "HANT" becomes
    // "Hant", the form englishLanguageName compares with.
    if (subtags.size() > 1 && subtags.at(1).size() == 4)
        parts.script = subtags.at(1).left(1).toUpper() + subtags.at(1).mid(1).toLower();
    return parts;
}

// The script matters for Chinese only. "zh" with neither "Hans" nor "Hant", as from "zh-TW", falls
// through to QLocale's plain "Chinese". A code QLocale does not know is returned as its own name.
QString englishLanguageName(const QString &code, const QString &script)
{
    if (code == QLatin1String("zh")) {
        if (script == QLatin1String("Hans"))
            return QStringLiteral("Simplified Chinese");
        if (script == QLatin1String("Hant"))
            return QStringLiteral("Traditional Chinese");
    }
    const QLocale::Language language = QLocale::codeToLanguage(code);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return code;
    return QLocale::languageToString(language);
}

} // namespace

std::shared_ptr<AIFileInsightRequest> AIFileInsightRequest::make(QString bundleID, Completion completion,
                                                                 Environment environment)
{
    // The object must be owned by a shared_ptr, because startModelTask calls weak_from_this.
    return std::make_shared<AIFileInsightRequest>(Private{}, std::move(bundleID), std::move(completion),
                                                  std::move(environment));
}

AIFileInsightRequest::AIFileInsightRequest(Private, QString bundleID, Completion completion, Environment environment)
    : m_completion(std::move(completion))
    , m_bundleID(std::move(bundleID))
    , m_environment(std::move(environment))
{
}

AIFileInsightRequest::~AIFileInsightRequest()
{
    // The running task shares ownership of the flag, so it can still read it after the request is
    // gone.
    if (m_currentTask)
        m_currentTask->store(true);
}

platform::SystemLanguageModelPtr AIFileInsightRequest::model() const
{
    if (m_environment.model) {
        // An environment function that returns null also falls through to the default model.
        if (platform::SystemLanguageModelPtr model = m_environment.model())
            return model;
    }
    return platform::SystemLanguageModel::defaultModel();
}

bool AIFileInsightRequest::isAppleIntelligenceSupported(const platform::SystemLanguageModelPtr &model)
{
    const platform::SystemLanguageModelPtr used = model ? model : platform::SystemLanguageModel::defaultModel();
    switch (used->availability()) {
    case platform::LanguageModelAvailability::available:
    case platform::LanguageModelAvailability::appleIntelligenceNotEnabled:
    case platform::LanguageModelAvailability::modelNotReady:
        return true;
    case platform::LanguageModelAvailability::deviceNotEligible:
    case platform::LanguageModelAvailability::other:
        return false;
    }
    // Reached only by a value outside the listed ones. With no default case, the compiler can warn
    // when an enumerator is added and not handled.
    return false;
}

ResponseLanguage AIFileInsightRequest::responseLanguage() const
{
    const QString identifier = m_environment.localeIdentifier ? m_environment.localeIdentifier()
                                                              : QLocale::system().name();
    LocaleParts parts = partsOf(identifier);
    // The model is asked about the full identifier, not just its language. With "fr-FR" and a
    // model that does not support it, the result is "en" and "English"; a supported "zh-Hant-TW"
    // gives "zh" and "Traditional Chinese".
    if (!model()->supportsLocale(QLocale(identifier)))
        parts = partsOf(QStringLiteral("en"));
    if (parts.language.isEmpty())
        parts = LocaleParts{QStringLiteral("en"), {}};
    return ResponseLanguage{parts.language, englishLanguageName(parts.language, parts.script)};
}

QString AIFileInsightRequest::languageInstruction(const ResponseLanguage &language)
{
    // Both values go in with one arg call, so a percent marker inside the name would not be
    // replaced by the code.
    return QStringLiteral("You MUST answer only in %1 (language code: %2), but don't translate an app name.")
        .arg(language.name, language.code);
}

QString AIFileInsightRequest::makePrompt(const FileInsightInputData &input, const ResponseLanguage &language)
{
    QStringList lines;
    // The newline at the end, together with the one that join adds, leaves an empty line under the
    // heading.
    lines << QStringLiteral("Here is information about an application on disk:\n");
    lines << QStringLiteral("Bundle ID: ") + input.bundleId;
    if (input.path && !input.path->isEmpty())
        lines << QStringLiteral("Path: ") + *input.path;
    if (input.name && !input.name->isEmpty())
        lines << QStringLiteral("Name: ") + *input.name;
    // One description at most goes into the prompt, the App Store text first. generateSummary
    // handles input with a kbDescription before it gets here, so the second lookup serves direct
    // callers of makePrompt.
    auto context = input.promptInfo.find(PromptInformationType::appStoreDescription);
    if (context == input.promptInfo.end())
        context = input.promptInfo.find(PromptInformationType::kbDescription);
    if (context != input.promptInfo.end()) {
        lines << QString()
              << QStringLiteral("Here is additional context about this application. When forming the summary, you "
                                "should prioritize this information:")
              << QString() << QStringLiteral("Description context:") << context->second;
    }
    // The language rule closes the prompt although summaryInstructions carries it too, so the two
    // texts must be given the same language.
    lines << QString() << languageInstruction(language);
    return lines.join(QLatin1Char('\n'));
}

QStringList AIFileInsightRequest::summaryInstructions(const ResponseLanguage &language)
{
    const QStringList fixed{
        QStringLiteral("Your task is to give a general, high-level description of an application."),
        QString(),
        QStringLiteral("Write a short summary in one or two sentences explaining what this application is. Do not "
                       "just return an app name, write a short summary."),
        QString(),
        QStringLiteral("Do not give any advice, warnings, recommendations, or instructions to the user. Only "
                       "provide neutral, factual information."),
        QString(),
        QStringLiteral("Map the sentence to the \"summary\" field."),
    };
    // Two entries: the fixed text as one block, in which the empty strings become blank lines, and
    // the language rule on its own.
    return {fixed.join(QLatin1Char('\n')), languageInstruction(language)};
}

QStringList AIFileInsightRequest::translationInstructions(const ResponseLanguage &language)
{
    const QStringList fixed{
        QStringLiteral("You are a translation engine."),
        QStringLiteral("Your task is to translate the following text into ") + language.name + QLatin1Char('.'),
        QStringLiteral("Map the translated text to the \"summary\" field."),
        QString(),
        QStringLiteral("Preserve the original meaning, tone, and level of detail."),
        QStringLiteral("Do NOT provide any explanations, comments, or additional text."),
    };
    // Same two-entry shape as summaryInstructions, so startModelTask takes either list.
    return {fixed.join(QLatin1Char('\n')), languageInstruction(language)};
}

QString AIFileInsightRequest::translationPrompt(const QString &text, const ResponseLanguage &language)
{
    return QStringLiteral("Here is the text for the translation into ") + language.name
        + QStringLiteral(".\n\nText:\n") + text;
}

void AIFileInsightRequest::startModelTask(QStringList instructions, QString prompt,
                                          std::function<void(const platform::Result<QString> &)> deliver)
{
    // A new flag for each task, never a reset one: an earlier task keeps its own raised flag and
    // stays cancelled. Raising the old flag is left to generateSummary, which does it before
    // coming here.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_currentTask = cancel;
    // Resolved on the calling thread, so the task does not read m_environment.
    const platform::SystemLanguageModelPtr model = this->model();
    const std::weak_ptr<AIFileInsightRequest> weakSelf = weak_from_this();
    platform::DispatchQueue::global().async([weakSelf, cancel, model, instructions = std::move(instructions),
                                             prompt = std::move(prompt), deliver = std::move(deliver)] {
        // The weak pointer is only tested, never locked, so the task adds no owner to the request.
        // A request that is gone or cancelled by now costs no model call.
        if (weakSelf.expired() || cancel->load())
            return;
        // The inner lambda limits the BlockingScope to the respond call; it has ended before the
        // answer is handled.
        platform::Result<QString> answer = [&] {
            platform::BlockingScope waiting;
            return model->respond(instructions, prompt, cancel);
        }();
        if (cancel->load())
            return;
        platform::onMain([cancel, deliver, answer = std::move(answer)] {
            // A later call or the request's end may have come while this waited for the main thread.
            if (!cancel->load())
                deliver(answer);
        });
    });
}

void AIFileInsightRequest::generateSummary(const FileInsightInputData &input, Handler handler)
{
    // Done first, so the paths below that start no model task also silence the previous one.
    if (m_currentTask)
        m_currentTask->store(true);

    const ResponseLanguage language = responseLanguage();
    const auto kb = input.promptInfo.find(PromptInformationType::kbDescription);
    if (kb != input.promptInfo.end()) {
        // Any English locale counts: "en-GB" has the code "en", so the text is handed over
        // unchanged and no model is needed.
        if (language.code == QLatin1String("en")) {
            platform::onMain([handler, text = kb->second] {
                if (handler)
                    handler(text);
            });
            return;
        }
        translateSummary(kb->second, std::move(handler));
        return;
    }
    // Tested only after the kbDescription paths, because that text can be delivered even when no
    // model is available.
    if (!model()->isAvailable()) {
        platform::onMain([handler] {
            if (handler)
                handler(std::nullopt);
        });
        return;
    }
    startModelTask(summaryInstructions(language), makePrompt(input, language),
                   [handler](const platform::Result<QString> &answer) {
                       // The error itself is dropped; the handler sees a failed answer just as it
                       // sees an unavailable model, as nothing.
                       if (handler)
                           handler(answer.ok() ? std::optional<QString>(*answer) : std::nullopt);
                   });
}

void AIFileInsightRequest::translateSummary(const QString &text, Handler handler)
{
    // The handler gets the translation, or the text itself when there is none; both after a
    // second hop to the main thread.
    auto deliverTranslation = [handler, text](const std::optional<QString> &translation) {
        platform::onMain([handler, text, translation] {
            if (handler)
                handler(translation ? *translation : text);
        });
    };
    if (!model()->isAvailable()) {
        // Without a model the handler gets the untranslated text, so this path never ends in
        // nothing, unlike a new summary.
        platform::onMain([deliverTranslation] { deliverTranslation(std::nullopt); });
        return;
    }
    // Worked out again instead of passed in; it matches the choice in generateSummary as long as
    // the locale and the model's support have not changed in between.
    const ResponseLanguage language = responseLanguage();
    startModelTask(translationInstructions(language), translationPrompt(text, language),
                   [deliverTranslation](const platform::Result<QString> &answer) {
                       deliverTranslation(answer.ok() ? std::optional<QString>(*answer) : std::nullopt);
                   });
}

} // namespace purgo
