// Summaries from the application item to its details configuration, with the install function's
// hooks: on a root that reports 16.0 with a scripted model the summary reaches the config's
// getter once and later answers come from the cache; with this system's default (no model) the
// config carries the shipped apps-info description instead.
#include "engine/details-core/AIAppAppInfoConfig.h"
#include "engine/details-core/AIFileInsightManager.h"
#include "engine/details-core/AISummaryInstall.h"
#include "engine/details-core/AISummarySystem.h"
#include "engine/details-core/KBAppsInfoManager.h"

#include "engine/details-core/tests/DetailsTestSupport.h"
#include "engine/details-core/tests/ScriptedLanguageModel.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "foundation/base/MacOSVersion.h"
#include "engine/permissions-privacy/PermissionsItemFactory.h"
#include "platform/PropertyList.h"
#include "platform/SystemLanguageModel.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// The tests run against a file tree whose system version they choose. SetUp writes a shipped
// apps-info table and shares its manager; each test then installs the summary hooks into an apps
// list manager. The shared managers are global to the process, so TearDown clears each of them,
// including those that only some tests set.
class AISummaryEndToEndTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        AppPermissionsItemFactory::setShared(std::make_shared<PermissionsItemFactory>());
        const QString bundlePath = path(QStringLiteral("Purgo.app"));
        // The shipped table is compressed JSON with one entry, com.acme.Editor. Viewer, the
        // application of the first test, is deliberately absent from it.
        const std::optional<QByteArray> table = DataCompressor::compressData(
            R"([{"bundleId":"com.acme.Editor","description":"A text editor from the table."}])");
        ASSERT_TRUE(table.has_value());
        writeFile(bundlePath + QStringLiteral("/Contents/Resources/apps_info.cer"), *table);
        KBCerUpdaterOptions shipped;
        // Captures the path by value, because the manager keeps these options after SetUp has
        // returned.
        shipped.bundle = [bundlePath] { return platform::Bundle::atPath(bundlePath); };
        m_appsInfo = KBAppsInfoManager::make(nullptr, shipped);
        KBAppsInfoManager::setShared(m_appsInfo);
        m_model = std::make_shared<ScriptedLanguageModel>();
    }
    void TearDown() override
    {
        // The shared managers go while the base fixture's environment still stands; its TearDown
        // comes last.
        AppsListManager::setShared(nullptr);
        AIFileInsightManager::setShared(nullptr);
        KBAppsInfoManager::setShared(nullptr);
        AppPermissionsItemFactory::setShared(nullptr);
        ModelFixture::TearDown();
    }

    // Writes the version file below the test's root. It may be called again in the middle of a
    // test: the hook in system() makes a new MacOSVersion each time it is asked, so the later
    // version takes effect.
    void setSystemVersion(const char *version)
    {
        const QVariantMap plist{{QStringLiteral("ProductVersion"), QString::fromLatin1(version)}};
        const QString file = platform::SystemRoot::resolve(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(platform::PropertyList::writeFile(file, plist, platform::PropertyList::Format::Xml).ok());
    }

    /// The system as the install function sees it: the root's version, and `model` or this
    /// system's default.
    AISummarySystem system(bool withModel) const
    {
        AISummarySystem system;
        // Asks for "at least 16.0", so 16.1 passes and 15.5 does not.
        system.isSystemAtLeast16 = [] { return MacOSVersion().isMacOSHasVersion(QStringLiteral("16.0"), false, true); };
        if (withModel) {
            // The hook holds its own reference to the model and not the fixture, so a system may
            // be copied into an environment and kept there. Without a model the member stays at
            // its default.
            const auto model = m_model;
            system.model = [model]() -> platform::SystemLanguageModelPtr { return model; };
        }
        return system;
    }

    std::shared_ptr<AppsListManager> installManager(const AISummarySystem &system)
    {
        AppsListManager::Environment environment;
        // The hooks have to be in the environment before the manager is made from it.
        installAISummaries(environment, system);
        auto manager = AppsListManager::make(environment);
        AppsListManager::setShared(manager);
        return manager;
    }

    // Takes an application the way a scan would: an entry in the list, its bundle as a dependency,
    // then the end of configuration. The final cast is unchecked and relies on the list having
    // created a SingleAppItem for the identifier.
    std::shared_ptr<SingleAppItem> installed(const std::shared_ptr<AppsListManager> &manager, const QString &name,
                                             const QString &bundleId)
    {
        const AppsContainerPtr entry = manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
        const QString app = bundle(name + QStringLiteral(".app"), bundleId);
        entry->getDependencies()->addDependencyItem(AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(app, 0)), 0);
        // Lets work queued on the main queue by the new dependency run before the item is told
        // that its configuration is finished.
        drainMainQueue();
        entry->onConfigurationFinished();
        return std::static_pointer_cast<SingleAppItem>(entry);
    }

    std::shared_ptr<KBAppsInfoManager> m_appsInfo;
    // One model serves both the systems and the insight manager, so calls() counts requests from
    // either path and setAvailability() reaches systems that already exist.
    std::shared_ptr<ScriptedLanguageModel> m_model;
};

TEST_F(AISummaryEndToEndTest, ScriptedModelOnVersion16SummarisesOnce)
{
    setSystemVersion("16.0");
    AIFileInsightManager::Environment insights;
    const auto model = m_model;
    insights.requestEnvironment.model = [model]() -> platform::SystemLanguageModelPtr { return model; };
    // A fixed locale keeps the request independent of the machine's language.
    insights.requestEnvironment.localeIdentifier = [] { return QStringLiteral("en-US"); };
    AIFileInsightManager::setShared(AIFileInsightManager::make(insights));
    const auto manager = installManager(system(true));
    const auto item = installed(manager, QStringLiteral("Viewer"), QStringLiteral("com.acme.Viewer"));

    const auto config = AIAppAppInfoConfig::forItem(item, system(true));
    EXPECT_FALSE(config->cachedDescription()) << "the model is ready";
    // The getter returns a function that takes the callback, and it can be empty, so it is checked
    // before being called.
    ASSERT_TRUE(config->getAppAIDescription());
    QList<std::optional<QString>> answers;
    config->getAppAIDescription()([&answers](const std::optional<QString> &text) { answers.append(text); });
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
    // The first answer arrives asynchronously. Waiting a little longer would reveal a second
    // callback, which the comparison with a one-element list then catches.
    spinFor(50);
    EXPECT_EQ(answers, (QList<std::optional<QString>>{QStringLiteral("Summary 1")}));
    ASSERT_EQ(m_model->calls().size(), 1);
    // The item was created as com.acme.Viewer; the identifier reaches the prompt in lower case,
    // while the name keeps its capital.
    EXPECT_TRUE(m_model->calls().constFirst().prompt.contains(QStringLiteral("Bundle ID: com.acme.viewer\n")));
    EXPECT_TRUE(m_model->calls().constFirst().prompt.contains(QStringLiteral("Name: Viewer\n")));

    config->getAppAIDescription()([&answers](const std::optional<QString> &text) { answers.append(text); });
    // There is no wait between the call and this check, so the callback must have run inside the
    // call.
    EXPECT_EQ(answers.size(), 2) << "answered from the cache at once";
    EXPECT_EQ(answers.last(), QStringLiteral("Summary 1"));
    EXPECT_EQ(m_model->calls().size(), 1);

    // A rescan's preload loads the apps-info table.
    manager->environment().preloadKBAppsInfo();
    // The hook loads in the background, hence the wait. It reaches m_appsInfo through the shared
    // instance set in SetUp.
    ASSERT_TRUE(waitUntil([&] { return m_appsInfo->isLoaded(); }));
}

TEST_F(AISummaryEndToEndTest, WithoutAModelTheConfigCarriesTheShippedDescription)
{
    // The version is high enough for summaries, so only the missing model can rule them out.
    setSystemVersion("16.0");
    const auto manager = installManager(system(false));
    const auto item = installed(manager, QStringLiteral("Editor"), QStringLiteral("com.acme.Editor"));
    // Asking for a description does not wait for the table to load; until then there is simply
    // none.
    EXPECT_FALSE(AIAppAppInfoConfig::forItem(item, system(false))->cachedDescription()) << "not loaded yet";
    ASSERT_TRUE(m_appsInfo->ensureLoaded().ok());

    // A new config is made after loading, so the test does not depend on whether an earlier one
    // would notice the table.
    const auto config = AIAppAppInfoConfig::forItem(item, system(false));
    EXPECT_EQ(config->cachedDescription(), QStringLiteral("A text editor from the table."));
    EXPECT_FALSE(manager->environment().isAISummarySupported());
    QList<std::optional<QString>> answers;
    config->getAppAIDescription()([&answers](const std::optional<QString> &text) { answers.append(text); });
    // The callback is still called, exactly once and without a text, so a caller waiting for an
    // answer is not left hanging.
    EXPECT_EQ(answers, (QList<std::optional<QString>>{std::nullopt})) << "the item answers at once without summaries";

    // A ready model: no cached description even for a table application. An older system:
    // summaries are not supported whatever the model says.
    EXPECT_FALSE(AIAppAppInfoConfig::forItem(item, system(true))->cachedDescription());
    EXPECT_TRUE(system(true).isAISummarySupported());
    // The model still reports itself available; only the version changes. That alone turns support
    // off and brings the table's description back on the next line.
    setSystemVersion("15.5");
    EXPECT_FALSE(system(true).isAISummarySupported());
    EXPECT_EQ(AIAppAppInfoConfig::forItem(item, system(true))->cachedDescription(), QStringLiteral("A text editor from the table."));
    // A null item still yields a config, but its getter is empty and must not be called.
    EXPECT_FALSE(AIAppAppInfoConfig::forItem(nullptr)->getAppAIDescription());
}

TEST_F(AISummaryEndToEndTest, SupportFollowsTheModelsAvailability)
{
    // Above 16.0, so the version never decides a row and the model's availability does.
    setSystemVersion("16.1");
    const struct
    {
        // Supported and ready are separate answers. With modelNotReady or
        // appleIntelligenceNotEnabled the state may still change, so summaries count as supported
        // although the model cannot be used now; with deviceNotEligible both are false.
        platform::LanguageModelAvailability availability;
        bool supported;
        bool ready;
    } rows[] = {
        {platform::LanguageModelAvailability::available, true, true},
        {platform::LanguageModelAvailability::appleIntelligenceNotEnabled, true, false},
        {platform::LanguageModelAvailability::modelNotReady, true, false},
        {platform::LanguageModelAvailability::deviceNotEligible, false, false},
        {platform::LanguageModelAvailability::other, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.availability));
        m_model->setAvailability(row.availability);
        EXPECT_EQ(system(true).isAISummarySupported(), row.supported);
        EXPECT_EQ(system(true).isModelReady(), row.ready);
    }
}

} // namespace
} // namespace purgo::test
