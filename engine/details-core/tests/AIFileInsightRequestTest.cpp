// The summary request: its prompts and instructions word for word, the response language, the
// passthrough of a ready description, generation and translation with a scripted model, and
// cancellation by a later call or by the request's end.
#include "engine/details-core/AIFileInsightRequest.h"

#include "engine/details-core/tests/DetailsTestSupport.h"
#include "engine/details-core/tests/ScriptedLanguageModel.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

using Availability = platform::LanguageModelAvailability;

// The two languages the expected texts are built with: the code and the name both appear in the
// language instruction.
const ResponseLanguage English{QStringLiteral("en"), QStringLiteral("English")};
const ResponseLanguage German{QStringLiteral("de"), QStringLiteral("German")};

// Closes each expected prompt below. It stands apart from the literals so that the rows show just
// what differs between them.
const char EnglishInstruction[] = "You MUST answer only in English (language code: en), but don't translate an app name.";

// The closures hold copies of the locale and the model, so the request can use them after this
// function returns. The identifier is fixed, as the tests vary the input, the locale and the model
// instead.
std::shared_ptr<AIFileInsightRequest> requestWith(const std::shared_ptr<ScriptedLanguageModel> &model,
                                                  const QString &locale)
{
    AIFileInsightRequest::Environment environment;
    environment.localeIdentifier = [locale] { return locale; };
    environment.model = [model]() -> platform::SystemLanguageModelPtr { return model; };
    return AIFileInsightRequest::make(QStringLiteral("com.acme.editor"), {}, environment);
}

/// The handler's calls, in order.
struct Answers
{
    QList<std::optional<QString>> received;
    // The closure points back at this object, so an Answers must outlive any request that may
    // still call it.
    AIFileInsightRequest::Handler handler()
    {
        return [this](const std::optional<QString> &text) { received.append(text); };
    }
};

TEST(AIFileInsightRequestTest, PromptsAreExact)
{
    struct Row
    {
        const char *name;
        FileInsightInputData input;
        QString prompt;
    };
    const QString store = QStringLiteral("A store text.\nSecond line.");
    // Path and name are each given once as an empty string and once as nullopt, and both forms
    // leave the line out. With two contexts, the prompt holds the App Store text alone, with its
    // line break kept, and the table's "kb" does not appear.
    const Row rows[] = {
        {"only the identifier",
         {QStringLiteral("com.acme.editor"), QString(), std::nullopt, {}},
         QStringLiteral("Here is information about an application on disk:\n\nBundle ID: com.acme.editor\n\n")
             + EnglishInstruction},
        {"path and name",
         {QStringLiteral("com.acme.editor"), QStringLiteral("/Applications/Editor.app"), QStringLiteral("Editor"), {}},
         QStringLiteral("Here is information about an application on disk:\n\nBundle ID: com.acme.editor\n"
                        "Path: /Applications/Editor.app\nName: Editor\n\n")
             + EnglishInstruction},
        {"App Store context before the table's",
         {QStringLiteral("com.acme.editor"), std::nullopt, QString(),
          {{PromptInformationType::appStoreDescription, store}, {PromptInformationType::kbDescription, QStringLiteral("kb")}}},
         QStringLiteral("Here is information about an application on disk:\n\nBundle ID: com.acme.editor\n\n"
                        "Here is additional context about this application. When forming the summary, you should "
                        "prioritize this information:\n\nDescription context:\nA store text.\nSecond line.\n\n")
             + EnglishInstruction},
        {"table context alone",
         {QStringLiteral("com.acme.editor"), std::nullopt, std::nullopt, {{PromptInformationType::kbDescription, QStringLiteral("kb")}}},
         QStringLiteral("Here is information about an application on disk:\n\nBundle ID: com.acme.editor\n\n"
                        "Here is additional context about this application. When forming the summary, you should "
                        "prioritize this information:\n\nDescription context:\nkb\n\n")
             + EnglishInstruction},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AIFileInsightRequest::makePrompt(row.input, English), row.prompt);
    }

    // The instructions come as two strings, the task and then the language rule. German is used
    // here so that a name or code fixed to English would show.
    EXPECT_EQ(AIFileInsightRequest::summaryInstructions(German),
              (QStringList{QStringLiteral("Your task is to give a general, high-level description of an application.\n\n"
                                          "Write a short summary in one or two sentences explaining what this application "
                                          "is. Do not just return an app name, write a short summary.\n\n"
                                          "Do not give any advice, warnings, recommendations, or instructions to the user. "
                                          "Only provide neutral, factual information.\n\n"
                                          "Map the sentence to the \"summary\" field."),
                           QStringLiteral("You MUST answer only in German (language code: de), but don't translate an app name.")}));
    // The task text names the target language once more, while the second string is the same
    // language rule as for a summary.
    EXPECT_EQ(AIFileInsightRequest::translationInstructions(German),
              (QStringList{QStringLiteral("You are a translation engine.\n"
                                          "Your task is to translate the following text into German.\n"
                                          "Map the translated text to the \"summary\" field.\n\n"
                                          "Preserve the original meaning, tone, and level of detail.\n"
                                          "Do NOT provide any explanations, comments, or additional text."),
                           QStringLiteral("You MUST answer only in German (language code: de), but don't translate an app name.")}));
    EXPECT_EQ(AIFileInsightRequest::translationPrompt(QStringLiteral("An editor."), German),
              QStringLiteral("Here is the text for the translation into German.\n\nText:\nAn editor."));
}

TEST(AIFileInsightRequestTest, ResponseLanguageFollowsTheLocaleTheModelSupports)
{
    auto model = std::make_shared<ScriptedLanguageModel>();
    // Makes the "eo" row fall back to English because of the model and not because of the locale's
    // form.
    model->setUnsupportedLanguages({QStringLiteral("eo")});
    const struct
    {
        const char *locale;
        const char *code;
        // The code drops region and script, so the Chinese rows all give "zh". The name changes
        // only with a written script: "zh-Hant-TW" gives "Traditional Chinese", but "zh-TW" just
        // "Chinese". An underscore works like a hyphen, as in "fr_CA", and "C" or an empty locale
        // ends in English.
        const char *name;
    } rows[] = {
        {"en-US", "en", "English"},
        {"de-DE", "de", "German"},
        {"fr_CA", "fr", "French"},
        {"zh-Hans-CN", "zh", "Simplified Chinese"},
        {"zh-Hant-TW", "zh", "Traditional Chinese"},
        {"zh", "zh", "Chinese"},
        {"zh-TW", "zh", "Chinese"},
        {"eo", "en", "English"}, // not supported by the model
        {"C", "en", "English"},
        {"", "en", "English"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale);
        const ResponseLanguage language = requestWith(model, QString::fromUtf8(row.locale))->responseLanguage();
        EXPECT_EQ(language.code, QString::fromUtf8(row.code));
        EXPECT_EQ(language.name, QString::fromUtf8(row.name));
    }
    // This system's default model supports no locale at all.
    AIFileInsightRequest::Environment environment;
    environment.localeIdentifier = [] { return QStringLiteral("de-DE"); };
    // The same locale gives "de" in the rows above, so the "en" here comes from the missing model
    // support.
    EXPECT_EQ(AIFileInsightRequest::make(QStringLiteral("x"), {}, environment)->responseLanguage().code, QStringLiteral("en"));
}

TEST(AIFileInsightRequestTest, AppleIntelligenceSupportPerAvailability)
{
    // Support is about what the device can do, not whether the model can answer now: a feature
    // that is switched off or a model that is not ready still counts as supported.
    const struct
    {
        Availability availability;
        bool supported;
    } rows[] = {
        {Availability::available, true},
        {Availability::appleIntelligenceNotEnabled, true},
        {Availability::modelNotReady, true},
        {Availability::deviceNotEligible, false},
        {Availability::other, false},
    };
    for (const auto &row : rows) {
        // Traced as a number, as the rows carry no name.
        SCOPED_TRACE(int(row.availability));
        EXPECT_EQ(AIFileInsightRequest::isAppleIntelligenceSupported(std::make_shared<ScriptedLanguageModel>(row.availability)),
                  row.supported);
    }
    EXPECT_FALSE(AIFileInsightRequest::isAppleIntelligenceSupported()); // this system
}

TEST(AIFileInsightRequestTest, ReadyDescriptionPassesThroughWithoutTheModel)
{
    // The spaces around the text are there to show that it is handed on untrimmed.
    const FileInsightInputData input{QStringLiteral("com.acme.editor"), QString(), QString(),
                                     {{PromptInformationType::kbDescription, QStringLiteral("  An editor.  ")}}};
    // This system's default: no model, English.
    {
        Answers answers;
        auto request = AIFileInsightRequest::make(QStringLiteral("com.acme.editor"), {});
        request->generateSummary(input, answers.handler());
        // Checked right after the call, before the event loop has run, so an answer given inside
        // generateSummary would be caught.
        EXPECT_TRUE(answers.received.isEmpty()) << "the handler is always called later";
        ASSERT_TRUE(waitUntil([&] { return !answers.received.isEmpty(); }));
        EXPECT_EQ(answers.received, (QList<std::optional<QString>>{QStringLiteral("  An editor.  ")}));
    }
    // English with a model: not consulted. German with an unavailable model: untranslated.
    for (const auto &[locale, availability] : {std::pair{"en-GB", Availability::available},
                                               std::pair{"de-DE", Availability::modelNotReady}}) {
        SCOPED_TRACE(locale);
        auto model = std::make_shared<ScriptedLanguageModel>(availability);
        Answers answers;
        auto request = requestWith(model, QString::fromUtf8(locale));
        request->generateSummary(input, answers.handler());
        ASSERT_TRUE(waitUntil([&] { return !answers.received.isEmpty(); }));
        // The first answer has arrived; this leaves room for a second one, which the exact list
        // below would reveal.
        spinFor(50);
        EXPECT_EQ(answers.received, (QList<std::optional<QString>>{QStringLiteral("  An editor.  ")}));
        // For "en-GB" the text is already in the response language; for "de-DE" a translation
        // would be needed, but the model is not ready and is not asked.
        EXPECT_TRUE(model->calls().isEmpty());
    }
}

TEST(AIFileInsightRequestTest, GenerationAndTranslationOutcomes)
{
    // No ready description, so the request has to generate a summary.
    const FileInsightInputData plain{QStringLiteral("com.acme.editor"), QStringLiteral("/Applications/Editor.app"),
                                     QStringLiteral("Editor"), {}};
    // Carries a ready description, so the model is needed only to translate it.
    const FileInsightInputData withKb{QStringLiteral("com.acme.editor"), std::nullopt, std::nullopt,
                                      {{PromptInformationType::kbDescription, QStringLiteral("An editor.")}}};
    // Wraps a fixed result as a script that ignores the call it answers.
    const auto answer = [](platform::Result<QJsonObject> content) {
        return [content](const ScriptedLanguageModel::Call &, int) { return content; };
    };
    const QJsonObject summary{{QStringLiteral("summary"), QStringLiteral("Ein Editor.")}};
    const platform::Error failure = platform::Error::platform(platform::Error::IoError, QStringLiteral("guardrail"));
    // The two kinds of failure end differently. A failed generation, or an answer without the
    // "summary" property, has nothing to offer and gives nullopt; a failed translation falls back
    // to the untranslated "An editor.".
    const struct
    {
        const char *name;
        Availability availability;
        FileInsightInputData input;
        ScriptedLanguageModel::Script script;
        std::optional<QString> expected;
        int modelCalls;
    } rows[] = {
        {"generated", Availability::available, plain, answer(summary), QStringLiteral("Ein Editor."), 1},
        {"generation fails", Availability::available, plain, answer(failure), std::nullopt, 1},
        {"no summary property", Availability::available, plain, answer(QJsonObject{{QStringLiteral("text"), QStringLiteral("x")}}),
         std::nullopt, 1},
        {"model not ready", Availability::modelNotReady, plain, answer(summary), std::nullopt, 0},
        {"translated", Availability::available, withKb, answer(summary), QStringLiteral("Ein Editor."), 1},
        {"translation fails", Availability::available, withKb, answer(failure), QStringLiteral("An editor."), 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto model = std::make_shared<ScriptedLanguageModel>(row.availability);
        model->setScript(row.script);
        Answers answers;
        // German makes the rows with a description need a translation; in English they would pass
        // through and the model would get no call.
        auto request = requestWith(model, QStringLiteral("de-DE"));
        request->generateSummary(row.input, answers.handler());
        ASSERT_TRUE(waitUntil([&] { return !answers.received.isEmpty(); }));
        spinFor(30);
        EXPECT_EQ(answers.received, (QList<std::optional<QString>>{row.expected}));
        // Stops the test on a wrong count, since the first call is read below and an empty list
        // has none.
        ASSERT_EQ(model->calls().size(), row.modelCalls);
        if (row.modelCalls == 0)
            continue;
        const ScriptedLanguageModel::Call call = model->calls().constFirst();
        // The input's context decides which of the two prompts the model must have received.
        // Comparing with the request's own builders is enough here, as their wording is fixed by
        // the exact-text tests above.
        if (row.input.promptInfo.empty()) {
            EXPECT_EQ(call.instructions, AIFileInsightRequest::summaryInstructions(German));
            EXPECT_EQ(call.prompt, AIFileInsightRequest::makePrompt(row.input, German));
        } else {
            EXPECT_EQ(call.instructions, AIFileInsightRequest::translationInstructions(German));
            EXPECT_EQ(call.prompt, AIFileInsightRequest::translationPrompt(QStringLiteral("An editor."), German));
        }
    }
}

/// A request whose first generation has started and waits at the model's gate.
struct GatedRun
{
    // The members below are already initialised when this body runs. EXPECT is used because the
    // ASSERT macros return from the function, which a constructor does not allow.
    GatedRun()
    {
        model->closeGate();
        request->generateSummary(input, answers.handler());
        EXPECT_TRUE(waitUntil([&] { return model->started() == 1; }));
    }
    const FileInsightInputData input{QStringLiteral("com.acme.editor"), QString(), QString(), {}};
    const std::shared_ptr<ScriptedLanguageModel> model = std::make_shared<ScriptedLanguageModel>();
    // Declared before the request, so it is destroyed after it: the request holds a handler that
    // points here.
    Answers answers;
    // Uses the model in its initialiser, so it has to stay below it.
    std::shared_ptr<AIFileInsightRequest> request = requestWith(model, QStringLiteral("en"));
};

TEST(AIFileInsightRequestTest, ALaterCallOrTheRequestsEndCancelsTheRunningTask)
{
    // A second call while the first generation waits: only the second result arrives.
    {
        GatedRun run;
        run.request->generateSummary(run.input, run.answers.handler());
        // Waits until the second generation is at the gate as well, so both calls are recorded
        // before their cancel flags are read.
        ASSERT_TRUE(waitUntil([&] { return run.model->started() == 2; }));
        // The flag of the first call is set while that call still waits, so cancelling does not
        // depend on the model finishing.
        EXPECT_TRUE(run.model->calls().at(0).cancel->load());
        EXPECT_FALSE(run.model->calls().at(1).cancel->load());
        run.model->openGate();
        ASSERT_TRUE(waitUntil([&] { return !run.answers.received.isEmpty(); }));
        // The gate let both generations go; the pause gives the cancelled one time to deliver a
        // result it should not.
        spinFor(100);
        EXPECT_EQ(run.answers.received, (QList<std::optional<QString>>{QStringLiteral("Summary 2")}));
    }
    // The request ends while its generation runs: nobody is called.
    {
        GatedRun run;
        // Drops the test's reference to the request. The flag is read with no wait in between, so
        // the cancellation has to happen as the request ends.
        run.request.reset();
        EXPECT_TRUE(run.model->calls().at(0).cancel->load());
        run.model->openGate();
        // That nothing arrives can only be seen by waiting, so the event loop runs for a while
        // before the check.
        spinFor(150);
        EXPECT_TRUE(run.answers.received.isEmpty());
    }
    // The request ends before its task could run: nobody is called, the model is asked at most
    // by a task that had already started.
    {
        const FileInsightInputData input{QStringLiteral("com.acme.editor"), QString(), QString(), {}};
        auto model = std::make_shared<ScriptedLanguageModel>();
        Answers answers;
        auto request = requestWith(model, QStringLiteral("en"));
        request->generateSummary(input, answers.handler());
        // Unlike in GatedRun, nothing waits for the generation to start, so the end of the request
        // may come before or after its task begins.
        request.reset();
        spinFor(150);
        EXPECT_TRUE(answers.received.isEmpty());
        // Both 0 and 1 are right here, depending on which thread was faster.
        EXPECT_LE(model->started(), 1);
    }
}

} // namespace
} // namespace purgo::test
