/*
 * Keeps one process-wide set of report callbacks behind a mutex and hands out copies of it. The
 * first set and each set stored later pass through completed(), so a caller of shared() can invoke
 * each member without testing it. The callbacks run on the caller's copy, after the lock is
 * released.
 */
#include "engine/leftovers-separation/SupportReportSources.h"

#include <mutex>
#include <utility>

namespace purgo {

namespace {

std::mutex g_sourcesLock;

// The caller must hold g_sourcesLock for as long as it uses the reference, which is the shared
// object itself.
SupportReportSources &sharedSourcesLocked()
{
    static SupportReportSources sources = SupportReportSources().completed();
    return sources;
}

} // namespace

SupportReportSources SupportReportSources::shared()
{
    std::lock_guard guard(g_sourcesLock);
    return sharedSourcesLocked();
}

void SupportReportSources::setShared(SupportReportSources sources)
{
    std::lock_guard guard(g_sourcesLock);
    sharedSourcesLocked() = sources.completed();
}

SupportReportSources SupportReportSources::completed() const
{
    SupportReportSources filled = *this;
    if (!filled.chooseReportPath)
        filled.chooseReportPath = [](const QString &) { return std::optional<QString>(); };
    if (!filled.extensionGroups)
        filled.extensionGroups = [] { return QList<ReportExtensionGroup>(); };
    if (!filled.updatesScanReport)
        filled.updatesScanReport = [] { return QString(); };
    if (!filled.updateLogsFolder)
        filled.updateLogsFolder = [] { return std::optional<QString>(); };
    if (!filled.removalLogFolder)
        filled.removalLogFolder = [] { return std::optional<QString>(); };
    if (!filled.preferenceValues)
        filled.preferenceValues = [] { return ReportPreferenceValues(); };
    return filled;
}

} // namespace purgo
