// (a) `parseAppcast` of a generated 8 MB appcast (4,000 items with CDATA HTML notes, the newest in
// the middle) against the one XML reader's tree of the same bytes in the same run (goal: at most 1.3
// times). (b) `parseFeed` of a 0.5 MB "latest-mac.yml" (4,000 file items, within the feeds'
// length bound) against splitting the same text into trimmed lines. (c) Hostile feeds, each read
// in a child process of its own for its peak memory: a 16 MB block list (as much as a reader
// downloads; goal: refused within 256 MB of peak growth, against splitting it into lines), 100,000
// nested flow lists (refused by the parser's depth guard), and the costliest shape within the
// bound (a flow list of one-character scalars). The closing lines print the ratios and figures.
#include "bench/BenchTiming.h"
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "platform/XmlDocument.h"

#include <pugixml.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace purgo;

namespace {

QByteArray makeAppcast()
{
    constexpr int kItems = 4000;
    QByteArray notes = "<h2>What's new</h2><ul>";
    while (notes.size() < 1700)
        notes += "<li>Improved the <b>handling</b> of large documents and fixed a rare crash.</li>";
    notes += "</ul>";
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                     "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n<channel>\n<title>Bench</title>\n";
    for (int i = 0; i < kItems; ++i) {
        // The newest release sits in the middle; the first and the last are older.
        const int build = i == kItems / 2 ? 900000 : 1000 + i;
        xml += "<item>\n<title>Version " + QByteArray::number(build) + "</title>\n<pubDate>Mon, 01 Jan 2024 10:00:00 +0000</pubDate>\n"
               "<sparkle:version>" + QByteArray::number(build) + "</sparkle:version>\n<sparkle:shortVersionString>1." + QByteArray::number(build)
            + "</sparkle:shortVersionString>\n<sparkle:minimumSystemVersion>10.13</sparkle:minimumSystemVersion>\n<description><![CDATA["
            + notes + "]]></description>\n<enclosure url=\"https://example.org/App-" + QByteArray::number(build)
            + ".zip\" length=\"12345678\" type=\"application/octet-stream\" sparkle:edSignature=\"c2lnbmF0dXJl\"/>\n</item>\n";
    }
    xml += "</channel>\n</rss>\n";
    return xml;
}

QString makeFeed()
{
    QString text = QStringLiteral("version: 9.9.9\nfiles:\n");
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("  - url: App-9.9.9-%1-mac.zip\n    sha512: kini4spA7z6FatQCjT5wK35h9AfavzelUgwcwqn1c8pYDEvQp+kr57NC+5amlVqf==\n    size: %2\n")
                    .arg(i)
                    .arg(100000 + i);
    text += QStringLiteral("path: App-9.9.9-mac.zip\nreleaseDate: '2024-05-01T12:30:45.123Z'\n");
    return text;
}

/// A block list of file items of about `bytes`.
QString makeBlockList(qsizetype bytes)
{
    QString text = QStringLiteral("version: 9.9.9\nfiles:\n");
    while (text.size() < bytes)
        text += QStringLiteral("  - url: App-9.9.9-mac.zip\n    sha512: kini4spA7z6FatQCjT5wK35h9AfavzelUgwcwqn1c8pYDEvQp+kr57NC+5amlVqf==\n    size: 12345\n");
    return text;
}

struct ChildReading
{
    bool ok = false;
    bool feed = false;
    double ms = 0;
    long peakGrowthKb = 0;
};

/// `parseFeed` of `text` in a forked child: its time, whether it gave a feed, and how far the
/// child's peak resident memory grew over what it had before.
ChildReading readInChild(const QString &text)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        const bool feed = ElectronYmlUpdateReader::parseFeed(text).has_value();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const ChildReading reading{true, feed, ms, after.ru_maxrss - before.ru_maxrss};
        const bool written = ::write(channel[1], &reading, sizeof reading) == ssize_t(sizeof reading);
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    ChildReading reading;
    if (child < 0 || ::read(channel[0], &reading, sizeof reading) != ssize_t(sizeof reading))
        reading = {};
    ::close(channel[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return reading;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    const QByteArray appcast = makeAppcast();
    SparkleUpdateReader reader(BaseUpdateReader::Fields{nullptr, QStringLiteral("com.example.bench"), AppVersion{QStringLiteral("1.0"), QStringLiteral("1")}});
    QString chosen;
    const double readerMs = bench::bestOf([&] {
        const auto info = reader.parseAppcast(appcast);
        chosen = info.ok() && info.value() ? info.value()->build : QString();
    });
    size_t nodes = 0;
    const double plainMs = bench::bestOf([&] {
        pugi::xml_document document;
        (void)purgo::platform::readXmlDocument(appcast, document, {.keepWhitespaceText = true});
        nodes = size_t(std::distance(document.document_element().begin(), document.document_element().end()));
    });
    std::printf("appcast: %.1f MB, chosen build %s (the middle item is never compared), %zu root children\n", appcast.size() / 1e6,
                qPrintable(chosen), nodes);
    std::printf("parseAppcast %.1f ms, the XML reader's tree alone %.1f ms: %.2fx (goal <= 1.3x)\n", readerMs, plainMs, readerMs / plainMs);

    const QString feed = makeFeed();
    QString file;
    const double feedMs = bench::bestOf([&] {
        const auto info = ElectronYmlUpdateReader::parseFeed(feed);
        file = info ? info->fileName : QString();
    });
    qsizetype lines = 0;
    const double splitMs = bench::bestOf([&] {
        QStringList trimmed;
        for (const QString &line : feed.split(QLatin1Char('\n')))
            trimmed.append(line.trimmed());
        lines = trimmed.size();
    });
    std::printf("feed: %.1f MB, %lld lines, chosen %s\n", feed.toUtf8().size() / 1e6, static_cast<long long>(lines), qPrintable(file));
    std::printf("parseFeed %.1f ms, split into trimmed lines %.1f ms: %.2fx\n", feedMs, splitMs, feedMs / splitMs);

    const QString hostile = makeBlockList(16 * 1024 * 1024);
    const double hostileSplitMs = bench::bestOf([&] { lines = hostile.split(QLatin1Char('\n')).size(); }, 3);
    const ChildReading big = readInChild(hostile);
    std::printf("16 MB block list: %s in %.1f ms (split into lines %.1f ms: %.2fx), peak memory grew %.1f MiB (goal: refused, < 256 MiB)\n",
                !big.ok ? "the child failed" : big.feed ? "read as a feed" : "refused", big.ms, hostileSplitMs, big.ms / hostileSplitMs,
                big.peakGrowthKb / 1024.0);
    const QString nested = QStringLiteral("version: 1.0\npath: a.zip\nx: ") + QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    const ChildReading deep = readInChild(nested);
    std::printf("100,000 nested lists: %s in %.1f ms, peak memory grew %.1f MiB\n", !deep.ok ? "the child failed" : deep.feed ? "read as a feed" : "refused",
                deep.ms, deep.peakGrowthKb / 1024.0);
    QString worst = QStringLiteral("version: 1.0\npath: a.zip\nx: [1");
    while (worst.size() < ElectronYmlUpdateReader::kMaxFeedBytes - 3)
        worst += QStringLiteral(",1");
    worst += QLatin1Char(']');
    const ChildReading bound = readInChild(worst);
    std::printf("%.0f KiB flow list of one-character scalars (the costliest shape within the bound): %s in %.1f ms, peak memory grew %.1f MiB\n",
                worst.size() / 1024.0, !bound.ok ? "the child failed" : bound.feed ? "read" : "refused", bound.ms, bound.peakGrowthKb / 1024.0);
    return 0;
}
