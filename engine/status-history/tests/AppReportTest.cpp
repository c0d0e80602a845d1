/*
 * Checks the history through its public calls: order within and across reads, posting from several
 * threads, clearing, and the date text with its per-thread cache. The history test builds its own
 * AppReport instead of using the shared one, so its line counts start from zero.
 */
#include "engine/status-history/AppReport.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace purgo {
namespace {

TEST(AppReport, LinesPostedFromAnyThreadAreReadInOrderAndCleared)
{
    AppReport report;
    EXPECT_TRUE(report.buildStatusHistory().isEmpty());
    report.updateStatus(QStringLiteral("Scan started"));
    report.updateStatus(QStringLiteral("Found 3 applications"));
    // No wait is needed: the read queues behind both posts.
    QStringList lines = report.buildStatusHistory();
    ASSERT_EQ(lines.size(), 2);
    static const QRegularExpression line(QStringLiteral("^\\[.+\\] Scan started$"));
    EXPECT_TRUE(line.match(lines.at(0)).hasMatch()) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("] Found 3 applications")));

    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&report, t] {
            for (int i = 0; i < 50; ++i)
                report.updateStatus(QStringLiteral("t%1 line %2").arg(t).arg(i));
        });
    }
    // Joining first makes sure that every post was queued before the read below.
    for (auto &poster : posters)
        poster.join();
    lines = report.buildStatusHistory();
    // The 2 lines from above plus 4 threads times 50 lines.
    ASSERT_EQ(lines.size(), 202);
    for (int t = 0; t < 4; ++t) {
        // Each thread's lines keep their order.
        qsizetype previous = -1;
        for (int i = 0; i < 50; ++i) {
            const QString wanted = QStringLiteral("] t%1 line %2").arg(t).arg(i);
            qsizetype at = -1;
            for (qsizetype k = 0; k < lines.size(); ++k) {
                // Matching from the bracket to the end compares the whole status, whatever the
                // stamp says.
                if (lines.at(k).endsWith(wanted)) {
                    at = k;
                    break;
                }
            }
            // A line that is not found leaves -1, which also fails here, even for the first line.
            // Lines of different threads may interleave freely.
            ASSERT_GT(at, previous);
            previous = at;
        }
    }

    report.clearStatusHistory();
    report.updateStatus(QStringLiteral("after"));
    lines = report.buildStatusHistory();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("] after")));
}

TEST(AppReport, DatesReadAsMediumDateAndTime)
{
    const QDateTime date(QDate(2024, 1, 5), QTime(15, 4, 5));
    const QString text = AppReport::formattedDate(date);
    EXPECT_TRUE(text.contains(QStringLiteral("2024"))) << text.toStdString();
    // Minute and second are checked but not the hour, which a locale may write as 15 or 3.
    EXPECT_TRUE(text.contains(QStringLiteral("04"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("05"))) << text.toStdString();
}

TEST(AppReport, EachDayIsFormattedForItselfThoughFormatsAreKept)
{
    const QDateTime first(QDate(2024, 1, 5), QTime(15, 4, 5));
    const QDateTime second(QDate(2025, 3, 9), QTime(9, 1, 2));
    const QString a = AppReport::formattedDate(first);
    const QString b = AppReport::formattedDate(second);
    EXPECT_TRUE(b.contains(QStringLiteral("2025"))) << b.toStdString();
    EXPECT_FALSE(b.contains(QStringLiteral("2024"))) << b.toStdString();
    // The second date has replaced the cached day, so this call must build the first day's text
    // again.
    EXPECT_EQ(AppReport::formattedDate(first), a);
    // The cache now holds the 2024 day; epoch zero must not pick it up.
    EXPECT_FALSE(AppReport::formattedDate(QDateTime::fromMSecsSinceEpoch(0)).contains(QStringLiteral("2024")));
}

} // namespace
} // namespace purgo
