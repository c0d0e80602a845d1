#pragma once

#include "engine/updates-core/UpdaterItem.h"
#include "engine/updates-core/UpdaterTypes.h"

#include "engine/removal-engine/ReviewDisplayItems.h"

#include <QtCore/QString>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// The progress of one update in a running update job.
struct UpdateAppDisplayProgress
{
    enum class Kind {
        updating,     ///< the performer runs; `progress` (0 to 1) of its work is done
        updateFailed, ///< `error`, which may be absent
        none,         ///< not (or no longer) part of a running job
        waiting,      ///< queued, not started yet
        updated,      ///< installed
    };

    Kind kind = Kind::none;
    double progress = 0.0;
    std::optional<UpdaterError> error;

    [[nodiscard]] static UpdateAppDisplayProgress none() { return {}; }
    [[nodiscard]] static UpdateAppDisplayProgress waiting() { return {Kind::waiting, 0.0, std::nullopt}; }
    [[nodiscard]] static UpdateAppDisplayProgress updating(double progress) { return {Kind::updating, progress, std::nullopt}; }
    [[nodiscard]] static UpdateAppDisplayProgress updated() { return {Kind::updated, 0.0, std::nullopt}; }
    [[nodiscard]] static UpdateAppDisplayProgress updateFailed(std::optional<UpdaterError> error)
    {
        return {Kind::updateFailed, 0.0, std::move(error)};
    }

    friend bool operator==(const UpdateAppDisplayProgress &, const UpdateAppDisplayProgress &) = default;
};

class UpdateAppDisplayItem;

/// The row that shows an update; told on the main thread after every change of its state.
class UpdateAppDisplayItemListener
{
public:
    virtual ~UpdateAppDisplayItemListener() = default;
    virtual void onUpdateStateChanged(const std::shared_ptr<UpdateAppDisplayItem> &item) = 0;
};

/// The review and progress window's row of one update (display kind 4). It keeps the values the
/// window shows and the update's progress: a successful update shows as a removed row, a failed
/// one with an error as a row with that error.
///
/// The state is set by the update job from its queue or the main thread; the state, the row's
/// error and its removed mark change together under one lock. The listener is told asynchronously
/// on the main thread and reads the newest state.
///
///     auto row = UpdateAppDisplayItem::initWithUpdateItem(update);
///     row->setState(UpdateAppDisplayProgress::updating(0.5));
class UpdateAppDisplayItem final : public ReviewDisplayItem
{
public:
    /// The only way to make one; takes the update's icon, name and size.
    [[nodiscard]] static std::shared_ptr<UpdateAppDisplayItem> initWithUpdateItem(const UpdaterItemPtr &updateItem);
    /// For `ReviewDisplayItem::create`; use `initWithUpdateItem`.
    explicit UpdateAppDisplayItem(UpdaterItemPtr updateItem);

    [[nodiscard]] const UpdaterItemPtr &updateItem() const { return m_updateItem; }
    [[nodiscard]] QString path() const;
    /// The offered version or build, as the version change shows it.
    [[nodiscard]] QString targetVersionText() const;

    [[nodiscard]] UpdateAppDisplayProgress state() const;
    /// Sets the state, the row's error (the failure's, when it has one) and its removed mark
    /// (exactly when updated), then tells the listener on the main thread.
    void setState(const UpdateAppDisplayProgress &state);

    /// State, error and mark read together.
    struct Snapshot
    {
        UpdateAppDisplayProgress state;
        std::optional<platform::Error> removeError;
        bool isMarkedAsRemoved = false;
    };
    [[nodiscard]] Snapshot snapshot() const;

    [[nodiscard]] std::shared_ptr<UpdateAppDisplayItemListener> listener() const;
    void setListener(const std::weak_ptr<UpdateAppDisplayItemListener> &listener);

    // ReviewDisplayItem
    [[nodiscard]] QString getCachedIcon() const override;
    [[nodiscard]] std::optional<QString> getCachedName() const override;
    [[nodiscard]] quint64 getCachedSize() const override;
    /// Empty until `updateCachedSize` filled it.
    [[nodiscard]] QString getCachedDisplaySize() const override;
    /// Fills the size and its text once, from the update's size (at most 2^63 - 1 bytes).
    void updateCachedSize() override;
    /// An update has no files to remove.
    void enumerateRemovePairs(const RemovePairBlock &block) override;
    [[nodiscard]] bool isCanRemove() const override { return true; }

    static constexpr quint64 MaxCachedSize = quint64(std::numeric_limits<qint64>::max());

private:
    const UpdaterItemPtr m_updateItem;
    mutable std::mutex m_lock; // state, error and mark; the cached values; the listener
    UpdateAppDisplayProgress m_state;
    std::weak_ptr<UpdateAppDisplayItemListener> m_listener;
    QString m_cachedIcon;
    QString m_cachedName;
    quint64 m_cachedSize = 0;
    std::optional<QString> m_cachedDisplaySize;
};

} // namespace purgo
