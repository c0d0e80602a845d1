#pragma once

#include <QtCore/QString>

namespace purgo {

/// Names a tab's content for its stored height.
class HeightRestoreIdentifiable
{
public:
    virtual ~HeightRestoreIdentifiable() = default;
    [[nodiscard]] virtual QString HeightRestoreIdentifier() const = 0;
};

} // namespace purgo
