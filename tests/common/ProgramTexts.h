#pragma once

// What the program's own widgets show as text, for the contrast checks of tests/common/TextContrast.h
// over its windows, and the fields too low for their lines. Header only: a test that includes it
// links the kits it names already.
//
//     const auto poor = lowContrastTexts(window, window->grab().toImage(), 4.5, programTextOf, isExemptFromContrast);

#include "toolkit/ui-kit/controls/PopupButton.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/DecorativeTextView.h"
#include "toolkit/cocoa/TextView.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "tests/common/TextContrast.h"

#include <QtCore/QStringList>

namespace purgo::test {

/// What a widget of the program's kits or of Qt shows as text.
inline QString programTextOf(const QWidget *widget)
{
    if (const auto *button = dynamic_cast<const Button *>(widget))
        return button->title().isEmpty() ? button->attributedTitle().string : button->title();
    if (const auto *container = dynamic_cast<const TQTextViewContainer *>(widget))
        return container->text().string;
    if (const auto *view = dynamic_cast<const TQTextView *>(widget))
        return view->attributedString().string;
    if (const auto *field = dynamic_cast<const TQTextField *>(widget))
        return field->stringValue();
    if (const auto *chooser = dynamic_cast<const TQPopupButton *>(widget))
        return chooser->title().string;
    return standardTextOf(widget);
}

/// Lettering that is part of an illustration, not text to read, and the titles of disabled
/// buttons (the kit's buttons keep their widget enabled and draw a disabled look; WCAG exempts
/// inactive controls).
inline bool isExemptFromContrast(const QWidget *widget)
{
    if (const auto *button = dynamic_cast<const Button *>(widget); button && !button->isEnabled())
        return true;
    return dynamic_cast<const TQDecorativeTextView *>(widget) != nullptr;
}

/// The shown texts of `root` whose field is lower than the text's lines (descenders or a line
/// cut off at the bottom; a pixel of rounding is no cut), with their fields' and lines' heights.
inline QStringList textsCutAtTheBottom(const QWidget *root)
{
    QStringList cut;
    for (const ShownText &shown : shownTexts(root, programTextOf)) {
        const auto *field = dynamic_cast<const TQTextField *>(shown.widget);
        if (field && field->height() + 1 < field->sizeHint().height())
            cut.append(QStringLiteral("\"%1\" %2 of %3").arg(shown.text).arg(field->height()).arg(field->sizeHint().height()));
    }
    return cut;
}

} // namespace purgo::test
