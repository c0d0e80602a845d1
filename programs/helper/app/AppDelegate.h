#pragma once

#include "screens/helper/ui/HelperFeaturesManager.h"
#include "screens/helper/ui/HelperWindow.h"
#include "screens/helper/ui/StatusItem.h"

#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::helper {
class HelperAppModel;
using HelperAppModelPtr = std::shared_ptr<HelperAppModel>;
} // namespace purgo::helper

namespace purgo::helper {

/// What the helper's set-up makes; every default is the program's.
struct HelperDelegateEnvironment
{
    /// Default: `HelperAppModelImpl::make()` with its real scanners.
    std::function<HelperAppModelPtr()> makeModel;
    /// Default: the tray icon, or the status window where the desktop has no tray.
    std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
    /// Default: the image of that name among the helper bundle's resources.
    std::function<QImage(const QString &name)> image;
    HelperFeaturesManagerEnvironment features;
    HelperWC::Environment window;
    /// Starts the watch that ends the helper when its bundle is gone (off in tests).
    bool watchBundle = true;
};

/// The helper's application delegate: the set-up that makes the model, the window, the features
/// manager and the status item in that order, the status item's press, and its image and tool
/// tip. No window shows at start-up. Main thread only.
///
///     auto delegate = AppDelegate::make();
///     delegate->applicationWillFinishLaunching();
///     delegate->applicationDidFinishLaunching();
class AppDelegate final : public StatusItemHandler, public std::enable_shared_from_this<AppDelegate>
{
    struct Private
    {
    };

public:
    /// The tool tip's first line, never translated.
    static inline const QString toolTipBase = QStringLiteral("Purgo Helper");
    static inline const QString statusIconName = QStringLiteral("helper_status_icon");
    static inline const QString statusNotificationIconName = QStringLiteral("helper_status_icon_notification");

    [[nodiscard]] static std::shared_ptr<AppDelegate> make(HelperDelegateEnvironment environment = {});
    AppDelegate(Private, HelperDelegateEnvironment environment);
    ~AppDelegate() override;

    /// Styled texts from now on interpolate the system font.
    void applicationWillFinishLaunching();
    /// The set-up, once.
    void applicationDidFinishLaunching();
    /// The program ends: the model's scans stop and report nothing more.
    void applicationWillTerminate();
    [[nodiscard]] static bool applicationSupportsSecureRestorableState() { return true; }

    /// The status item's press: the window toggles under it.
    void handleStatusItem();
    void updateStatusItem(qint64 badgeCount, const std::optional<QString> &toolTip) override;

    /// The tool tip for a text: "Purgo Helper", then a line feed and the text when there is one.
    [[nodiscard]] static QString toolTipFor(const std::optional<QString> &toolTip);
    /// The status image for a count (untinted); null when the badge icon is missing.
    [[nodiscard]] QImage statusImage(qint64 badgeCount) const;

    [[nodiscard]] const std::shared_ptr<HelperPresenterImpl> &helperPresenter() const { return m_helperPresenter; }
    [[nodiscard]] StatusItem *statusItem() const { return m_statusItem.get(); }
    [[nodiscard]] const HelperFeaturesManagerPtr &helperFeaturesManager() const { return m_helperFeaturesManager; }
    [[nodiscard]] const HelperAppModelPtr &appModel() const { return m_appModel; }

private:
    HelperDelegateEnvironment m_env;
    std::shared_ptr<HelperPresenterImpl> m_helperPresenter;
    std::unique_ptr<StatusItem> m_statusItem;
    HelperFeaturesManagerPtr m_helperFeaturesManager;
    HelperAppModelPtr m_appModel;
    bool m_didSetUp = false;
};

} // namespace purgo::helper
