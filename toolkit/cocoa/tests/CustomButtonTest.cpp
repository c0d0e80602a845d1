/*
 * Follows a custom button from its style to what it shows and does. Modifiers change the style,
 * the button pushes the style into attributed titles, images and its content size, and waking it
 * from the form makes the styled title visible. Small subclasses fix the title's measure, count
 * the work done or supply a look of their own, so the results don't depend on fonts. The later
 * tests cover pressing, tracking, cursors and the keyboard, where the button's own enabled state
 * decides what gets through.
 */
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/TrackingArea.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

using namespace purgo;
using namespace purgo::test;

namespace {

using Modifier = CustomButtonStyleDefaultModifier;

// Makes an image of one colour. The tests tell images apart by their size alone, so each role gets
// a different one.
QImage solidImage(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A button whose title always measures as given, and that counts refreshes and measurements.
class MeasuredButton final : public CustomButton
{
public:
    // The default size is 20 × 16, and a test can replace it before the button is measured.
    QSizeF titleSize{20, 16};
    int refreshes = 0;
    mutable int measurements = 0;

    // Counts the call and passes it on, so the button still updates as usual.
    void updateAppearance() override
    {
        ++refreshes;
        CustomButton::updateAppearance();
    }

protected:
    // The title is ignored, so a longer one measures the same and only the counter shows that
    // measuring took place. The counter is mutable because this method is const.
    QSizeF titleDrawingSize(const AttributedString &) const override
    {
        ++measurements;
        return titleSize;
    }
};

// A loaded button whose subclass look is `modifier`.
class LookButton final : public CustomButton
{
public:
    CustomButtonStyleModifierPtr look;
    // Without a look of its own the button falls back to the base class, so the same type serves
    // for the default style too.
    CustomButtonStyleModifierPtr styleModifier() const override
    {
        return look ? look : CustomButton::styleModifier();
    }
};

// Reads the attributes at the first character, which stand for the whole title as long as the
// title is a single run.
QVariantMap titleAttributes(const CustomButton &button, bool alternate = false)
{
    return attributesAt(alternate ? button.attributedAlternateTitle() : button.attributedTitle(), 0);
}

// A missing attribute comes out as an invalid colour, which equals none of the colours the tests
// expect.
QColor colourOf(const QVariantMap &attributes)
{
    return attributes.value(TextAttribute::foregroundColor).value<QColor>();
}

// Sends the press and release straight to the button, so it needs neither a window nor to be
// shown. Both are handled before this returns, and the point (2, 2) lies inside the button.
void press(Button &button)
{
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &up);
}

} // namespace

TEST(CustomButtonGenerator, AddsOnlyTheAttributesThatAreSet)
{
    struct Row
    {
        const char *name;
        std::optional<float> baselineOffset;
        std::optional<float> initialBaseLineOffset;
        std::optional<double> expected;
    };
    // The two offsets are added, with an unset one counting as 0: 1.0 + 2.0 gives 3.0. When
    // neither is set the attribute must be absent, not 0.
    const Row rows[] = {
        {"neither offset", std::nullopt, std::nullopt, std::nullopt},
        {"only the initial offset", std::nullopt, 2.0f, 2.0},
        {"both offsets add", 1.0f, 2.0f, 3.0},
        {"only the offset", 1.5f, std::nullopt, 1.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EmptyCustomButtonAttributedStringGenerator generator;
        generator.setBaselineOffset(row.baselineOffset);
        generator.setInitialBaseLineOffset(row.initialBaseLineOffset);
        const QVariantMap attributes = attributesAt(generator.attributedString(QStringLiteral("Title")), 0);
        // This has to end the test on a mismatch, since a missing attribute would otherwise read
        // as 0 further down.
        ASSERT_EQ(attributes.contains(TextAttribute::baselineOffset), row.expected.has_value());
        if (row.expected) {
            EXPECT_DOUBLE_EQ(attributes.value(TextAttribute::baselineOffset).toDouble(), *row.expected);
        }
        // The count shows that no other attribute slips in with a default value.
        EXPECT_EQ(attributes.size(), row.expected ? 1 : 0);
    }

    EmptyCustomButtonAttributedStringGenerator full;
    full.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    full.setForegroundColor(DynamicColor(QColor(Qt::red), QColor(Qt::blue)));
    full.setUnderlineStyle(underlineStyleSingle);
    full.setKern(0.5f);
    full.setShadow(Shadow{QColor(Qt::black), QPointF(0, 2), 5});
    // Characters that mean something in markup pass through unchanged, as the title is plain text
    // here.
    EXPECT_EQ(full.prepare(QStringLiteral("a<b>&")), QStringLiteral("a<b>&"));
    // The dark appearance is switched on after the colour was given and only around the making of
    // the title, so the blue can only come from that moment.
    AppAppearance::setCurrent(Appearance::Dark);
    const QVariantMap attributes = attributesAt(full.attributedString(QStringLiteral("x")), 0);
    AppAppearance::setCurrent(std::nullopt);
    EXPECT_EQ(colourOf(attributes), QColor(Qt::blue)) << "colours resolve when the title is made";
    EXPECT_EQ(attributes.value(TextAttribute::underlineStyle).toInt(), underlineStyleSingle);
    EXPECT_DOUBLE_EQ(attributes.value(TextAttribute::kern).toDouble(), 0.5);
    EXPECT_EQ(attributes.value(TextAttribute::shadow).value<Shadow>().blurRadius, 5);
    // No paragraph style was given, so none is added even when nearly all else is set.
    EXPECT_FALSE(attributes.contains(TextAttribute::paragraphStyle));
}

TEST(CustomButtonStyle, AFreshStyleGivesTheDefaultTitles)
{
    LookButton button;
    button.setTitle(QStringLiteral("Remove"));
    // Waking the button marks it as loaded and pushes its style, without which the title would
    // have no attributes to read.
    button.awakeFromNib();
    const QVariantMap attributes = titleAttributes(button);
    EXPECT_EQ(colourOf(attributes), QColor(Qt::black));
    const auto paragraph = attributes.value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
    EXPECT_EQ(paragraph.alignment, TextAlignment::center) << "the form's alignment is copied in";
    EXPECT_EQ(paragraph.lineBreakMode, LineBreakMode::byClipping);
    EXPECT_FALSE(paragraph.allowsDefaultTighteningForTruncation);
    EXPECT_FLOAT_EQ(paragraph.tighteningFactorForTruncation, 1.0f);
    EXPECT_DOUBLE_EQ(attributes.value(TextAttribute::baselineOffset).toDouble(), 0.0);
    EXPECT_EQ(attributes.value(TextAttribute::underlineStyle).toInt(), 0);
    EXPECT_EQ(attributes.value(TextAttribute::font).value<QFont>(), button.font());
    EXPECT_FALSE(attributes.contains(TextAttribute::kern));

    // A style made on its own has natural alignment, so the centred title above can't come from
    // the style's default.
    CustomButtonStyle style;
    EXPECT_EQ(style.alignment, TextAlignment::natural);
    EXPECT_DOUBLE_EQ(style.alphaValueForDisabledState, 0.5);
    button.setEnabled(false);
    // The alpha comes from the default just checked: disabling the button applies it without
    // another push of the style.
    EXPECT_DOUBLE_EQ(button.alphaValue(), 0.5);
}

TEST(CustomButtonStyle, ModifiersApplyInOrderAndOnlyToTheirFields)
{
    struct Row
    {
        const char *name;
        QList<Modifier> modifiers;
        std::function<void(const CustomButtonStyle &)> check;
    };
    // A margin sets both indents and a head indent only its own, so the order shows. Margin (3, 5)
    // and then head 7 ends with head 7 and tail 5, while head 7 and then the margin ends with head
    // 3. An empty image is a value like any other and replaces the one set before it.
    const Row rows[] = {
        {"the last colour wins",
         {Modifier::textColor(QColor(Qt::red)), Modifier::textColor(QColor(Qt::blue))},
         [](const CustomButtonStyle &s) { EXPECT_EQ(s.textColor, DynamicColor(QColor(Qt::blue))); }},
        {"a margin then a head indent",
         {Modifier::textMargin(3, 5), Modifier::customHeadIndent(7)},
         [](const CustomButtonStyle &s) {
             EXPECT_EQ(s.headIndent, 7);
             EXPECT_EQ(s.tailIndent, 5);
         }},
        {"a head indent then a margin",
         {Modifier::customHeadIndent(7), Modifier::textMargin(3, 5)},
         [](const CustomButtonStyle &s) { EXPECT_EQ(s.headIndent, 3); }},
        {"no image removes one",
         {Modifier::customImage(solidImage(4, 4)), Modifier::customImage(QImage())},
         [](const CustomButtonStyle &s) { EXPECT_TRUE(s.image.isNull()); }},
        {"every plain field",
         {Modifier::font(QFont(QStringLiteral("DejaVu Sans"), 9)), Modifier::kern(0.3f), Modifier::baseLineOffset(2),
          Modifier::initialBaseLineOffset(1), Modifier::lineBreakMode(LineBreakMode::byTruncatingTail),
          Modifier::alternateTextColor(QColor(Qt::green)), Modifier::alphaValueForDisabledState(0.3),
          Modifier::customTailIndent(4), Modifier::tighteningFactorForTruncation(0.2f),
          Modifier::customAlternateImage(solidImage(2, 2)), Modifier::shadow(Shadow{}),
          Modifier::alternateShadow(Shadow{QColor(Qt::red), {}, 1}), Modifier::underlineStyle(underlineStyleDouble)},
         [](const CustomButtonStyle &s) {
             EXPECT_EQ(s.font->pointSize(), 9);
             EXPECT_EQ(s.kern, 0.3f);
             EXPECT_EQ(s.fontBaselineOffset, 2.0f);
             EXPECT_EQ(s.initialBaseLineOffset, 1.0f);
             EXPECT_EQ(s.lineBreakMode, LineBreakMode::byTruncatingTail);
             EXPECT_EQ(s.alternateTextColor, DynamicColor(QColor(Qt::green)));
             EXPECT_EQ(s.alphaValueForDisabledState, 0.3);
             EXPECT_EQ(s.tailIndent, 4);
             EXPECT_EQ(s.tighteningFactorForTruncation, 0.2f);
             EXPECT_EQ(s.alternateImage.size(), QSize(2, 2));
             EXPECT_TRUE(s.shadow.has_value());
             EXPECT_EQ(s.alternateShadow->color, QColor(Qt::red));
             EXPECT_EQ(s.underlineStyle, underlineStyleDouble);
             // Fields no case touches.
             EXPECT_EQ(s.alignment, TextAlignment::natural);
             // These two have no modifier in the list above and must keep their defaults, which
             // shows that no modifier writes beyond its own field.
             EXPECT_FALSE(s.minContentWidth.has_value());
             EXPECT_EQ(s.horizontalContentSizeIncrease, 0.0);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row begins with a fresh style, so what a row sees comes from its own modifiers.
        CustomButtonStyle style;
        CustomButtonStyle::modifier(row.modifiers)->apply(style);
        row.check(style);
    }
}

TEST(CustomButtonStyle, PushesIndentsColoursShadowsAndKeepsWhatIsUnset)
{
    LookButton button;
    // The look is set before waking, since that is when the button asks its subclass for it.
    button.look = CustomButtonStyle::modifier({Modifier::textMargin(3, 5), Modifier::textColor(QColor(Qt::red)),
                                               Modifier::shadow(Shadow{QColor(Qt::black), QPointF(0, 2), 5})});
    button.setTitle(QStringLiteral("Open"));
    button.awakeFromNib();

    const auto paragraph = titleAttributes(button).value(TextAttribute::paragraphStyle).value<ParagraphStyle>();
    EXPECT_EQ(paragraph.headIndent, 3);
    EXPECT_EQ(paragraph.firstLineHeadIndent, 3);
    // The style holds the tail indent as a positive distance from the trailing edge. A paragraph
    // style counts from that edge with negative numbers, hence the changed sign.
    EXPECT_EQ(paragraph.tailIndent, -5);
    // No alternate colour or shadow: the pressed title takes the normal ones.
    EXPECT_EQ(colourOf(titleAttributes(button, true)), QColor(Qt::red));
    EXPECT_EQ(titleAttributes(button, true).value(TextAttribute::shadow).value<Shadow>().offset, QPointF(0, 2));
    EXPECT_EQ(button.attributedAlternateTitle().string, button.attributedTitle().string);

    // This goes on top of the style already there: red isn't named again and still holds for the
    // normal title, while the pressed title now has a colour of its own.
    button.applyStyleModifier(*CustomButtonStyle::modifier(
        {Modifier::alternateTextColor(QColor(Qt::blue)), Modifier::kern(0.7f)}));
    EXPECT_EQ(colourOf(titleAttributes(button)), QColor(Qt::red));
    EXPECT_EQ(colourOf(titleAttributes(button, true)), QColor(Qt::blue));

    // A style without kern never removes the kern an earlier push set; one without a font never
    // clears the generators' font.
    button.buttonStyle()->kern.reset();
    button.buttonStyle()->font.reset();
    button.applyStyleModifier(CompoundCustomButtonStyleModifier());
    // The kern is a float, so it is compared with 0.7f widened to double, which isn't the same
    // number as 0.7.
    EXPECT_DOUBLE_EQ(titleAttributes(button).value(TextAttribute::kern).toDouble(), double(0.7f));
    EXPECT_EQ(titleAttributes(button).value(TextAttribute::font).value<QFont>(), button.font());

    // A style that never had a font leaves the generators without one.
    CustomButton plain;
    plain.setTitle(QStringLiteral("x"));
    // Marking the button as loaded skips the waking, and with it the step that gives the style the
    // form's font.
    plain.setIsLoaded(true);
    plain.applyStyleModifier(CompoundCustomButtonStyleModifier());
    EXPECT_FALSE(titleAttributes(plain).contains(TextAttribute::font));
}

TEST(CustomButton, IntrinsicSizeFollowsTitleIndentsImageAndLimits)
{
    struct Row
    {
        const char *name;
        QSizeF title;
        double head;
        double tail;
        double increase;
        std::optional<double> minimum;
        QImage image;
        ImagePosition position;
        QSizeF expected;
    };
    const QImage icon = solidImage(16, 16);
    // The width is the title plus both indents plus 4: 20 + 6 + 6 + 4 = 36. An increase of 10
    // makes it 46, an image beside the title adds its 16 for 52, and a minimum of 80 wins over a
    // smaller sum. An image above adds to the height instead, 16 + 16 = 32. Overlapping takes the
    // larger of each side, 24 and 16. An image alone counts without title, indents or the extra 4,
    // but still takes the increase: 16 + 3 = 19.
    const Row rows[] = {
        {"indents", {20, 16}, 6, 6, 0, std::nullopt, {}, ImagePosition::imageLeft, {36, 16}},
        {"minimum width", {20, 16}, 6, 6, 0, 80, {}, ImagePosition::imageLeft, {80, 16}},
        {"size increase", {20, 16}, 6, 6, 10, std::nullopt, {}, ImagePosition::imageLeft, {46, 16}},
        {"image beside", {20, 16}, 6, 6, 0, std::nullopt, icon, ImagePosition::imageLeft, {52, 16}},
        {"image trailing", {20, 16}, 6, 6, 0, std::nullopt, icon, ImagePosition::imageTrailing, {52, 16}},
        {"image above", {20, 16}, 6, 6, 0, std::nullopt, icon, ImagePosition::imageAbove, {36, 32}},
        {"image overlapping", {20, 10}, 0, 0, 0, std::nullopt, icon, ImagePosition::imageOverlaps, {24, 16}},
        {"image only", {20, 16}, 6, 6, 0, std::nullopt, icon, ImagePosition::imageOnly, {16, 16}},
        {"image only with an increase", {20, 16}, 6, 6, 3, std::nullopt, icon, ImagePosition::imageOnly, {19, 16}},
        {"no image position", {20, 16}, 6, 6, 0, std::nullopt, icon, ImagePosition::noImage, {36, 16}},
        {"rounded up", {20.3, 15.2}, 0, 0, 0, std::nullopt, {}, ImagePosition::imageLeft, {25, 16}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MeasuredButton button;
        // The measure is fixed before waking, so no size from the default title measure can be
        // cached first.
        button.titleSize = row.title;
        button.setImagePosition(row.position);
        button.setTitle(QStringLiteral("Title"));
        button.awakeFromNib();
        // No modifier exists for the increase and the minimum, so they are written into the style
        // before the push below.
        button.buttonStyle()->horizontalContentSizeIncrease = row.increase;
        button.buttonStyle()->minContentWidth = row.minimum;
        button.applyStyleModifier(*CustomButtonStyle::modifier(
            {Modifier::textMargin(row.head, row.tail), Modifier::customImage(row.image)}));
        // Sizes are rounded up to whole points: 20.3 + 4 = 24.3 becomes 25, and 15.2 becomes 16.
        // Rounding down would cut into the title.
        EXPECT_EQ(button.intrinsicContentSize(), row.expected);
    }
}

TEST(CustomButton, MeasuresOncePerAppearance)
{
    MeasuredButton button;
    button.setTitle(QStringLiteral("Title"));
    button.awakeFromNib();
    // Cleared after waking, so that measuring done while loading doesn't count.
    button.measurements = 0;
    static_cast<void>(button.intrinsicContentSize());
    static_cast<void>(button.intrinsicContentSize());
    static_cast<void>(button.sizeHint());
    // The size hint uses the same cached size as the intrinsic size, so three questions cost one
    // measurement.
    EXPECT_EQ(button.measurements, 1);
    button.setTitle(QStringLiteral("Longer title"));
    // A new title empties the cache at once, but measuring waits until the size is next asked for.
    EXPECT_FALSE(button.intrinsicContentSizeCached().has_value());
    static_cast<void>(button.intrinsicContentSize());
    EXPECT_EQ(button.measurements, 2);
    // Measuring another title leaves the cache alone.
    EXPECT_EQ(button.contentSize(QStringLiteral("x")), QSizeF(24, 16));
    // The third measurement was the one for "x". This call is answered from the cache, so the
    // count stays at 3.
    static_cast<void>(button.intrinsicContentSize());
    EXPECT_EQ(button.measurements, 3);
}

TEST(CustomButton, DisabledButtonsIgnoreEveryPressAndShowOnlyTheirAlpha)
{
    MeasuredButton button;
    button.setTitle(QStringLiteral("Remove"));
    button.setKeyEquivalent(QKeySequence(Qt::Key_Return));
    button.awakeFromNib();
    // Each way of pressing ends in this one signal, so a single spy counts them all.
    QSignalSpy actions(&button, &Button::activated);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);

    // The mouse, the key equivalent and accessibility each fire once while the button is enabled,
    // which makes 3. The same three are tried again after disabling, and the count must not move.
    press(button);
    EXPECT_TRUE(button.performKeyEquivalent(&key));
    EXPECT_TRUE(button.accessibilityPerformPress());
    EXPECT_EQ(actions.count(), 3);

    // Loading has already refreshed the button, so the count starts again just before the change
    // of state.
    button.refreshes = 0;
    button.setEnabled(false);
    EXPECT_EQ(button.refreshes, 1);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.isAccessibilityEnabled());
    EXPECT_DOUBLE_EQ(button.alphaValue(), 0.5);
    // The button keeps its enabled state apart from the cell's. Dimming comes from the alpha
    // alone, so the cell's disabled drawing isn't added on top of it.
    EXPECT_TRUE(button.cell()->isEnabled()) << "the control keeps its own enabled look";
    press(button);
    // Returning false tells the caller that the key wasn't used, so it can be offered elsewhere.
    EXPECT_FALSE(button.performKeyEquivalent(&key));
    EXPECT_FALSE(button.accessibilityPerformPress());
    EXPECT_EQ(actions.count(), 3);

    button.setEnabled(false);
    EXPECT_EQ(button.refreshes, 1) << "the same state refreshes nothing";
    button.setEnabled(true);
    EXPECT_DOUBLE_EQ(button.alphaValue(), 1.0);
    // One refresh for disabling and one for enabling. The repeated call between them added none.
    EXPECT_EQ(button.refreshes, 2);
}

TEST(CustomButton, ShowsPlainTitlesUntilLoaded)
{
    CustomButton button;
    button.setTitle(QStringLiteral("Plain"));
    // Before loading, a modifier changes the style but not the title, which stays free of
    // attributes.
    button.applyStyleModifier(*CustomButtonStyle::modifier({Modifier::textColor(QColor(Qt::red))}));
    EXPECT_EQ(button.attributedTitle(), (AttributedString{QStringLiteral("Plain"), {}}));
    EXPECT_EQ(button.buttonStyle()->textColor, DynamicColor(QColor(Qt::red))) << "kept for later";
    button.awakeFromNib();
    // Waking pushes the style as it stands, so the red set beforehand survives and now shows.
    EXPECT_EQ(colourOf(titleAttributes(button)), QColor(Qt::red));
}

TEST(CustomButton, ImagesFollowTheStyleAndTheImageModifier)
{
    CustomButton button;
    // The two images differ in size, so a mix-up of normal and alternate would show.
    button.setImage(solidImage(10, 10));
    button.setAlternateImage(solidImage(12, 12));
    button.awakeFromNib();
    EXPECT_EQ(button.image().size(), QSize(10, 10)) << "the form's images come into the style";

    // A modifier that was never given an image must leave both alone. It can't go by an empty
    // image for that, because an empty image is a request to remove, so it notes whether each was
    // set.
    CustomButtonImageModifier untouched;
    untouched.applyTo(button);
    EXPECT_EQ(button.image().size(), QSize(10, 10));
    EXPECT_EQ(button.alternateImage().size(), QSize(12, 12));

    CustomButtonImageModifier removing;
    removing.setImage(QImage());
    EXPECT_TRUE(removing.imageWasChanged());
    EXPECT_FALSE(removing.alternateImageWasChanged());
    removing.applyTo(button);
    EXPECT_TRUE(button.image().isNull());
    // Only the image that was set is removed, and the alternate stays as it was.
    EXPECT_EQ(button.alternateImage().size(), QSize(12, 12));

    // An empty image means removal on the style's path as well.
    button.applyStyleModifier(*CustomButtonStyle::modifier({Modifier::customAlternateImage(QImage())}));
    EXPECT_TRUE(button.alternateImage().isNull());
}

TEST(CustomButton, TrackingAreaOnlyWhileTrackingAndEnabled)
{
    CustomButton button;
    button.resize(80, 24);
    // Updating by hand installs nothing as long as tracking is off.
    button.updateTrackingArea();
    EXPECT_TRUE(button.trackingAreas().isEmpty());

    button.setIsTrackingEnable(true);
    // Switching tracking on installs the area at once, with no further update call. The check ends
    // the test on an empty list, as the first area is read next.
    ASSERT_EQ(button.trackingAreas().size(), 1);
    EXPECT_EQ(button.trackingAreas().first()->options(), 33u);
    EXPECT_EQ(button.trackingAreas().first()->rect(), QRectF(0, 0, 80, 24));
    button.resize(100, 30);
    button.updateTrackingAreas(); // what a geometry change of a shown view runs
    ASSERT_EQ(button.trackingAreas().size(), 1) << "replaced, not added";
    EXPECT_EQ(button.trackingAreas().first()->rect(), QRectF(0, 0, 100, 30));

    button.setIsTrackingEnable(false);
    EXPECT_TRUE(button.trackingAreas().isEmpty());

    // Tracking and the enabled state are independent wishes, and an area exists only while both
    // hold. The wish to track is remembered while the button is disabled, so enabling it alone
    // brings the area back.
    button.setEnabled(false);
    button.setIsTrackingEnable(true);
    EXPECT_TRUE(button.trackingAreas().isEmpty()) << "a disabled button installs none";
    button.setEnabled(true);
    EXPECT_EQ(button.trackingAreas().size(), 1);
    // New options take effect on the installed area straight away, with no update call from the
    // test.
    button.setTrackingAreaOptions(0x423);
    EXPECT_EQ(button.trackingAreas().first()->options(), 0x423u);
}

TEST(CustomButton, CursorRectanglesFollowTheCursorProperty)
{
    CustomButton button;
    button.resize(60, 20);
    // Setting the cursor updates both the rectangle, which covers the whole button, and the
    // widget's own cursor.
    button.setUseCursor(Qt::PointingHandCursor);
    EXPECT_EQ(button.cursorRects(), (QList<CursorRect>{{QRectF(0, 0, 60, 20), Qt::PointingHandCursor}}));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    // No cursor means no rectangle, and the widget goes back to the arrow.
    button.setUseCursor(std::nullopt);
    EXPECT_TRUE(button.cursorRects().isEmpty());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);

    ButtonWithPointingHandCursor hand;
    hand.resize(40, 18);
    // Nothing sets a cursor here, so the rectangles are rebuilt by hand once the button has its
    // size.
    hand.invalidateCursorRects();
    EXPECT_EQ(hand.cursorRects(), (QList<CursorRect>{{QRectF(0, 0, 40, 18), Qt::PointingHandCursor}}));
}

TEST(CustomButton, TabReachesEnabledButtonsAndSpacePressesTheOneWithTheKeyboard)
{
    // The window is declared before the buttons, which are therefore destroyed first and leave its
    // list of children. The other way round, the window would try to delete objects that live on
    // the stack.
    QWidget window;
    window.resize(300, 60);
    MeasuredButton first;
    MeasuredButton disabled;
    MeasuredButton last;
    int x = 0;
    // The buttons sit at 0, 90 and 180 with a gap of 10, and the last ends at 260, inside the
    // window's 300. They join the window in the order Tab is to follow.
    for (MeasuredButton *button : {&first, &disabled, &last}) {
        button->setParent(&window);
        button->setTitle(QStringLiteral("B"));
        button->awakeFromNib();
        button->setGeometry(x, 10, 80, 30);
        x += 90;
    }
    disabled.setEnabled(false);
    window.show();
    window.activateWindow();
    // The window system may activate the window later, and a widget has focus only in an active
    // window, so the focus checks below depend on this wait.
    ASSERT_TRUE(waitFor([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "a window coming to the front gives no button the keyboard";
    QSignalSpy firstActions(&first, &Button::activated);
    QSignalSpy disabledActions(&disabled, &Button::activated);

    // A click presses without taking the keyboard.
    press(first);
    EXPECT_EQ(firstActions.count(), 1);
    EXPECT_FALSE(first.hasFocus());

    // Focus is given by hand because neither showing the window nor clicking the button does so.
    first.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first.hasFocus());
    QTest::keyClick(&first, Qt::Key_Space);
    EXPECT_EQ(firstActions.count(), 2) << "Space presses the button with the keyboard";
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_EQ(firstActions.count(), 2) << "only Space: Return is the window's default button's";

    // Tab passes the disabled one over, forwards and backwards.
    QTest::keyClick(&first, Qt::Key_Tab);
    // Tab lands on the third button, so the disabled one in the middle was skipped.
    EXPECT_TRUE(last.hasFocus());
    QTest::keyClick(&last, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(first.hasFocus());
    disabled.setFocus(Qt::OtherFocusReason);
    // The key is sent straight to the disabled button, so this holds whether or not it accepted
    // the focus.
    QTest::keyClick(&disabled, Qt::Key_Space);
    EXPECT_EQ(disabledActions.count(), 0) << "a disabled button ignores Space";
    disabled.setEnabled(true);
    // The focus goes back to the first button, so that one Tab from there must now stop at the
    // middle one.
    first.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_TRUE(disabled.hasFocus()) << "enabled again, Tab reaches it";
}
