// Fuzz target: what the unpacker, which runs over a user's bytes as a user of its own, hands back
// to root. Nothing may crash, and a reply root takes as a listing names only absolute clean paths
// and components that were listed.
#include "programs/privileged-helper/service/UnpackerReply.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>

#include <cstdint>
#include <cstdlib>

namespace {

bool isClean(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto records = purgo::UnpackerReply::records(reply)) {
        for (const QList<QByteArray> &record : *records)
            if (record.isEmpty() || record.first().isEmpty())
                std::abort();
        (void)purgo::UnpackerReply::plistFacts(*records);
    }
    const std::optional<purgo::PackageListing> listing = purgo::PackageListing::fromReply(reply);
    if (!listing)
        return 0;
    for (const QString &path : listing->declared)
        if (!isClean(path))
            std::abort();
    for (const purgo::PackageListing::Component &component : listing->components) {
        if (!isClean(component.location) || component.tree.contains(QLatin1Char('/')))
            std::abort();
        for (const QString &entry : component.entries)
            if (!isClean(entry))
                std::abort();
    }
    for (const purgo::PackageListing::Application &application : listing->applications)
        if (!isClean(application.path) || application.component < 0 || application.component >= listing->components.size())
            std::abort();
    // Root's judgement of the members must not crash, and a member root lets pass is a folder,
    // a file of one name or a link, without set-id or sticky bits.
    QStringList applications;
    for (const purgo::PackageListing::Application &application : listing->applications)
        applications << application.path;
    if (!listing->memberRefusal(applications)) {
        for (const purgo::PackageListing::Component &component : listing->components)
            for (const auto &member : component.members)
                if ((member.mode & 07000) != 0 || (member.kind != "folder" && member.kind != "file" && member.kind != "link")
                    || (member.kind == "file" && member.names != 1))
                    std::abort();
    }
    return 0;
}
