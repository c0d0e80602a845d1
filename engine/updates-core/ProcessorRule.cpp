/*
 * Looks for the arm64 names as substrings in the stated facts; one match is enough to bind a build
 * to Apple silicon.
 */
#include "engine/updates-core/ProcessorRule.h"

#include "foundation/utilities/SystemUtilities.h"

#include <algorithm>

namespace purgo::ProcessorRule {

bool namesAppleSiliconOnly(const QString &fact)
{
    return fact.contains(QLatin1String("arm64"), Qt::CaseInsensitive) || fact.contains(QLatin1String("aarch64"), Qt::CaseInsensitive);
}

bool runsHere(const QStringList &facts)
{
    // With no facts none_of is true, so a build that states nothing runs on either processor.
    return MachineInfo::isAppleSilicon() || std::none_of(facts.cbegin(), facts.cend(), namesAppleSiliconOnly);
}

} // namespace purgo::ProcessorRule
