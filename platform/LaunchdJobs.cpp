#include "platform/LaunchdJobs.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/ExclusiveFileLock.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace purgo::platform {

namespace {

// The keys of a parked job: what unloading took out, to put it back as it was.
const QString kJobFile = QStringLiteral("JobFile");
const QString kJobFileDigest = QStringLiteral("JobFileDigest");
const QString kWasLoaded = QStringLiteral("Loaded");
const QString kJob = QStringLiteral("Job");
const QString kIndex = QStringLiteral("Index");
const QString kLabelsBefore = QStringLiteral("LabelsBefore");
const QString kLabelsAfter = QStringLiteral("LabelsAfter");
const QString kStoreBefore = QStringLiteral("StoreBefore");
const QString kOverride = QStringLiteral("Override");
const QString kOverridesBefore = QStringLiteral("OverridesBefore");

/// The file's bytes; nothing when there is no file.
std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

Result<void> writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Error::platform(Error::IoError, QStringLiteral("cannot write ") + path);
    return {};
}

/// `bytes` as they were before a switch, or a new file of `value`; `before` nothing: the file did
/// not exist, and goes when `value` is what it stood for (an empty dictionary).
Result<void> writeBack(const QString &path, const QVariant &value, const std::optional<QVariant> &sameAs,
                       const std::optional<QByteArray> &before)
{
    if (sameAs && *sameAs == value) {
        if (!before) {
            if (QFileInfo::exists(path) && !QFile::remove(path))
                return Error::platform(Error::IoError, QStringLiteral("cannot remove ") + path);
            return {};
        }
        return writeBytes(path, *before);
    }
    return PropertyList::writeFile(path, value, PropertyList::Format::Xml);
}

QStringList labelsOf(const QVariantList &jobs)
{
    QStringList labels;
    for (const QVariant &job : jobs)
        labels.append(job.toMap().value(QStringLiteral("Label")).toString());
    return labels;
}

/// Where a parked job goes back among `jobs`: after the jobs that came before it and before
/// those that came after it (before the latter where the two disagree), else at its old index.
qsizetype placeOf(const QVariantMap &parked, const QVariantList &jobs)
{
    const QStringList labels = labelsOf(jobs);
    qsizetype after = -1;  // the place right after the last of those before it
    qsizetype before = -1; // the place of the first of those after it
    for (const QVariant &label : parked.value(kLabelsBefore).toList())
        if (const qsizetype at = labels.indexOf(label.toString()); at >= 0)
            after = std::max(after, at + 1);
    for (const QVariant &label : parked.value(kLabelsAfter).toList())
        if (const qsizetype at = labels.indexOf(label.toString()); at >= 0)
            before = before < 0 ? at : std::min(before, at);
    if (after >= 0 && (before < 0 || after <= before))
        return after;
    if (before >= 0)
        return before;
    return std::clamp<qsizetype>(parked.value(kIndex).toLongLong(), 0, labels.size());
}

/// The content a parked record's "before" bytes hold, read as `wanted` type; nothing when the
/// record kept none of that file.
std::optional<QVariant> contentBefore(const QVariantMap &parked, const QString &key, QMetaType::Type wanted)
{
    if (!parked.contains(key))
        return wanted == QMetaType::QVariantMap ? std::optional<QVariant>(QVariantMap()) : std::optional<QVariant>(QVariantList());
    const auto read = PropertyList::read(parked.value(key).toByteArray());
    if (!read.ok() || read->typeId() != int(wanted))
        return std::nullopt;
    return *read;
}

} // namespace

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

QString LaunchdJobs::parkedJobsFilePath(Domain domain)
{
    const QFileInfo jobs(standInFilePath(domain));
    return jobs.path() + QStringLiteral("/parked-") + jobs.fileName();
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
    const std::optional<QByteArray> jobFile = readBytes(physicalPath);
    const auto plist = jobFile ? PropertyList::readDictionary(*jobFile)
                               : Result<QVariantMap>(Error::platform(Error::IoError, QStringLiteral("unreadable")));
    if (!plist.ok())
        return Error::platform(Error::InvalidData, QStringLiteral("cannot read ") + physicalPath + QStringLiteral(": ")
                                                       + plist.error().message());
    const QVariant labelValue = plist->value(QStringLiteral("Label"));
    const QString label = labelValue.typeId() == QMetaType::QString ? labelValue.toString() : QString();
    if (label.isEmpty())
        return Error::platform(Error::InvalidData, physicalPath + QStringLiteral(" has no \"Label\""));
    const QByteArray digest = QCryptographicHash::hash(*jobFile, QCryptographicHash::Sha256);

    const Domain domain = domainForJobFile(physicalPath);
    const QString jobsPath = standInFilePath(domain);
    const QString overridesPath = overridesFilePath(domain);
    const QString parkedPath = parkedJobsFilePath(domain);
    internal::ExclusiveFileLock lock(jobsPath);
    if (lock.error())
        return *lock.error();

    const std::optional<QByteArray> overridesBytes = readBytes(overridesPath);
    QVariantMap overrides;
    if (overridesBytes) {
        const auto read = PropertyList::readDictionary(*overridesBytes);
        if (!read.ok())
            return read.error();
        overrides = *read;
    }
    const std::optional<QByteArray> jobsBytes = readBytes(jobsPath);
    QVariantList jobs;
    if (jobsBytes) {
        const auto read = PropertyList::read(*jobsBytes);
        if (!read.ok() || read->typeId() != QMetaType::QVariantList)
            return Error::platform(Error::InvalidData, QStringLiteral("cannot read the loaded jobs ") + jobsPath);
        jobs = read->toList();
    }
    // What earlier unloads kept; a record that does not read is only forgotten. A switch touches
    // its own job's record alone: another job's stays whatever became of that job's file, which
    // may be away only for a while (in the Trash until a restore, or a login item's job written
    // again at each switch).
    QVariantMap parked;
    if (const auto read = PropertyList::readDictionaryFile(parkedPath); read.ok())
        parked = *read;

    const auto sameLabel = [&label](const QVariant &job) {
        return job.toMap().value(QStringLiteral("Label")).toString() == label;
    };
    // The files as they were before a switch that the result makes them again.
    std::optional<QVariant> jobsAsBefore;
    std::optional<QByteArray> jobsBytesBefore;
    std::optional<QVariant> overridesAsBefore;
    std::optional<QByteArray> overridesBytesBefore;
    bool overridesChange = change.writeOverride;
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
        // The job this program switched off comes back as it was, unless its file changed since.
        const QVariantMap place = parked.take(label).toMap();
        const bool putBack = !place.isEmpty() && place.value(kJobFileDigest).toByteArray() == digest;
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), sameLabel), jobs.end());
        if (putBack && place.value(kWasLoaded).toBool()) {
            jobs.insert(placeOf(place, jobs), place.value(kJob));
        } else {
            QVariantMap job{{QStringLiteral("Label"), label}};
            for (const char *key : {"Program", "ProgramArguments"})
                if (plist->contains(QString::fromLatin1(key)))
                    job.insert(QString::fromLatin1(key), plist->value(QString::fromLatin1(key)));
            const QVariant keepAlive = plist->value(QStringLiteral("KeepAlive"));
            if (!(keepAlive.typeId() == QMetaType::Bool && keepAlive.toBool()))
                job.insert(QStringLiteral("OnDemand"), true);
            jobs.append(job);
        }
        if (change.writeOverride) {
            if (putBack && place.contains(kOverride))
                overrides.insert(label, place.value(kOverride));
            else if (putBack)
                overrides.remove(label);
            else
                overrides.insert(label, QVariantMap{{QStringLiteral("Disabled"), false}});
        }
        // Once every job switched off is back, the files become what they were before the first
        // of those switches (each record keeps that).
        if (putBack) {
            if (const auto before = contentBefore(place, kStoreBefore, QMetaType::QVariantList); before && *before == QVariant(jobs)) {
                jobsAsBefore = before;
                if (place.contains(kStoreBefore))
                    jobsBytesBefore = place.value(kStoreBefore).toByteArray();
            }
            if (const auto before = contentBefore(place, kOverridesBefore, QMetaType::QVariantMap); before && *before == QVariant(overrides)) {
                overridesAsBefore = before;
                if (place.contains(kOverridesBefore))
                    overridesBytesBefore = place.value(kOverridesBefore).toByteArray();
            }
        }
        overridesChange = overridesChange || (overridesAsBefore && overridesBytes != overridesBytesBefore);
    } else {
        const QStringList labels = labelsOf(jobs);
        const qsizetype index = labels.indexOf(label);
        // A record of another file of this label could never put anything back.
        if (const QVariantMap earlier = parked.value(label).toMap();
            !earlier.isEmpty() && (earlier.value(kJobFile).toString() != physicalPath || earlier.value(kJobFileDigest).toByteArray() != digest))
            parked.remove(label);
        if ((index >= 0 || change.writeOverride) && !parked.contains(label)) {
            // Kept for switching it on again (a job switched off twice keeps its first record).
            QVariantMap record{{kJobFile, physicalPath},
                               {kJobFileDigest, digest},
                               {kWasLoaded, index >= 0},
                               {kIndex, qint64(std::max<qsizetype>(index, 0))}};
            if (index >= 0) {
                record.insert(kJob, jobs.at(index));
                QStringList before = labels.mid(0, index);
                QStringList after = labels.mid(index + 1);
                // Jobs switched off earlier keep their places among these too.
                for (auto other = parked.cbegin(); other != parked.cend(); ++other) {
                    const QVariantMap earlier = other.value().toMap();
                    if (!earlier.value(kWasLoaded).toBool())
                        continue;
                    if (earlier.value(kLabelsAfter).toStringList().contains(label))
                        before.append(other.key());
                    else if (earlier.value(kLabelsBefore).toStringList().contains(label))
                        after.append(other.key());
                }
                record.insert(kLabelsBefore, before);
                record.insert(kLabelsAfter, after);
            }
            if (overrides.contains(label))
                record.insert(kOverride, overrides.value(label));
            // The files as they were before the first switch still kept: what the store and the
            // overrides become again once every job switched off is back.
            if (!parked.isEmpty()) {
                const QVariantMap first = parked.first().toMap();
                for (const QString &key : {kStoreBefore, kOverridesBefore})
                    if (first.contains(key))
                        record.insert(key, first.value(key));
            } else {
                if (jobsBytes)
                    record.insert(kStoreBefore, *jobsBytes);
                if (overridesBytes)
                    record.insert(kOverridesBefore, *overridesBytes);
            }
            parked.insert(label, record);
        }
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), sameLabel), jobs.end());
        if (change.writeOverride)
            overrides.insert(label, QVariantMap{{QStringLiteral("Disabled"), true}});
    }
    if (overridesChange) {
        if (auto written = writeBack(overridesPath, overrides, overridesAsBefore, overridesBytesBefore); !written)
            return written;
    }
    if (auto written = writeBack(jobsPath, jobs, jobsAsBefore, jobsBytesBefore); !written)
        return written;
    if (parked.isEmpty()) {
        if (QFileInfo::exists(parkedPath))
            QFile::remove(parkedPath);
        return {};
    }
    return PropertyList::writeFile(parkedPath, parked, PropertyList::Format::Xml);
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
