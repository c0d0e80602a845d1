#pragma once

#include "toolkit/cocoa/StyledText.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace purgo::test {

/// `string` as one paragraph that breaks its lines by `mode`.
inline AttributedString textWithBreakMode(const QString &string, LineBreakMode mode)
{
    AttributedString text{string, {}};
    ParagraphStyle style;
    style.lineBreakMode = mode;
    addAttribute(text, TextAttribute::paragraphStyle, QVariant::fromValue(style));
    return text;
}

} // namespace purgo::test
