#pragma once

// A plain file row's source for tests: a path, type 2 (an extension's file), size 5, always
// sized, never removed by the user, no record to send.

#include "engine/removal-protocols/DisplayItemSources.h"

#include <QtCore/QString>

#include <utility>

namespace purgo::test {

class PlainFileRowSource final : public RemoveDisplayFileItemDelegate
{
public:
    explicit PlainFileRowSource(QString path, std::int32_t type = 2, QString logGroup = {})
        : m_path(std::move(path)), m_type(type), m_logGroup(std::move(logGroup))
    {
    }
    std::int32_t removeDisplayItemType() const override { return m_type; }
    QString removeLogGroupIdentifier() const override { return m_logGroup; }
    QString removeDisplayIcon() const override { return {}; }
    QString removeDisplayName() const override { return m_path.section(QLatin1Char('/'), -1); }
    QString removeDisplayPath() const override { return m_path; }
    qint64 removeDisplayFileSize() const override { return 5; }
    bool isRemoveDisplayFileSizeCalculated() const override { return true; }
    bool removeDisplayCheckIsActuallyRemoved() const override { return false; }
    void onRemoveDisplayFileItemRemoved() override {}
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override { return std::nullopt; }

private:
    QString m_path;
    std::int32_t m_type;
    QString m_logGroup;
};

} // namespace purgo::test
