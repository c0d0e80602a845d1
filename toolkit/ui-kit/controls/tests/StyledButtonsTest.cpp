/*
 * Checks the look each kind of styled button has once loaded: title attributes, the picture for
 * each state and, for one of them, the modifiers that make up its style. ScopedAppImages registers
 * one plain colour per image name, so a colour read back tells which picture is showing. Where a
 * test needs pictures it registers them before calling loaded(), and as the earlier local they
 * also outlive the button. Title checks read the first character, since loaded() gives each button
 * the same non-empty title.
 */
#include "toolkit/ui-kit/controls/StyledButtons.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FontsFactory.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <memory>

using namespace purgo;
using namespace purgo::test;

namespace {

// Looks at index 0 only, so the title must not be empty and a difference later in the text would
// go unnoticed.
QVariantMap titleAttributes(const Button &button)
{
    return attributesAt(button.attributedTitle(), 0);
}

// Sets the title before awakeFromNib, so that the look applied on loading has characters to carry
// its attributes. The caller owns the button.
template<typename B>
std::unique_ptr<B> loaded()
{
    auto button = std::make_unique<B>();
    button->setTitle(QStringLiteral("Continue"));
    button->awakeFromNib();
    return button;
}

} // namespace

TEST(StyledButtons, ActionButtonHasTheStandardLookAndRestoresIt)
{
    // White and gray stand for the normal and the pressed picture; two distinct colours show that
    // the two are not swapped.
    const ScopedAppImages images({{"btn_white_round_close", Qt::white}, {"btn_white_round_close_click", Qt::gray}});
    auto button = loaded<ActionButton>();
    const QVariantMap attributes = titleAttributes(*button);
    EXPECT_EQ(attributes.value(TextAttribute::foregroundColor).value<QColor>(), QColor(0x2c, 0x58, 0x89));
    EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>(),
              FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, 14));
    EXPECT_DOUBLE_EQ(attributes.value(TextAttribute::baselineOffset).toDouble(), 2.5);
    const auto paragraph = attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
    // The indents mirror each other: in AppKit's convention a negative tail indent counts back
    // from the trailing edge, so 15 and -15 inset the title equally on both sides.
    EXPECT_EQ(paragraph.headIndent, 15);
    EXPECT_EQ(paragraph.tailIndent, -15);
    EXPECT_EQ(imageColour(button->image()), QColor(Qt::white));
    EXPECT_EQ(imageColour(button->alternateImage()), QColor(Qt::gray));

    // Red replaces the standard 2C5889 first, so the later check shows that
    // applyStandardButtonStyle() really restores the colour and did not just find it untouched.
    button->applyStyleModifier(*CustomButtonStyle::modifier({CustomButtonStyleDefaultModifier::textColor(QColor(Qt::red))}));
    EXPECT_EQ(titleColour(*button), QColor(Qt::red));
    button->applyStandardButtonStyle();
    // Kept by value as the reference for the second call; comparing the whole string would also
    // catch a repeated call that adds up offsets or indents.
    const AttributedString once = button->attributedTitle();
    EXPECT_EQ(titleColour(*button), QColor(0x2c, 0x58, 0x89));
    button->applyStandardButtonStyle();
    EXPECT_EQ(button->attributedTitle(), once) << "a second call changes nothing further";
}

TEST(StyledButtons, HelpDialogButtonsDifferOnlyInColourAndImages)
{
    const ScopedAppImages images({{"monitor_alert_cancel_btn", Qt::red}, {"monitor_alert_cancel_btn_hover", Qt::green},
                                  {"monitor_alert_cancel_btn_click", Qt::blue}, {"monitor_alert_accent_btn", Qt::cyan}});
    auto left = loaded<HelpDialogLeftButton>();
    auto right = loaded<HelpDialogRightButton>();
    // Copies that can be changed: the colour is checked and then removed from each, so that
    // comparing the two maps covers the remaining attributes at once, including ones not named
    // here.
    QVariantMap a = titleAttributes(*left);
    QVariantMap b = titleAttributes(*right);
    EXPECT_EQ(a.value(TextAttribute::foregroundColor).value<QColor>(), color(FigmaColor::button_text_2).resolved());
    EXPECT_EQ(b.value(TextAttribute::foregroundColor).value<QColor>(), color(FigmaColor::button_text_1).resolved());
    a.remove(TextAttribute::foregroundColor);
    b.remove(TextAttribute::foregroundColor);
    EXPECT_EQ(a, b);
    EXPECT_DOUBLE_EQ(a.value(TextAttribute::baselineOffset).toDouble(), 1.0);
    EXPECT_EQ(a.value(TextAttribute::paragraphStyle).value<ParagraphStyle>().headIndent, 10);
    EXPECT_EQ(a.value(TextAttribute::font).value<QFont>(),
              textStyleData(FigmaTextStyle::button_text_footnote_3).makeFont().font);

    EXPECT_EQ(imageColour(left->image()), QColor(Qt::red));
    EXPECT_EQ(imageColour(left->alternateImage()), QColor(Qt::blue));
    // The hover state is set directly, without mouse events, and changes what image() returns.
    left->setIsHovered(true);
    EXPECT_EQ(imageColour(left->image()), QColor(Qt::green));
    // The accent button lacks its hover and pressed images: those states show none.
    EXPECT_EQ(imageColour(right->image()), QColor(Qt::cyan));
    EXPECT_TRUE(right->alternateImage().isNull());
    right->setIsHovered(true);
    EXPECT_TRUE(right->image().isNull());
    // The spy has to exist before the click, as it counts only signals sent after it is connected.
    // The button is still hovered and without a picture at this point.
    QSignalSpy actions(right.get(), &Button::activated);
    right->performClick();
    EXPECT_EQ(actions.count(), 1) << "a button without images still works";
}

TEST(StyledButtons, QuestionButtonTakesItsThreeImagesAndKeepsThePlainLook)
{
    const ScopedAppImages images({{"question_icon", Qt::red}, {"question_icon_hover", Qt::green},
                                  {"question_icon_clicked", Qt::blue}});
    // All three pictures are registered here, so normal, pressed and hovered each show a colour of
    // their own: red, blue and green.
    auto button = loaded<QuestionHoverButton>();
    EXPECT_EQ(imageColour(button->image()), QColor(Qt::red));
    EXPECT_EQ(imageColour(button->alternateImage()), QColor(Qt::blue));
    button->setIsHovered(true);
    EXPECT_EQ(imageColour(button->image()), QColor(Qt::green));
    EXPECT_EQ(titleColour(*button), QColor(Qt::black)) << "no look of its own";
}

TEST(StyledButtons, NewestButtonHasTheNewestDesignStyle)
{
    auto button = loaded<NewestButton>();
    // The modifier is made on each call: keep it while it is read.
    const auto compound = std::dynamic_pointer_cast<const CompoundCustomButtonStyleModifier>(button->styleModifier());
    // Stops the test when the style is not a compound one, before the pointer is used below.
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->modifiers().size(), 4);
    const QVariantMap attributes = titleAttributes(*button);
    EXPECT_EQ(attributes.value(TextAttribute::foregroundColor).value<QColor>(), color(FigmaColor::text_1).resolved());
    EXPECT_EQ(attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>().headIndent, 5);
    EXPECT_EQ(attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>().tailIndent, -5);
    EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>(), textStyleData(FigmaTextStyle::footnote_2).makeFont().font);
    // The temporary CustomButton is gone after this statement; the shared pointer keeps its
    // modifier alive for the checks that follow.
    const auto base = std::dynamic_pointer_cast<const CompoundCustomButtonStyleModifier>(CustomButton().styleModifier());
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->modifiers().isEmpty()) << "the base class's own answer";
}
