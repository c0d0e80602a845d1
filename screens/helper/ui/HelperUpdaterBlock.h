#pragma once

#include "screens/helper/blocks/HelperBlockPresenter.h"
#include "screens/helper/blocks/HelperCells.h"
#include "screens/helper/blocks/ListConfigurator.h"
#include "engine/helper/updates/HelperUpdaterScanner.h"

#include <functional>
#include <memory>
#include <vector>

namespace purgo {
class NetworkMonitor;
}

namespace purgo::helper {

/// What the updates block asks of the rest of the helper; every default is complete.
struct HelperUpdatesBlockServices
{
    /// Hands updates to the main application (default: the shared notifications manager).
    std::function<void(const QList<UpdaterItemPtr> &updates)> handOver;
    /// Whether the internet can be reached (default: the shared network monitor).
    std::function<bool()> isReachable;
};

/// The updates list: one row per update with an "Update" button. An update the main
/// application can install is handed to it; any other is opened the manual way.
class UpdaterListConfigurator final : public BaseBlockListConfigurator<HelperUpdateItem>,
                                      public CellViewWithActionButtonListener,
                                      public std::enable_shared_from_this<UpdaterListConfigurator>
{
public:
    explicit UpdaterListConfigurator(HelperUpdatesBlockServices services = {});

    [[nodiscard]] QWidget *viewForRow(QTableView *tableView, int row) override;
    bool cellDidRequestAction(CellViewWithActionButton &cell) override;

    /// The main program's section of its Updates screen.
    static constexpr quint64 updatesScreenSection = 4;

    /// Hands the installable updates of `items` over in one message; with none, opens the main
    /// program at its Updates screen.
    void updateAll(const std::vector<HelperUpdateItemPtr> &items) const;
    /// The row's content for an update.
    [[nodiscard]] static CellViewWithActionButton::Content contentFor(const HelperUpdateItem &item);
    [[nodiscard]] const HelperUpdatesBlockServices &services() const { return m_services; }

private:
    void rowAction(const HelperUpdateItemPtr &item, QPointer<CellViewWithActionButton> cell);

    HelperUpdatesBlockServices m_services;
};

/// The updates block: "%d Apps", "No Apps" or "No Internet", "Update All" and the list. Its
/// launch control does what "Update All" does while the list has items, and otherwise opens the
/// main application at its applications screen.
class HelperUpdaterBlockPresenter final : public HelperDefaultBlockPresenterImpl
{
public:
    static constexpr quint64 updatesSection = 0;

    [[nodiscard]] static std::shared_ptr<HelperUpdaterBlockPresenter> make(HelperUpdatesBlockServices services = {});
    explicit HelperUpdaterBlockPresenter(std::shared_ptr<UpdaterListConfigurator> configurator);

    void infoDidChange() override;
    void launchAction();
    [[nodiscard]] const std::shared_ptr<UpdaterListConfigurator> &configurator() const { return m_configurator; }

protected:
    void installLaunchAction() override;

private:
    std::shared_ptr<UpdaterListConfigurator> m_configurator;
};

} // namespace purgo::helper
