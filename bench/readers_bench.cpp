// (a) `parseAppcast` of a generated 8 MB appcast (4,000 items with CDATA HTML notes, the newest in
// the middle) against a plain XML parse of the same bytes in the same run (goal: at most 1.3
// times). (b) `parseFeed` of a 1 MB "latest-mac.yml" (10,000 file items) against splitting the
// same text into trimmed lines (goal: at most 3 times). The closing lines print the ratios.
#include "bench/BenchTiming.h"
#include "updates/discovery/readers/ElectronYmlUpdateReader.h"
#include "updates/discovery/readers/SparkleUpdateReader.h"

#include <pugixml.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cstdio>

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
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("  - url: App-9.9.9-%1-mac.zip\n    sha512: kini4spA7z6FatQCjT5wK35h9AfavzelUgwcwqn1c8pYDEvQp+kr57NC+5amlVqf==\n    size: %2\n")
                    .arg(i)
                    .arg(100000 + i);
    text += QStringLiteral("path: App-9.9.9-mac.zip\nreleaseDate: '2024-05-01T12:30:45.123Z'\n");
    return text;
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
        (void)document.load_buffer(appcast.constData(), size_t(appcast.size()));
        nodes = size_t(std::distance(document.document_element().begin(), document.document_element().end()));
    });
    std::printf("appcast: %.1f MB, chosen build %s (the middle item is never compared), %zu root children\n", appcast.size() / 1e6,
                qPrintable(chosen), nodes);
    std::printf("parseAppcast %.1f ms, plain XML parse %.1f ms: %.2fx (goal <= 1.3x)\n", readerMs, plainMs, readerMs / plainMs);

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
    std::printf("parseFeed %.1f ms, split into trimmed lines %.1f ms: %.2fx (goal <= 3x)\n", feedMs, splitMs, feedMs / splitMs);
    return 0;
}
