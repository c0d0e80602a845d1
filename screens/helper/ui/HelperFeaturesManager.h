#pragma once

#include "screens/helper/blocks/HelperFeatureBlock.h"
#include "engine/helper/model/HelperModel.h"
#include "engine/helper/model/PGTimer.h"
#include "screens/helper/ui/HelperWCDelegate.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo::helper {

class HelperApplicationsFeatureBlockPresenter;
class HelperPresenter;

/// The status item as the features manager drives it (the application delegate).
class StatusItemHandler
{
public:
    virtual ~StatusItemHandler() = default;
    virtual void updateStatusItem(qint64 badgeCount, const std::optional<QString> &toolTip) = 0;
};

/// The badge last computed for the status item.
struct BadgeState
{
    qint64 count = 0;
    std::optional<QString> toolTip;
    friend bool operator==(const BadgeState &, const BadgeState &) = default;
};

/// Makes the block of a feature, configured with the model.
class FeaturesBlocksFactory
{
public:
    virtual ~FeaturesBlocksFactory() = default;
    [[nodiscard]] virtual HelperFeatureBlockPtr makeBlock(HelperFeature feature) const = 0;
};

/// The three presenters: startup programs, updates, unused applications.
class FeaturesBlocksFactoryImpl final : public FeaturesBlocksFactory
{
public:
    explicit FeaturesBlocksFactoryImpl(HelperAppModelPtr appModel) : m_appModel(std::move(appModel)) {}
    [[nodiscard]] HelperFeatureBlockPtr makeBlock(HelperFeature feature) const override;

private:
    HelperAppModelPtr m_appModel;
};

/// What the features manager asks of the rest of the helper; every default is complete.
struct HelperFeaturesManagerEnvironment
{
    /// Default: the three presenters over the model.
    std::shared_ptr<FeaturesBlocksFactory> blocksFactory;
    /// Default: a new applications header.
    std::shared_ptr<HelperApplicationsFeatureBlockPresenter> headerPresenter;
    /// The settings (default: `HelperSettings`).
    std::function<bool()> workInTestMode;
    std::function<bool()> allowShowNewStartupItemsBadge;
    std::function<bool()> allowShowNewUpdatesBadge;
    /// Applies the appearance again (default: the shared appearance manager's).
    std::function<void()> applyAppearance;
    /// Observes the distributed appearance notification (default: the session bus).
    bool observeAppearance = true;
};

/// The centre of the helper: makes one block per feature and places the blocks in the helper
/// window, decides when the model scans and turns the blocks' new items into the status item's
/// badge and tool tip.
///
/// Scans: after launch the three features are scanned one after another, each 300 s (5 s in
/// test mode) after the previous one finished; a silent full rescan comes every 1800 s (30 s in
/// test mode), counted again from every closing of the window; opening the window rescans at
/// once unless the last attempt was less than 10 s before; the menu's Rescan rescans. A full
/// rescan is dropped while one runs; the model reports a scanner that never finishes as done
/// after its limit, so the rescans come back.
///
/// Delays run on the main queue's clock; the test-mode switch is read each time a delay or the
/// timer is made. Main thread only.
class HelperFeaturesManager final : public HelperWCDelegate,
                                    public HelperFeatureBlockDelegate,
                                    public HelperAppModelObserver,
                                    public std::enable_shared_from_this<HelperFeaturesManager>
{
    struct Private
    {
    };

public:
    static constexpr qint64 delayedScanMs = 300'000;
    static constexpr qint64 testModeDelayedScanMs = 5'000;
    static constexpr double rescanIntervalSeconds = 1800;
    static constexpr double testModeRescanIntervalSeconds = 30;
    static constexpr double intervalBetweenUpdatesSeconds = 10.0;

    using Environment = HelperFeaturesManagerEnvironment;

    [[nodiscard]] static std::shared_ptr<HelperFeaturesManager> make(HelperAppModelPtr appModel, const QList<HelperFeature> &features,
                                                                     std::weak_ptr<HelperPresenter> presenter,
                                                                     std::weak_ptr<StatusItemHandler> statusItemHandler,
                                                                     Environment environment = {});
    HelperFeaturesManager(Private, HelperAppModelPtr appModel, std::weak_ptr<HelperPresenter> presenter,
                          std::weak_ptr<StatusItemHandler> statusItemHandler, Environment environment);
    ~HelperFeaturesManager() override;

    /// The delayed first scans, the rescan timer and the first badge; once.
    void configureScans();

    // HelperWCDelegate
    void rescan() override { fullRescan(false); }
    [[nodiscard]] bool isFullRescanning() const override { return m_isFullRescanning; }
    // HelperFeatureBlockDelegate
    void newItemsCountDidChange() override;
    [[nodiscard]] const Blocks &featuresBlocks() const override { return m_featuresBlocks; }
    // HelperAppModelObserver
    void featureScanDidFinish(HelperFeature feature) override;
    void scanDidFinish(const QList<HelperFeature> &features) override;

    void windowWasOpened();
    void windowWasClosed();
    void mainAppearanceWasUpdated();

    /// The badge for the window: 0 while it shows, else the counting blocks' new items.
    [[nodiscard]] BadgeState computeBadge();
    [[nodiscard]] const BadgeState &badgeState() const { return m_badgeState; }
    void setBadgeState(const BadgeState &state);

    [[nodiscard]] const std::optional<QDateTime> &lastAttemptToScanDate() const { return m_lastAttemptToScanDate; }
    [[nodiscard]] const QList<HelperFeature> &featuresForDelayedScan() const { return m_featuresForDelayedScan; }
    [[nodiscard]] const PGTimerPtr &timer() const { return m_timer; }
    [[nodiscard]] const std::shared_ptr<HelperApplicationsFeatureBlockPresenter> &headerPresenter() const { return m_headerPresenter; }

private:
    void addBlock(HelperFeature feature);
    void scheduleDelayedScan();
    void runDelayedStep();
    void restartTimer();
    void fullRescan(bool silent);
    void updateBadgeIfPossible();
    [[nodiscard]] QWidget *window() const;
    [[nodiscard]] QDateTime now() const;

    Environment m_env;
    std::weak_ptr<HelperPresenter> m_helperWCPresenter;
    Blocks m_featuresBlocks;
    std::shared_ptr<HelperApplicationsFeatureBlockPresenter> m_headerPresenter;
    HelperAppModelPtr m_appModel;
    std::optional<QDateTime> m_lastAttemptToScanDate;
    std::weak_ptr<StatusItemHandler> m_statusItemHandler;
    BadgeState m_badgeState;
    PGTimerPtr m_timer;
    bool m_isScanWasConfigired = false;
    QList<HelperFeature> m_featuresForDelayedScan;
    bool m_isFullRescanning = false;
    platform::ObserverToken m_openedObserver;
    platform::ObserverToken m_closedObserver;
    platform::ObserverToken m_appearanceObserver;
};
using HelperFeaturesManagerPtr = std::shared_ptr<HelperFeaturesManager>;

} // namespace purgo::helper
