// A review of 1,000 applications of 100 files each (100,000 rows below 1,000 application rows),
// then 1,000 progress reports of 100 removed files each with the panel's reads after each
// (`currentProgress`, `calculateTotalSize`, `countPerformedOperations`,
// `calculateTotalUniqueItemsCount`), then 1,000 failed files (one per application) split out and,
// after a retry, joined again. The baseline does the same sums over a vector of (path, size)
// with a hash set of removed paths. Prints each phase, the ratio (goal: within 3x) and the
// slowest report with its reads (goal: at most 16 ms). Each round starts from new rows; the
// ratio is that of the median round of both sides (one run of either is short and a busy
// machine moves it a lot), and the slowest report is the slowest of all rounds.
//
//   purgo_bench_review [--apps N] [--files N] [--rounds N]

#include "bench/BenchTiming.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/removal-review/RemoverDisplayInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace purgo;

// One object plays both the file row below an application and the item handed to the remover. The
// pipeline can therefore recognise a failing file by its address. The paths exist only as strings,
// and the removal methods do nothing, so the benchmark removes nothing from the disk.
class BenchFile final : public AppDependencyItemInterface, public UnifiedRemoveFileItem
{
public:
    BenchFile(QString path, quint64 size) : m_path(std::move(path)), m_size(size) {}
    UnifiedRemoveFileItemPtr unifiedRemoveItem() const override
    {
        // In a const method `shared_from_this` yields a pointer to const, so the const is cast
        // away before the cast to the file interface. The object must already be owned by a
        // `shared_ptr`, otherwise the call throws.
        return std::dynamic_pointer_cast<UnifiedRemoveFileItem>(std::const_pointer_cast<UnifiedRemoveItem>(shared_from_this()));
    }
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    // The set and the enumeration below must name the same single path, since a caller may use
    // either one.
    QSet<QString> unifiedRemoveItemPaths() const override { return {m_path}; }
    void enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &)> &block) const override { block(m_path); }
    QString getUnifiedRemoveFileItemPath() const override { return m_path; }
    std::int32_t getType() const override { return 0; }
    // Takes the text after the last slash: `/Users/ann/Library/App3/file7` gives `file7`.
    QString getName() const override { return m_path.section(QLatin1Char('/'), -1); }
    QString getPath() const override { return m_path; }
    QString getIconPath() const override { return {}; }
    QString getDisplaySize() const override { return {}; }
    quint64 getSize() const override { return m_size; }
    // The size is fixed at construction, so no calculation from the disk is requested.
    bool isNeedCalculateSize() const override { return false; }
    bool isHighLevelItem() const override { return true; }
    qint64 deepCount() const override { return 1; }
    bool checkIsRemovedByUser() const override { return removed; }
    bool isBundleDepItem() const override { return false; }
    std::shared_ptr<const SimpleFileTree> folderFileTree() const override { return nullptr; }
    bool removed = false;

private:
    QString m_path;
    quint64 m_size;
};

// An application with fixed answers and a public file list that `runRound` fills before the model
// sees it. It reports its size as already calculated, which fits files that know theirs.
class BenchApp final : public AppsContainerInterface
{
public:
    QString displayName() const override { return QStringLiteral("App"); }
    QString getIconPath() const override { return {}; }
    bool isLeftover() const override { return false; }
    QList<AppDependencyItemInterfacePtr> dependencyItems() const override { return files; }
    bool isSizeCalculated() const override { return true; }
    bool isRemovedFromItsList() const override { return true; }
    QString interactivePath() const override { return {}; }
    QList<AppDependencyItemInterfacePtr> files;
};

/// A pipeline whose run is the benchmark's: reports in chunks, then the failures.
class BenchPipeline final : public RemovalPipeline
{
public:
    // Replaced between the two attempts, so one pipeline object can first report failures and then
    // a clean retry. It must be set before `startUsing`, because calling an empty `std::function`
    // throws.
    std::function<void(const std::shared_ptr<MultiStepRemoverData> &)> run;
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> failed;
    void setContext(const std::optional<QString> &) override {}
    // Runs everything on the calling thread. `run` has to fill `failed` before it returns, because
    // the completion follows at once and the failures may be read from then on.
    void startUsing(const std::shared_ptr<MultiStepRemoverData> &data, std::function<void()> completion) override
    {
        run(data);
        completion();
    }
    void stop() override {}
    bool canStop() const override { return false; }
    bool wasStopped() const override { return false; }
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> notRemovedInfo() const override { return failed; }
    QSet<QString> removeFromVolumes() override { return {}; }
};

// An option that is missing or has no value after it gives `fallback`, while a value that is not a
// number gives 0.
int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}


/// The figures of one round, in milliseconds.
struct Round
{
    // `rows` is the first part of `build`, and `slowestReport` lies within `progress`. Both are
    // shown separately but left out of `ours()`, which would otherwise count them twice.
    double build = 0, rows = 0, progress = 0, slowestReport = 0, split = 0, join = 0;
    qsizetype splitRows = 0;
    bool joined = false;
    // The baseline has no counterpart to the join, so `base()` adds three phases where `ours()`
    // adds four.
    double baseBuild = 0, baseProgress = 0, baseSplit = 0;
    [[nodiscard]] double ours() const { return build + progress + split + join; }
    [[nodiscard]] double base() const { return baseBuild + baseProgress + baseSplit; }
};

// Plays one full round on new data: build the model, run with one failure per application, retry,
// then do the baseline sums. Both attempts are expected to finish inside `info->run`, since the
// clock is read right after it returns.
Round runRound(int apps, int files)
{
    // Both sides split their work by this number, so they recompute their sums equally often.
    const int reports = 1000;

    // The applications and their files, as a scan leaves them (both sides start from these).
    QList<std::shared_ptr<BenchFile>> all;
    QList<std::shared_ptr<BenchFile>> failing; // one per application
    QList<std::shared_ptr<BenchApp>> applications;
    for (int a = 0; a < apps; ++a) {
        auto application = std::make_shared<BenchApp>();
        for (int f = 0; f < files; ++f) {
            // Sizes run from 1000 upwards within an application. With 100 files they end at 1099
            // and add up to 104,950 bytes per application.
            auto file = std::make_shared<BenchFile>(QStringLiteral("/Users/ann/Library/App%1/file%2").arg(a).arg(f), quint64(1000 + f));
            application->files.append(file);
            all.append(file);
            if (f == files - 1)
                failing.append(file);
        }
        applications.append(application);
    }

    // The model.
    QElapsedTimer timer;
    // Started after the files exist, so their creation is charged to neither side.
    timer.start();
    std::shared_ptr<BenchPipeline> pipeline = std::make_shared<BenchPipeline>();
    RemoverDisplayInfo::Environment env;
    // Hands out the same pipeline on every call, which is what lets the code below change `run`
    // and `failed` between attempts. The lambda refers to the local variable, so `pipeline` is
    // declared before `info` and outlives it.
    env.makePipeline = [&pipeline] { return pipeline; };
    env.preremovalScripts = [](const DomainIdentifierPtr &, bool) { return QList<KnowledgeRecordRemovalScriptsPtr>(); };
    env.postremovalScripts = env.preremovalScripts;
    env.removeFilesPermanently = [] { return false; };
    env.onRemovedPaths = [](const QSet<QString> &) {};
    const auto info = RemoverDisplayInfo::make(env);
    for (const auto &application : std::as_const(applications))
        info->addReviewDisplayItem(RemoveDisplayAppItemFactory{application, std::nullopt, RemoveDisplayAppItemRemoveType::Whole}.buildItem());
    // The timer is read but not restarted, so the time for the rows is also contained in
    // `buildMs`.
    const double rowsMs = double(timer.nsecsElapsed()) / 1e6;
    info->checkPossibilityToRunWithListener(nullptr);
    // The check may finish through the event loop, so events are processed in slices of up to 5 ms
    // until the model is ready. This waiting counts as build time.
    while (!info->isPossibleToRun())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The panel's start state shows the total size and the number of items (computed once).
    volatile quint64 startSize = info->calculateTotalSize();
    volatile qint64 startCount = info->calculateTotalUniqueItemsCount();
    (void)startSize, (void)startCount;
    const double buildMs = double(timer.nsecsElapsed()) / 1e6;

    // Progress: 1,000 reports, the panel's reads after each.
    double slowestReportMs = 0;
    double progressMs = 0;
    // Holds plain addresses for a quick lookup. The `failing` list keeps the objects alive for as
    // long as the set is used.
    QSet<const UnifiedRemoveItem *> failingSet;
    for (const auto &file : failing)
        failingSet.insert(file.get());
    pipeline->run = [&](const std::shared_ptr<MultiStepRemoverData> &data) {
        const QList<UnifiedRemoveItemPtr> items = data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>());
        // Rounds up so that at most `reports` chunks result: 100,000 items give chunks of 100, and
        // 1,500 items give chunks of 2, hence 750 reports. The lower bound of 1 keeps the loop
        // advancing.
        const qsizetype chunk = std::max<qsizetype>(1, (items.size() + reports - 1) / reports);
        // Inside this lambda `all` is the timer and hides the outer list of files.
        QElapsedTimer all;
        all.start();
        for (qsizetype start = 0; start < items.size(); start += chunk) {
            QList<UnifiedRemoveItemPtr> removed;
            for (qsizetype i = start; i < std::min(items.size(), start + chunk); ++i) {
                // Failing files are left out of the report, so with the defaults 99 of an
                // application's 100 files are reported as removed.
                if (!failingSet.contains(items.at(i).get()))
                    removed.append(items.at(i));
            }
            // Starts after the chunk is put together, so the slowest report covers just the
            // model's update and the reads. The assembly still counts towards `progressMs`.
            QElapsedTimer one;
            one.start();
            // The data holds the listener weakly. `lock` keeps it alive for this call, and it must
            // still exist, since the result is used without a test.
            data->unifiedRemoverProgressListener.lock()->ondidRemoveItems(removed);
            // The `volatile` variables force each result to be stored, so the reads remain part of
            // the measured work.
            volatile double progress = info->currentProgress();
            volatile quint64 size = info->calculateTotalSize();
            volatile qint64 performed = info->countPerformedOperations();
            volatile qint64 unique = info->calculateTotalUniqueItemsCount();
            (void)progress, (void)size, (void)performed, (void)unique;
            slowestReportMs = std::max(slowestReportMs, double(one.nsecsElapsed()) / 1e6);
        }
        progressMs = double(all.nsecsElapsed()) / 1e6;
        // The records are built after `progressMs` is taken, so their cost falls into the split
        // phase.
        QList<UnifiedRemoveErrorInfoPtr> records;
        for (const auto &file : failing)
            records.append(std::make_shared<const UnifiedRemoveErrorInfo>(file, platform::Error(QStringLiteral("bench"), 1)));
        pipeline->failed = records;
    };
    timer.restart();
    info->run(nullptr, false);
    const double firstAttemptMs = double(timer.nsecsElapsed()) / 1e6;
    // If the whole attempt takes 80 ms and the reports 60 ms, the remaining 20 ms are booked as
    // the split.
    const double splitMs = firstAttemptMs - progressMs; // the lists, then the split after the run
    const qsizetype splitRows = info->items().size();

    // The retry removes the failed files; the applications are joined again.
    pipeline->failed = QList<UnifiedRemoveErrorInfoPtr>();
    pipeline->run = [&](const std::shared_ptr<MultiStepRemoverData> &data) {
        // The retry reports all its items in a single call, so no chunks or panel reads enter the
        // join time.
        data->unifiedRemoverProgressListener.lock()->ondidRemoveItems(data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>()));
    };
    timer.restart();
    info->run(nullptr, false);
    const double joinMs = double(timer.nsecsElapsed()) / 1e6;
    // Two things must hold: the list is back to one row per application, and the model regards all
    // operations as successful. Both are read after the clock, so they cost the join nothing.
    const bool joined = info->items().size() == apps && info->isAllOperationsPermormedSuccessfuly();

    // The baseline: the same sums over a vector of (path, size) with a hash set of removed paths.
    timer.restart();
    std::vector<std::pair<QString, quint64>> flat;
    flat.reserve(std::size_t(all.size()));
    for (const auto &file : all)
        flat.emplace_back(file->getPath(), file->getSize());
    const double baseBuildMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    QSet<QString> removedPaths;
    quint64 removedSize = 0;
    const std::size_t chunk = std::max<std::size_t>(1, (flat.size() + reports - 1) / reports);
    volatile quint64 sink = 0;
    for (std::size_t start = 0; start < flat.size(); start += chunk) {
        for (std::size_t i = start; i < std::min(flat.size(), start + chunk); ++i) {
            if (!removedPaths.contains(flat[i].first)) {
                removedPaths.insert(flat[i].first);
                removedSize += flat[i].second;
            }
        }
        // The total is summed afresh for every chunk. With the defaults that is 1,000 passes over
        // 100,000 entries, or 100 million additions, so this loop grows with reports times files.
        quint64 total = 0;
        for (const auto &[path, size] : flat)
            total += size;
        // Reading and writing the volatile `sink` in each pass keeps the compiler from dropping
        // sums whose values are not needed otherwise.
        sink = sink + total + quint64(removedPaths.size()) + removedSize + quint64(flat.size());
    }
    const double baseProgressMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    QSet<QString> failedPaths;
    for (const auto &file : failing)
        failedPaths.insert(file->getPath());
    std::vector<std::pair<QString, quint64>> split;
    for (const auto &entry : flat)
        split.push_back(entry);
    for (const auto &path : std::as_const(failedPaths))
        removedPaths.insert(path);
    const double baseSplitMs = double(timer.nsecsElapsed()) / 1e6;

    (void)sink;
    // The values are matched to the fields by position, so a field added to or moved within
    // `Round` needs the same change here.
    return Round{buildMs, rowsMs, progressMs, slowestReportMs, splitMs, joinMs, splitRows, joined, baseBuildMs, baseProgressMs, baseSplitMs};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int apps = argValue(args, QStringLiteral("--apps"), 1000);
    const int files = argValue(args, QStringLiteral("--files"), 100);
    // At least one round is enforced, because the median lookups and `ratios.front()` below need a
    // filled list.
    const int rounds = std::max(1, argValue(args, QStringLiteral("--rounds"), 7));

    std::vector<Round> done;
    for (int round = 0; round < rounds; ++round)
        done.push_back(runRound(apps, files));
    std::vector<double> ours, base, ratios;
    double slowestReportMs = 0;
    bool joined = true;
    for (const Round &r : done) {
        ours.push_back(r.ours());
        base.push_back(r.base());
        // The floor of 0.001 ms avoids a division by zero when a tiny run gives a baseline of 0.
        ratios.push_back(r.ours() / std::max(r.base(), 0.001));
        slowestReportMs = std::max(slowestReportMs, r.slowestReport);
        joined = joined && r.joined;
    }
    // The phases of the round whose own time is the median one.
    const double oursMedian = bench::median(ours);
    // The exact comparison works because `ours()` repeats the same sum on the same fields. It
    // relies on the median being one of the values in the list, since an average of two would
    // match no round.
    const Round &middle = *std::find_if(done.begin(), done.end(), [&](const Round &r) { return r.ours() == oursMedian; });
    std::printf("review model (median round): build %.1f ms (rows %.1f ms), progress %.1f ms, split %.1f ms (%lld rows), "
                "retry and join %.1f ms (%s)\n",
                middle.build, middle.rows, middle.progress, middle.split, qlonglong(middle.splitRows), middle.join,
                joined ? "joined in every round" : "NOT joined");
    const double baseMedian = bench::median(base);
    // Looked up separately, so the baseline's phases may come from a different round than the
    // model's.
    const Round &baseMiddle = *std::find_if(done.begin(), done.end(), [&](const Round &r) { return r.base() == baseMedian; });
    std::printf("baseline (median round):     build %.1f ms, progress %.1f ms, split %.1f ms\n", baseMiddle.baseBuild,
                baseMiddle.baseProgress, baseMiddle.baseSplit);
    // Sorted only to have the smallest and largest ratio at the two ends for the printed range.
    std::sort(ratios.begin(), ratios.end());
    std::printf("%d rounds: model %.1f ms, baseline %.1f ms (medians); ratio %.2fx (goal within 3x), per round %.2f-%.2fx; "
                "slowest report %.2f ms (goal at most 16 ms)\n",
                rounds, oursMedian, baseMedian, oursMedian / std::max(baseMedian, 0.001), ratios.front(), ratios.back(), slowestReportMs);
    // The exit status depends on the join alone: one round that did not join gives 1, while a
    // missed time goal is visible only in the output.
    return joined ? 0 : 1;
}
