/*
 * Configures three controls of the review panel: a tracked file cell, a cancel button drawn from
 * images, and a padded check box cell. The cell's set-up happens in its constructor; the other two
 * do theirs in awakeFromNib(), and the button supplies its title style separately through
 * styleModifier().
 */
#include "screens/details/ReviewPanelCells.h"

#include "screens/details/ReviewPanelViews.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/views/SmallViews.h"

namespace purgo {

// The base receives the one tracker that every sizeLabelWidthCellTracker() call returns, so cells
// share a width without knowing each other.
SelectedFilesItemSubTreeElement::SelectedFilesItemSubTreeElement(QWidget *parent)
    : TrackedTrailingTreeItemCellView(sizeLabelWidthCellTracker(), parent)
{
    setObjectName(Identifier);
}

void RemoveListCancelButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    // The three images are the button's face, under its title (beside it they drew an empty box
    // next to the title).
    setImagePosition(ImagePosition::imageOverlaps);
    setWithImage(namedImage(ImageName), namedImage(HoverImageName), namedImage(ClickImageName));
}

CustomButtonStyleModifierPtr RemoveListCancelButton::styleModifier() const
{
    // Moves a modifier built by value into its own shared object, the form the compound's list
    // takes.
    const auto one = [](CustomButtonStyleDefaultModifier modifier) -> CustomButtonStyleModifierPtr {
        return std::make_shared<CustomButtonStyleDefaultModifier>(std::move(modifier));
    };
    return std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        one(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::button_text_2))),
        makeFigmaButtonStyle(FigmaTextStyle::button_text_subtitle_2),
        one(CustomButtonStyleDefaultModifier::textMargin(10, 10)),
        one(CustomButtonStyleDefaultModifier::baseLineOffset(0)),
    });
}

void DontShowSuccessRemoveButtonCell::awakeFromNib()
{
    textPaddingLeft = 13;
    textPaddingTop = -0.5;
}

} // namespace purgo
