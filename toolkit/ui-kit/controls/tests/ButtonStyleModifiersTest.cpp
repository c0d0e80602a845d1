/*
 * Pins what the button style modifiers write into a CustomButtonStyle. Single modifiers are
 * applied to a blank style and their fields read back; compounds are opened with membersOf and
 * compared with the shared single instances they should list. The Figma styles are checked both
 * ways, since each builds a new compound around members that may be shared. The colour changer is
 * tested on a loaded button, through its activated signal.
 */
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FontsFactory.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <thread>

using namespace purgo;
using namespace purgo::test;

namespace {

using Imp = CustomButtonStyleModifierImp;

// Starts from a default style, so a field the modifier doesn't set keeps its default and can be
// checked as untouched.
CustomButtonStyle applied(const CustomButtonStyleModifierPtr &modifier)
{
    CustomButtonStyle style;
    modifier->apply(style);
    return style;
}

// Turns the style's colour into a plain QColor, so it can be compared with literal values.
QColor resolved(const CustomButtonStyle &style)
{
    return style.textColor.resolved();
}

// Gives an empty list for a null pointer or a modifier that isn't a compound, so a wrong type
// shows up as a failed comparison and not as a crash.
QList<CustomButtonStyleModifierPtr> membersOf(const CustomButtonStyleModifierPtr &modifier)
{
    const auto *compound = dynamic_cast<const CompoundCustomButtonStyleModifier *>(modifier.get());
    return compound ? compound->modifiers() : QList<CustomButtonStyleModifierPtr>{};
}

} // namespace

// Each row carries its own check, because the modifiers set different fields. None of them may
// bring a background image, which the loop checks for all rows.
TEST(NamedButtonModifiers, EachSingleModifierSetsItsFieldsOnly)
{
    struct Row
    {
        const char *name;
        // The accessors return references to shared pointers, so the row can refer to them without
        // copying.
        const CustomButtonStyleModifierPtr &modifier;
        std::function<void(const CustomButtonStyle &)> check;
    };
    // The colour shared by the two hint rows. Their lambdas capture it by reference, so it has to
    // be declared before the table and live as long as it.
    const auto hint = AppColors::properColorWithRed(106 / 255.f, 112 / 255.f, 133 / 255.f, 1);
    const Row rows[] = {
        {"headIndent3", Imp::headIndent3(), [](const CustomButtonStyle &s) { EXPECT_EQ(s.headIndent, 3); EXPECT_EQ(s.tailIndent, 0); }},
        {"baselineOffset2", Imp::baselineOffset2(), [](const CustomButtonStyle &s) { EXPECT_EQ(s.fontBaselineOffset, 2); }},
        {"helveticaNeue14", Imp::helveticaNeue14(), [](const CustomButtonStyle &s) {
             // This modifier sets the font and also a baseline offset of 2.5, so in a compound it
             // competes with any other member that sets the offset.
             EXPECT_EQ(*s.font, FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, 14));
             EXPECT_EQ(s.fontBaselineOffset, 2.5f);
         }},
        {"whiteText", Imp::whiteText(), [](const CustomButtonStyle &s) { EXPECT_EQ(resolved(s), QColor(Qt::white)); }},
        {"darkBlueText", Imp::darkBlueText(), [](const CustomButtonStyle &s) { EXPECT_EQ(resolved(s), QColor(0x2c, 0x58, 0x89)); }},
        {"blueText", Imp::blueText(), [](const CustomButtonStyle &s) { EXPECT_EQ(resolved(s), QColor(0x4F, 0x6B, 0xB3)); }},
        {"greyText", Imp::greyText(), [](const CustomButtonStyle &s) { EXPECT_EQ(resolved(s), QColor(0x6B, 0x70, 0x86)); }},
        {"commonText", Imp::commonText(), [](const CustomButtonStyle &s) { EXPECT_EQ(resolved(s), AppColors::commonTextColor()); }},
        {"indents10", Imp::indents10(), [](const CustomButtonStyle &s) { EXPECT_EQ(s.headIndent, 10); EXPECT_EQ(s.tailIndent, 10); }},
        {"indents15", Imp::indents15(), [](const CustomButtonStyle &s) { EXPECT_EQ(s.headIndent, 15); EXPECT_EQ(s.tailIndent, 15); }},
        {"indents20", Imp::indents20(), [](const CustomButtonStyle &s) { EXPECT_EQ(s.headIndent, 20); EXPECT_EQ(s.tailIndent, 20); }},
        {"indents42", Imp::indents42(), [](const CustomButtonStyle &s) { EXPECT_EQ(s.headIndent, 42); EXPECT_EQ(s.tailIndent, 42); }},
        {"minWidth165", Imp::minWidth165(), [](const CustomButtonStyle &s) { EXPECT_EQ(s.minContentWidth, 165); }},
        {"hintActionText", Imp::hintActionText(), [&](const CustomButtonStyle &s) {
             EXPECT_EQ(resolved(s), hint);
             EXPECT_EQ(s.headIndent, 13);
             EXPECT_EQ(s.tailIndent, 13);
         }},
        {"hintActionTextWide", Imp::hintActionTextWide(), [&](const CustomButtonStyle &s) {
             // Same colour and head indent as hintActionText; only the tail differs, 32 against
             // 13.
             EXPECT_EQ(resolved(s), hint);
             EXPECT_EQ(s.headIndent, 13);
             EXPECT_EQ(s.tailIndent, 32);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CustomButtonStyle style = applied(row.modifier);
        row.check(style);
        EXPECT_TRUE(style.image.isNull());
    }
}

// One modifier loads two pictures: the one with its name and the one with "_click" added. The rows
// cover both being registered, only the first, and neither.
TEST(NamedButtonModifiers, ImagePairsLoadTheNameAndItsClickImage)
{
    const ScopedAppImages images({{"CustomButtonBG103", Qt::red}, {"CustomButtonBG103_click", Qt::blue},
                                  {"startup_items_btn_enable_agent", Qt::green}});
    struct Row
    {
        const char *name;
        const CustomButtonStyleModifierPtr &modifier;
        QColor image;       // invalid: none
        QColor alternate;
    };
    const Row rows[] = {
        {"both found", Imp::customBG103Images(), QColor(Qt::red), QColor(Qt::blue)},
        {"no click image", Imp::enableAgentImages(), QColor(Qt::green), QColor()},
        {"neither found", Imp::blueBG2Images(), QColor(), QColor()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CustomButtonStyle style;
        // Both images start black to tell "cleared" from "left alone". A picture that isn't found
        // must overwrite the old one with a null image: enableAgentImages gives green and no
        // alternate, not green and black.
        style.image = filledImage(Qt::black);
        style.alternateImage = filledImage(Qt::black);
        row.modifier->apply(style);
        EXPECT_EQ(imageColour(style.image), row.image);
        EXPECT_EQ(imageColour(style.alternateImage), row.alternate);
    }
}

// Compounds are compared by their members and not by the style they produce, so swapping a shared
// single for an equal copy would fail here too.
TEST(NamedButtonModifiers, CompoundsListTheSharedSingles)
{
    struct Row
    {
        const char *name;
        const CustomButtonStyleModifierPtr &compound;
        QList<CustomButtonStyleModifierPtr> members;
    };
    const Row rows[] = {
        {"standardStyle", Imp::standardStyle(), {Imp::darkBlueText(), Imp::whiteRoundCloseImages(), Imp::indents15(), Imp::helveticaNeue14()}},
        {"confirmAccessToHomeFolderStyle", Imp::confirmAccessToHomeFolderStyle(),
         {Imp::baselineOffset2(), Imp::whiteText(), Imp::blueBG2Images(), Imp::minWidth165(), Imp::indents20()}},
        {"rateFeedbackStyle", Imp::rateFeedbackStyle(), {Imp::baselineOffset2(), Imp::indents20()}},
        {"selectedFilesCheckboxStyle", Imp::selectedFilesCheckboxStyle(), {Imp::headIndent3(), Imp::whiteText()}},
        {"preferencesButtonStyle", Imp::preferencesButtonStyle(), {Imp::baselineOffset2(), Imp::blueText(), Imp::indents20()}},
        {"extensionsSortTypeStyle", Imp::extensionsSortTypeStyle(), {Imp::baselineOffset2(), Imp::commonText()}},
        {"watcherOfferNoStyle", Imp::watcherOfferNoStyle(), {Imp::baselineOffset2(), Imp::indents15(), Imp::customBG103Images(), Imp::greyText()}},
        {"watcherOfferYesStyle", Imp::watcherOfferYesStyle(), {Imp::baselineOffset2(), Imp::indents15(), Imp::customBG104Images(), Imp::blueText()}},
        {"startupItemEnableStyle", Imp::startupItemEnableStyle(), {Imp::enableAgentImages(), Imp::indents42(), Imp::whiteText()}},
        {"startupItemDisableStyle", Imp::startupItemDisableStyle(), {Imp::disableAgentImages(), Imp::indents42(), Imp::whiteText()}},
        {"actionButtonStyle", Imp::actionButtonStyle(), {Imp::hintActionText()}},
        {"wideActionButtonStyle", Imp::wideActionButtonStyle(), {Imp::hintActionTextWide()}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // List equality compares the pointers in order, so both the identity and the sequence of
        // the members count. The sequence matters because a later member overwrites a field that
        // an earlier one has set.
        EXPECT_EQ(membersOf(row.compound), row.members);
    }

    // The two watcher offers differ only in their background images and title colour.
    CustomButtonStyle no = applied(Imp::watcherOfferNoStyle());
    CustomButtonStyle yes = applied(Imp::watcherOfferYesStyle());
    EXPECT_NE(no.textColor, yes.textColor);
    no.textColor = yes.textColor;
    EXPECT_EQ(no.headIndent, yes.headIndent);
    EXPECT_EQ(no.tailIndent, yes.tailIndent);
    EXPECT_EQ(no.fontBaselineOffset, yes.fontBaselineOffset);
}

// Each accessor must hand out the same instance on every read, including when two threads ask at
// the same time.
TEST(NamedButtonModifiers, ReadsGiveOneSharedInstanceAlsoWhenTheyRace)
{
    EXPECT_EQ(Imp::indents10(), Imp::indents10());
    const CustomButtonStyleModifierPtr *first = nullptr;
    const CustomButtonStyleModifierPtr *second = nullptr;
    // Each thread writes only its own pointer, and both are joined before the pointers are read,
    // so the accessor is the only thing the threads share.
    std::thread a([&] { first = &Imp::preferencesButtonStyle(); });
    std::thread b([&] { second = &Imp::preferencesButtonStyle(); });
    a.join();
    b.join();
    EXPECT_EQ(first->get(), second->get());
}

// A changer does nothing by itself; it recolours a button when changeButton is called, here from
// the activated signal.
TEST(ColorChanger, RecoloursTheWiredButtonWhenClicked)
{
    LoadedCustomButton button;
    CustomButtonColorChanger red;
    red.setColor(Qt::red);
    CustomButtonColorChanger blue;
    blue.setColor(Qt::blue);
    EXPECT_EQ(CustomButtonColorChanger().color(), QColor(Qt::white));

    // A null button is accepted and ignored.
    red.changeButton(nullptr); // nothing to change
    // The changer is the context object of the connection, so the connection ends with the
    // changer.
    QObject::connect(&button, &Button::activated, &red, [&] { red.changeButton(&button); });
    button.performClick();
    EXPECT_EQ(titleColour(button), QColor(Qt::red));
    // The first connection stays. Slots run in the order they were connected, so this click paints
    // the title red and then blue, and blue remains.
    QObject::connect(&button, &Button::activated, &blue, [&] { blue.changeButton(&button); });
    button.performClick();
    EXPECT_EQ(titleColour(button), QColor(Qt::blue)) << "the changer that runs last wins";

    // setColor only stores the colour. The title stays blue until changeButton runs again and
    // makes it green.
    blue.setColor(Qt::green);
    EXPECT_EQ(titleColour(button), QColor(Qt::blue)) << "a new colour shows at the next change";
    blue.changeButton(&button);
    EXPECT_EQ(titleColour(button), QColor(Qt::green));
}

// Each Figma style is a compound of four members. The table gives the expected colour, text style,
// indent, baseline offset and height for each style.
TEST(FigmaCustomButtonStyles, EveryCaseYieldsItsColourTextStyleIndentsAndOffset)
{
    using S = FigmaCustomButtonStyle;
    using C = FigmaColor;
    using T = FigmaTextStyle;
    struct Row
    {
        S style;
        C colour;
        T text;
        double indent;
        // The shared indent modifier expected as the third member, or null where the row checks
        // the indent by its value alone, as with newestButton and its indent of 5.
        const CustomButtonStyleModifierPtr *named;
        float offset;
        int height;
    };
    // Pointers to the shared instances, so that a row without one can hold null.
    const auto *i10 = &Imp::indents10();
    const auto *i15 = &Imp::indents15();
    // The rows must follow the order of allFigmaCustomButtonStyles(), because the loop pairs both
    // lists by index. A new style needs a row at the same position.
    const Row rows[] = {
        {S::showAllApplicationsCustomButton, C::button_text_2, T::button_text_footnote_3, 15, i15, 1, 32},
        {S::startupItemsShowInApplicationSection, C::button_text_1, T::button_text_footnote_3, 10, nullptr, 1, 32},
        {S::settingsActionButton, C::button_text_1, T::button_text_body_303, 10, i10, 1, 40},
        {S::aboutButton1Style, C::button_text_2, T::button_text_body_303, 10, nullptr, 1, 42},
        {S::privacyPolicyQuitButton, C::button_text_3, T::button_text_body_303, 10, i10, 1, 42},
        {S::privacyPolicyAcceptButton, C::button_text_1, T::button_text_body_303, 10, i10, 1, 42},
        {S::newestButton, C::text_1, T::footnote_2, 5, nullptr, 1, 24},
        {S::supporPreviewSendButton, C::button_text_1, T::button_text_body_304, 10, nullptr, 1, 36},
        {S::grantAccessAlertButton, C::button_text_1, T::button_text_footnote_3, 5, nullptr, 1, 28},
        {S::grantAccessInstructionPopupButton, C::button_text_1, T::button_text_body_203, 10, nullptr, 1, 40},
        {S::reviewAndRemoveShowDetailsButton, C::button_text_2, T::button_text_subtitle_2, 15, i15, 1, 48},
        {S::removeListCancelButton, C::button_text_2, T::button_text_subtitle_2, 10, nullptr, 1, 48},
        {S::unremovedFilePopupReadmoreBtn, C::button_text_2, T::button_text_footnote_3, 10, nullptr, 1, 28},
        {S::unremovedFilePopupActiveBtn, C::button_text_1, T::button_text_footnote_3, 10, nullptr, 1, 28},
        {S::openPreferencesButton, C::button_text_1, T::button_text_body_104, 10, i10, -0.5f, 40},
        {S::helpDialogLeftButton, C::button_text_2, T::button_text_footnote_3, 10, nullptr, 1, 32},
        {S::helpDialogRightButton, C::button_text_1, T::button_text_footnote_3, 10, i10, 1, 32},
        {S::tqAlertMainButtonStyle, C::button_text_1, T::button_text_footnote_3, 10, i10, 1, 28},
        {S::tqAlertStandartButtonStyle, C::button_main_state1, T::button_text_footnote_1, 10, i10, 1, 28},
        {S::aiHelpOpenSettingsButtonStyle, C::button_text_1, T::button_text_body_203, 10, i10, 1, 36},
    };
    // Stops the test when the sizes differ, since the loop would otherwise index past the end of
    // the shorter list.
    ASSERT_EQ(std::size(rows), size_t(allFigmaCustomButtonStyles().size()));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(allFigmaCustomButtonStyles()[qsizetype(i)], row.style);
        const CustomButtonStyleModifierPtr compound = modifier(row.style);
        // The compound is new on each call, so its pointer can't be used to recognise a style. Its
        // members can still be shared, which the check on the third one relies on.
        EXPECT_NE(compound, modifier(row.style)) << "made anew on each read";
        const QList<CustomButtonStyleModifierPtr> members = membersOf(compound);
        // Must stop the row on a wrong count, because members[2] is read next.
        ASSERT_EQ(members.size(), 4);
        if (row.named) {
            EXPECT_EQ(members[2], *row.named);
        }
        const CustomButtonStyle style = applied(compound);
        EXPECT_EQ(style.textColor, color(row.colour));
        // The expected font and kern come from applying the text style alone to a blank style, so
        // the table names only the text style and repeats no font values.
        CustomButtonStyle textOnly;
        makeFigmaButtonStyle(row.text)->apply(textOnly);
        EXPECT_EQ(style.font, textOnly.font);
        EXPECT_EQ(style.kern, textOnly.kern);
        EXPECT_EQ(style.headIndent, row.indent);
        EXPECT_EQ(style.tailIndent, row.indent);
        // The offset exists twice, in the applied style and as a function of the style, and both
        // must agree: openPreferencesButton gives -0.5 in both places.
        EXPECT_EQ(style.fontBaselineOffset, row.offset);
        EXPECT_EQ(baselineOffset(row.style), row.offset);
        EXPECT_EQ(height(row.style), row.height);
    }
}

TEST(ButtonStyleTags, TagsAndPopUpTitleAttributes)
{
    EXPECT_EQ(Styles::unremovedFileStyleTag(), QStringLiteral("unremovedFile"));
    EXPECT_EQ(Styles::monitorTitleStyleTag(), QStringLiteral("monitorTitleTag"));
    // The attributes come as a plain map, so each value is unpacked to its type before it is
    // compared. The map holds a resolved QColor, hence the resolved() on the expected side.
    const QVariantMap attributes = Styles::popUpButtonTitleAttributes();
    EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>(),
              textStyleData(FigmaTextStyle::popups_footnote103).makeFont().font);
    EXPECT_EQ(attributes.value(TextAttribute::foregroundColor).value<QColor>(), color(FigmaColor::text_3).resolved());
    const auto paragraph = attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
    EXPECT_EQ(paragraph.alignment, TextAlignment::left);
    EXPECT_EQ(paragraph.lineBreakMode, LineBreakMode::byWordWrapping);
    // Only the presence of the kern is checked, not its value.
    EXPECT_TRUE(attributes.contains(TextAttribute::kern));
}
