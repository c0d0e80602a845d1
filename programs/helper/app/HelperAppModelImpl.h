#pragma once

#include "engine/helper/model/HelperModel.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <functional>
#include <memory>

namespace purgo::helper {

/// The helper's model: one scanner per feature (made by the factory when the model is made) and
/// the serial queue "Helper.ScanWaitingQueue", on which every request waits until the scanners it
/// started have finished, so that at most one request is in progress. Inside one request of
/// `scanFeatures` the scanners run side by side; the listener hears `featureScanDidFinish` for
/// each in the order they finish, then `scanDidFinish` with the features as given. A request for
/// the updates feature first starts a new Homebrew scan.
///
/// A request waits at most `scanWaitLimitMs` (30 minutes, the rescan interval) of the clock: a
/// scanner that has not called back by then is logged, its feature is reported as finished and
/// the queue goes on; its completion, should it still come, is ignored.
///
///     auto model = HelperAppModelImpl::make();
///     model->setListener(featuresManager);
///     model->scanFeatures(allHelperFeatures(), true);
class HelperAppModelImpl final : public HelperAppModel, public std::enable_shared_from_this<HelperAppModelImpl>
{
    struct Private
    {
    };

public:
    static inline const QString scanWaitingQueueLabel = QStringLiteral("Helper.ScanWaitingQueue");
    static constexpr qint64 defaultScanWaitLimitMs = 30LL * 60 * 1000;

    /// What the model asks of the rest of the helper; every default is complete.
    struct Environment
    {
        /// Default: a `HelperModelScannerFactoryImpl` with its own defaults.
        std::shared_ptr<HelperModelScannerFactory> scannersFactory;
        /// Starts a new scan of the Homebrew casks (default: the shared Homebrew manager's).
        std::function<void()> startHomebrewScan;
        /// The clock of the wait limit (default: the default clock at creation).
        platform::ClockPtr clock;
        qint64 scanWaitLimitMs = defaultScanWaitLimitMs;
    };

    [[nodiscard]] static std::shared_ptr<HelperAppModelImpl> make();
    [[nodiscard]] static std::shared_ptr<HelperAppModelImpl> make(Environment environment);
    HelperAppModelImpl(Private, Environment environment);

    void setListener(const std::weak_ptr<HelperAppModelObserver> &listener) override;
    [[nodiscard]] std::shared_ptr<HelperAppModelObserver> listener() const override;
    void scanFeature(HelperFeature feature, bool silent, std::function<void()> completion) override;
    void scanFeatures(const QList<HelperFeature> &features, bool silent) override;
    [[nodiscard]] const Scanners &scanners() const override { return m_scanners; }
    void stop() override;

private:
    struct Request;
    [[nodiscard]] bool isStopped() const;
    /// Starts the scanners of `features` and waits for them within the limit; `onFinished` is told
    /// (on the waiting queue) of every feature as it finishes, in finishing order, late ones last.
    void runRequest(const QList<HelperFeature> &features, bool silent,
                    const std::function<void(HelperFeature)> &onFinished);

    Environment m_env;
    platform::SerialQueue m_scanWaitingQueue;
    Scanners m_scanners;
    mutable std::mutex m_lock;
    std::weak_ptr<HelperAppModelObserver> m_listener; // guarded by m_lock
    std::shared_ptr<Request> m_waiting;               // guarded by m_lock: the request that waits for its scanners
    bool m_stopped = false;                           // guarded by m_lock
};

} // namespace purgo::helper
