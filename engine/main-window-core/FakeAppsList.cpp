#include "engine/main-window-core/FakeAppsList.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "platform/Bundle.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFile>

#include <mutex>

#include <sys/stat.h>

namespace purgo {

FakeAppItem::FakeAppItem(Private p, DomainIdentifierPtr identifier, QString path)
    : BaseAppItem(p, std::move(identifier)), m_path(std::move(path))
{
}

std::shared_ptr<FakeAppItem> FakeAppItem::make(const DomainIdentifierPtr &identifier, const QString &path)
{
    if (!identifier)
        return nullptr;
    // Made as every entry is, with its dependencies container: the window asks for it of the
    // provisional rows as well (a row chosen while the first scan runs).
    return create<FakeAppItem>(identifier, path);
}

QString FakeAppItem::dndParametersString() const
{
    return domainIdentifier()->uniqueIdentifier() + QLatin1Char('|') + url().toLocalFile();
}

FakeAppsList::FakeAppsList(Private, AppsListPtr list, QList<AppsContainerPtr> applications)
    : m_list(std::move(list)), m_applications(std::move(applications))
{
}

std::shared_ptr<FakeAppsList> FakeAppsList::make(const AppsListPtr &list)
{
    return make(list, *ApplicationsDirectoryLightScanner::shared());
}

namespace {

/// The list made last from a scanner: asked again while its collection has not changed, the
/// scanner's two reports of one rescan get the same list.
struct LastMade
{
    std::mutex lock;
    std::weak_ptr<const ApplicationsDirectoryLightScanner> scanner;
    std::weak_ptr<AppsList> list;
    quint64 generation = 0;
    std::weak_ptr<FakeAppsList> made;
};

LastMade &lastMade()
{
    static LastMade last;
    return last;
}

} // namespace

std::shared_ptr<FakeAppsList> FakeAppsList::make(const AppsListPtr &list, const ApplicationsDirectoryLightScanner &scanner)
{
    if (!list)
        return nullptr;
    const quint64 generation = scanner.collectionGeneration(); // before the paths: a change since makes the next call build anew
    {
        LastMade &last = lastMade();
        const std::lock_guard guard(last.lock);
        if (last.scanner.lock().get() == &scanner && last.generation == generation && last.list.lock() == list) {
            if (std::shared_ptr<FakeAppsList> made = last.made.lock())
                return made;
        }
    }
    const QStringList paths = scanner.getApplicationsPaths();
    QList<AppsContainerPtr> applications;
    applications.reserve(paths.size());
    for (const QString &path : paths) {
        // The scanner read the bundle on its queue; a path it no longer holds is read here.
        const platform::BundlePtr bundle = scanner.bundleAtPath(path);
        if (std::shared_ptr<FakeAppItem> item = bundle ? makeFakeAppItem(path, bundle) : makeFakeAppItem(path))
            applications.append(std::move(item));
    }
    auto made = std::make_shared<FakeAppsList>(Private{}, list, std::move(applications));
    LastMade &last = lastMade();
    const std::lock_guard guard(last.lock);
    last.scanner = scanner.weak_from_this();
    last.list = list;
    last.generation = generation;
    last.made = made;
    return made;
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
    std::shared_ptr<FakeAppItem> item = FakeAppItem::make(identifier, path);
    const std::shared_ptr<BaseAppDisplayInfo> info = item->displayInfo();
    info->setDisplayName(BundleUtils::displayName(*bundle));
    info->setIsLeftover(false);
    info->setPathToIcon(path);
    info->setLastAccessDate(QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                                           Qt::UTC));
    return item;
}

} // namespace purgo
