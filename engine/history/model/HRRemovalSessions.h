#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <memory>
#include <mutex>

/// The history's model of logged removals: one session per removal-log file, holding one file
/// item per file the removal moved to the Trash (with its restoration status) and then the
/// records of the log's custom actions.
///
///     auto item = std::make_shared<HRRemovalLogImpl>(destURL, sourceURL, size);
///     item->setListener(viewModel);                     // held weakly
///     item->updateStatus(HRRemovalLogStatus::restored()); // tells the view model
///
/// Statuses are changed on background queues (reading, restoring) and read on the main thread;
/// an item's status and listener are guarded by a lock of the item, and the listener is called
/// outside it, on the thread that changed the status.
namespace purgo {

class HRLogItem;
using HRLogItemPtr = std::shared_ptr<HRLogItem>;

/// Told when an item's status changed.
class HRLogItemListener
{
public:
    virtual ~HRLogItemListener() = default;
    /// Called on the thread that changed the status.
    virtual void logItemDidChangeStatus(const HRLogItemPtr &item) = 0;
};
using HRLogItemListenerPtr = std::shared_ptr<HRLogItemListener>;

/// An item of a session: a file item or a custom-action record. Keeps its listener weakly.
class HRLogItem : public std::enable_shared_from_this<HRLogItem>
{
public:
    virtual ~HRLogItem() = default;
    HRLogItem(const HRLogItem &) = delete;
    HRLogItem &operator=(const HRLogItem &) = delete;

    /// Null when none was set or it is gone.
    [[nodiscard]] HRLogItemListenerPtr listener() const;
    void setListener(const std::weak_ptr<HRLogItemListener> &listener);

protected:
    HRLogItem() = default;
    /// Calls the listener, when there is one, with this item.
    void notifyListener();
    mutable std::mutex m_itemLock;

private:
    std::weak_ptr<HRLogItemListener> m_listener;
};

/// Why a file cannot be restored.
enum class HRRestorationNotAvailableReason : std::uint8_t {
    undefined,
    destinationUsed,
    destinationNotExists,
    sourceNotAvailable,
    sourceHasIncorrectSize,
    permissionDenied,
};

/// Why a restore attempt failed.
/// Why a restore ended with an error: `listNotUpdated`, the file is back but a document that held
/// it (a browser's add-on list, the Dock) could not take it back; `serviceStillOff`, the file is
/// back but the background service it starts (a launch job, a login item) is still switched off.
enum class HRRemovalLogStatusError : std::uint8_t { undefined, permissionDenied, listNotUpdated, serviceStillOff };

/// The restoration status of a file item, with the reason or error of the two cases that carry
/// one. Equal when case and carried value are equal.
class HRRemovalLogStatus final
{
public:
    enum class Case : std::uint8_t {
        undefined,
        canBeRestored,
        restored,
        restorationNotAvailable,
        restorationCompletedWithError,
        customStatus,
    };

    HRRemovalLogStatus() = default;
    [[nodiscard]] static HRRemovalLogStatus undefined() { return {}; }
    [[nodiscard]] static HRRemovalLogStatus canBeRestored() { return HRRemovalLogStatus(Case::canBeRestored); }
    [[nodiscard]] static HRRemovalLogStatus restored() { return HRRemovalLogStatus(Case::restored); }
    [[nodiscard]] static HRRemovalLogStatus restorationNotAvailable(HRRestorationNotAvailableReason reason);
    [[nodiscard]] static HRRemovalLogStatus restorationCompletedWithError(HRRemovalLogStatusError error);
    [[nodiscard]] static HRRemovalLogStatus customStatus() { return HRRemovalLogStatus(Case::customStatus); }

    [[nodiscard]] Case kind() const { return m_case; }
    /// The reason of `restorationNotAvailable` (`undefined` for the other cases).
    [[nodiscard]] HRRestorationNotAvailableReason reason() const { return m_reason; }
    /// The error of `restorationCompletedWithError` (`undefined` for the other cases).
    [[nodiscard]] HRRemovalLogStatusError error() const { return m_error; }

    /// "Restored" for `restored`, "Not Restorable" for `restorationNotAvailable`, "Restored in
    /// Part" for a file back whose list could not be updated, else empty.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] bool hidesStatusLabel() const;
    /// The palette colour's name for the status text.
    [[nodiscard]] QString statusLabelColor() const;
    /// The palette colour's name for the size text.
    [[nodiscard]] QString sizeLabelColor() const;

    friend bool operator==(const HRRemovalLogStatus &, const HRRemovalLogStatus &) = default;

private:
    explicit HRRemovalLogStatus(Case kind) : m_case(kind) {}
    Case m_case = Case::undefined;
    HRRestorationNotAvailableReason m_reason = HRRestorationNotAvailableReason::undefined;
    HRRemovalLogStatusError m_error = HRRemovalLogStatusError::undefined;
};

/// A file that a removal moved to the Trash.
class HRRemovalLog : public HRLogItem
{
public:
    /// Where the file was removed from (and a restore puts it back).
    [[nodiscard]] virtual QUrl destURL() const = 0;
    /// The file inside the Trash.
    [[nodiscard]] virtual QUrl sourceURL() const = 0;
    /// The byte count as the log wrote it.
    [[nodiscard]] virtual quint64 size() const = 0;
    [[nodiscard]] virtual HRRemovalLogStatus status() const = 0;
    /// Stores the status, then tells the listener (even when the status is unchanged).
    virtual void updateStatus(const HRRemovalLogStatus &status) = 0;
};
using HRRemovalLogPtr = std::shared_ptr<HRRemovalLog>;

class HRRemovalLogImpl final : public HRRemovalLog
{
public:
    /// Status `undefined`, no listener.
    HRRemovalLogImpl(QUrl destURL, QUrl sourceURL, quint64 size)
        : m_size(size), m_destURL(std::move(destURL)), m_sourceURL(std::move(sourceURL))
    {
    }

    [[nodiscard]] QUrl destURL() const override { return m_destURL; }
    [[nodiscard]] QUrl sourceURL() const override { return m_sourceURL; }
    [[nodiscard]] quint64 size() const override { return m_size; }
    [[nodiscard]] HRRemovalLogStatus status() const override;
    /// A plain write: the listener is not told.
    void setStatus(const HRRemovalLogStatus &status);
    void updateStatus(const HRRemovalLogStatus &status) override;

private:
    const quint64 m_size;
    const QUrl m_destURL;
    const QUrl m_sourceURL;
    HRRemovalLogStatus m_status;
};

/// One logged removal (one log file).
class HRRemovalLogSession
{
public:
    virtual ~HRRemovalLogSession() = default;
    [[nodiscard]] virtual QUrl logsFileURL() const = 0;
    [[nodiscard]] virtual QDateTime removalDate() const = 0;
    /// The file items of the Trash moves, then the custom-action records.
    [[nodiscard]] virtual QList<HRLogItemPtr> logs() const = 0;
    /// Unique among the sessions of one reading of the log folder (0, 1, 2, …); not stable
    /// from one reading to the next.
    [[nodiscard]] virtual qint64 uniqueID() const = 0;
    /// True when the log records no startup-program change.
    [[nodiscard]] virtual bool hasOnlyRemoval() const = 0;
};
using HRRemovalLogSessionPtr = std::shared_ptr<HRRemovalLogSession>;

class HRRemovalLogSessionImpl final : public HRRemovalLogSession
{
public:
    HRRemovalLogSessionImpl(QDateTime removalDate, QUrl logsFileURL, QList<HRLogItemPtr> logs, qint64 uniqueID,
                            bool hasOnlyRemoval)
        : m_removalDate(std::move(removalDate)), m_logs(std::move(logs)), m_logsFileURL(std::move(logsFileURL)),
          m_uniqueID(uniqueID), m_hasOnlyRemoval(hasOnlyRemoval)
    {
    }

    [[nodiscard]] QUrl logsFileURL() const override { return m_logsFileURL; }
    [[nodiscard]] QDateTime removalDate() const override { return m_removalDate; }
    [[nodiscard]] QList<HRLogItemPtr> logs() const override { return m_logs; }
    [[nodiscard]] qint64 uniqueID() const override { return m_uniqueID; }
    [[nodiscard]] bool hasOnlyRemoval() const override { return m_hasOnlyRemoval; }

private:
    const QDateTime m_removalDate;
    const QList<HRLogItemPtr> m_logs;
    const QUrl m_logsFileURL;
    const qint64 m_uniqueID;
    const bool m_hasOnlyRemoval;
};

} // namespace purgo
