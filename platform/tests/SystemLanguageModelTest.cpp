// The language model stand-in: this system's default has no model, and `respond` reads only a
// string "summary" from what a model generates.
#include "platform/SystemLanguageModel.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

namespace purgo::platform {
namespace {

// Reports itself available and takes every locale, so neither can be the reason when an answer
// fails; what `respond` gives depends on the content alone.
class ContentModel final : public SystemLanguageModel
{
public:
    explicit ContentModel(Result<QJsonObject> content) : m_content(std::move(content)) {}
    LanguageModelAvailability availability() const override { return LanguageModelAvailability::available; }
    bool supportsLocale(const QLocale &) const override { return true; }
    // The instructions, the prompt and the cancel flag are ignored. The stored result is copied
    // out, so repeated calls give the same answer.
    Result<QJsonObject> generate(const QStringList &, const QString &, const LanguageModelCancelFlag &) override
    {
        return m_content;
    }

private:
    Result<QJsonObject> m_content;
};

TEST(SystemLanguageModelTest, DefaultModelIsNotAvailableHere)
{
    const SystemLanguageModelPtr model = SystemLanguageModel::defaultModel();
    // Fatal on null, because the following lines dereference the pointer.
    ASSERT_TRUE(model);
    EXPECT_EQ(model->availability(), LanguageModelAvailability::deviceNotEligible);
    EXPECT_FALSE(model->isAvailable());
    EXPECT_FALSE(model->supportsLocale(QLocale(QStringLiteral("en_US"))));
    const Result<QString> answer = model->respond({QStringLiteral("i")}, QStringLiteral("p"), {});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().code(), Error::Unsupported);
}

TEST(SystemLanguageModelTest, RespondReadsOnlyAStringSummary)
{
    struct Row
    {
        const char *name;
        Result<QJsonObject> content;
        bool ok;
    };
    // Each of the first four rows is a successful generation, so what differs is the "summary"
    // value: the number 3 is not turned into text, and an array is refused even though it holds a
    // string. In the last row the generation itself fails, and that failure must come through.
    const Row rows[] = {
        {"string", QJsonObject{{QStringLiteral("summary"), QStringLiteral("An editor.")}}, true},
        {"missing", QJsonObject{{QStringLiteral("text"), QStringLiteral("An editor.")}}, false},
        {"number", QJsonObject{{QStringLiteral("summary"), 3}}, false},
        {"array", QJsonObject{{QStringLiteral("summary"), QJsonArray{QStringLiteral("a")}}}, false},
        {"error", Error::platform(Error::Cancelled, QStringLiteral("stopped")), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ContentModel model(row.content);
        const Result<QString> answer = model.respond({}, QString(), {});
        EXPECT_EQ(answer.ok(), row.ok);
        // The value may be read only from a good result, and the one good row holds this text.
        if (answer.ok())
            EXPECT_EQ(*answer, QStringLiteral("An editor."));
    }

    auto installed = std::make_shared<ContentModel>(QJsonObject{});
    SystemLanguageModel::setDefaultModel(installed);
    // Compares pointers: the very object installed is handed back, not an equal one.
    EXPECT_EQ(SystemLanguageModel::defaultModel(), installed);
    // Setting null brings back the built-in model rather than leaving no model, as the next line
    // shows by dereferencing it. It also keeps the installed one from reaching later tests in this
    // process.
    SystemLanguageModel::setDefaultModel(nullptr);
    EXPECT_EQ(SystemLanguageModel::defaultModel()->availability(), LanguageModelAvailability::deviceNotEligible);
}

} // namespace
} // namespace purgo::platform
