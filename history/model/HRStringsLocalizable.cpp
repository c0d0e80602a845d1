#include "history/model/HRStringsLocalizable.h"

#include "app/texts/SystemElementsReadableDescription.h"

namespace purgo {

QString HRStringsLocalizable::tooltipRestoreForActionButton()
{
    return SystemElementsReadableDescription::replacingTrashWithSystemTrashName(
        tooltipRestoreForActionButtonInappropriateTrashName());
}

} // namespace purgo
