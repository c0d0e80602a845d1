#include "app/main-window/core/FakeAppsList.h"

#include "apps/ApplicationsDirectoryLightScanner.h"
#include "kb/domains/DomainIdentifier.h"
#include "platform/Bundle.h"
#include "utilities/SystemUtilities.h"

#include <QtCore/QFile>

#include <sys/stat.h>

namespace purgo {

FakeAppItem::FakeAppItem(Private p, DomainIdentifierPtr identifier, QUrl url)
    : BaseAppItem(p, std::move(identifier)), m_url(std::move(url))
{
}

std::shared_ptr<FakeAppItem> FakeAppItem::make(const DomainIdentifierPtr &identifier, const QUrl &url)
{
    if (!identifier)
        return nullptr;
    return std::make_shared<FakeAppItem>(Private{}, identifier, url);
}

QString FakeAppItem::dndParametersString() const
{
    return domainIdentifier()->uniqueIdentifier() + QLatin1Char('|') + m_url.toLocalFile();
}

FakeAppsList::FakeAppsList(Private, AppsListPtr list, QList<AppsContainerPtr> applications)
    : m_list(std::move(list)), m_applications(std::move(applications))
{
}

std::shared_ptr<FakeAppsList> FakeAppsList::make(const AppsListPtr &list)
{
    return make(list, *ApplicationsDirectoryLightScanner::shared());
}

std::shared_ptr<FakeAppsList> FakeAppsList::make(const AppsListPtr &list, const ApplicationsDirectoryLightScanner &scanner)
{
    if (!list)
        return nullptr;
    const QStringList paths = scanner.getApplicationsPaths();
    QList<AppsContainerPtr> applications;
    applications.reserve(paths.size());
    for (const QString &path : paths) {
        // The scanner read the bundle on its queue; a path it no longer holds is read here.
        const platform::BundlePtr bundle = scanner.bundleAtPath(path);
        if (std::shared_ptr<FakeAppItem> item = bundle ? makeFakeAppItem(path, bundle) : makeFakeAppItem(path))
            applications.append(std::move(item));
    }
    return std::make_shared<FakeAppsList>(Private{}, list, std::move(applications));
}

std::shared_ptr<FakeAppsList> FakeAppsList::make(const AppsListPtr &list, const QStringList &paths)
{
    if (!list)
        return nullptr;
    QList<AppsContainerPtr> applications;
    applications.reserve(paths.size());
    for (const QString &path : paths) {
        if (std::shared_ptr<FakeAppItem> item = makeFakeAppItem(path))
            applications.append(std::move(item));
    }
    return std::make_shared<FakeAppsList>(Private{}, list, std::move(applications));
}

std::shared_ptr<FakeAppItem> FakeAppsList::makeFakeAppItem(const QString &path)
{
    const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path);
    return bundle ? makeFakeAppItem(path, bundle) : nullptr;
}

std::shared_ptr<FakeAppItem> FakeAppsList::makeFakeAppItem(const QString &path, const platform::BundlePtr &bundle)
{
    // One look at the folder: that it is still one, and its date.
    struct stat st {};
    if (!bundle || path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    const QString bundleIdentifier = bundle->bundleIdentifier();
    if (bundleIdentifier.isEmpty())
        return nullptr;
    const DomainBundleIdentifierPtr identifier = DomainBundleIdentifier::make(bundleIdentifier);
    if (!identifier)
        return nullptr;
    std::shared_ptr<FakeAppItem> item = FakeAppItem::make(identifier, QUrl::fromLocalFile(path));
    const std::shared_ptr<BaseAppDisplayInfo> info = item->displayInfo();
    info->setDisplayName(BundleUtils::displayName(*bundle));
    info->setIsLeftover(false);
    info->setPathToIcon(path);
    info->setLastAccessDate(QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                           Qt::UTC));
    return item;
}

} // namespace purgo
