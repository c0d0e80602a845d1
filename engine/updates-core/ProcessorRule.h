#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace purgo {

/// Which processor an update's build runs on, decided in one place for every reader and for the
/// appcast installer alike. What a feed states about a build counts, at the feed's level or the
/// item's: an architecture key ("arch: arm64"), a hardware requirement
/// ("<sparkle:hardwareRequirements>arm64</sparkle:hardwareRequirements>"), and the file's name or
/// address ("App-2.0-arm64.dmg", ".../darwin-aarch64/App.zip"), as the frameworks' own updaters read
/// them. A build any of them names for arm64 ("arm64", "aarch64", any case) runs on Apple silicon
/// alone; every other build runs on both processors (an Intel one translated on Apple silicon).
namespace ProcessorRule {

/// True when `fact` names a build for Apple silicon alone.
[[nodiscard]] bool namesAppleSiliconOnly(const QString &fact);
/// True when a build of which `facts` are stated runs on this Mac (`MachineInfo::isAppleSilicon`).
[[nodiscard]] bool runsHere(const QStringList &facts);

} // namespace ProcessorRule

} // namespace purgo
