#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace purgo {

/// The time-stamped status history of the scanning and separation engines, written into the
/// support report. Every access runs on the serial queue "AppReport", so lines may be posted
/// from any thread; a read sees every line posted before it.
///
///     AppReport::shared()->updateStatus(QStringLiteral("Scan started"));
///     const QStringList lines = AppReport::shared()->buildStatusHistory();
class AppReport final
{
public:
    AppReport();
    AppReport(const AppReport &) = delete;
    AppReport &operator=(const AppReport &) = delete;

    [[nodiscard]] static std::shared_ptr<AppReport> shared();

    /// Appends "[<date and time>] <status>" later, on the queue.
    void updateStatus(const QString &status);
    /// Empties the history later, on the queue.
    void clearStatusHistory();
    /// A copy of the history, oldest line first.
    [[nodiscard]] QStringList buildStatusHistory() const;

    /// The medium date and medium time of `date` in the current locale and time zone.
    [[nodiscard]] static QString formattedDate(const QDateTime &date);

private:
    struct History
    {
        QStringList lines;
    };
    platform::SerialQueue m_queue;
    std::shared_ptr<History> m_history; // touched only on m_queue
};

} // namespace purgo
