#include "platform/LaunchdJobs.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/ExclusiveFileLock.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace purgo::platform {

QString LaunchdJobs::standInFilePath(Domain domain)
{
    const QString name = domain == Domain::system ? QStringLiteral("system.plist")
                                                  : QStringLiteral("gui-%1.plist").arg(::getuid());
    return SystemRoot::resolve(QStringLiteral("/private/var/db/launchd-standin/") + name);
}

QString LaunchdJobs::overridesFilePath(Domain domain)
{
    const QFileInfo jobs(standInFilePath(domain));
    return jobs.path() + QStringLiteral("/overrides-") + jobs.fileName();
}

std::optional<bool> LaunchdJobs::overrideDisabled(Domain domain, const QString &label)
{
    const auto overrides = PropertyList::readDictionaryFile(overridesFilePath(domain));
    if (!overrides.ok())
        return std::nullopt;
    const QVariant disabled = overrides->value(label).toMap().value(QStringLiteral("Disabled"));
    if (disabled.typeId() != QMetaType::Bool)
        return std::nullopt;
    return disabled.toBool();
}

LaunchdJobs::Domain LaunchdJobs::domainForJobFile(const QString &physicalPath)
{
    const QString folder = QFileInfo(SystemRoot::standardized(physicalPath)).path();
    for (const char *system : {"/Library/LaunchDaemons", "/System/Library/LaunchDaemons"})
        if (folder == SystemRoot::resolve(QString::fromLatin1(system)))
            return Domain::system;
    return Domain::user;
}

Result<void> LaunchdJobs::changeJob(const QString &physicalPath, const Change &change)
{
    const QFileInfo info(physicalPath);
    if (!info.isAbsolute() || info.isSymLink() || !info.isFile())
        return Error::platform(Error::NotFound, QStringLiteral("no job file at ") + physicalPath);
    const auto plist = PropertyList::readDictionaryFile(physicalPath);
    if (!plist.ok())
        return Error::platform(Error::InvalidData, QStringLiteral("cannot read ") + physicalPath + QStringLiteral(": ")
                                                       + plist.error().message());
    const QVariant labelValue = plist->value(QStringLiteral("Label"));
    const QString label = labelValue.typeId() == QMetaType::QString ? labelValue.toString() : QString();
    if (label.isEmpty())
        return Error::platform(Error::InvalidData, physicalPath + QStringLiteral(" has no \"Label\""));

    const Domain domain = domainForJobFile(physicalPath);
    const QString jobsPath = standInFilePath(domain);
    const QString overridesPath = overridesFilePath(domain);
    internal::ExclusiveFileLock lock(jobsPath);
    if (lock.error())
        return *lock.error();

    QVariantMap overrides;
    if (const auto read = PropertyList::readDictionaryFile(overridesPath); read.ok())
        overrides = *read;
    else if (QFileInfo::exists(overridesPath))
        return read.error();
    QVariantList jobs;
    if (const auto read = PropertyList::readFile(jobsPath); read.ok() && read->typeId() == QMetaType::QVariantList)
        jobs = read->toList();
    else if (QFileInfo::exists(jobsPath))
        return Error::platform(Error::InvalidData, QStringLiteral("cannot read the loaded jobs ") + jobsPath);

    const auto sameLabel = [&label](const QVariant &job) {
        return job.toMap().value(QStringLiteral("Label")).toString() == label;
    };
    const bool overridesChange = change.writeOverride;
    if (change.load) {
        const QVariant ownDisabled = plist->value(QStringLiteral("Disabled"));
        bool disabled = ownDisabled.typeId() == QMetaType::Bool && ownDisabled.toBool();
        const QVariant recorded = overrides.value(label).toMap().value(QStringLiteral("Disabled"));
        if (recorded.typeId() == QMetaType::Bool)
            disabled = recorded.toBool();
        if (change.writeOverride)
            disabled = false;
        if (disabled && !change.force)
            return Error::platform(Error::PermissionDenied, label + QStringLiteral(": service is disabled"));
        QVariantMap job{{QStringLiteral("Label"), label}};
        for (const char *key : {"Program", "ProgramArguments"})
            if (plist->contains(QString::fromLatin1(key)))
                job.insert(QString::fromLatin1(key), plist->value(QString::fromLatin1(key)));
        const QVariant keepAlive = plist->value(QStringLiteral("KeepAlive"));
        if (!(keepAlive.typeId() == QMetaType::Bool && keepAlive.toBool()))
            job.insert(QStringLiteral("OnDemand"), true);
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), sameLabel), jobs.end());
        jobs.append(job);
    } else {
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), sameLabel), jobs.end());
    }
    if (overridesChange) {
        overrides.insert(label, QVariantMap{{QStringLiteral("Disabled"), !change.load}});
        if (auto written = PropertyList::writeFile(overridesPath, overrides, PropertyList::Format::Xml); !written)
            return written;
    }
    return PropertyList::writeFile(jobsPath, jobs, PropertyList::Format::Xml);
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
