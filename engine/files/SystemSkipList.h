#pragma once

#include <QtCore/QString>

namespace purgo {

/// What file loading asks of the knowledge base's system skip list: paths no search may enter.
class SystemSkipList
{
public:
    virtual ~SystemSkipList() = default;

    /// With `completeMatch`: the list holds exactly this text. Without: the path is listed or
    /// lies below a listed path (whole components).
    [[nodiscard]] virtual bool contains(const QString &path, bool completeMatch) const = 0;
};

} // namespace purgo
