// The summary manager with a controllable prompt-context loader and a scripted model: one request
// per application, only the newest caller answered, summaries cached even for applications the
// user has left, and failures leaving no entry.
#include "engine/details-core/AIFileInsightManager.h"

#include "engine/details-core/tests/DetailsTestSupport.h"
#include "engine/details-core/tests/ScriptedLanguageModel.h"

#include <gtest/gtest.h>

#include <map>

namespace purgo::test {
namespace {

/// The prompt-context step: it records the keys it is asked for and may hold them back.
class ControlledLoader
{
public:
    // The key is noted before any waiting, so asked() also lists loads that are still held back.
    // The wait comes after the lock is dropped, because release() needs the same mutex before it
    // can signal. It is bounded, so a forgotten release delays a test but does not hang it.
    PromptInfo load(const QString &key)
    {
        platform::DispatchSemaphore gate;
        bool held = false;
        {
            std::lock_guard lock(m_mutex);
            m_asked.append(key);
            if (m_held.contains(key)) {
                gate = m_gates[key];
                held = true;
            }
        }
        if (held)
            gate.wait(10000);
        return {};
    }
    // Has to come before the request whose load it should stop. Each call installs a new
    // semaphore, so a signal from an earlier release does not carry over.
    void hold(const QString &key)
    {
        std::lock_guard lock(m_mutex);
        m_held.insert(key);
        m_gates[key] = platform::DispatchSemaphore();
    }
    // Also works for a key that was never held: the map then makes an entry and signals it, with
    // nobody waiting. TearDown depends on this.
    void release(const QString &key)
    {
        std::lock_guard lock(m_mutex);
        m_held.remove(key);
        m_gates[key].signal();
    }
    QStringList asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    std::mutex m_mutex;
    QStringList m_asked;
    QSet<QString> m_held;
    std::map<QString, platform::DispatchSemaphore> m_gates;
};

// Connects a manager to the loader and the scripted model above, and collects each completion call
// with its name in m_calls, so a test can compare who was answered, with what and in which order.
class AIFileInsightManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model = std::make_shared<ScriptedLanguageModel>();
        // The summary names the application the prompt is about.
        m_model->setScript([](const ScriptedLanguageModel::Call &call, int) -> platform::Result<QJsonObject> {
            // Takes the rest of the line after the label: a prompt holding "Bundle ID: com.acme.a"
            // and a line break gives "com.acme.a".
            const QString id = call.prompt.section(QStringLiteral("Bundle ID: "), 1).section(QLatin1Char('\n'), 0, 0);
            if (id.contains(QLatin1String("broken")))
                return platform::Error::platform(platform::Error::IoError, QStringLiteral("failed"));
            return QJsonObject{{QStringLiteral("summary"), QStringLiteral("About ") + id}};
        });
        AIFileInsightManager::Environment environment;
        environment.loadPromptInfo = [this](const QString &key) { return m_loader.load(key); };
        environment.requestEnvironment.localeIdentifier = [] { return QStringLiteral("en-US"); };
        // A local copy lets the closure own the model instead of reaching for it through the
        // fixture.
        const auto model = m_model;
        environment.requestEnvironment.model = [model]() -> platform::SystemLanguageModelPtr { return model; };
        m_manager = AIFileInsightManager::make(environment);
    }
    // Unblocks whatever a test left waiting at the model's gate or in the loader, then runs the
    // event loop for a moment, so that late completions arrive while the members they write to
    // still exist.
    void TearDown() override
    {
        m_model->openGate();
        for (const QString &key : m_loader.asked())
            m_loader.release(key);
        spinFor(50);
    }

    /// Records every call of a named completion.
    AIFileInsightManager::Completion completion(const QString &name)
    {
        return [this, name](const std::optional<QString> &summary) { m_calls.append({name, summary}); };
    }
    // Path and name are the same for all requests; the identifier alone tells the applications
    // apart.
    void request(const QString &id, const QString &name)
    {
        m_manager->requestInsight(id, QStringLiteral("/Applications/X.app"), QStringLiteral("X"), completion(name));
    }
    using Call = std::pair<QString, std::optional<QString>>;

    ControlledLoader m_loader;
    std::shared_ptr<ScriptedLanguageModel> m_model;
    std::shared_ptr<AIFileInsightManager> m_manager;
    QList<Call> m_calls;
};

TEST_F(AIFileInsightManagerTest, SecondCallForTheSameApplicationJoinsTheFirst)
{
    // Held under the lower-case form, which is the key the loader is asked for whatever the
    // caller's spelling.
    m_loader.hold(QStringLiteral("com.acme.notes"));
    request(QStringLiteral("com.acme.Notes"), QStringLiteral("first"));
    request(QStringLiteral("COM.ACME.NOTES"), QStringLiteral("second"));
    m_loader.release(QStringLiteral("com.acme.notes"));
    ASSERT_TRUE(waitUntil([&] { return !m_calls.isEmpty(); }));
    // Leaves time for an unwanted answer to "first", so that the exact comparison below can catch
    // it.
    spinFor(50);
    EXPECT_EQ(m_calls, (QList<Call>{{QStringLiteral("second"), QStringLiteral("About com.acme.notes")}}));
    EXPECT_EQ(m_loader.asked(), QStringList{QStringLiteral("com.acme.notes")});
    EXPECT_EQ(m_model->calls().size(), 1);
    EXPECT_FALSE(m_manager->currentRequest());

    // From now on from the cache, at once, without the model.
    request(QStringLiteral("com.acme.notes"), QStringLiteral("third"));
    // Checked without waiting: a cached summary is delivered inside the request call itself.
    EXPECT_EQ(m_calls.size(), 2);
    EXPECT_EQ(m_calls.last(), (Call{QStringLiteral("third"), QStringLiteral("About com.acme.notes")}));
    EXPECT_EQ(m_model->calls().size(), 1);
}

TEST_F(AIFileInsightManagerTest, MovingOnWhileContextIsGatheredNeverStartsTheOldGeneration)
{
    m_loader.hold(QStringLiteral("com.acme.a"));
    request(QStringLiteral("com.acme.a"), QStringLiteral("a"));
    request(QStringLiteral("com.acme.b"), QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return !m_calls.isEmpty(); }));
    // By now b has been answered while a is still held. Letting a go gives its generation the
    // chance to start, and the single model call below shows that it did not.
    m_loader.release(QStringLiteral("com.acme.a"));
    spinFor(100);
    EXPECT_EQ(m_calls, (QList<Call>{{QStringLiteral("b"), QStringLiteral("About com.acme.b")}}));
    ASSERT_EQ(m_model->calls().size(), 1);
    EXPECT_FALSE(m_manager->cachedInsight(QStringLiteral("com.acme.a")));
}

TEST_F(AIFileInsightManagerTest, StartedGenerationRunsOnAndIsCachedForNobody)
{
    m_model->closeGate();
    request(QStringLiteral("com.acme.a"), QStringLiteral("a"));
    // The generation for a must have reached the model before b is requested; otherwise this would
    // be the previous test, where a is dropped before it starts.
    ASSERT_TRUE(waitUntil([&] { return m_model->started() == 1; }));
    request(QStringLiteral("com.acme.b"), QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return m_model->started() == 2; }));
    m_model->openGate();
    // Either generation may finish first, so both results are awaited.
    ASSERT_TRUE(waitUntil([&] { return m_manager->cachedInsight(QStringLiteral("com.acme.a")).has_value() && !m_calls.isEmpty(); }));
    spinFor(50);
    EXPECT_EQ(m_calls, (QList<Call>{{QStringLiteral("b"), QStringLiteral("About com.acme.b")}}));
    // The cache finds the entry in another letter case too.
    EXPECT_EQ(m_manager->cachedInsight(QStringLiteral("COM.ACME.A")), QStringLiteral("About com.acme.a"));

    request(QStringLiteral("com.acme.a"), QStringLiteral("a again"));
    EXPECT_EQ(m_calls.last(), (Call{QStringLiteral("a again"), QStringLiteral("About com.acme.a")}));
}

TEST_F(AIFileInsightManagerTest, CacheHitClearsTheRunningRequest)
{
    request(QStringLiteral("com.acme.a"), QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return !m_calls.isEmpty(); }));
    m_model->closeGate();
    request(QStringLiteral("com.acme.b"), QStringLiteral("b"));
    // The count includes the finished generation for a, so 2 means that the one for b is running.
    ASSERT_TRUE(waitUntil([&] { return m_model->started() == 2; }));
    request(QStringLiteral("com.acme.a"), QStringLiteral("a cached"));
    // The answer from the cache replaces b as the newest request. The result for b is still cached
    // later, but its completion is not called.
    EXPECT_FALSE(m_manager->currentRequest());
    m_model->openGate();
    ASSERT_TRUE(waitUntil([&] { return m_manager->cachedInsight(QStringLiteral("com.acme.b")).has_value(); }));
    spinFor(50);
    EXPECT_EQ(m_calls, (QList<Call>{{QStringLiteral("a"), QStringLiteral("About com.acme.a")},
                                    {QStringLiteral("a cached"), QStringLiteral("About com.acme.a")}}));
}

TEST_F(AIFileInsightManagerTest, FailureLeavesNoEntryAndTheNextCallStartsOver)
{
    request(QStringLiteral("com.acme.broken"), QStringLiteral("first"));
    ASSERT_TRUE(waitUntil([&] { return !m_calls.isEmpty(); }));
    EXPECT_EQ(m_calls, (QList<Call>{{QStringLiteral("first"), std::nullopt}}));
    EXPECT_FALSE(m_manager->cachedInsight(QStringLiteral("com.acme.broken")));
    request(QStringLiteral("com.acme.broken"), QStringLiteral("second"));
    ASSERT_TRUE(waitUntil([&] { return m_calls.size() == 2; }));
    EXPECT_EQ(m_calls.last(), (Call{QStringLiteral("second"), std::nullopt}));
    // Two calls to the model show that the failure was not remembered as an answer.
    EXPECT_EQ(m_model->calls().size(), 2);
}

} // namespace
} // namespace purgo::test
