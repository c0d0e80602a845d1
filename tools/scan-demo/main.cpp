// purgo-scan-demo: one full scan of a demo tree by the program's own applications list, its
// entries and timings written as JSON, for the end-to-end test and the scan benchmark.
#include "tools/scan-demo/ScanRunner.h"
#include "platform/Dispatch.h"
#include "platform/HeapGrowth.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtGui/QGuiApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // As the programs do: the allocator takes memory in large steps.
    purgo::platform::reserveHeapGrowth();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("purgo-scan-demo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scans a demo tree as the applications screen does and writes what it found."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("The demo tree."), QStringLiteral("folder"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Short name of the user."), QStringLiteral("name"), QStringLiteral("demo"));
    const QCommandLineOption bundle(QStringLiteral("bundle"), QStringLiteral("The bundle with the rule file."), QStringLiteral("folder"),
                                    QStringLiteral(PURGO_DEFAULT_BUNDLE_DIR));
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Where the support report goes."), QStringLiteral("path"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The JSON file of the result (default: standard output)."),
                                 QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds to wait for the scan."), QStringLiteral("s"),
                                     QStringLiteral("900"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Every piece of the scan one after another (no file measured ahead, the search rules one by one)."));
    const QCommandLineOption sizeReports(QStringLiteral("size-reports"),
                                         QStringLiteral("Record the order in which the lists' sizes are reported."));
    parser.addOptions({root, user, bundle, report, out, timeout, serial, sizeReports});
    parser.process(app);
    const QString userName = parser.value(user);
    if (!parser.isSet(root) || userName.isEmpty() || userName.contains(QLatin1Char('/')) || userName.startsWith(QLatin1Char('.')))
        parser.showHelp(2);

    purgo::demo::ScanRunOptions options;
    options.root = parser.value(root);
    options.home = options.root + QStringLiteral("/Users/") + userName;
    options.bundle = parser.value(bundle);
    options.reportPath = parser.value(report);
    options.timeoutMs = parser.value(timeout).toInt() * 1000;
    options.serial = parser.isSet(serial);
    options.recordSizeReports = parser.isSet(sizeReports);
    const purgo::demo::ScanRunResult result = purgo::demo::runScan(options);

    const QByteArray json = QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact);
    int status = 0;
    if (parser.isSet(out)) {
        QFile file(parser.value(out));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size()) {
            std::fprintf(stderr, "purgo-scan-demo: cannot write %s\n", qPrintable(file.fileName()));
            status = 1;
        }
    } else {
        std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    }
    if (status == 0 && !result.error.isEmpty()) {
        std::fprintf(stderr, "purgo-scan-demo: %s\n", qPrintable(result.error));
        status = 1;
    }
    // As the programs do at their end: work the scan left on the queues (a reading started
    // ahead that the scan did not wait for) ends, and its threads are joined, before the
    // process-wide objects go; work that does not end in time is not raced.
    if (!purgo::platform::stopQueues(30 * 1000)) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    return status;
}
