#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace purgo {

class AIAppAppInfoConfig;
class AppPermissionsInfo;

/// Dates as the file-information view shows them: the locale's short date and short time, in the
/// local time zone.
class ShortDateTimeFormatter final
{
public:
    explicit ShortDateTimeFormatter(QLocale locale = QLocale::system()) : m_locale(std::move(locale)) {}
    [[nodiscard]] QString stringFromDate(const QDateTime &date) const;
    [[nodiscard]] const QLocale &locale() const { return m_locale; }

private:
    QLocale m_locale;
};

/// The "General" part of the file-information view, texts ready for display.
struct AppFileGeneralInfoPresenterConfig
{
    QString version;
    QString modifiedDate;
    QString lastOpenedDate;
    QString createdDate;

    friend bool operator==(const AppFileGeneralInfoPresenterConfig &, const AppFileGeneralInfoPresenterConfig &) = default;
};

/// Everything the file-information view shows of one application or group.
struct AppFileInfoPresenterConfig
{
    AppFileGeneralInfoPresenterConfig generalInfoConfig;
    /// The item's privacy permissions; null: none.
    std::shared_ptr<AppPermissionsInfo> permissionsInfoConfig;
    /// The summary section's source; compared by identity.
    std::shared_ptr<const AIAppAppInfoConfig> aiAppInfoConfig;
    /// The item's `containerType`: 0 a single application, other values groups.
    std::int64_t appType = 0;
};

/// The file-information view's controller as its presenter drives it.
class AppFileInfoViewController
{
public:
    virtual ~AppFileInfoViewController() = default;
    [[nodiscard]] virtual QWidget *view() = 0;
    /// Stores the configuration and redisplays the view.
    virtual void setConfig(const AppFileInfoPresenterConfig &config) = 0;
};

/// Makes the file-information view's controller and its configurations. The right pane's
/// file-information view implements it; the start-up wiring installs it with `setShared`.
class AppFileInfoViewControllerFactory
{
public:
    virtual ~AppFileInfoViewControllerFactory() = default;

    /// A new controller with its view loaded; null when none can be made.
    [[nodiscard]] virtual std::unique_ptr<AppFileInfoViewController> makeViewController() = 0;
    /// The "General" part of an item, its dates written with `formatter`.
    [[nodiscard]] virtual AppFileGeneralInfoPresenterConfig makeGeneralInfoConfig(const AppsContainer &item,
                                                                                  const ShortDateTimeFormatter &formatter) const = 0;
    /// The whole configuration of an item: `makeGeneralInfoConfig`, the permissions of its
    /// permissions item (none without one), the summary source made for it, its container type.
    [[nodiscard]] virtual AppFileInfoPresenterConfig makeFileInfoConfig(const AppsContainerPtr &item,
                                                                        const ShortDateTimeFormatter &formatter) const;

    /// The installed factory, or null.
    [[nodiscard]] static std::shared_ptr<AppFileInfoViewControllerFactory> shared();
    /// Installs the factory (null: none).
    static void setShared(std::shared_ptr<AppFileInfoViewControllerFactory> factory);
};

/// Shows one application's file information (the quick-remove view keeps one).
class AppFileInfoPresenter
{
public:
    virtual ~AppFileInfoPresenter() = default;
    /// The view to place; null when the presenter has no controller.
    [[nodiscard]] virtual QWidget *view() = 0;
    /// Shows `item`; nothing for none.
    virtual void showItem(const AppsContainerPtr &item) = 0;
};

/// The presenter of the file-information view: makes the view's controller (with its view) at
/// once through the factory and hands it the configuration of every item shown, dates in short
/// date and time style. Without a factory it has no view and shows nothing (logged once).
///
/// Main thread only.
class AppFileInfoPresenterImpl final : public AppFileInfoPresenter
{
public:
    /// With the installed factory.
    AppFileInfoPresenterImpl();
    explicit AppFileInfoPresenterImpl(std::shared_ptr<AppFileInfoViewControllerFactory> factory);
    ~AppFileInfoPresenterImpl() override;

    [[nodiscard]] QWidget *view() override;
    void showItem(const AppsContainerPtr &item) override;

    [[nodiscard]] AppFileInfoViewController *vc() const { return m_vc.get(); }
    [[nodiscard]] const ShortDateTimeFormatter &dateForamtter() const { return m_dateForamtter; }

private:
    std::shared_ptr<AppFileInfoViewControllerFactory> m_factory;
    std::unique_ptr<AppFileInfoViewController> m_vc;
    ShortDateTimeFormatter m_dateForamtter;
};

} // namespace purgo
