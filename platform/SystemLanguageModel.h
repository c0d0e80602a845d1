#pragma once

#include "platform/Error.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>

namespace purgo::platform {

/// Set to true to ask a running generation to stop; it then ends with Error::Cancelled.
using LanguageModelCancelFlag = std::shared_ptr<std::atomic_bool>;

/// Why the system language model can or cannot be used.
enum class LanguageModelAvailability {
    available,
    deviceNotEligible,
    appleIntelligenceNotEnabled,
    modelNotReady,
    other,
};

class SystemLanguageModel;
using SystemLanguageModelPtr = std::shared_ptr<SystemLanguageModel>;

/// The system's on-device language model with structured output of one string property,
/// "summary". Each `respond` is a fresh session: instructions (components in order), one prompt,
/// the "summary" schema included in the prompt, every generation option unset.
///
/// No such model exists on this system: the default model answers `deviceNotEligible`, supports
/// no locale and fails every generation with Unsupported. Tests install a model of their own with
/// `setDefaultModel`.
///
///     const auto model = SystemLanguageModel::defaultModel();
///     if (model->isAvailable()) { auto text = model->respond(instructions, prompt, cancel); }
///
/// Thread-safe: `respond` blocks and may be called from any thread but the main one.
class SystemLanguageModel
{
public:
    virtual ~SystemLanguageModel() = default;

    [[nodiscard]] virtual LanguageModelAvailability availability() const = 0;
    [[nodiscard]] bool isAvailable() const { return availability() == LanguageModelAvailability::available; }
    [[nodiscard]] virtual bool supportsLocale(const QLocale &locale) const = 0;

    /// The generated content for the "summary" schema (one JSON object), or an error of the
    /// generation (Cancelled when `cancel` was set).
    [[nodiscard]] virtual Result<QJsonObject> generate(const QStringList &instructions, const QString &prompt,
                                                       const LanguageModelCancelFlag &cancel) = 0;

    /// The "summary" text of a generation. Content without "summary", or with a non-string
    /// "summary", is an error of the generation (InvalidData).
    [[nodiscard]] Result<QString> respond(const QStringList &instructions, const QString &prompt,
                                          const LanguageModelCancelFlag &cancel);

    /// The process-wide default model.
    [[nodiscard]] static SystemLanguageModelPtr defaultModel();
    /// Replaces the default model (tests); null restores this system's (none available).
    static void setDefaultModel(SystemLanguageModelPtr model);
};

} // namespace purgo::platform
