// (a) The scan's bundle enumeration over BUNDLES application bundles of FILES files each plus
// 5,000 loose files, against `find <roots> -name '*.app' -prune` on the same tree in the same run
// (goal: at most 1.5 times). (b) A scan of 300 fake bundles whose reader blocks 100 ms, against
// the ideal 300 / 10 × 0.1 s (goal: at most 1.3 times); then with every tenth reader waiting on a
// local server that never answers, against the ideal plus the 10 s fetch limit.
// PURGO_BENCH_BUNDLES and PURGO_BENCH_FILES scale (a) down (defaults 500 and 2,000).
#include "bench/BenchTiming.h"
#include "platform/SystemRoot.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"
#include "engine/updates-discovery/UpdatesManager.h"

#include <httplib.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace purgo;

namespace {

// Builds a throwaway system root, points the platform code at it, and prints how the updates
// engine does on it against outside yardsticks. The first part times one call that lists bundles
// and a child process over the same folder. The second replaces that tree with 300 small bundles
// and runs the real updates manager over them, with stub readers that only wait. The two parts
// share the Applications folder, so the first must be finished and cleared before the second fills
// it. The local server has to be running before the scans and is shut down after them.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // "abc", "0" and "-3" all give the fallback, as does an unset variable, so the counts used
    // below are at least 1.
    return ok && value > 0 ? value : fallback;
}

// Opening for writing is enough to create an empty file. The folder must exist already, because
// open does not create folders; main therefore calls mkpath before the first file of a folder.
void touch(const QString &path)
{
    QFile file(path);
    (void)file.open(QIODevice::WriteOnly);
}

// mkpath also creates the bundle folder and its missing parents, so callers need no preparation.
// The identifier goes into the XML unescaped and must hold no markup characters.
void writeApp(const QString &path, const QString &identifier)
{
    QDir().mkpath(path + QStringLiteral("/Contents"));
    QFile info(path + QStringLiteral("/Contents/Info.plist"));
    if (info.open(QIODevice::WriteOnly))
        info.write(QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>%1</string>"
                                  "<key>CFBundleShortVersionString</key><string>1.0</string></dict></plist>")
                       .arg(identifier)
                       .toUtf8());
}

// Drops the callback it is given, so the monitor built on it gets no network path from here and
// the machine's real connection plays no part in the scan.
class SilentNetwork final : public NetworkPathSource
{
public:
    void start(std::function<void(const NetworkPath &)>) override {}
    void stop() override {}
};

class BlockingReader final : public UpdateReader
{
public:
    // An invalid URL, such as a default QUrl, selects the 100 ms sleep; a valid one selects the
    // request that waits up to the 10 s limit.
    BlockingReader(QUrl stuck) : m_stuck(std::move(stuck)) {}
    platform::Result<UpdaterItemPtr> read() override
    {
        if (m_stuck.isValid())
            (void)performGetRequest(m_stuck, {}, 10);
        else
            QThread::msleep(100);
        // A null item in a successful result: the reader reports neither an update nor an error,
        // so the scan's time comes from the waiting.
        return UpdaterItemPtr();
    }

private:
    QUrl m_stuck;
};

// Runs one scan with its own manager and reader count, so successive calls do not share these. A
// stuckEvery of 0 makes no reader stuck.
double scanSeconds(const QString &root, const QString &home, int stuckEvery, int port)
{
    // Captured by reference in the maker below, so it must outlive the manager; being declared
    // first, it is destroyed last. Atomic, so numbers stay distinct even when makers run on
    // several threads.
    std::atomic<int> counter{0};
    UpdateReaderMakers makers;
    makers.set(7, [&counter, stuckEvery, port](const platform::BundlePtr &) -> platform::Result<std::unique_ptr<UpdateReader>> {
        const int n = counter++;
        // The test for > 0 comes first and keeps the modulo from dividing by zero. With stuckEvery
        // 10, readers 0, 10, ... 290 are stuck, which is 30 of 300.
        const QUrl stuck = stuckEvery > 0 && n % stuckEvery == 0 ? QUrl(QStringLiteral("http://127.0.0.1:%1/never").arg(port)) : QUrl();
        return std::unique_ptr<UpdateReader>(std::make_unique<BlockingReader>(stuck));
    });
    (void)home;
    auto manager = UpdatesManager::make(
        {.enumerationRoots = [root] { return QStringList{root + QStringLiteral("/Applications")}; },
         .ownBundlePath = QString(),
         .networkMonitor = NetworkMonitor::make(std::make_shared<SilentNetwork>()),
         .reader = std::make_shared<AppUpdateReaderBuilder>(AppUpdateReaderBuilder::Environment{
             .makers = [makers] { return makers; }, .caskNameFor = [](const QString &) { return std::optional<QString>(); }}),
         .logger = UpdatesLogger::make(std::optional<QString>()),
         .isKnowledgeBaseUpdating = [] { return false; },
         .isHomebrewReady = [] { return true; },
         .knowledgeBaseFile = [] { return std::optional<QString>(); }});
    // The clock starts once the manager is built and is read before it is destroyed, so neither
    // setup nor teardown counts.
    const auto start = std::chrono::steady_clock::now();
    manager->update();
    manager->waitUntilIdle(120000);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString home = root + QStringLiteral("/Users/bench");
    QDir().mkpath(home);
    // Has to come before the engine is used, so that its paths resolve inside the temporary folder
    // and not on the real system.
    platform::SystemRoot::set(root, home);

    // (a) enumeration
    const int bundles = envInt("PURGO_BENCH_BUNDLES", 500);
    const int files = envInt("PURGO_BENCH_FILES", 2000);
    const QString apps = root + QStringLiteral("/Applications");
    for (int b = 0; b < bundles; ++b) {
        // Bundles are spread over 20 group folders, so the walk has to descend a level: bundle 43
        // becomes Group3/App43.app.
        const QString bundle = apps + QStringLiteral("/Group%1/App%2.app").arg(b % 20).arg(b);
        writeApp(bundle, QStringLiteral("com.bench.app%1").arg(b));
        const QString resources = bundle + QStringLiteral("/Contents/Resources");
        QDir().mkpath(resources);
        for (int f = 0; f < files; ++f) {
            // A new subfolder is due at every 200th file, before the first file that goes into it.
            // File 450 lands in d2, which was made at file 400; 2,000 files give d0 to d9.
            if (f % 200 == 0)
                QDir().mkpath(resources + QStringLiteral("/d%1").arg(f / 200));
            touch(resources + QStringLiteral("/d%1/f%2").arg(f / 200).arg(f));
        }
    }
    QDir().mkpath(apps + QStringLiteral("/Loose"));
    for (int f = 0; f < 5000; ++f)
        touch(apps + QStringLiteral("/Loose/file%1.txt").arg(f));

    qsizetype found = 0;
    const double ours = bench::bestOf([&] { found = UpdatesAppUrlsFetcher::fetch(QString(), {apps}).size(); }, 3);
    const double find = bench::bestOf([&] {
        QProcess process;
        // The arguments go to find directly, without a shell, so the pattern needs no quotes.
        // Starting the process is part of the measured time.
        process.start(QStringLiteral("find"), {apps, QStringLiteral("-name"), QStringLiteral("*.app"), QStringLiteral("-prune")});
        process.waitForFinished(-1);
    }, 3);
    std::printf("enumeration: %lld bundles of %d files, ours %.1f ms, find %.1f ms, ratio %.2f (goal <= 1.5)\n",
                static_cast<long long>(found), files, ours, find, ours / find);

    // (b) scans of 300 bundles
    QDir(apps).removeRecursively();
    // The first tree is gone by now, so the scan sees just these 300 bundles; writeApp creates the
    // Applications folder again.
    for (int b = 0; b < 300; ++b)
        writeApp(apps + QStringLiteral("/App%1.app").arg(b), QStringLiteral("com.bench.scan%1").arg(b));
    httplib::Server server;
    std::atomic<bool> stop{false};
    // Holds the request for up to 150 × 100 ms = 15 s, longer than the client's 10 s, so the
    // client gives up first. Checking the flag between short sleeps lets a handler end within
    // about 100 ms at shutdown.
    server.Get("/never", [&stop](const httplib::Request &, httplib::Response &response) {
        for (int i = 0; i < 150 && !stop.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        response.set_content("late", "text/plain");
    });
    // A waiting request occupies a pool thread. 64 threads cover all 30 stuck readers at once, so
    // none is held up by the server's own queue. The server takes ownership of the pool.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&server] { server.listen_after_bind(); });
    // Waiting here keeps the server's start-up out of the scan times and makes sure that stop()
    // below meets a running server.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // 300 readers, 10 at a time, 0.1 s each: 3.0 s. The goal of 1.3 therefore allows 3.9 s, and
    // the bound for the stuck scan is 13 s.
    const double ideal = 300.0 / 10.0 * 0.1;
    const double blocking = scanSeconds(root, home, 0, port);
    std::printf("scan of 300 readers blocking 100 ms: %.2f s, ideal %.2f s, ratio %.2f (goal <= 1.3)\n", blocking, ideal, blocking / ideal);
    const double stuck = scanSeconds(root, home, 10, port);
    std::printf("with every tenth reader on a server that never answers: %.2f s, bound %.2f s (ideal + 10 s fetch limit)\n", stuck,
                ideal + 10.0);
    // The flag goes first so that sleeping handlers return, then the server stops listening, and
    // then the thread is joined. The join must come before the server and the flag go out of
    // scope, and destroying an unjoined std::thread would end the program.
    stop = true;
    server.stop();
    serverThread.join();
    return 0;
}
