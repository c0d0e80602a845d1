#pragma once

#include "toolkit/cocoa/DecorativeTextView.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QMap>
#include <QtCore/QString>

namespace purgo {

/// The look of a step text of the disk-access guidance: its generator and the styles of its
/// decorative tags (the instruction popup's `InstructionStyle`).
struct TQDiskAccessInstructionStyle
{
    AttributedStringGeneratorPtr attrStringStyle;
    QMap<QString, TQDecorativeTextViewTagStyle> decorativeTextViewStyles;
};

} // namespace purgo
