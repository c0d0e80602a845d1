/*
 * Turns an application item into the texts, icon and callbacks the header displays, and ties the
 * header's expert-mode switch to the shared remove-mode manager. A click travels from the view
 * through switchExpertMode to the manager, and the manager's change notice carries the new state
 * back to the view. The presenter is created through make, which loads the view and sets its
 * switch before registering for those notices.
 */
#include "screens/details/AppGeneralInfoPresenter.h"

#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"

namespace purgo {

namespace {

// The containerType value for which fromItem picks the synthetic-group wording; other group types
// get the folder wording.
constexpr std::int64_t SyntheticGroupType = 2;

} // namespace

AppGeneralInfoPresenterConfig::AppGeneralInfoPresenterConfig(QString title, QString description, QString size,
                                                             CompanyNameGetter getCompanyName, NotarizationGetter getNotarizationState,
                                                             std::shared_ptr<AppPermissionsInfo> permissions, QString count,
                                                             std::optional<QImage> iconImage, bool isGroupApp)
    : title(std::move(title)), description(std::move(description)), size(std::move(size)), getCompanyName(std::move(getCompanyName)),
      getNotarizationState(std::move(getNotarizationState)), permissions(std::move(permissions)), count(std::move(count)),
      iconImage(std::move(iconImage)), isGroupApp(isGroupApp)
{
}

AppGeneralInfoPresenterConfigPtr AppGeneralInfoPresenterConfig::empty()
{
    // Both getters are real functions that complete before returning, so they can be called
    // without testing for an empty std::function.
    return std::make_shared<const AppGeneralInfoPresenterConfig>(
        QString(), QString(), QString(), [](AppsContainer::NameCompletion completion) { completion(std::nullopt); },
        [](AppsContainer::NotarizationCompletion completion) { completion(nullptr); }, nullptr, QString(), std::nullopt, false);
}

AppGeneralInfoPresenterConfigPtr AppGeneralInfoPresenterConfig::fromItem(const AppsContainerPtr &item)
{
    if (!item)
        return empty();
    const auto deps = item->dependenciesContainer();
    const auto list = deps ? deps->dependenciesList() : nullptr;
    // A missing container or list counts as zero; otherwise 3 files, 2 folders and 1 other item
    // give 6.
    const std::int64_t total = list ? list->getCountOfFiles() + list->getCountOfFolders() + list->getCountOfNonFileSystemItem() : 0;
    QString description;
    QString count;
    QString size;
    if (item->isGroupContainer()) {
        const qint64 apps = item->displayCountOfChildren();
        description = item->containerType() == SyntheticGroupType ? AppDependenciesLocalizable::syntheticGroupWithAppsWithAppsCount(apps)
                                                                   : AppDependenciesLocalizable::folderGroupWithAppsWithAppsCount(apps);
        // A group with a total of 0 leaves the count blank, whereas a single application still
        // gets the text for 0.
        count = total != 0 ? AppDependenciesLocalizable::itemsCount(total) : QString();
        size = item->getDisplaySizeOrEmptyStringIfZero();
    } else {
        description = AppDependenciesLocalizable::totalServiceFiles();
        count = AppDependenciesLocalizable::itemsCount(total);
        size = item->getDisplaySize();
    }
    const auto permissionsItem = item->permissionsItem();
    const QImage icon = item->getIcon();
    // The callbacks capture the item's shared pointer, so the configuration keeps the item alive,
    // and neither query starts until its getter is called.
    return std::make_shared<const AppGeneralInfoPresenterConfig>(
        item->displayName(), description, size,
        [item](AppsContainer::NameCompletion completion) { item->getCompanyNameWithCompletion(std::move(completion)); },
        [item](AppsContainer::NotarizationCompletion completion) { item->getNotarizationStateWithCompletion(std::move(completion)); },
        permissionsItem ? permissionsItem->permissions() : nullptr, count, icon.isNull() ? std::nullopt : std::optional<QImage>(icon),
        item->isGroupContainer());
}

std::shared_ptr<AppGeneralInfoPresenterImpl> AppGeneralInfoPresenterImpl::make(std::unique_ptr<AppGeneralInfoView> vc)
{
    // The wiring is done here and not in the constructor because weak_from_this is usable only
    // once a shared_ptr owns the object.
    std::shared_ptr<AppGeneralInfoPresenterImpl> presenter(new AppGeneralInfoPresenterImpl(std::move(vc)));
    (void)presenter->m_vc->view();
    // The presenter owns the view that receives this block, so a strong capture could form a cycle
    // that keeps both alive.
    presenter->m_vc->setSwitchExpertModeBlock([weak = presenter->weak_from_this()] {
        if (const auto self = weak.lock())
            self->switchExpertMode();
    });
    presenter->m_vc->setExpertModeSwitchOn(presenter->m_manager->isExpertModeTurnOn(), false);
    presenter->m_manager->addListener(presenter);
    return presenter;
}

AppGeneralInfoPresenterImpl::AppGeneralInfoPresenterImpl(std::unique_ptr<AppGeneralInfoView> vc)
    : m_vc(std::move(vc)), m_manager(AppsRemoveModeManager::shared())
{
}

AppGeneralInfoPresenterImpl::~AppGeneralInfoPresenterImpl()
{
    // During destruction shared_from_this would throw, as no owner is left. The aliasing
    // constructor instead makes a pointer that carries this object's address but owns nothing, so
    // letting it go does not delete the object again.
    if (m_manager)
        m_manager->removeListener(std::shared_ptr<AppsRemoveModeManagerListener>(std::shared_ptr<void>(), this));
}

void AppGeneralInfoPresenterImpl::switchExpertMode()
{
    // When the manager does not allow a change, the request is dropped.
    if (m_manager->isPosibleToChangeMode())
        m_manager->setIsExpertModeTurnOn(!m_manager->isExpertModeTurnOn());
}

void AppGeneralInfoPresenterImpl::appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager)
{
    m_vc->setExpertModeSwitchOn(manager.isExpertModeTurnOn(), true);
}

} // namespace purgo
