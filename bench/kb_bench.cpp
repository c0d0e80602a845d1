// The rule base at scale: a rule document of 500 search rules and 5,000 records is enciphered
// once, then loaded from the stored bytes (decode + parse + index) several times; the median
// load time is printed beside the time of the decode alone (the same run's baseline), with the
// peak memory the load adds. Then 1,000,000 record look-ups (half of them hits) are answered
// from the index, beside a baseline of one hashed look-up of the full path per query. Last, a
// document with 40,000 Homebrew entries by pattern (each pattern twice) is parsed beside one
// with 40,000 exact entries, and look-ups that try every pattern are timed.
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/store/DataChangeCommon.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/files/FileItem.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace purgo;

namespace {

constexpr int Rules = 500;
constexpr int Records = 5000;
constexpr int Lookups = 1000000;
constexpr int Loads = 7;

const char *const kGroups[] = {"caches", "preferences", "application-support", "logs", "containers", "login-items"};

QByteArray makeDocument()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base>\n<rules>\n";
    for (int i = 0; i < Rules; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<rule path=\"~/Library/Area" + n + "\" deep=\"2\">"
               "<f deep=\"1\" type=\"folder\" group=\"" + kGroups[i % 6] + "\" goDeeper=\"no\"/>"
               "<f deep=\"1\" type=\"file\" nameSuffix=\".plist\" group=\"preferences\"/>"
               "<f deep=\"1\" name=\".DS_Store\" separate=\"no\"/>";
        if (i % 10 == 0)
            xml += "<rule fdeep=\"1\" fname=\"Reports\" deep=\"1\"><f type=\"file\" group=\"crash-reports\"/></rule>";
        xml += "</rule>\n";
    }
    xml += "</rules>\n<domains>\n";
    for (int d = 0; d < Records / 5; ++d) {
        const QByteArray id = "com.vendor" + QByteArray::number(d / 4) + ".app" + QByteArray::number(d % 4);
        xml += "<d v=\"" + id + "\"" + (d % 9 == 0 ? " separateApp=\"y\"" : "") + ">";
        for (int r = 0; r < 5; ++r) {
            const int i = d * 5 + r;
            // Every tenth record shares its file name with a record in the system's Library.
            const QByteArray folder = (i % 10 == 9) ? "/Library/Preferences/" : "~/Library/Preferences/";
            const QByteArray name = "com.vendor.file" + QByteArray::number(i % 10 == 9 ? i - 1 : i) + ".plist";
            xml += "<g v=\"" + QByteArray(kGroups[r % 6]) + "\"><f>" + folder + name + "</f></g>";
        }
        xml += "</d>\n";
    }
    xml += "</domains>\n<separators>\n";
    for (int d = 0; d < 400; ++d)
        xml += "<d v=\"com.vendor" + QByteArray::number(d) + ".app0\"><s type=\"lowercaseName\"><v>vendorapp" + QByteArray::number(d) + "</v></s></d>\n";
    xml += "</separators>\n<skipList>";
    for (int s = 0; s < 100; ++s)
        xml += "<f>~/Library/Skipped" + QByteArray::number(s) + "</f>";
    xml += "</skipList>\n</base>\n";
    return xml;
}

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double medianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString home = root + QStringLiteral("/Users/bench");
    platform::SystemRoot::set(root, home);

    const QByteArray document = makeDocument();
    const std::optional<QByteArray> stored = DataCompressor::compressData(document);
    if (!stored) {
        std::fprintf(stderr, "could not encipher the document\n");
        return 1;
    }

    // Files for the look-ups: half named like records (in the records' folder), half not.
    const QString prefs = home + QStringLiteral("/Library/Preferences");
    QDir().mkpath(prefs);
    for (int i = 0; i < Records; i += 2) {
        QFile(prefs + QStringLiteral("/com.vendor.file%1.plist").arg(i)).open(QIODevice::WriteOnly);
        QFile(prefs + QStringLiteral("/other.file%1.plist").arg(i)).open(QIODevice::WriteOnly);
    }

    // Load: decode + parse + index, from the stored bytes.
    const long peakBefore = peakKiB();
    std::vector<double> loadMs;
    std::vector<double> decodeMs;
    KnowledgeBaseDataPtr data;
    for (int i = 0; i < Loads; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::optional<QByteArray> plain = DataDecompressor::decompressData(*stored);
        decodeMs.push_back(timer.nsecsElapsed() / 1e6);
        if (plain)
            DataChangeCommon::wipe(*plain);
        timer.restart();
        data = KnowledgeBaseData::initWithStoredData(*stored);
        loadMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const long peakAfter = peakKiB();
    if (!data->isParsed()) {
        std::fprintf(stderr, "the document did not load\n");
        return 1;
    }

    // Look-ups: the record index against one hashed look-up of the full path.
    const FileItemPtr tree = FileItem::createTreeForPath(prefs, 1, nullptr);
    std::vector<FileItemPtr> items(tree->getChildren()->begin(), tree->getChildren()->end());
    QSet<QString> fullPaths;
    for (const FileItemPtr &item : items)
        fullPaths.insert(item->buildFullPath());
    long hits = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Lookups; ++i)
        data->enumerateRecordsForFileItem(*items[size_t(i) % items.size()], [&](KnowledgeRecord &) { ++hits; });
    const double lookupMs = timer.nsecsElapsed() / 1e6;
    long baseHits = 0;
    timer.restart();
    for (int i = 0; i < Lookups; ++i)
        baseHits += fullPaths.contains(items[size_t(i) % items.size()]->buildFullPath()) ? 1 : 0;
    const double baselineMs = timer.nsecsElapsed() / 1e6;

    std::printf("rule document: %d rules, %d records, %lld bytes plain, %lld bytes stored\n", int(data->searchRules().size()),
                Records, qint64(document.size()), qint64(stored->size()));
    std::printf("load (decode + parse + index), median of %d: %.1f ms  (decode alone: %.1f ms)\n", Loads,
                medianMs(loadMs), medianMs(decodeMs));
    std::printf("peak memory: %ld KiB before loading, %ld KiB after (+%ld KiB)\n", peakBefore, peakAfter,
                peakAfter - peakBefore);
    std::printf("record look-ups: %d in %.1f ms = %.2f million/s, %ld matches  (baseline hashed full path: %.1f ms, ratio %.2f)\n",
                Lookups, lookupMs, Lookups / lookupMs / 1000.0, hits, baselineMs, lookupMs / baselineMs);

    // Homebrew entries: 40,000 by pattern (20,000 patterns, each given twice) against 40,000 exact.
    QByteArray patterns = "<base><updater><brewUpdateTokens>";
    QByteArray exact = patterns;
    for (int i = 0; i < 40000; ++i) {
        const QByteArray n = QByteArray::number(i % 20000);
        patterns += "<t bundleIDRegex=\"^com\\.vendor" + n + "\\.app$\" token=\"t" + QByteArray::number(i) + "\"/>";
        exact += "<t bundleID=\"com.vendor" + QByteArray::number(i) + ".app\" token=\"t\"/>";
    }
    patterns += "</brewUpdateTokens></updater></base>";
    exact += "</brewUpdateTokens></updater></base>";
    timer.restart();
    const KnowledgeBaseDataPtr byPattern = KnowledgeBaseData::initWithDocument(patterns);
    const double patternLoadMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const KnowledgeBaseDataPtr byExact = KnowledgeBaseData::initWithDocument(exact);
    const double exactLoadMs = timer.nsecsElapsed() / 1e6;
    constexpr int BrewLookups = 200;
    int found = 0;
    timer.restart();
    for (int i = 0; i < BrewLookups; ++i)
        found += byPattern->updatesSearchInfo()->brewKBItemFor(QStringLiteral("com.vendor%1.app").arg(19999 - i % 50)).has_value();
    const double patternLookupMs = timer.nsecsElapsed() / 1e6;
    std::printf("40,000 Homebrew entries: by pattern %.1f ms, exact %.1f ms (ratio %.2f); %d look-ups through 20,000 "
                "patterns: %.3f ms each, %d found\n",
                patternLoadMs, exactLoadMs, patternLoadMs / exactLoadMs, BrewLookups, patternLookupMs / BrewLookups, found);
    return baseHits > 0 && found == BrewLookups && byExact->isParsed() ? 0 : 1;
}
