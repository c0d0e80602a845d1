// Fuzz target: the version texts of feeds and bundles, split into components and compared.
// Every component is a plain decimal number, and both comparisons are antisymmetric and
// reflexive (the release order wherever it reads the texts); the release order is transitive
// over a third text.
#include "foundation/base/VersionStrings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // NULs split the input into the installed, the offered and a third version.
    const QList<QByteArray> parts = bytes.split('\0');
    const QString first = QString::fromUtf8(parts.value(0));
    const QString second = QString::fromUtf8(parts.value(1));
    const QString third = QString::fromUtf8(parts.value(2));

    for (const QString &component : purgo::versionComponents(first)) {
        if (component.isEmpty())
            std::abort();
        for (const QChar c : component) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                std::abort();
        }
    }
    const int forward = purgo::compareVersionStrings(first, second);
    const int backward = purgo::compareVersionStrings(second, first);
    if (forward != -backward || purgo::compareVersionStrings(first, first) != 0)
        std::abort();
    const std::optional<int> release = purgo::compareReleaseVersions(first, second);
    const std::optional<int> releaseBack = purgo::compareReleaseVersions(second, first);
    if (release.has_value() != releaseBack.has_value() || (release && *release != -*releaseBack))
        std::abort();
    if (release && purgo::compareReleaseVersions(first, first) != 0)
        std::abort();
    if (purgo::isLaterRelease(first, second) != (release == 1))
        std::abort();
    // first < second and second < third (or equal) give first < third (or equal).
    const std::optional<int> onward = purgo::compareReleaseVersions(second, third);
    if (release && onward && *release >= 0 && *onward >= 0) {
        const std::optional<int> across = purgo::compareReleaseVersions(first, third);
        if (!across || *across != qMax(*release, *onward))
            std::abort();
    }
    return 0;
}
