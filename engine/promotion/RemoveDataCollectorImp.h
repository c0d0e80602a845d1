#pragma once

#include "engine/kb/domains/JSONDataCollector.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>

#include <optional>

namespace purgo {

/// The removed-applications report: one record per removed item (a second record of the same
/// source key replaces the first), turned into the anonymous JSON array the server
/// communication uploads. The removal engine adds records on its threads while the upload reads
/// and clears them, so every operation holds the collector's lock.
///
///     RemoveDataCollector::setShared(std::make_shared<RemoveDataCollectorImp>());   // start-up
///     if (const auto report = collector->buildJSONAndClear()) upload(*report);
class RemoveDataCollectorImp final : public RemoveDataCollector, public JSONDataBuildDelegate
{
public:
    /// Adds a record; nothing is ignored.
    void addData(const std::optional<RemovedItemDataCollected> &record) override;
    [[nodiscard]] bool hasData() const;
    void clearData();
    /// The report as compact JSON: an array of the records' objects in no defined order; nothing
    /// when there is no record.
    [[nodiscard]] std::optional<QByteArray> buildJSON();
    /// The report of the records held now, which are removed in the same step, so a record added
    /// meanwhile is kept for the next report instead of being cleared unsent.
    [[nodiscard]] std::optional<QByteArray> buildJSONAndClear();

    /// The collector's wrapping: the array itself, or nothing when it is empty.
    [[nodiscard]] std::optional<QJsonValue> buildJSON(const QJsonArray &records) override;

private:
    mutable QMutex m_mutex;
    JSONDataCollector<RemovedItemDataCollected> m_collector; // guarded by m_mutex
};

} // namespace purgo
