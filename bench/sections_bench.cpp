// The applications list's sections: 100,000 time-ago classifications and the section keys of
// 5,000 entries under the size (0), date (4) and newest-first (7) sorts and the unused grouping,
// against the floor of the same reads done by hand in the same run (each date's local year and
// month, each entry's total size and date of last use). Goal: at most 3× the baseline.
//
//   purgo_bench_sections [--dates N] [--apps N]

#include "engine/main-window-core/SectionsDividers.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "bench/BenchTiming.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using namespace purgo;
    int dateCount = 100000;
    int appCount = 5000;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--dates")); at >= 0 && at + 1 < args.size())
        dateCount = args.at(at + 1).toInt();
    if (const qsizetype at = args.indexOf(QStringLiteral("--apps")); at >= 0 && at + 1 < args.size())
        appCount = args.at(at + 1).toInt();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QDateTime> dates;
    dates.reserve(dateCount);
    for (int i = 0; i < dateCount; ++i)
        dates.append(now.addSecs(-qint64(i) * 7919)); // spread over about 25 years

    QList<AppsContainerPtr> entries;
    entries.reserve(appCount);
    for (int i = 0; i < appCount; ++i) {
        const auto entry = BaseAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.bench.app%1").arg(i)));
        if (i % 7 != 0)
            entry->displayInfo()->setLastAccessDate(now.addSecs(-qint64(i) * 15100));
        entry->setIsNewest(i % 50 == 0);
        entries.append(entry);
    }

    volatile qint64 sink = 0;
    const TimeAgoAnalyzer analyzer;
    const double classify = bench::bestOf([&] {
        for (const QDateTime &date : dates)
            sink = sink + int(analyzer.resultForDate(date).kind);
    });
    const double readDates = bench::bestOf([&] {
        for (const QDateTime &date : dates) {
            const QDate day = date.toLocalTime().date();
            sink = sink + day.year() + day.month();
        }
    });

    const auto keys = [&] {
        const SizeSectionsDivider size(false);
        const DateSectionsDivider date(false);
        const SizeWithNewestSectionsDivider newest;
        const UnusedDateSectionDivider unused;
        for (const AppsContainerPtr &entry : entries) {
            sink = sink + size.sectionTitleFor(entry).size();
            sink = sink + date.sectionTitleFor(entry).size();
            sink = sink + newest.sectionTitleFor(entry).size();
            sink = sink + unused.sectionTitleFor(entry).size();
        }
    };
    const auto readEntries = [&] {
        for (const AppsContainerPtr &entry : entries) {
            // The reads the four dividers need: the size for two, the date for two.
            for (int pass = 0; pass < 2; ++pass) {
                sink = sink + entry->dependenciesContainer()->getTotalSize();
                if (const auto last = entry->getLastAccessDate()) {
                    const QDate day = last->toLocalTime().date();
                    sink = sink + day.year() + day.month();
                }
            }
        }
    };
    const double keyed = bench::bestOf(keys);
    const double read = bench::bestOf(readEntries);

    const double classifyRatio = classify / std::max(readDates, 1e-6);
    const double keysRatio = keyed / std::max(read, 1e-6);
    std::printf("resultForDate: %d dates in %.2f ms; reading year and month: %.2f ms; ratio %.2f (goal <= 3)\n",
                dateCount, classify, readDates, classifyRatio);
    std::printf("section keys: %d entries x 4 dividers in %.2f ms; reading size and date: %.2f ms; ratio %.2f (goal <= 3)\n",
                appCount, keyed, read, keysRatio);
    return classifyRatio <= 3.0 && keysRatio <= 3.0 ? 0 : 1;
}
