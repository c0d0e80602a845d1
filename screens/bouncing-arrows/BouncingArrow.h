#pragma once

#include <QtCore/QtGlobal>

namespace purgo {

/// The hint arrows of empty screens and of lists without search results, one bit each. The
/// settings store keeps the set of arrows whose bouncing is over
/// (`UserDefaultsSettings::shouldApplyBouncingAnimationForArrow`, `setArrowType`).
///
///     if (UserDefaultsSettings::shouldApplyBouncingAnimationForArrow(BouncingArrow::SelectApplication)) ...
class BouncingArrow final
{
public:
    BouncingArrow() = delete;

    static constexpr quint64 ScanResults = 1;
    static constexpr quint64 NoAppsForSearchQuery = 2;
    static constexpr quint64 NoRemainsFotSearchQuery = 4;
    static constexpr quint64 SelectApplication = 8;
    static constexpr quint64 SelectRemains = 16;
    static constexpr quint64 NoExtensionsForSearchQuery = 32;
    static constexpr quint64 NoDefaultApplicationsForSearchQuery = 64;
};

} // namespace purgo
