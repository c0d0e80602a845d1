/*
 * Builds onboarding forms out of layout constraints: small helpers add active constraints and
 * labels, and a builder chains them into a page of box, arrow, title and description. The arrow
 * and labels are made as children of the overlay. The labels start without text, so a caller fills
 * them, which resizes them, and then runs relayout to apply the constraints again.
 */
#include "screens/onboarding/OverlayForms.h"

#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/onboarding/HintArrows.h"
#include "screens/onboarding/PurgoBaseOverlay.h"

#include <QtWidgets/QWidget>

namespace purgo::overlay_forms {

// Reads as item.attribute = other.otherAttribute + constant, or with the given relation in place
// of the equals sign. Only item has its autoresizing translation turned off here; other is left as
// it is. The returned constraint is already active.
LayoutConstraintPtr pin(QWidget *item, LayoutAttribute attribute, QWidget *other, LayoutAttribute otherAttribute,
                        double constant, LayoutRelation relation)
{
    setTranslatesAutoresizingMaskIntoConstraints(item, false);
    auto c = LayoutConstraint::make(item, attribute, relation, other, otherAttribute, 1.0, constant);
    LayoutConstraint::activate({c});
    return c;
}

LayoutConstraintPtr fix(QWidget *item, LayoutAttribute attribute, double constant)
{
    setTranslatesAutoresizingMaskIntoConstraints(item, false);
    auto c = LayoutConstraint::make(item, attribute, LayoutRelation::equal, nullptr, LayoutAttribute::notAnAttribute, 1.0,
                                    constant);
    LayoutConstraint::activate({c});
    return c;
}

// The frame is bottom-up: its y is the gap between the two lower edges. The overlay comes first in
// that constraint, which keeps the constant positive. A frame with y 100 and height 30 in an
// overlay 600 high puts the box at 470 to 500 from the top.
void placeBox(QWidget *overlay, QWidget *box, const QRectF &frame)
{
    using A = LayoutAttribute;
    setTranslatesAutoresizingMaskIntoConstraints(box, false);
    LayoutConstraint::activate({
        LayoutConstraint::make(box, A::left, LayoutRelation::equal, overlay, A::left, 1.0, frame.x()),
        LayoutConstraint::make(overlay, A::bottom, LayoutRelation::equal, box, A::bottom, 1.0, frame.y()),
        LayoutConstraint::make(box, A::width, LayoutRelation::equal, nullptr, A::notAnAttribute, 1.0, frame.width()),
        LayoutConstraint::make(box, A::height, LayoutRelation::equal, nullptr, A::notAnAttribute, 1.0, frame.height()),
    });
    // In Cocoa awakeFromNib runs after a nib is loaded; a box made in code gets the call by hand,
    // once its constraints are active.
    if (auto *settable = qobject_cast<FrameSettableOverlayView *>(box))
        settable->awakeFromNib();
}

TQTextField *addLabel(QWidget *parent, const QFont &font, const QColor &colour)
{
    auto *label = new TQTextField(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setDefaultFont(font);
    label->setTextColor(colour);
    setTranslatesAutoresizingMaskIntoConstraints(label, false);
    return label;
}

void setText(TQTextField *label, const QString &text)
{
    label->setStringValue(text);
    label->resize(label->sizeHint());
}

// Works on the text the label already holds, so it comes after setText. The style is built anew:
// without an alignment the text takes the ParagraphStyle default, not its earlier one.
void setLineSpacing(TQTextField *label, double lineSpacing, std::optional<TextAlignment> alignment)
{
    AttributedString text = label->attributedStringValue();
    ParagraphStyle paragraph;
    paragraph.lineSpacing = lineSpacing;
    // The platform puts the line spacing between the lines of consecutive paragraphs too; the
    // layout here spaces only the lines of one paragraph, so the texts' "\n" breaks get it as
    // paragraph spacing.
    paragraph.paragraphSpacing = lineSpacing;
    if (alignment)
        paragraph.alignment = *alignment;
    addAttribute(text, TextAttribute::paragraphStyle, QVariant::fromValue(paragraph));
    label->setAttributedStringValue(text);
    label->resize(label->sizeHint());
}

void relayout(QWidget *overlay)
{
    LayoutConstraint::layoutViews(overlay);
}

QFont titleFont()
{
    return FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeueMedium, 21);
}

QFont descriptionFont()
{
    return FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, 16);
}

// Each part hangs on the one before, so moving the box moves the rest. With the box's right edge
// at 240 and its centre at 200, an arrow 30 wide runs from 246 to 276, the title starts at 286
// with its bottom at 204, and the description's top is 8 lower, at 212.
MenuRowPageForm buildMenuRowPageForm(QWidget *overlay, const QRectF &boxFrame)
{
    using A = LayoutAttribute;
    MenuRowPageForm form;
    form.box = addBox<HightlightRectangleOverlayView>(overlay, boxFrame);
    form.arrow = new ArrowLeftView(overlay);
    const QSize arrowSize = form.arrow->sizeHint();
    fix(form.arrow, A::width, arrowSize.width());
    fix(form.arrow, A::height, arrowSize.height());
    pin(form.arrow, A::leading, form.box, A::trailing, 6);
    pin(form.arrow, A::centerY, form.box, A::centerY);
    form.title = addLabel(overlay, titleFont());
    pin(form.title, A::leading, form.arrow, A::trailing, 10);
    pin(form.title, A::bottom, form.arrow, A::centerY, 4);
    form.description = addLabel(overlay, descriptionFont());
    pin(form.description, A::leading, form.title, A::leading);
    pin(form.description, A::top, form.title, A::bottom, 8);
    return form;
}

} // namespace purgo::overlay_forms
