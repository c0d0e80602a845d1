// Fuzz target: the version texts of feeds and bundles, split into components and compared.
// Every component is a plain decimal number, and both comparisons are antisymmetric and
// reflexive (the release order wherever it reads the texts).
#include "foundation/base/VersionStrings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // A NUL splits the input into the installed and the offered version.
    const qsizetype split = bytes.indexOf('\0');
    const QString first = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString second = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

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
    return 0;
}
