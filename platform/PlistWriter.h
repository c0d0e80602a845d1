#pragma once

#include "platform/Error.h"
#include "platform/PropertyList.h"

#include <QtCore/QByteArray>
#include <QtCore/QVariant>

namespace purgo::platform::internal {

/// Serialises a value as PropertyList::write documents it: XML with tab indentation, or
/// "bplist00" with equal strings stored once. Dictionaries are written with their keys sorted,
/// so one value always gives the same bytes. Time and memory grow linearly with the value,
/// whatever its keys.
[[nodiscard]] Result<QByteArray> writePlist(const QVariant &value, PropertyList::Format format);

} // namespace purgo::platform::internal
