#include "engine/leftovers-separation/tests/ListManagerFixture.h"

#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/permissions-privacy/PermissionsItemFactory.h"
#include "platform/UserDefaults.h"

#include <unistd.h>

namespace purgo::test {

void ListManagerFixture::SetUp()
{
    ModelFixture::SetUp();
    AppPermissionsItemFactory::setShared(std::make_shared<PermissionsItemFactory>());
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.tests.separation.") + QString::number(::getpid()));
    AppsListManager::Environment env;
    env.securityInfo = std::make_shared<AppSecurityInfoManager>(
        nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
    env.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
    m_manager = AppsListManager::make(env);
    AppsListManager::setShared(m_manager);
}

void ListManagerFixture::TearDown()
{
    AppsListManager::setShared(nullptr);
    AppPermissionsItemFactory::setShared(nullptr);
    platform::UserDefaults::setStandardSuiteName({});
    ModelFixture::TearDown();
}

} // namespace purgo::test
