// Fuzz target: a package's Distribution text. Nothing may crash, and every kept path lies
// strictly inside an application folder and ends in ".app".
#include "programs/privileged-helper/service/PackageInspection.h"

#include "platform/SystemRoot.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList folders = purgo::PackageInspection::applicationFolders(QStringLiteral("/Users/ann"));
    if (const auto paths = purgo::PackageInspection::distributionAppPaths(text, folders)) {
        for (const QString &path : *paths) {
            bool inside = false;
            for (const QString &folder : folders)
                inside = inside || purgo::platform::SystemRoot::isStrictlyInside(path, folder);
            if (!inside || !path.endsWith(QLatin1String(".app")))
                std::abort();
        }
    }
    return 0;
}
