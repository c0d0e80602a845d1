// Unpacks a zip and a tar.gz of an application-like tree (20,000 files) with the in-process
// extractor and with `bsdtar -xf` (or, without bsdtar, libarchive's plain disk writer), each in a
// child process whose peak memory is read with getrusage; then downloads the same bytes from
// 127.0.0.1 with streaming and SHA-256 hashing, and with a bare libcurl transfer written to disk.
//
//   purgo_bench_install [--size-mb N]   (default 1024)

#include "platform/ArchiveExtractor.h"
#include "platform/HttpClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Measures unpacking first and downloading second, each beside a baseline. main writes one archive
// at a time into a temporary folder, and compareUnpacking has two child processes unpack it in
// turn, so that each one's time and memory can be read apart. Then a thread of this process serves
// generated bytes, and the hashed download alternates with a bare libcurl one before their medians
// are compared. The forks come before the server thread starts, since a fork carries over the
// calling thread alone.
constexpr int Files = 20000;

/// Writes the tree as an archive: folders of 100 files each, data that compresses about 2:1.
bool writeTree(const QString &path, bool zip, qint64 totalBytes)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    if (zip) {
        archive_write_set_format_zip(a.get());
        archive_write_set_option(a.get(), "zip", "compression-level", "1");
    } else {
        archive_write_set_format_pax_restricted(a.get());
        archive_write_add_filter_gzip(a.get());
        archive_write_set_filter_option(a.get(), "gzip", "compression-level", "1");
    }
    if (archive_write_open_filename(a.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    // 1024 MB gives 1,073,741,824 / 20,000 = 53,687 bytes per file; the remainder is dropped.
    const qint64 perFile = totalBytes / Files;
    QByteArray data(perFile, '\0');
    // The fixed seed gives both archives the same data on every run. The mask leaves 4 random bits
    // in each byte, which is where the 2:1 comes from. The last copy may be short: 53,687 bytes
    // end with 7.
    QRandomGenerator random(42);
    for (qint64 i = 0; i < perFile; i += 8) {
        const quint64 v = random.generate64() & 0x0f0f0f0f0f0f0f0full;
        memcpy(data.data() + i, &v, size_t(qMin<qint64>(8, perFile - i)));
    }
    for (int i = 0; i < Files; ++i) {
        const QByteArray name = "Big.app/Contents/Resources/d" + QByteArray::number(i / 100) + "/f" + QByteArray::number(i);
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(e.get(), name.constData());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), data.size());
        // Changes the first byte so that neighbouring files differ; the value repeats every 256
        // files.
        data[0] = char(i);
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK
            || archive_write_data(a.get(), data.constData(), size_t(data.size())) < 0)
            return false;
    }
    // Closing writes the archive's end (for zip, its central directory), so an error here counts
    // as a failed write.
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

// Holds wall time and, on Linux, ru_maxrss in KiB; ok stays false unless the child exits by itself
// with 0.
struct ChildRun
{
    double ms = 0;
    long maxRssKb = 0;
    bool ok = false;
};

/// Runs `work` in a child process; its time and peak resident memory.
ChildRun inChild(const std::function<bool()> &work)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return {double(timer.nsecsElapsed()) / 1e6, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Entry paths are relative, so the destination is made the working directory. That affects the
// whole process, which is why this runs in a child, and archivePath must be absolute.
bool plainDiskWriter(const QString &archivePath, const QString &destination)
{
    if (::chdir(QFile::encodeName(destination).constData()) != 0)
        return false;
    std::unique_ptr<archive, decltype(&archive_read_free)> in(archive_read_new(), &archive_read_free);
    std::unique_ptr<archive, decltype(&archive_write_free)> out(archive_write_disk_new(), &archive_write_free);
    archive_read_support_filter_all(in.get());
    archive_read_support_format_all(in.get());
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 262144) != ARCHIVE_OK)
        return false;
    archive_entry *entry = nullptr;
    while (archive_read_next_header(in.get(), &entry) == ARCHIVE_OK) {
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return false;
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while (archive_read_data_block(in.get(), &buffer, &size, &offset) == ARCHIVE_OK)
            if (archive_write_data_block(out.get(), buffer, size, offset) != ARCHIVE_OK)
                return false;
    }
    return archive_write_close(out.get()) == ARCHIVE_OK;
}

// Both sides start from an empty folder, and each result is deleted outside the timed part, so the
// disk holds one unpacked tree at a time. The baseline is bsdtar if it is on the PATH, else
// plainDiskWriter.
void compareUnpacking(const QString &work, const QString &archivePath, const char *label)
{
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    const auto fresh = [&](const QString &name) {
        const QString dir = work + QLatin1Char('/') + name;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return dir;
    };
    const QString oursDir = fresh(QStringLiteral("ours"));
    const ChildRun ours = inChild([&] { return purgo::platform::ArchiveExtractor::extract(archivePath, oursDir).ok(); });
    QDir(oursDir).removeRecursively();
    const QString baseDir = fresh(QStringLiteral("base"));
    const ChildRun base = inChild([&] {
        if (!bsdtar.isEmpty())
            return QProcess::execute(bsdtar, {QStringLiteral("-xf"), archivePath, QStringLiteral("-C"), baseDir}) == 0;
        return plainDiskWriter(archivePath, baseDir);
    });
    QDir(baseDir).removeRecursively();
    std::printf("%-7s ours %8.0f ms (peak %6ld KiB, %s)   %s %8.0f ms   ratio %.2f (goal <= 1.5)\n", label, ours.ms,
                ours.maxRssKb, ours.ok ? "ok" : "FAILED", bsdtar.isEmpty() ? "libarchive disk writer" : "bsdtar", base.ms,
                ours.ms / base.ms);
}

double plainDownload(const QUrl &url, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    CURL *easy = curl_easy_init();
    if (!easy)
        return -1;
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &file);
    // The plus sign turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs. A return value other than size * count makes libcurl stop with an
    // error, so a failed or short write ends in -1.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char *data, size_t size, size_t count, void *into) -> size_t {
        return size_t(static_cast<QFile *>(into)->write(data, qint64(size * count)));
    });
    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return code == CURLE_OK ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    purgo::platform::HttpClient::initialize();
    QCoreApplication app(argc, argv);
    qint64 sizeMb = 1024;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--size-mb")); at >= 0 && at + 1 < args.size())
        sizeMb = args[at + 1].toLongLong();
    QTemporaryDir work;
    const qint64 total = sizeMb * 1024 * 1024;
    std::printf("tree: %d files, %lld MB\n", Files, sizeMb);
    // "--download-only" measures the download alone.
    const bool unpacking = !args.contains(QStringLiteral("--download-only"));
    for (const bool zip : {true, false}) {
        if (!unpacking)
            break;
        const QString path = work.path() + (zip ? QStringLiteral("/tree.zip") : QStringLiteral("/tree.tar.gz"));
        if (!writeTree(path, zip, total)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
        compareUnpacking(work.path(), path, zip ? "zip" : "tar.gz");
        QFile::remove(path);
    }

    // Download of the same size from a server on 127.0.0.1.
    httplib::Server server;
    // chunk and total are captured by reference and so have to outlive the server thread. The
    // provider is called until the announced length is sent, up to 1 MiB a call; the offset can be
    // ignored because every byte is the same.
    const std::string chunk(1024 * 1024, 'd');
    server.Get("/big", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(size_t(total), "application/octet-stream", [&](size_t offset, size_t length, httplib::DataSink &sink) {
            (void)offset;
            sink.write(chunk.data(), std::min(length, chunk.size()));
            return true;
        });
    });
    // Binding first makes the port known before the thread starts; the wait below keeps the
    // server's start-up out of the first timing.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/big").arg(port));
    purgo::platform::HttpDownload request;
    request.url = url;
    request.allowLoopbackHttp = true;
    // One byte above the real size, so the expected body stays below the limit.
    request.maxBytes = total + 1;
    // One digest, as an update download asks for (SHA-256 here, the fast one with SHA-NI).
    request.sha512 = false;
    // "--rounds N": hashed and plain downloads alternate N times (the machine's load changes);
    // the medians are compared.
    int rounds = 1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        rounds = qMax(1, args[at + 1].toInt());
    std::vector<double> hashedTimes;
    std::vector<double> plainTimes;
    bool allOk = true;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const auto hashed = purgo::platform::HttpClient::download(request);
        hashedTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        allOk = allOk && hashed.ok();
        if (hashed)
            QDir(hashed->folder).removeRecursively();
        plainTimes.push_back(plainDownload(url, work.path() + QStringLiteral("/plain")));
        QFile::remove(work.path() + QStringLiteral("/plain"));
        if (rounds > 1)
            std::printf("  round %d: hashed %8.0f ms   plain %8.0f ms\n", round + 1, hashedTimes.back(), plainTimes.back());
    }
    // stop() ends listen_after_bind, which join waits for; destroying a joinable std::thread would
    // end the program.
    server.stop();
    thread.join();
    // Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper
    // middle: of 4 values, the one at index 2. rounds is at least 1, so the list is never empty.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double hashedMs = median(hashedTimes);
    const double plainMs = median(plainTimes);
    std::printf("download hashed %8.0f ms (%s)   plain %8.0f ms   ratio %.2f (goal <= 1.2)\n", hashedMs,
                allOk ? "ok" : "FAILED", plainMs, hashedMs / plainMs);
    return 0;
}
