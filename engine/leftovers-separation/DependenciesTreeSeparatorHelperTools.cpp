// Privileged helper tools, plain files among an entry's executables: an application's while a
// launch job runs them, its remains once the application and its jobs are gone.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/files/internal/ParallelTasks.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>

#include <algorithm>

namespace purgo {
namespace {

bool isPlainExecutable(const DepFileItemPtr &item)
{
    return item && item->getGroupType() == DependenciesTreeSeparator::kExecutablesGroup && !item->isBundleDepItem();
}

} // namespace

void DependenciesTreeSeparator::handOutUnlaunchedToolsAsRemains(std::vector<DepFileItemPtr> &files, const DomainIdentifierPtr &domain) const
{
    if (!domain || std::none_of(files.cbegin(), files.cend(), isPlainExecutable))
        return;
    // An installed application's tools stay among its executables, run by a job or not.
    const QString own = domain->uniqueIdentifier();
    for (auto it = m_installedNames.byBundlePath.cbegin(); it != m_installedNames.byBundlePath.cend(); ++it) {
        if (it.value() && it.value()->uniqueIdentifier() == own)
            return;
    }
    if (!m_launchedPrograms) {
        const std::vector<DepFileItemPtr> jobs = launchJobItems();
        std::vector<QString> programs(jobs.size());
        // A job read while the helpers were attached is not read again.
        internal::ParallelTasks::forEachIndex(jobs.size(), 8, [this, &jobs, &programs](std::size_t index) {
            const QString &path = jobs[index]->getPath();
            QString program;
            if (const auto known = m_launchJobPrograms.constFind(path); known != m_launchJobPrograms.cend()) {
                program = *known;
            } else if (const std::optional<QVariantMap> job = readLaunchJob(path)) {
                program = programOfLaunchJob(*job);
            }
            if (program.startsWith(QLatin1Char('/')))
                programs[index] = QDir::cleanPath(platform::SystemRoot::toPhysical(program));
        });
        m_launchedPrograms.emplace();
        for (const QString &program : programs) {
            if (!program.isEmpty())
                m_launchedPrograms->insert(program);
        }
    }
    for (DepFileItemPtr &file : files) {
        if (!isPlainExecutable(file) || m_launchedPrograms->contains(QDir::cleanPath(file->getPath())))
            continue;
        DepFileItemPtr remain = DepFileItem::make(file->getFileItem(), kApplicationSupportGroup);
        remain->setParentDepFileItem(file->getParentDepFileItem());
        file = std::move(remain);
    }
}

} // namespace purgo
