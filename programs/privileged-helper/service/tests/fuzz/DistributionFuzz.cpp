// Fuzz target: a package's Distribution text. Nothing may crash, every kept path lies strictly
// inside an application folder and ends in ".app", and a text root passes holds no script
// element.
#include "programs/privileged-helper/service/PackageInspection.h"

#include "platform/SystemRoot.h"

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>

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
    if (!purgo::PackageInspection::distributionRefusal(text, {QStringLiteral("foo.pkg")})
        && text.contains(QRegularExpression(QStringLiteral("<script[\\s/>]"), QRegularExpression::CaseInsensitiveOption))
        && !text.contains(QLatin1String("<!--"))
        && !text.contains(QLatin1String("<![CDATA[")))
        std::abort();
    return 0;
}
