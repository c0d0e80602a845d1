#include "engine/removal-review/tests/ReviewTestSupport.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/files/FileItemData.h"
#include "platform/PropertyList.h"

#include <QtCore/QFileInfo>

namespace purgo::test {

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

AppDependencyItemPtr ReviewFixture::bundleDependency(const QString &relative, const QString &bundleId, const QString &version)
{
    const QString path = bundle(relative, bundleId);
    const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), bundleId},
                           {QStringLiteral("CFBundleName"), QFileInfo(relative).completeBaseName()},
                           {QStringLiteral("CFBundleShortVersionString"), version}};
    EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    const AppDependencyItemPtr made = AppDependencyItemGenerator::GetInstance()->createWithDepItem(bundleItem(path, kExecutables));
    made->getFileItemData()->onSizeCalculated(100);
    return made;
}

AppDependencyItemPtr ReviewFixture::dependency(const QString &path) const
{
    return AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(path);
}

} // namespace purgo::test
