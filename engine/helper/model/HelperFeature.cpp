/*
 * Converts raw values to features, lists the features and prints them for debugging. The cases are
 * spelled out, so a new feature must be added to each function here by hand.
 */
#include "engine/helper/model/HelperFeature.h"

namespace purgo::helper {

std::optional<HelperFeature> helperFeatureFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return HelperFeature::startupPrograms;
    case 1:
        return HelperFeature::update;
    case 2:
        return HelperFeature::unusedApps;
    default:
        return std::nullopt;
    }
}

QList<HelperFeature> allHelperFeatures()
{
    return {HelperFeature::startupPrograms, HelperFeature::update, HelperFeature::unusedApps};
}

QDebug operator<<(QDebug debug, HelperFeature feature)
{
    QDebugStateSaver saver(debug);
    switch (feature) {
    case HelperFeature::startupPrograms:
        return debug.noquote() << "startupPrograms";
    case HelperFeature::update:
        return debug.noquote() << "update";
    case HelperFeature::unusedApps:
        return debug.noquote() << "unusedApps";
    }
    // Reached only by a value that is no enumerator; it prints nothing.
    return debug;
}

} // namespace purgo::helper
