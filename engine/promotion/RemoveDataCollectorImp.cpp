#include "engine/promotion/RemoveDataCollectorImp.h"

namespace purgo {

void RemoveDataCollectorImp::addData(const std::optional<RemovedItemDataCollected> &record)
{
    if (!record)
        return;
    QMutexLocker lock(&m_mutex);
    m_collector.addData(*record);
}

bool RemoveDataCollectorImp::hasData() const
{
    QMutexLocker lock(&m_mutex);
    return m_collector.hasData();
}

void RemoveDataCollectorImp::clearData()
{
    QMutexLocker lock(&m_mutex);
    m_collector.clearData();
}

std::optional<QByteArray> RemoveDataCollectorImp::buildJSON()
{
    QMutexLocker lock(&m_mutex);
    return m_collector.buildJSON(*this);
}

std::optional<QByteArray> RemoveDataCollectorImp::buildJSONAndClear()
{
    QMutexLocker lock(&m_mutex);
    std::optional<QByteArray> report = m_collector.buildJSON(*this);
    m_collector.clearData();
    return report;
}

std::optional<QJsonValue> RemoveDataCollectorImp::buildJSON(const QJsonArray &records)
{
    if (records.isEmpty())
        return std::nullopt;
    return QJsonValue(records);
}

} // namespace purgo
