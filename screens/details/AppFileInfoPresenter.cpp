/*
 * Turns an application item into the configuration of a file-information view and passes it to
 * that view's controller. A process-wide factory, guarded by a mutex, supplies both the controller
 * and the configuration. A presenter takes its factory once, at construction, so one installed
 * later reaches only presenters created after it.
 */
#include "screens/details/AppFileInfoPresenter.h"

#include "engine/details-core/AIAppAppInfoConfig.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"

#include <QtCore/QLoggingCategory>

#include <atomic>
#include <mutex>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcFileInfo, "purgo.details.fileinfo")

std::mutex factoryLock;
// Callers must hold factoryLock, since the returned reference is to the shared slot itself.
std::shared_ptr<AppFileInfoViewControllerFactory> &installedFactory()
{
    static std::shared_ptr<AppFileInfoViewControllerFactory> factory;
    return factory;
}

} // namespace

QString ShortDateTimeFormatter::stringFromDate(const QDateTime &date) const
{
    // Converting first can shift the day: 23:30 UTC reads as 01:30 the next day at UTC+2.
    return m_locale.toString(date.toLocalTime(), QLocale::ShortFormat);
}

AppFileInfoPresenterConfig AppFileInfoViewControllerFactory::makeFileInfoConfig(const AppsContainerPtr &item,
                                                                                const ShortDateTimeFormatter &formatter) const
{
    if (!item)
        return {{}, nullptr, AIAppAppInfoConfig::forItem(nullptr), 0};
    const std::shared_ptr<AppPermissionsItem> permissions = item->permissionsItem();
    // The permissions stay null when the item has no permissions record.
    return {makeGeneralInfoConfig(*item, formatter), permissions ? permissions->permissions() : nullptr,
            AIAppAppInfoConfig::forItem(item), item->containerType()};
}

std::shared_ptr<AppFileInfoViewControllerFactory> AppFileInfoViewControllerFactory::shared()
{
    std::lock_guard guard(factoryLock);
    return installedFactory();
}

void AppFileInfoViewControllerFactory::setShared(std::shared_ptr<AppFileInfoViewControllerFactory> factory)
{
    std::lock_guard guard(factoryLock);
    installedFactory() = std::move(factory);
}

AppFileInfoPresenterImpl::AppFileInfoPresenterImpl() : AppFileInfoPresenterImpl(AppFileInfoViewControllerFactory::shared()) {}

AppFileInfoPresenterImpl::AppFileInfoPresenterImpl(std::shared_ptr<AppFileInfoViewControllerFactory> factory)
    : m_factory(std::move(factory))
{
    if (m_factory)
        m_vc = m_factory->makeViewController();
    if (!m_vc) {
        static std::atomic<bool> logged = false;
        // exchange returns the previous value, so one warning is logged per process, even with
        // concurrent constructors.
        if (!logged.exchange(true))
            qCWarning(lcFileInfo) << "no file-information view can be made: nothing installed its factory";
    }
}

AppFileInfoPresenterImpl::~AppFileInfoPresenterImpl() = default;

QWidget *AppFileInfoPresenterImpl::view()
{
    return m_vc ? m_vc->view() : nullptr;
}

void AppFileInfoPresenterImpl::showItem(const AppsContainerPtr &item)
{
    // A null item leaves the previous configuration in place. A non-null m_vc implies a non-null
    // m_factory, because only the factory creates it.
    if (!item || !m_vc)
        return;
    m_vc->setConfig(m_factory->makeFileInfoConfig(item, m_dateForamtter));
}

} // namespace purgo
