#pragma once

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/Nib.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtCore/QObject>

#include <optional>

class QWidget;

namespace purgo {

class ArrowLeftView;
class HightlightRectangleOverlayView;
class TQTextField;

/// Helpers of the onboarding pages' forms, which are built in code: constraints in the platform's
/// form, the boxes in the shape `FrameSettableOverlayView` finds, white labels, and the paragraph
/// styles the pages put on their texts.
namespace overlay_forms {

/// Registers the form `name` of the page type `Page` once; `builder` fills the page.
template<typename Page>
void registerPageForm(const QString &name, bool (*builder)(Page &))
{
    if (NibRegistry::hasNib(name))
        return;
    NibRegistry::registerNib(name, [builder](QObject *owner) {
        auto *page = qobject_cast<Page *>(owner);
        return page && builder(*page);
    });
}

/// `item.attribute = other.otherAttribute + constant` (or the given relation), activated.
LayoutConstraintPtr pin(QWidget *item, LayoutAttribute attribute, QWidget *other, LayoutAttribute otherAttribute,
                        double constant = 0.0, LayoutRelation relation = LayoutRelation::equal);
/// `item.width` or `item.height` = constant, activated.
LayoutConstraintPtr fix(QWidget *item, LayoutAttribute attribute, double constant);

/// Places `box` on `overlay` at `frame` (bottom-up) with the four constraints a box finds
/// (left, superview.bottom = box.bottom + y, width, height), then lets the box find them.
void placeBox(QWidget *overlay, QWidget *box, const QRectF &frame);
/// A new box of type `Box` on `overlay`, placed so.
template<typename Box>
Box *addBox(QWidget *overlay, const QRectF &frame)
{
    auto *box = new Box(overlay);
    placeBox(overlay, box, frame);
    return box;
}

/// A white label of `font` on `parent`, placed by constraints.
TQTextField *addLabel(QWidget *parent, const QFont &font, const QColor &colour = Qt::white);
/// Sets a plain text and sizes the label to it.
void setText(TQTextField *label, const QString &text);
/// The label's text again, with a paragraph style of `lineSpacing` (and `alignment`, when given)
/// over its whole length; the same spacing follows each line break of the text.
void setLineSpacing(TQTextField *label, double lineSpacing, std::optional<TextAlignment> alignment = std::nullopt);
/// Lays out again what `overlay`'s constraints place (after texts changed their labels' sizes).
void relayout(QWidget *overlay);

/// The form of a page about one row of the left menu: a box over the row, an arrow from its
/// right edge to a title, and a description under the title.
struct MenuRowPageForm
{
    HightlightRectangleOverlayView *box = nullptr;
    ArrowLeftView *arrow = nullptr;
    TQTextField *title = nullptr;
    TQTextField *description = nullptr;
};
/// Builds that form on `overlay`, the box first placed at `boxFrame` (bottom-up).
[[nodiscard]] MenuRowPageForm buildMenuRowPageForm(QWidget *overlay, const QRectF &boxFrame);
/// The fonts of the pages' titles and descriptions.
[[nodiscard]] QFont titleFont();
[[nodiscard]] QFont descriptionFont();

} // namespace overlay_forms
} // namespace purgo
