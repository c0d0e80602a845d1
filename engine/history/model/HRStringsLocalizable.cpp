/*
 * Builds the restore button's tooltip by passing its stored text through the replacement that puts
 * in the system's Trash name.
 */
#include "engine/history/model/HRStringsLocalizable.h"

#include "engine/texts/SystemElementsReadableDescription.h"

namespace purgo {

QString HRStringsLocalizable::tooltipRestoreForActionButton()
{
    return SystemElementsReadableDescription::replacingTrashWithSystemTrashName(
        tooltipRestoreForActionButtonInappropriateTrashName());
}

} // namespace purgo
