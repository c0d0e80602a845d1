#pragma once

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QString>

namespace purgo {

/// Something that turns a tagged text into styled text: both markup bridges.
class TextStyleApplier
{
public:
    virtual ~TextStyleApplier() = default;
    [[nodiscard]] virtual AttributedString convertString(const QString &text) const = 0;
};

} // namespace purgo
