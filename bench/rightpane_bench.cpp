// The scanning placeholder under a flood of folder reports: 200,000 reports from a worker thread
// against a shown placeholder, measuring the main thread's CPU time until the last path is on
// screen; baseline in the same run: the same reports each posted as its own main-queue block
// that sets the line. Goal: at most 1/20 of the baseline's main-thread time, last path shown.
#include "screens/details-rightpane/DependenciesScanningStateViewController.h"

#include "platform/Dispatch.h"

#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace purgo;

namespace {

constexpr int kReports = 200'000;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

QString folder(int i)
{
    return QStringLiteral("/Users/bench/Library/Application Support/Vendor %1/Caches/%2").arg(i % 97).arg(i);
}

/// Runs `report` for every folder on a worker thread and the main loop until the line shows the
/// last one; the main thread's CPU time in milliseconds.
double mainThreadTime(DependenciesScanningStateViewController &vc, const std::function<void(const QString &)> &report)
{
    const QString last = DependenciesScanningStateViewController::descriptionFor(DependenciesScanningStateViewController::folder,
                                                                                  folder(kReports - 1));
    std::atomic_bool done = false;
    const double start = threadCpuMs();
    std::thread worker([&] {
        for (int i = 0; i < kReports; ++i)
            report(folder(i));
        done = true;
    });
    while (!done || vc.descriptiveTitle() != last)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double spent = threadCpuMs() - start;
    worker.join();
    return spent;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScanningStateEnvironment environment;
    environment.potentialRandomAppsCount = [] { return std::int64_t(0); };
    environment.rescanApplicationsFolder = [](std::function<void()>) {};
    environment.randomApplicationPath = []() -> std::optional<QString> { return std::nullopt; };
    environment.trashDirectory = [] { return QStringLiteral("/Users/bench/.Trash"); };
    DependenciesScanningStateViewController::setDefaultEnvironment(environment);

    DependenciesScanningStateViewController vc;
    vc.view()->resize(700, 1000);
    vc.view()->show();
    QCoreApplication::processEvents();

    const double baseline = mainThreadTime(vc, [&vc](const QString &path) {
        const QString text = DependenciesScanningStateViewController::descriptionFor(DependenciesScanningStateViewController::folder, path);
        platform::onMain([&vc, text] { vc.setDescriptiveTitle(text); });
    });
    const int appliedBefore = vc.appliedDescriptions();
    const double coalesced = mainThreadTime(vc, [&vc](const QString &path) { vc.onScanningDirectoryChangedWithDirectoryName(path); });
    std::printf("200,000 folder reports: main thread %.1f ms coalesced (%d blocks applied), %.1f ms one block per report; "
                "ratio %.3f (goal <= 0.05); last path shown: %s\n",
                coalesced, vc.appliedDescriptions() - appliedBefore, baseline, coalesced / baseline,
                vc.descriptiveTitle().endsWith(QString::number(kReports - 1)) ? "yes" : "no");
    return 0;
}
