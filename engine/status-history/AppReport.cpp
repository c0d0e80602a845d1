/*
 * Stamps status lines on the calling thread and hands the finished text to one serial queue, which
 * alone appends, clears or copies the list, so the list needs no lock. The date formats and the
 * last stamp are cached per thread, so those caches need none either.
 */
#include "engine/status-history/AppReport.h"

#include "foundation/utilities/DateExtensions.h"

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
    // Callers racing on the first use wait here until the one instance exists.
    std::call_once(once, [] { report = std::make_shared<AppReport>(); });
    return report;
}

QString AppReport::formattedDate(const QDateTime &date)
{
    // The scans write thousands of lines: the formats are worked out once per locale, and the
    // date once per day.
    struct Formats
    {
        QString localeName;
        QString timeFormat;
        QDate day;
        QString dayText;
    };
    thread_local Formats cache;
    const QLocale locale;
    if (cache.timeFormat.isNull() || cache.localeName != locale.name()) {
        // The medium time style: the long time without its time-zone name.
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // For example "h:mm:ss AP t" becomes "h:mm:ss AP" once trimmed.
        timeFormat.remove(QLatin1Char('t'));
        cache = Formats{locale.name(), timeFormat.trimmed(), QDate(), QString()};
    }
    const QDateTime local = date.toLocalTime();
    QString dayText;
    // An invalid date can have a null day, which would equal the null day of a fresh cache; the
    // first two checks keep it, and epoch zero, from taking another date's text.
    if (date.isValid() && date.toMSecsSinceEpoch() != 0 && local.date() == cache.day) {
        dayText = cache.dayText;
    } else {
        dayText = DateExtra::localizedShortStringDate(date);
        cache.day = date.isValid() && date.toMSecsSinceEpoch() != 0 ? local.date() : QDate();
        cache.dayText = dayText;
    }
    return dayText + QLatin1Char(' ') + locale.toString(local.time(), cache.timeFormat);
}

void AppReport::updateStatus(const QString &status)
{
    // Lines of one second share their stamp: it is formatted once per second.
    struct Stamp
    {
        qint64 second = -1;
        QString text;
    };
    thread_local Stamp stamp;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Integer division drops the milliseconds: 5000 and 5999 both give second 5, while 6000 gives
    // 6 and a new stamp.
    if (now / 1000 != stamp.second) {
        stamp.second = now / 1000;
        stamp.text = formattedDate(QDateTime::fromMSecsSinceEpoch(stamp.second * 1000));
    }
    const QString line = QLatin1Char('[') + stamp.text + QStringLiteral("] ") + status;
    // The block holds its own reference, so the list lives until the block has run.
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
