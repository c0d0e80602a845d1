// Fuzz target: a downloaded package as root reads it before installing: expanded whole, each
// component's payload listed and its applications' records unpacked. Nothing may crash, every
// listed entry is an absolute clean path at or below its component's install location, and the
// records of an application land inside the folder they are unpacked into.
#include "programs/privileged-helper/service/PackageInspection.h"

#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using purgo::PackageInspection;
    using purgo::platform::SystemRoot;
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return 0;
    const QString package = scratch.path() + QStringLiteral("/input.pkg");
    {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString expandedFolder = scratch.path() + QStringLiteral("/expanded");
    QDir().mkpath(expandedFolder);
    const purgo::platform::Result<PackageInspection::Expanded> expanded = PackageInspection::expandPackage(package, expandedFolder);
    if (!expanded)
        return 0;
    int index = 0;
    for (const PackageInspection::Component &component : expanded->components) {
        if (!component.location.startsWith(QLatin1Char('/')) || QDir::cleanPath(component.location) != component.location)
            std::abort();
        if (!component.hasPayload())
            continue;
        const QString listing = scratch.path() + QStringLiteral("/listing-") + QString::number(index++);
        QDir().mkpath(listing);
        const auto members = PackageInspection::payloadMembers(component, listing);
        if (!members)
            continue;
        for (const PackageInspection::PayloadMember &member : *members) {
            const QString &entry = member.path;
            if (QDir::cleanPath(entry) != entry || !SystemRoot::isInside(entry, component.location))
                std::abort();
            if (!entry.endsWith(QLatin1String(".app")) || !SystemRoot::isStrictlyInside(entry, component.location))
                continue;
            const QString records = scratch.path() + QStringLiteral("/records-") + QString::number(index++);
            QDir().mkpath(records);
            if (const auto bundle = PackageInspection::unpackBundleRecords(component, entry, records);
                bundle && !SystemRoot::isStrictlyInside(*bundle, records))
                std::abort();
        }
    }
    return 0;
}
