// Writes a removal log of 100,000 entries through the log document (tree, escaping, JSON
// writer) and decodes it back with the history's decoder; in the same run builds the same data
// as a QJsonDocument, writes it and parses it. Prints the medians and the ratios (goal: within
// 2x for writing and for reading). Then times the begin of a removal's log (references and
// sizes of every item, on several threads) for 10,000 items of which 3 are folders of 20,000
// files, against one thread that stats the items and walks the folders.
//
//   purgo_bench_history [--rounds N] [--entries N] [--items N] [--per-folder N]

#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "platform/SystemRoot.h"
#include "engine/removal-engine/AppRemoveItem.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace purgo;

// Takes a copy, so the caller's order is kept. An even count yields the upper of the two middle
// values: index 2 of four. The list must not be empty, which main ensures by running at least one
// round.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// Keeps the written text.
class MemoryProvider final : public WriteProvider
{
public:
    // Collects the pieces in a local string and takes the lock only to store the result. Each
    // piece is a view, so it is copied while the callback runs.
    void provideWriteCommandForObject(const JValuePtr &, const Log &, const Completion &completion) override
    {
        QString text;
        completion([&text](QStringView piece) { text.append(piece); });
        std::lock_guard guard(lock);
        bytes = text.toUtf8();
    }
    std::mutex lock;
    QByteArray bytes;
};

// Hands out the same provider on every request, so the written bytes can be fetched from it after
// the save. The root object passes through unchanged.
class MemoryDelegate final : public WritableLogDelegate
{
public:
    WriteProviderPtr generateWriteProviderForLog(const WritableLog &) override { return provider; }
    JWriterPtr generateWriterForLog(const WritableLog &) override { return std::make_shared<WriterToJSON>(); }
    JValuePtr prepareForWriteRootObject(const JObjectPtr &root, const WritableLog &) override { return root; }
    std::shared_ptr<MemoryProvider> provider = std::make_shared<MemoryProvider>();
};

struct Entry
{
    QString group;
    QString original;
    QString trashed;
    quint64 size;
};

// Spreads the entries over 50 groups. Each name holds a quotation mark, a tab and a non-ASCII
// letter, so the writers must escape and encode every path. Entry 51 lands in group
// com.example.app1 with size 51 * 4096 = 208,896.
std::vector<Entry> makeEntries(int count)
{
    std::vector<Entry> entries;
    entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Caches/com.example.app%1/file \"%2\"\tÆ.db").arg(i % 50).arg(i);
        // The cast comes before the multiplication. As an int, the product would overflow from
        // entry 524,288 on, a count that --entries can reach.
        entries.push_back({QStringLiteral("com.example.app%1").arg(i % 50), QStringLiteral("/Users/ann/Library/") + name,
                           QStringLiteral("/Users/ann/.Trash/file %1.db").arg(i), quint64(i) * 4096});
    }
    return entries;
}

// Uses a new delegate and a new log on each call, so no entries carry over between rounds. The
// time main measures therefore includes filling the tree as well as writing it.
QByteArray writeWithLogDocument(const std::vector<Entry> &entries, const QDateTime &now)
{
    auto delegate = std::make_shared<MemoryDelegate>();
    auto log = RemoveLog::initWithDelegate(delegate, now);
    for (const Entry &entry : entries) {
        LogConfigurator c;
        c.path = entry.original;
        c.size = entry.size;
        c.modificationDate = now;
        log->inGroupWithId(entry.group, entry.trashed, c);
    }
    log->save();
    // The save may still be running when it returns, so the bytes are read only after pending work
    // has finished; earlier they could be empty.
    Log::waitForPendingWork();
    std::lock_guard guard(delegate->provider->lock);
    return delegate->provider->bytes;
}

// The reference for writing: the same entries, with sizes and flags as strings, built and
// serialised by Qt alone.
QByteArray writeWithQJson(const std::vector<Entry> &entries, const QDateTime &now)
{
    const QString date = Log::stringWithDate(now).value_or(QString());
    // The arrays are filled in a hash and inserted into the object once at the end. Appending
    // inside the object would mean taking a group's array out and putting it back for every entry.
    QHash<QString, QJsonArray> groups;
    for (const Entry &entry : entries) {
        groups[entry.group].append(QJsonObject{{QStringLiteral("path in trash"), entry.trashed},
                                               {QStringLiteral("original path"), entry.original},
                                               {QStringLiteral("size"), QString::number(entry.size)},
                                               {QStringLiteral("date_mod"), date},
                                               {QStringLiteral("isDirectory"), QStringLiteral("0")}});
    }
    QJsonObject changes;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        changes.insert(it.key(), QJsonObject{{QStringLiteral("moved to trash"), it.value()}});
    const QJsonObject root{{QStringLiteral("application"), QStringLiteral("Purgo v8.6 (840)")},
                           {QStringLiteral("date"), date},
                           {QStringLiteral("changes"), changes},
                           {QStringLiteral("custom_changes"), QJsonArray()}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

/// Files of 64 bytes: `count` single files, then `folders` folders of `perFolder` files.
QStringList makeRemovalItems(const QString &base, int count, int folders, int perFolder)
{
    // The folders count towards `count`: 10,000 with 3 folders gives 9,997 single files and 3
    // folders, so 10,000 paths are returned. `count` must therefore not be below `folders`.
    QStringList items;
    const QByteArray data(64, 'x');
    QDir().mkpath(base);
    for (int i = 0; i < count - folders; ++i) {
        const QString path = base + QStringLiteral("/file-%1.txt").arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        items << path;
    }
    for (int d = 0; d < folders; ++d) {
        const QString folder = base + QStringLiteral("/folder-%1").arg(d);
        for (int i = 0; i < perFolder; ++i) {
            // Each subfolder takes 1,000 files, so file 2500 goes into sub-2 and 20,000 files need
            // 20 subfolders. The folder is created at each multiple of 1,000, just before its
            // first file.
            const QString sub = folder + QStringLiteral("/sub-%1").arg(i / 1000);
            if (i % 1000 == 0)
                QDir().mkpath(sub);
            QFile f(sub + QStringLiteral("/f-%1").arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write(data);
        }
        items << folder;
    }
    return items;
}

// The single-threaded reference for part 2. It adds up allocated space, not file length, so a
// 64-byte file counts for whatever blocks the file system gave it. Paths that can't be read are
// skipped, and links are measured themselves, not followed.
quint64 serialSizes(const QStringList &paths)
{
    quint64 total = 0;
    for (const QString &path : paths) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            // st_blocks counts units of 512 bytes whatever the file system's own block size, so 8
            // blocks are 4,096 bytes.
            total += quint64(st.st_blocks) * 512;
            continue;
        }
        // Without the Hidden flag, entries starting with a dot would be missed. Folders are listed
        // too, but the test in the loop leaves their own blocks out of the total.
        QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (::lstat(QFile::encodeName(it.filePath()).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
                total += quint64(st.st_blocks) * 512;
        }
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    int entryCount = 100000;
    int itemCount = 10000;
    int perFolder = 20000;
    const QStringList args = app.arguments();
    // Each option is read together with the argument after it, so the loop stops one short of the
    // end. Values that are not numbers become 0 and are raised to the minimum. That minimum is 4
    // for the items because three are folders and at least one should be a single file.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--entries"))
            entryCount = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--items"))
            itemCount = std::max(4, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--per-folder"))
            perFolder = std::max(1, args[i + 1].toInt());
    }

    // 1. Writing and reading a log.
    const std::vector<Entry> entries = makeEntries(entryCount);
    // One time for all rounds and both writers, so they write identical dates.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<double> ours;
    std::vector<double> qjson;
    std::vector<double> decodeOurs;
    std::vector<double> parseQJson;
    QByteArray written;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        written = writeWithLogDocument(entries, now);
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        const QByteArray reference = writeWithQJson(entries, now);
        qjson.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        // Both readers get the same bytes, those of the log document and not of the reference, so
        // their ratio compares equal input.
        const auto decoded = HRDecodedRemoveLog::decode(written);
        decodeOurs.push_back(double(clock.nsecsElapsed()) / 1e6);
        // A failure here or below is only printed; the run goes on and still returns 0.
        if (!decoded.ok())
            std::fprintf(stderr, "error: the written log does not decode: %s\n", qPrintable(decoded.error().toString()));
        clock.restart();
        const QJsonDocument parsed = QJsonDocument::fromJson(written);
        parseQJson.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (parsed.isNull() || reference.isEmpty())
            std::fprintf(stderr, "error: the reference did not parse\n");
    }
    std::printf("log of %d entries (%.1f MB)\n", entryCount, double(written.size()) / 1e6);
    std::printf("  write: log document %.1f ms, QJsonDocument %.1f ms, ratio %.2f (goal <= 2)\n", median(ours),
                median(qjson), median(ours) / median(qjson));
    std::printf("  read:  decoder %.1f ms, QJsonDocument::fromJson %.1f ms, ratio %.2f (goal <= 2)\n",
                median(decodeOurs), median(parseQJson), median(decodeOurs) / median(parseQJson));

    // 2. The begin of a removal's log.
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/root");
    QDir().mkpath(root + QStringLiteral("/Users/ann/.Trash"));
    // Set before the items are made and the first log begins, so both find the temporary home and
    // its trash folder.
    platform::SystemRoot::set(root, root + QStringLiteral("/Users/ann"));
    const QStringList paths = makeRemovalItems(root + QStringLiteral("/items"), itemCount, 3, perFolder);
    QList<UnifiedRemoveItemPtr> items;
    // Built once and outside the timed part; each round logs the same objects with a new writer.
    for (const QString &path : paths)
        items << std::make_shared<AppRemoveItem>(path);
    std::vector<double> begins;
    std::vector<double> serial;
    for (int round = 0; round < rounds; ++round) {
        auto writer = std::make_shared<QOLogAsync>();
        // Atomic because the callback may run on another thread. It captures the flag by
        // reference, so the wait below must finish before the round's variables go out of scope.
        std::atomic<bool> processed{false};
        QElapsedTimer clock;
        clock.start();
        writer->beginLogForRemoveItems(items, std::nullopt, std::nullopt, [&] { processed = true; });
        while (!processed.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        begins.push_back(double(clock.nsecsElapsed()) / 1e6);
        std::atomic<bool> ended{false};
        writer->endLogWithCompletion([&] { ended = true; }); // nothing changed: writes nothing
        // Waiting here keeps the flag alive for the callback and lets the log finish before the
        // serial pass is timed, so the two don't compete.
        while (!ended.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock.restart();
        const quint64 total = serialSizes(paths);
        serial.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Using the total also keeps the serial walk from being a result that nobody reads.
        if (total == 0)
            std::fprintf(stderr, "error: the items have no size\n");
    }
    std::printf("begin of a removal's log for %lld items (3 folders of %d files)\n", qlonglong(items.size()), perFolder);
    std::printf("  until the items were processed: %.1f ms; one thread stating and walking the same items: %.1f ms, ratio %.2f\n",
                median(begins), median(serial), median(begins) / median(serial));
    platform::SystemRoot::reset();
    return 0;
}
