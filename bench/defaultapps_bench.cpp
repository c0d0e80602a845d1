// Reads the document types of a demo tree's 500 applications and merges them into document
// types with their default applications, against parsing the same Info.plists alone (goal:
// within 1.5×); then loads a privacy database of 20,000 rows and makes 1,000,000 look-ups.
//
//   purgo_bench_defaultapps [--rounds N]

#include "bench/BenchTiming.h"
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "engine/permissions-privacy/TCCManager.h"
#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace purgo;

// Times two engines on one demo tree: the collection of document types from applications, then the
// loading and querying of a privacy database. main writes the tree, points SystemRoot at it,
// gathers the installed bundles and registers default handlers before the first timing, since the
// merge is measured with them in place. The Info.plist parse gives the base for the merge ratio.
// writePrivacyDatabase then fills a SQLite file under the tree's home, which has to exist before
// TCCManager loads its entries for the look-ups.
bool writePrivacyDatabase(const QString &path, int rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    // SQLite creates a missing database file but not its folder, hence the mkpath before.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The trailing BEGIN puts all the inserts into one transaction; otherwise each row would be
    // committed by itself. The table has no primary key, which matters because the rows repeat
    // pairs of service and client.
    sqlite3_exec(db,
                 "CREATE TABLE access (service TEXT NOT NULL, client TEXT NOT NULL, client_type INTEGER NOT NULL,"
                 " auth_value INTEGER NOT NULL, auth_reason INTEGER NOT NULL, auth_version INTEGER NOT NULL, csreq BLOB,"
                 " policy_id INTEGER, indirect_object_identifier_type INTEGER,"
                 " indirect_object_identifier TEXT NOT NULL DEFAULT 'UNUSED', indirect_object_code_identity BLOB,"
                 " flags INTEGER, last_modified INTEGER NOT NULL);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    // Five values are bound and the others are fixed in the text, so csreq is parameter 5 although
    // it is the seventh column.
    sqlite3_prepare_v2(db,
                       "INSERT INTO access (service, client, client_type, auth_value, auth_reason, auth_version, csreq,"
                       " last_modified) VALUES (?, ?, ?, ?, 2, 1, ?, 1700000000)",
                       -1, &insert, nullptr);
    const char *services[] = {"kTCCServiceCamera", "kTCCServiceMicrophone", "kTCCServiceSystemPolicyAllFiles",
                              "kTCCServiceAppleEvents", "kTCCServiceSystemPolicyDesktopFolder", "kTCCServiceUbiquity",
                              "kTCCServicePostEvent", "kTCCServiceLiverpool"};
    const QByteArray requirement(48, '\x2a');
    for (int i = 0; i < rows; ++i) {
        // One row in ten names a path, the others a bundle identifier that returns every 4000
        // rows. As 4000 is a multiple of 8, it returns with the same service: rows 12, 4012, 8012,
        // 12012 and 16012 are all app12 with service 4, while their auth_value goes 0, 2, 2, 0, 2.
        const QByteArray client = i % 10 == 9 ? QByteArray("/Applications/Tool") + QByteArray::number(i)
                                              : QByteArray("com.example.app") + QByteArray::number(i % 4000);
        sqlite3_bind_text(insert, 1, services[i % 8], -1, SQLITE_STATIC);
        // The client's bytes die with this pass of the loop, so SQLite is told to copy them; the
        // service names and the requirement outlive the statement and are bound without a copy.
        sqlite3_bind_text(insert, 2, client.constData(), int(client.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, i % 10 == 9 ? 1 : 0);
        sqlite3_bind_int(insert, 4, i % 3 == 0 ? 0 : 2);
        sqlite3_bind_blob(insert, 5, requirement.constData(), int(requirement.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        // A stepped statement must be reset before it can take new values.
        sqlite3_reset(insert);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has open
    // statements. The COMMIT is needed too, as closing would roll the rows back.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 5;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    demo::DemoOptions options;
    options.applications = 500;
    options.files = 2000;
    QString error;
    const demo::DemoTree tree = demo::writeDemoTree(dir.filePath(QStringLiteral("root")), options, &error);
    if (tree.root.isEmpty()) {
        std::fprintf(stderr, "demo tree: %s\n", qPrintable(error));
        return 1;
    }
    platform::SystemRoot::set(tree.root, tree.home);

    QStringList bundles;
    for (const demo::DemoApp &demoApp : tree.apps) {
        // Deleted applications have no bundle left to read, so they are kept out of both timings.
        if (demoApp.installed && !demoApp.appPath.isEmpty())
            bundles.append(demoApp.appPath);
    }
    // Every other document type has a default handler: one of the applications that declares it.
    int withTypes = 0;
    for (const QString &bundlePath : std::as_const(bundles)) {
        const auto info = platform::PropertyList::readDictionaryFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
        if (!info.ok())
            continue;
        const auto items = DefaultApplicationsCollector::createExtensionsItemsWithBundle(
            nullptr, *info, info->value(QStringLiteral("CFBundleIdentifier")).toString(), QString());
        for (const auto &item : items) {
            // The count runs on across applications: items 0, 2, 4 and so on get a handler, so
            // five items in all would set three.
            if (withTypes++ % 2 == 0)
                (void)platform::LaunchServices::setDefaultRoleHandlerForContentType(item->utiType(), item->bundleID());
        }
    }

    qint64 parsedCount = 0;
    const double parseOnly = bench::bestOf([&] {
        for (const QString &bundlePath : std::as_const(bundles)) {
            // The bundle is made here as well, so its cost is on both sides of the ratio.
            const platform::BundlePtr bundle = platform::Bundle::atPath(bundlePath);
            const auto info = platform::PropertyList::readDictionaryFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
            parsedCount += info.ok() ? info->size() : 0;
        }
    }, rounds);

    qint64 listed = 0;
    qint64 itemsMade = 0;
    const double readAndMerge = bench::bestOf([&] {
        QList<QList<DefaultApplicationItemPtr>> perApp;
        for (const QString &bundlePath : std::as_const(bundles)) {
            const platform::BundlePtr bundle = platform::Bundle::atPath(bundlePath);
            const auto info = platform::PropertyList::readDictionaryFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
            if (!info.ok())
                continue;
            perApp.append(DefaultApplicationsCollector::createExtensionsItemsWithBundle(
                bundle, *info, info->value(QStringLiteral("CFBundleIdentifier")).toString(),
                info->value(QStringLiteral("CFBundleName")).toString()));
            itemsMade += perApp.last().size();
        }
        // A new collector for each round, so no merge starts from the results of the round before.
        DefaultApplicationsCollector collector;
        collector.configureWithApps(perApp);
        listed = collector.group().itemsCount();
    }, rounds);

    std::printf("document types: %lld applications, %d document types declared, %lld types listed with a default\n",
                static_cast<long long>(bundles.size()), withTypes, static_cast<long long>(listed));
    // 120 ms against 100 ms gives 1.20. The ratio is printed and does not change the exit status.
    std::printf("  parse Info.plists alone: %.1f ms; read, merge and list: %.1f ms; ratio %.2f (goal <= 1.5)\n", parseOnly,
                readAndMerge, readAndMerge / parseOnly);

    // Privacy database: 20,000 rows in the user database, none in the system one.
    const QString userDatabase = tree.home + TCCManager::DatabaseSubpath;
    if (!writePrivacyDatabase(userDatabase, 20000))
        return 1;
    TCCManager manager;
    QElapsedTimer loadTimer;
    loadTimer.start();
    // Loaded and timed once, outside the rounds.
    manager.loadAllEntries();
    const double loadMs = loadTimer.nsecsElapsed() / 1e6;
    constexpr int lookups = 1000000;
    QStringList identifiers;
    // The capitals differ from the stored "com.example.app" names, so a match depends on the
    // look-up ignoring case. Numbers from 4000 up, and those ending in 9, have no bundle row,
    // which leaves 3,600 of the 5,000 names with one.
    for (int i = 0; i < 5000; ++i)
        identifiers.append(QStringLiteral("COM.example.App%1").arg(i));
    qint64 granted = 0;
    QElapsedTimer lookupTimer;
    lookupTimer.start();
    // The names are taken in turn, 200 times each. Adding up the sizes uses every result, and the
    // sum is printed as the kinds found.
    for (int i = 0; i < lookups; ++i)
        granted += manager.accessTypesForBundleID(identifiers.at(i % identifiers.size())).size();
    const double lookupSeconds = lookupTimer.nsecsElapsed() / 1e9;
    std::printf("privacy database: %lld rows loaded in %.1f ms; %d look-ups in %.2f s (%.0f per second, %lld kinds found)\n",
                static_cast<long long>(manager.allEntries().size()), loadMs, lookups, lookupSeconds, lookups / lookupSeconds,
                static_cast<long long>(granted));
    // The root is reset while the temporary folder still exists; the folder is removed when main
    // returns.
    platform::SystemRoot::reset();
    return 0;
}
