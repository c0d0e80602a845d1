#include "removal/review/tests/ReviewTestSupport.h"

#include "apps/AppSecurityInfoManager.h"
#include "apps/NotarizationState.h"
#include "apps/list/AppsList.h"
#include "apps/model/BaseAppDisplayInfo.h"
#include "leftovers/engine/SizeCalculation.h"

namespace purgo::test {

void ReviewFixture::SetUp()
{
    ModelFixture::SetUp();
    AppsListManager::Environment env;
    env.sizeCalculation = SizeCalculation::make();
    env.securityInfo = std::make_shared<AppSecurityInfoManager>(
        nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
    env.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
    m_manager = AppsListManager::make(env);
    AppsListManager::setShared(m_manager);
}

void ReviewFixture::TearDown()
{
    drainMainQueue();
    AppsListManager::setShared(nullptr);
    m_manager.reset();
    ModelFixture::TearDown();
}

AppsContainerPtr ReviewFixture::addApp(const QString &bundleId, const QList<std::pair<QString, std::int32_t>> &files, bool leftover)
{
    const AppsListPtr list = leftover ? m_manager->getLeftovers() : m_manager->getList();
    const AppsContainerPtr app = list->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
    if (const auto info = app->displayInfo())
        info->setIsLeftover(leftover);
    for (const auto &[path, type] : files)
        app->dependenciesContainer()->addAppDependencyItem(item(path, type, 10));
    drainMainQueue();
    return app;
}

AppDependencyItemPtr ReviewFixture::dependency(const QString &path) const
{
    return AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(path);
}

} // namespace purgo::test
