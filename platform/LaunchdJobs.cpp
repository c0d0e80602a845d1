#include "platform/LaunchdJobs.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <unistd.h>

namespace purgo::platform {

QString LaunchdJobs::standInFilePath(Domain domain)
{
    const QString name = domain == Domain::system ? QStringLiteral("system.plist")
                                                  : QStringLiteral("gui-%1.plist").arg(::getuid());
    return SystemRoot::resolve(QStringLiteral("/private/var/db/launchd-standin/") + name);
}

QVariantList LaunchdJobs::jobDictionaries(Domain domain)
{
    const auto read = PropertyList::readFile(standInFilePath(domain));
    if (!read.ok() || read->typeId() != QMetaType::QVariantList)
        return {};
    QVariantList jobs;
    for (const QVariant &job : read->toList())
        if (job.typeId() == QMetaType::QVariantMap)
            jobs.append(job);
    return jobs;
}

} // namespace purgo::platform
