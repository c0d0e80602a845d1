#include "platform/SystemLanguageModel.h"

#include <QtCore/QJsonValue>

#include <mutex>

namespace purgo::platform {

namespace {

/// This system's model: there is none.
class UnavailableLanguageModel final : public SystemLanguageModel
{
public:
    LanguageModelAvailability availability() const override { return LanguageModelAvailability::deviceNotEligible; }
    bool supportsLocale(const QLocale &) const override { return false; }
    Result<QJsonObject> generate(const QStringList &, const QString &, const LanguageModelCancelFlag &) override
    {
        return Error::platform(Error::Unsupported, QStringLiteral("no on-device language model on this system"));
    }
};

std::mutex g_modelMutex;
SystemLanguageModelPtr g_model; // guarded by g_modelMutex; null: the unavailable one

} // namespace

Result<QString> SystemLanguageModel::respond(const QStringList &instructions, const QString &prompt,
                                             const LanguageModelCancelFlag &cancel)
{
    Result<QJsonObject> content = generate(instructions, prompt, cancel);
    if (!content)
        return content.error();
    const QJsonValue summary = content->value(QLatin1String("summary"));
    if (!summary.isString())
        return Error::platform(Error::InvalidData, QStringLiteral("the generated content has no \"summary\" text"));
    return summary.toString();
}

SystemLanguageModelPtr SystemLanguageModel::defaultModel()
{
    std::lock_guard lock(g_modelMutex);
    if (!g_model)
        g_model = std::make_shared<UnavailableLanguageModel>();
    return g_model;
}

void SystemLanguageModel::setDefaultModel(SystemLanguageModelPtr model)
{
    std::lock_guard lock(g_modelMutex);
    g_model = std::move(model);
}

} // namespace purgo::platform
