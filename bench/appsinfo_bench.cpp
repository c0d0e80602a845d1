// The apps-info table: `ensureLoaded` of a 50,000-record "apps_info.cer" against decoding the same
// bytes and parsing their JSON (goal: within 1.3 times); 1,000,000 `descriptionForBundleId` calls
// against look-ups of the same lower-cased keys in a plain QHash (goal: within 3 times); and
// 20 concurrent `ensureLoaded` calls, which must decode once.
#include "engine/details-core/KBAppsInfoManager.h"
#include "bench/BenchTiming.h"
#include "engine/kb/store/DataDecompressor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <thread>
#include <vector>

using namespace purgo;

namespace {

QByteArray tableDocument(int records)
{
    QJsonArray array;
    for (int i = 0; i < records; ++i) {
        array.append(QJsonObject{{QStringLiteral("bundleId"), QStringLiteral("com.Vendor%1.App%2").arg(i % 997).arg(i)},
                                 {QStringLiteral("description"),
                                  QStringLiteral("An application of vendor %1 that does task number %2 for its users.")
                                      .arg(i % 997)
                                      .arg(i)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::shared_ptr<KBAppsInfoManager> managerFor(const QString &bundlePath)
{
    KBCerUpdaterOptions options;
    options.bundle = [bundlePath] { return platform::Bundle::atPath(bundlePath); };
    return KBAppsInfoManager::make(nullptr, options);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Records = 50000;
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Purgo.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    const QByteArray document = tableDocument(Records);
    const QByteArray stored = *DataCompressor::compressData(document);
    QFile file(bundle + QStringLiteral("/Contents/Resources/apps_info.cer"));
    if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size())
        return 1;
    file.close();

    // 1. Loading against decoding and parsing alone.
    const double load = bench::bestOf([&] {
        if (!managerFor(bundle)->ensureLoaded().ok())
            std::abort();
    });
    const double baseline = bench::bestOf([&] {
        const std::optional<QByteArray> plain = DataDecompressor::decompressData(stored);
        if (!plain || QJsonDocument::fromJson(*plain).array().size() != Records)
            std::abort();
    });
    std::printf("ensureLoaded of %d records: %.1f ms; decode + JSON parse of the same: %.1f ms (ratio %.2f, goal at most 1.3)\n",
                Records, load, baseline, load / baseline);

    // 2. Look-ups against a plain hash of the same keys.
    const auto manager = managerFor(bundle);
    if (!manager->ensureLoaded().ok())
        return 1;
    QHash<QString, QString> plainHash;
    QStringList keys;
    for (int i = 0; i < Records; ++i) {
        const QString id = QStringLiteral("com.Vendor%1.App%2").arg(i % 997).arg(i);
        plainHash.insert(id.toLower(), QStringLiteral("d"));
        keys.append(id);
    }
    constexpr int Lookups = 1000000;
    qsizetype found = 0;
    const double lookups = bench::bestOf([&] {
        for (int i = 0; i < Lookups; ++i)
            found += manager->descriptionForBundleId(keys.at(i % Records)).has_value();
    }, 3);
    const double hashLookups = bench::bestOf([&] {
        for (int i = 0; i < Lookups; ++i)
            found += plainHash.constFind(keys.at(i % Records).toLower()) != plainHash.constEnd();
    }, 3);
    std::printf("%d descriptionForBundleId calls: %.1f ms; QHash look-ups of the lower-cased keys: %.1f ms "
                "(ratio %.2f, goal at most 3)\n",
                Lookups, lookups, hashLookups, lookups / hashLookups);

    // 3. Concurrent loads decode once.
    const auto shared = managerFor(bundle);
    std::vector<std::thread> callers;
    for (int i = 0; i < 20; ++i)
        callers.emplace_back([&shared] { (void)shared->ensureLoaded(); });
    for (std::thread &caller : callers)
        caller.join();
    std::printf("20 concurrent ensureLoaded calls: %d load(s) (goal 1)\n", shared->loadCount());
    return found > 0 && shared->loadCount() == 1 ? 0 : 1;
}
