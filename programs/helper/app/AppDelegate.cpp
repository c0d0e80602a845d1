#include "programs/helper/app/AppDelegate.h"

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps-list/AppsListManager.h"
#include "programs/helper/app/HelperAppModelImpl.h"
#include "programs/helper/app/HelperUpdateRestarter.h"
#include "engine/helper/model/HelperModel.h"
#include "engine/helper/model/NewItemsCountInfo.h"
#include "foundation/preferences/AppAppearanceManager.h"

namespace purgo::helper {

namespace {

HelperDelegateEnvironment completed(HelperDelegateEnvironment env)
{
    if (!env.makeModel)
        env.makeModel = [] { return std::static_pointer_cast<HelperAppModel>(HelperAppModelImpl::make()); };
    if (!env.makeStatusItem)
        env.makeStatusItem = [] { return std::unique_ptr<StatusItem>(std::make_unique<AdaptiveStatusItem>()); };
    if (!env.image)
        env.image = [](const QString &name) { return namedImage(name); };
    return env;
}

} // namespace

std::shared_ptr<AppDelegate> AppDelegate::make(HelperDelegateEnvironment environment)
{
    return std::make_shared<AppDelegate>(Private{}, std::move(environment));
}

AppDelegate::AppDelegate(Private, HelperDelegateEnvironment environment) : m_env(completed(std::move(environment))) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillTerminate()
{
    if (m_appModel)
        m_appModel->stop();
}

void AppDelegate::applicationWillFinishLaunching()
{
    MarkupStyleBridge::setUseSystemFontInterpolation(true);
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_didSetUp)
        return;
    m_didSetUp = true;

    // 1. The appearance the user chose in the main application.
    AppAppearanceManager &appearance = AppAppearanceManager::shared();
    const platform::UserDefaultsPtr group = AppGroupManager::GetInstance().appGroupDefaults();
    appearance.setUserDefaults(group);
    appearance.prepareBeforeAppWindowAppearsWithUserDefaults(group);

    // 2. The model with its three scanners.
    m_appModel = m_env.makeModel();

    // 3. The window, built once.
    m_helperPresenter = std::make_shared<HelperPresenterImpl>(m_env.window);

    // 4. The features manager makes the header and the blocks and places them in the window.
    m_helperFeaturesManager = HelperFeaturesManager::make(m_appModel, allHelperFeatures(), m_helperPresenter,
                                                          std::weak_ptr<StatusItemHandler>(shared_from_this()), m_env.features);
    m_helperPresenter->setDelegate(m_helperFeaturesManager);
    if (HelperWC *wc = m_helperPresenter->helperWC())
        wc->setDelegate(m_helperFeaturesManager);

    // 5. The status item: the press of the left button acts.
    m_statusItem = m_env.makeStatusItem();
    m_statusItem->setToolTip(toolTipBase);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    QObject::connect(m_statusItem.get(), &StatusItem::pressed, m_statusItem.get(), [weak] {
        if (const auto self = weak.lock())
            self->handleStatusItem();
    });

    // 6. The plain icon and tool tip.
    updateStatusItem(0, std::nullopt);

    // 7. The scans.
    m_helperFeaturesManager->configureScans();

    // 8. The watch of the own bundle.
    if (m_env.watchBundle)
        (void)HelperUpdateRestarter::shared();
}

void AppDelegate::handleStatusItem()
{
    if (!m_helperPresenter || !m_statusItem)
        return;
    if (HelperWC *wc = m_helperPresenter->helperWC())
        wc->toggle(m_statusItem.get());
}

QString AppDelegate::toolTipFor(const std::optional<QString> &toolTip)
{
    return toolTip ? toolTipBase + QLatin1Char('\n') + *toolTip : toolTipBase;
}

QImage AppDelegate::statusImage(qint64 badgeCount) const
{
    return composeStatusImage(badgeCount, badgeCount < 1 ? m_env.image(statusIconName) : QImage(),
                              badgeCount < 1 ? QImage() : m_env.image(statusNotificationIconName));
}

void AppDelegate::updateStatusItem(qint64 badgeCount, const std::optional<QString> &toolTip)
{
    if (!m_statusItem)
        return;
    m_statusItem->setToolTip(toolTipFor(toolTip));
    m_statusItem->setImage(statusImage(badgeCount));
}

} // namespace purgo::helper
