#pragma once

#include "toolkit/ui-kit/views/TrackingAreaViews.h"
#include "screens/helper/blocks/HelperBlockPresenter.h"
#include "screens/helper/blocks/ListConfigurator.h"
#include "engine/helper/startup/HelperStartupItemController.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class ColoredView;
class ImageView;
class LoginItemPopover;
class PGProgressIndicator;
class TQSwitch;
class TQTextField;
} // namespace purgo

namespace purgo::helper {

class StartupProgramCellView;

/// The list configurator as a startup row sees it.
class StartupProgramCellViewListener
{
public:
    /// A switch of a login item inside an application, waiting for its result.
    struct LoginItemChangesInfo
    {
        bool previousState = false;
        std::optional<int> previousRow;
        std::shared_ptr<extensions::StartupItemController> item;
    };

    virtual ~StartupProgramCellViewListener() = default;
    [[nodiscard]] virtual const std::vector<HelperStartupItemControllerPtr> &rowItems() const = 0;
    virtual void setInfoForPopover(std::optional<LoginItemChangesInfo> info) = 0;
};

/// What the startup list asks of the system; every default is complete.
struct HelperStartupListServices
{
    /// Whether the system is macOS 13 or later (default: the running system's version).
    std::function<bool()> isVentura;
    /// Shows the login-item popover (default: `LoginItemPopover::showLoginItemPopover`).
    std::function<std::shared_ptr<LoginItemPopover>(QWidget *view, bool hideAnchor, bool wasEnabled, const QRectF &rect)> showPopover;
};

/// A row of the startup-programs list: the item's icon and name, the new mark, the switch and a
/// spinning indicator while the item is switched. Listens to its controller; the controller's
/// notices reach it on the main queue.
class StartupProgramCellView final : public PGTableCellViewWithTrackingArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupProgramCellView)

public:
    explicit StartupProgramCellView(const HelperStartupListServices &services, QWidget *parent = nullptr);
    ~StartupProgramCellView() override;

    void awakeFromNib() override;
    void configure(const HelperStartupItemControllerPtr &item);
    /// The mark, the switch and the indicator in line with the controller.
    void updateState();
    /// The switch's action.
    void onStateChanged();

    void setListener(const std::weak_ptr<StartupProgramCellViewListener> &listener) { m_listener = listener; }
    [[nodiscard]] HelperStartupItemControllerPtr item() const { return m_item.lock(); }
    [[nodiscard]] ImageView *iconImgView() const { return m_iconImgView; }
    [[nodiscard]] TQTextField *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] TQSwitch *switcher() const { return m_switcher; }
    [[nodiscard]] PGProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] ColoredView *newBadgeView() const { return m_newBadgeView; }
    [[nodiscard]] bool titleLeadingToProgressIndicatorConstraintIsActive() const { return m_titleLeadingActive; }

    void layoutView() override;

protected:
    void mouseOverStateDidChange() override;

private:
    class Relay;
    void setItem(const HelperStartupItemControllerPtr &item);

    HelperStartupListServices m_services;
    std::weak_ptr<StartupProgramCellViewListener> m_listener;
    ImageView *m_iconImgView;
    TQTextField *m_titleLabel;
    TQSwitch *m_switcher;
    PGProgressIndicator *m_progressIndicator;
    ColoredView *m_newBadgeView;
    bool m_titleLeadingActive = false;
    std::weak_ptr<HelperStartupItemController> m_item;
    std::shared_ptr<Relay> m_relay;
    bool m_awoken = false;
};

/// The startup-programs list: one row per switchable item. On macOS 13 and later, once a login
/// item inside an application was switched and the switch took effect, a popover at the right
/// end of its row explains what the switch means at the next start.
class HelperStartupListConfigurator final : public BaseBlockListConfigurator<HelperStartupItemController>,
                                            public StartupProgramCellViewListener,
                                            public extensions::StartupItemControllerListener,
                                            public std::enable_shared_from_this<HelperStartupListConfigurator>
{
public:
    explicit HelperStartupListConfigurator(HelperStartupListServices services = {});
    ~HelperStartupListConfigurator() override;

    [[nodiscard]] QWidget *viewForRow(QTableView *tableView, int row) override;

    [[nodiscard]] const std::vector<HelperStartupItemControllerPtr> &rowItems() const override { return items(); }
    void setInfoForPopover(std::optional<LoginItemChangesInfo> info) override;
    [[nodiscard]] const std::optional<LoginItemChangesInfo> &infoForPopover() const { return m_infoForPopover; }
    [[nodiscard]] const std::shared_ptr<LoginItemPopover> &popover() const { return m_popover; }

    void startupItemControllerStateDidChange(extensions::StartupItemController &controller) override;
    void showLoginItemPopoverIfNeeded();
    [[nodiscard]] const HelperStartupListServices &services() const { return m_services; }

private:
    HelperStartupListServices m_services;
    std::optional<LoginItemChangesInfo> m_infoForPopover;
    std::shared_ptr<LoginItemPopover> m_popover;
};

/// The startup-programs block: "… Active", the list with switches and the new marks. Its launch
/// control opens the main application at its startup-programs screen.
class HelperStartupItemsBlockPresenter final : public HelperDefaultBlockPresenterImpl
{
public:
    static constexpr quint64 startupSection = 3;

    [[nodiscard]] static std::shared_ptr<HelperStartupItemsBlockPresenter> make(HelperStartupListServices services = {});
    explicit HelperStartupItemsBlockPresenter(std::shared_ptr<HelperStartupListConfigurator> configurator);

    void infoDidChange() override;
    void launchAction();
    /// The feature's text for a number of active items.
    [[nodiscard]] static QString activeText(qint64 countOfActive);
    [[nodiscard]] const std::shared_ptr<HelperStartupListConfigurator> &configurator() const { return m_configurator; }

protected:
    void installLaunchAction() override;

private:
    std::shared_ptr<HelperStartupListConfigurator> m_configurator;
};

} // namespace purgo::helper
