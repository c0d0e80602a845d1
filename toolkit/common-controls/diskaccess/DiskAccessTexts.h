#pragma once

#include "toolkit/common-controls/diskaccess/TQDiskAccessLocalizable.h"

#include <QtCore/QString>

namespace purgo {

/// The name of the Disk Access preferences tab, looked up once per process and kept, also when
/// the language changes meanwhile.
class TQDiskAccessTabName final
{
public:
    TQDiskAccessTabName() = delete;
    [[nodiscard]] static const QString &name();
};

} // namespace purgo
