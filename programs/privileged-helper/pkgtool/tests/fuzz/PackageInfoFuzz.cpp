// Fuzz target: a component's PackageInfo text. Nothing may crash, a location is absolute and
// clean, every application path its bundle entries give is clean, ends in ".app" and lies
// strictly inside an application folder, and a text root passes holds no relocation or upgrade
// bundle.
#include "programs/privileged-helper/pkgtool/PackageTool.h"
#include "programs/privileged-helper/service/PackageInspection.h"

#include "platform/SystemRoot.h"

#include <QtCore/QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QString> location = purgo::PackageTool::installLocation(text)) {
        if (!location->startsWith(QLatin1Char('/')) || QDir::cleanPath(*location) != *location)
            std::abort();
    }
    (void)purgo::PackageTool::namesScripts(text);
    // A PackageInfo root passes holds nothing the listing does not read: no relocation.
    if (!purgo::PackageInspection::packageInfoRefusal(text) && (text.contains(QLatin1String("<relocate")) || text.contains(QLatin1String("<upgrade-bundle")))
        && !text.contains(QLatin1String("<!--")) && !text.contains(QLatin1String("<![CDATA[")))
        std::abort();
    for (const QString &identifier : {QStringLiteral("com.example.foo"), QStringLiteral("a")}) {
        (void)purgo::PackageInspection::declaresBundleIdentifier(text, identifier);
        for (const QString &path : purgo::PackageInspection::declaredBundlePaths(text, identifier)) {
            const bool inside = purgo::platform::SystemRoot::isStrictlyInside(path, QStringLiteral("/Applications"))
                || purgo::platform::SystemRoot::isStrictlyInside(path, QStringLiteral("/Library/Input Methods"));
            if (!inside || !path.endsWith(QLatin1String(".app")) || QDir::cleanPath(path) != path)
                std::abort();
        }
    }
    return 0;
}
