#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace purgo {

class AppPermissionsInfo;

/// What the general-information header shows of one application or group; never changes once
/// built. The developer name and the notarization state arrive later through the two callbacks.
class AppGeneralInfoPresenterConfig final
{
public:
    using CompanyNameGetter = std::function<void(AppsContainer::NameCompletion completion)>;
    using NotarizationGetter = std::function<void(AppsContainer::NotarizationCompletion completion)>;

    AppGeneralInfoPresenterConfig(QString title, QString description, QString size, CompanyNameGetter getCompanyName,
                                  NotarizationGetter getNotarizationState, std::shared_ptr<AppPermissionsInfo> permissions,
                                  QString count, std::optional<QImage> iconImage, bool isGroupApp);
    /// Nothing selected: empty texts, callbacks that answer none at once.
    [[nodiscard]] static std::shared_ptr<const AppGeneralInfoPresenterConfig> empty();
    /// From an application item or group.
    [[nodiscard]] static std::shared_ptr<const AppGeneralInfoPresenterConfig> fromItem(const AppsContainerPtr &item);

    const QString title;
    const QString description;
    const QString size;
    const CompanyNameGetter getCompanyName;
    const NotarizationGetter getNotarizationState;
    const std::shared_ptr<AppPermissionsInfo> permissions;
    const QString count;
    const std::optional<QImage> iconImage;
    const bool isGroupApp;
};
using AppGeneralInfoPresenterConfigPtr = std::shared_ptr<const AppGeneralInfoPresenterConfig>;

/// The header's view as the presenter drives it (made by the details screens by name).
class AppGeneralInfoView
{
public:
    virtual ~AppGeneralInfoView() = default;
    [[nodiscard]] virtual QWidget *view() = 0;
    virtual void configure(const AppGeneralInfoPresenterConfigPtr &config) = 0;
    virtual void setExpertModeSwitchOn(bool on, bool animated) = 0;
    /// Called when the user clicks the header's expert-mode switch.
    virtual void setSwitchExpertModeBlock(std::function<void()> block) = 0;
};

/// Owns the header's view, hands it configurations and keeps its switch in step with the
/// process-wide expert mode.
class AppGeneralInfoPresenterImpl final : public AppsRemoveModeManagerListener,
                                          public std::enable_shared_from_this<AppGeneralInfoPresenterImpl>
{
public:
    [[nodiscard]] static std::shared_ptr<AppGeneralInfoPresenterImpl> make(std::unique_ptr<AppGeneralInfoView> vc);
    ~AppGeneralInfoPresenterImpl() override;

    [[nodiscard]] QWidget *view() { return m_vc->view(); }
    void configure(const AppGeneralInfoPresenterConfigPtr &config) { m_vc->configure(config); }
    void switchExpertMode();

    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) override;
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &) override {}

private:
    explicit AppGeneralInfoPresenterImpl(std::unique_ptr<AppGeneralInfoView> vc);

    std::unique_ptr<AppGeneralInfoView> m_vc;
    std::shared_ptr<AppsRemoveModeManager> m_manager;
};

} // namespace purgo
