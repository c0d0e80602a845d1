#pragma once

#include "engine/updates-core/UpdaterItem.h"
#include "engine/updates-core/UpdaterTypes.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// What a performer reports while it installs an update.
struct UpdatePerformerEvent
{
    enum class Kind {
        progress,            ///< `progress` (0 to 1) of the work is done
        successfullyUpdated, ///< installed; `text` is the new version as the performer tells it
        failed,              ///< `error`, or none when the performer knows no reason
        started,
    };

    Kind kind = Kind::started;
    double progress = 0.0;
    QString text;
    std::optional<UpdaterError> error;

    [[nodiscard]] static UpdatePerformerEvent started() { return {}; }
    [[nodiscard]] static UpdatePerformerEvent progressed(double part) { return {Kind::progress, part, {}, std::nullopt}; }
    [[nodiscard]] static UpdatePerformerEvent successfullyUpdated(const QString &version)
    {
        return {Kind::successfullyUpdated, 0.0, version, std::nullopt};
    }
    [[nodiscard]] static UpdatePerformerEvent failed(std::optional<UpdaterError> error)
    {
        return {Kind::failed, 0.0, {}, std::move(error)};
    }

    friend bool operator==(const UpdatePerformerEvent &, const UpdatePerformerEvent &) = default;
};

/// Installs one update: started once with `update`, it reports `started`, `progress` and one
/// final event (`successfullyUpdated` or `failed`) to the completion; `stop` may come at any time.
class UpdatePerformer
{
public:
    using Completion = std::function<void(const UpdatePerformerEvent &event)>;

    virtual ~UpdatePerformer() = default;
    [[nodiscard]] virtual UpdaterItemPtr item() const = 0;
    virtual void update(Completion completion) = 0;
    virtual void stop() = 0;
};
using UpdatePerformerPtr = std::shared_ptr<UpdatePerformer>;

/// What every performer shares. Before the work it checks that the application is still there and
/// not already at the offered version; every reported event is written to the update log and
/// delivered to the completion in order, on the performer's own serial queue
/// ("UpdatePerformer.notifications"), never on the reporting thread.
///
/// A performer overrides `start` (its work, on the thread that called `update`), `stop`, and may
/// extend `report`; it reports only through `report`, from any thread.
class BaseUpdatePerformer : public UpdatePerformer
{
public:
    BaseUpdatePerformer(UpdaterItemPtr item, std::shared_ptr<UpdateProcessLogger> logger);
    ~BaseUpdatePerformer() override;
    BaseUpdatePerformer(const BaseUpdatePerformer &) = delete;
    BaseUpdatePerformer &operator=(const BaseUpdatePerformer &) = delete;

    [[nodiscard]] UpdaterItemPtr item() const override { return m_item; }
    /// Stores the completion (replacing an earlier one), then: no bundle at the update's path or
    /// no readable version reports `failed` with `applicationNoLongerExist`; the offered build
    /// (when the update has one, else the offered version) equal to the installed one reports
    /// `successfullyUpdated` with the offered version; otherwise hands the bundle to `start`.
    void update(Completion completion) final;
    void stop() override {}
    /// Logs the event (`progress` is not logged), then calls the completion; asynchronously, on
    /// the performer's queue. A `successfullyUpdated` whose application, read from the disk now,
    /// still states a lower build (or, without an offered build, a lower version) than offered is
    /// reported as `failed` with `updateError`, its error naming the version the application states.
    virtual void report(const UpdatePerformerEvent &event);
    /// After an install: when the application at `at` still has a lower build (or, without an
    /// offered build, a lower version) than offered, prints one line and records the offered
    /// version so that later scans do not offer it again (the report then says the update failed).
    virtual void checkInstalledVersion(const QUrl &at);
    /// The version of the application at `path` when it is lower than what `item` offers; nothing
    /// when it is not, or when no version can be read there.
    [[nodiscard]] static std::optional<AppVersion> installedBelowOffer(const UpdaterItem &item, const QString &path);

    [[nodiscard]] const std::shared_ptr<UpdateProcessLogger> &logger() const { return m_logger; }
    /// The installed application's bundle while someone holds it.
    [[nodiscard]] platform::BundlePtr bundle() const;

    /// The line `checkInstalledVersion` prints (without the line end).
    [[nodiscard]] static QString wrongVersionLine(const UpdaterItem &item, const AppVersion &installed);

protected:
    /// The performer's work; the base does nothing.
    virtual void start(const platform::BundlePtr &bundle);

private:
    struct Delivery
    {
        std::mutex lock;
        Completion completion;
    };

    const UpdaterItemPtr m_item;
    const std::shared_ptr<UpdateProcessLogger> m_logger;
    const platform::SerialQueue m_queue{QStringLiteral("UpdatePerformer.notifications")};
    const std::shared_ptr<Delivery> m_delivery = std::make_shared<Delivery>();
    mutable std::mutex m_bundleLock;
    std::weak_ptr<platform::Bundle> m_bundle;
};

/// The performer kinds; the installers register one maker each.
enum class UpdatePerformerKind { appStore, sparkle, custom, homebrew };

/// Makes the performer for an update's source: TestFlight, App Store and iOS updates go to the App
/// Store performer; appcast updates to the appcast performer; Electron, Squirrel and custom ones
/// to the download installer; Homebrew casks to the Homebrew performer.
class UpdatePerformerFactory final
{
public:
    using Maker = std::function<UpdatePerformerPtr(const UpdaterItemPtr &item, const std::shared_ptr<UpdateProcessLogger> &logger)>;

    UpdatePerformerFactory() = delete;

    [[nodiscard]] static UpdatePerformerKind performerKind(UpdaterItemType type);
    /// Installs the maker of a kind (start-up wiring, tests); an empty maker removes it.
    static void registerMaker(UpdatePerformerKind kind, Maker maker);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasMaker(UpdatePerformerKind kind);
    /// A new performer, or null (logged) when no maker of its kind is registered.
    [[nodiscard]] static UpdatePerformerPtr makePerformer(const UpdaterItemPtr &item,
                                                          const std::shared_ptr<UpdateProcessLogger> &logger);
};

} // namespace purgo
