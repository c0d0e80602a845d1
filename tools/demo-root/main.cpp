// purgo-demo-root: writes a macOS-like tree for running and testing the programs.
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>

#include <cstdio>

// Turns the command line into DemoOptions, has writeDemoTree fill the folder, and prints what was
// written with the PURGO_ROOT and HOME values that point at it. With first-start-done and a home
// that is already there, it only records the first start and leaves before any tree is written.
// Wrong usage ends with status 2, a failed write or record with 1, success with 0; errors go to
// stderr, so stdout carries results alone.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("purgo-demo-root"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a macOS-like demo tree into <folder>."));
    parser.addHelpOption();
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Short name of the user."), QStringLiteral("name"), QStringLiteral("demo"));
    const QCommandLineOption apps(QStringLiteral("apps"), QStringLiteral("Installed applications."), QStringLiteral("n"), QStringLiteral("12"));
    const QCommandLineOption files(QStringLiteral("files"), QStringLiteral("About how many files in all."), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generator."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption firstStartDone(QStringLiteral("first-start-done"),
                                            QStringLiteral("Record that the user accepted the privacy policy on an earlier start "
                                                           "(on an existing tree, only that)."));
    parser.addOptions({user, apps, files, seed, firstStartDone});
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where to write the tree."));
    parser.process(app);
    // showHelp ends the process with status 2 and does not return, so first() below has exactly
    // one folder to take.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    purgo::demo::DemoOptions options;
    options.userName = parser.value(user);
    options.applications = parser.value(apps).toInt();
    options.files = parser.value(files).toInt();
    options.seed = parser.value(seed).toUInt();
    // The name becomes one component of folder/Users/name: "a/b" would reach a level deeper, and
    // ".." would name the folder itself.
    if (options.userName.isEmpty() || options.userName.contains(QLatin1Char('/')) || options.userName.startsWith(QLatin1Char('.'))) {
        std::fprintf(stderr, "purgo-demo-root: the user name must be a plain folder name\n");
        return 2;
    }

    QString error;
    const QString folder = parser.positionalArguments().first();
    // When the home is not there yet, the option falls through to the full write, and the first
    // start is recorded after it.
    if (parser.isSet(firstStartDone) && QDir(folder + QStringLiteral("/Users/") + options.userName).exists()) {
        // An existing tree keeps its files; only the first start is recorded.
        if (!purgo::demo::recordFirstStartDone(folder, options.userName, &error)) {
            std::fprintf(stderr, "purgo-demo-root: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("purgo-demo-root: recorded the first start in %s\n", qPrintable(folder));
        return 0;
    }

    QElapsedTimer timer;
    timer.start();
    const purgo::demo::DemoTree tree = purgo::demo::writeDemoTree(folder, options, &error);
    // The order matters: the record goes into the tree, so it is tried only once root shows that
    // the tree was written.
    if (tree.root.isEmpty() || (parser.isSet(firstStartDone) && !purgo::demo::recordFirstStartDone(folder, options.userName, &error))) {
        std::fprintf(stderr, "purgo-demo-root: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("purgo-demo-root: %d applications, %d files in %s (%lld ms)\nPURGO_ROOT=%s HOME=%s\n",
                int(tree.apps.size()), tree.filesWritten, qPrintable(tree.root), static_cast<long long>(timer.elapsed()),
                qPrintable(tree.root), qPrintable(tree.home));
    return 0;
}
