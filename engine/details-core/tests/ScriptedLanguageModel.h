#pragma once

// A language model for tests: it records what it is asked, answers with a script, and can hold
// every answer until the test opens its gate.
#include "platform/Dispatch.h"
#include "platform/SystemLanguageModel.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace purgo::test {

class ScriptedLanguageModel final : public platform::SystemLanguageModel
{
public:
    struct Call
    {
        QStringList instructions;
        QString prompt;
        platform::LanguageModelCancelFlag cancel;
    };
    using Script = std::function<platform::Result<QJsonObject>(const Call &call, int index)>;

    explicit ScriptedLanguageModel(platform::LanguageModelAvailability availability = platform::LanguageModelAvailability::available)
        : m_availability(availability)
    {
    }

    void setAvailability(platform::LanguageModelAvailability availability) { m_availability = availability; }
    platform::LanguageModelAvailability availability() const override { return m_availability.load(); }

    /// Languages (codes) the model does not support; every other one it does.
    void setUnsupportedLanguages(const QSet<QString> &codes)
    {
        std::lock_guard lock(m_mutex);
        m_unsupported = codes;
    }
    bool supportsLocale(const QLocale &locale) const override
    {
        std::lock_guard lock(m_mutex);
        return !m_unsupported.contains(QLocale::languageToCode(locale.language()));
    }

    /// Answers by the script; default: {"summary": "Summary <n>"} for the n-th call (from 1).
    void setScript(Script script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    /// Every answer waits until `openGate` (at most ten seconds).
    void closeGate() { m_gated = true; }
    void openGate()
    {
        m_gated = false;
        for (int i = 0; i < 64; ++i)
            m_gate.signal();
    }

    platform::Result<QJsonObject> generate(const QStringList &instructions, const QString &prompt,
                                           const platform::LanguageModelCancelFlag &cancel) override
    {
        Call call{instructions, prompt, cancel};
        int index = 0;
        Script script;
        {
            std::lock_guard lock(m_mutex);
            m_calls.append(call);
            index = int(m_calls.size());
            script = m_script;
        }
        ++m_started;
        if (m_gated)
            m_gate.wait(10000);
        if (cancel && cancel->load())
            return platform::Error::platform(platform::Error::Cancelled, QStringLiteral("cancelled"));
        if (script)
            return script(call, index);
        return QJsonObject{{QStringLiteral("summary"), QStringLiteral("Summary %1").arg(index)}};
    }

    QList<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    /// Generations that have started (they may be waiting at the gate).
    int started() const { return m_started.load(); }

private:
    std::atomic<platform::LanguageModelAvailability> m_availability;
    mutable std::mutex m_mutex;
    QSet<QString> m_unsupported;
    Script m_script;
    QList<Call> m_calls;
    std::atomic_int m_started{0};
    std::atomic_bool m_gated{false};
    platform::DispatchSemaphore m_gate;
};

/// Installs a model as the default for the scope of a test.
class DefaultModelScope final
{
public:
    explicit DefaultModelScope(platform::SystemLanguageModelPtr model)
    {
        platform::SystemLanguageModel::setDefaultModel(std::move(model));
    }
    ~DefaultModelScope() { platform::SystemLanguageModel::setDefaultModel(nullptr); }
    DefaultModelScope(const DefaultModelScope &) = delete;
    DefaultModelScope &operator=(const DefaultModelScope &) = delete;
};

} // namespace purgo::test
