// The member of OverlayLocalizable that names the Trash as the system does.
#include "engine/texts/OverlayLocalizable.h"

#include "engine/texts/SystemElementsReadableDescription.h"

namespace purgo {

QString OverlayLocalizable::remainsTabDescription2()
{
    return SystemElementsReadableDescription::replacingTrashWithSystemTrashName(remainsTabDescription2InappropriateTrashName());
}

} // namespace purgo
