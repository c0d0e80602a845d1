// The provisional applications list: FakeAppsList built over 2,000 fixture bundles, half with an
// XML and half with a binary Info.plist, against the floor of the same work done by hand in the
// same run (read each Info.plist with PropertyList, one stat of the bundle). Goal: at most 1.5×
// the baseline and under 0.5 ms per application.
//
//   purgo_bench_fakeappslist [--apps N]

#include "engine/main-window-core/FakeAppsList.h"
#include "bench/BenchTiming.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>

#include <sys/stat.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using namespace purgo;
    int count = 2000;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--apps")); at >= 0 && at + 1 < args.size())
        count = args.at(at + 1).toInt();

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.path() + QStringLiteral("/App %1.app").arg(i);
        QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.bench.app%1").arg(i)},
                               {QStringLiteral("CFBundleName"), QStringLiteral("App %1").arg(i)},
                               {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.%1").arg(i)},
                               {QStringLiteral("CFBundleExecutable"), QStringLiteral("App")}};
        const auto format = i % 2 ? platform::PropertyList::Format::Binary : platform::PropertyList::Format::Xml;
        if (!platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info, format).ok())
            return 1;
        paths << path;
    }

    const AppsListPtr real = AppsList::make(1);
    qint64 made = 0;
    const double fake = bench::bestOf([&] { made = FakeAppsList::make(real, paths)->countOfApps(); });
    qint64 read = 0;
    const double baseline = bench::bestOf([&] {
        read = 0;
        for (const QString &path : paths) {
            const auto info = platform::PropertyList::readFile(path + QStringLiteral("/Contents/Info.plist"));
            struct stat st {};
            if (info.ok() && ::stat(QFile::encodeName(path).constData(), &st) == 0)
                ++read;
        }
    });
    const double ratio = fake / baseline;
    const double perApp = fake / double(count);
    std::printf("FakeAppsList over %d bundles: %.1f ms (%lld items), baseline %.1f ms (%lld read): ratio %.2f (goal <= 1.5), "
                "%.3f ms per application (goal < 0.5)\n",
                count, fake, static_cast<long long>(made), baseline, static_cast<long long>(read), ratio, perApp);
    return made == count && ratio <= 1.5 && perApp < 0.5 ? 0 : 2;
}
