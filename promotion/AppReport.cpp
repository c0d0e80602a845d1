#include "promotion/AppReport.h"

#include "utilities/DateExtensions.h"

#include <QtCore/QLocale>

#include <mutex>

namespace purgo {

AppReport::AppReport()
    : m_queue(QStringLiteral("AppReport"))
    , m_history(std::make_shared<History>())
{
}

std::shared_ptr<AppReport> AppReport::shared()
{
    static std::once_flag once;
    static std::shared_ptr<AppReport> report;
    std::call_once(once, [] { report = std::make_shared<AppReport>(); });
    return report;
}

QString AppReport::formattedDate(const QDateTime &date)
{
    const QLocale locale;
    // The medium time style: the long time without its time-zone name.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return DateExtra::localizedShortStringDate(date) + QLatin1Char(' ')
        + locale.toString(date.toLocalTime().time(), timeFormat.trimmed());
}

void AppReport::updateStatus(const QString &status)
{
    const QString line = QLatin1Char('[') + formattedDate(QDateTime::currentDateTime()) + QStringLiteral("] ") + status;
    m_queue.async([history = m_history, line] { history->lines.append(line); });
}

void AppReport::clearStatusHistory()
{
    m_queue.async([history = m_history] { history->lines = QStringList(); });
}

QStringList AppReport::buildStatusHistory() const
{
    QStringList copy;
    m_queue.sync([&] { copy = m_history->lines; });
    return copy;
}

} // namespace purgo
