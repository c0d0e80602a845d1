// The custom alert window: relayout table, link-button place, Esc and Return rules, alternate
// titles and flags, the checkbox, the Touch Bar model, the layout type, the window's height, and
// grabs of alerts with one to three buttons (<build>/artefacts/alert-<n>.png).

#include "toolkit/common-controls/alert/CustomAlertWindow.h"

#include "AlertTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QPainter>

namespace purgo {
namespace {

using T = TQAlertButtonType;
using Response = T::Response;

QList<TQAlertButton> plainButtons(const QStringList &titles)
{
    // No alternate title and a zero mask: such a button keeps its title, and its answer isn't
    // marked as alternate, whatever modifiers are held.
    QList<TQAlertButton> buttons;
    for (const QString &title : titles)
        buttons.append(TQAlertButton{title, std::nullopt, 0});
    return buttons;
}

// What the completion callback reported last. `response` keeps its value between steps, so tests
// that expect no answer compare `calls` instead.
struct Answer
{
    std::optional<Response> response;
    bool alternate = false;
    int calls = 0;
};

std::shared_ptr<TQCustomAlertWindowImpl> styledWindow(Answer &answer)
{
    auto window = std::make_shared<TQCustomAlertWindowImpl>();
    window->applyConfig(test::plainAlertStyle());
    // The callback holds a reference to `answer`, so the caller must declare the Answer before the
    // window and keep it alive as long as the window can answer.
    window->setCompletion([&answer](Response response, bool alternate) {
        answer.response = response;
        answer.alternate = alternate;
        ++answer.calls;
    });
    return window;
}

TEST(CustomAlertWindowTest, RelayoutTable)
{
    using V = TQCustomAlertWindowImpl::VariableConstants;
    struct Row
    {
        bool checkbox, link, three;
        V expected;
    };
    // The eight rows are all combinations of the three flags. The third button changes the
    // constants only when there is a link: with a checkbox and no link, or with neither, both rows
    // are equal.
    const QList<Row> rows{
        {true, true, false, {0, 0, 27, 20, 0}},   {true, true, true, {7, 8, 27, 0, 0}},
        {true, false, false, {-4, 0, 22, 0, 0}},  {true, false, true, {-4, 0, 22, 0, 0}},
        {false, true, false, {-4, -4, 0, 20, 63}}, {false, true, true, {9, 7, 0, 0, 0}},
        {false, false, false, {-4, -4, 0, 0, 63}}, {false, false, true, {-4, -4, 0, 0, 63}},
    };
    for (const Row &row : rows) {
        // All rows share one check, so the trace tells which combination of flags failed.
        SCOPED_TRACE(testing::Message() << row.checkbox << row.link << row.three);
        EXPECT_EQ(TQCustomAlertWindowImpl::variableConstants(row.checkbox, row.link, row.three), row.expected);
    }

    // The window applies them, counting the buttons it was given (four count like two).
    Answer answer;
    auto window = styledWindow(answer);
    window->setLinkButtonTitle(QStringLiteral("Learn more"));
    // Four titles take the row {false, true, false}, whose last two constants, 20 and 63, are what
    // the next two checks find. Three titles would take {false, true, true} and give 0 for both.
    window->setContent(QStringLiteral("m"), QStringLiteral("i"), plainButtons({"A", "B", "C", "D"}), Response::first);
    EXPECT_EQ(window->constraints().fourthBtnLeftConstraint.constant, 20);
    EXPECT_EQ(window->constraints().informativeTextLabelGreaterOfEqualHeight.constant, 63);
    EXPECT_EQ(window->constraints().titleTopConstraint.constant, 23);
    EXPECT_EQ(window->constraints().iconWidthConstraint.constant, 108);
    EXPECT_EQ(window->constraints().textLeftConstraint.constant, 8);
}

TEST(CustomAlertWindowTest, LinkButtonPlaceAndAction)
{
    struct Row
    {
        QStringList titles;
        bool fifth;
    };
    // One or two buttons leave the link on the fourth button. Three buttons move it to the fifth,
    // and the other of the two must then be hidden.
    for (const Row &row : {Row{{"OK"}, false}, Row{{"OK", "Cancel"}, false}, Row{{"A", "B", "C"}, true}}) {
        SCOPED_TRACE(row.titles.join(QLatin1Char(',')).toStdString());
        Answer answer;
        auto window = styledWindow(answer);
        window->setContent(QStringLiteral("m"), QStringLiteral("i"), plainButtons(row.titles), Response::first);
        // The link title is set after the content here and before it in other tests, so either
        // order has to place the button.
        window->setLinkButtonTitle(QStringLiteral("Learn more"));
        CustomButton *shown = row.fifth ? window->fivethButton : window->fourthButton;
        CustomButton *other = row.fifth ? window->fourthButton : window->fivethButton;
        EXPECT_FALSE(shown->isHidden());
        EXPECT_TRUE(other->isHidden());
        EXPECT_EQ(shown->title(), QStringLiteral("Learn more"));
        EXPECT_EQ(window->linkButton(), shown);

        int clicks = 0;
        window->setLinkButtonAction([&] { ++clicks; });
        shown->performClick();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(answer.calls, 0); // the alert stays open
        (void)window->makeTouchBar();
        auto twin = window->makeItemForIdentifier(QStringLiteral("alert_info"));
        // The item is dereferenced next, so a missing one has to end the test here.
        ASSERT_TRUE(twin);
        window->touchBarButtonAction(*twin);
        // The Touch Bar item runs the same action as the button in the window, which takes the
        // count from 1 to 2.
        EXPECT_EQ(clicks, 2);

        // Clearing the title is what removes the link; the action set earlier doesn't keep the
        // button visible.
        window->setLinkButtonTitle(std::nullopt);
        EXPECT_TRUE(shown->isHidden());
    }
}

TEST(CustomAlertWindowTest, ResponsesEscAndReturn)
{
    Answer answer;
    auto window = styledWindow(answer);
    window->setContent(QStringLiteral("m"), QStringLiteral("i"), plainButtons({"Remove", "Cancel", "Later"}),
                       Response::first);
    window->secondButton->performClick();
    EXPECT_EQ(answer.response, Response::second);
    window->returnButton->performClick();
    EXPECT_EQ(answer.response, Response::first);
    // "Cancel" is at index 1 of the three titles, hence the second response, although "Later" is
    // the last button.
    window->escButton->performClick(); // the button titled "Cancel"
    EXPECT_EQ(answer.response, Response::second);

    // Without a "Cancel" button Esc answers with the last button.
    window->setContent(QStringLiteral("m"), QStringLiteral("i"), plainButtons({"Yes", "No"}), Response::first);
    // The last of two titles has index 1, which is again the second response.
    window->escButton->performClick();
    EXPECT_EQ(answer.response, Response::second);

    // Four buttons: three shown; Esc without "Cancel" does nothing.
    window->setContent(QStringLiteral("m"), QStringLiteral("i"), plainButtons({"A", "B", "C", "D"}), Response::first);
    EXPECT_FALSE(window->thirdButton->isHidden());
    // The count is taken before the click because `answer.response` still holds the earlier answer
    // and couldn't show that nothing new arrived. With four titles the last one has index 3, for
    // which there is no response.
    const int calls = answer.calls;
    window->escButton->performClick();
    EXPECT_EQ(answer.calls, calls);

    // A custom Esc action replaces the rule.
    int custom = 0;
    window->setCustomEscButtonActionBlock([&] { ++custom; });
    window->escButton->performClick();
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(answer.calls, calls);

    // No buttons: the response buttons are hidden and Esc does nothing.
    window->setCustomEscButtonActionBlock({});
    window->setContent(QStringLiteral("m"), QStringLiteral("i"), {}, Response::first);
    EXPECT_TRUE(window->firstButton->isHidden());
    window->escButton->performClick();
    EXPECT_EQ(answer.calls, calls);
}

TEST(CustomAlertWindowTest, AlternateTitlesAndFlags)
{
    Answer answer;
    auto window = styledWindow(answer);
    // The three kinds of button: a mask with an alternate title, a mask alone, and neither. They
    // have the codes 1000, 1001 and 1002.
    const QList<TQAlertButton> buttons{
        {QStringLiteral("Remove"), QStringLiteral("Remove All"), TQModifierFlag::option},
        {QStringLiteral("Skip"), std::nullopt, TQModifierFlag::option | TQModifierFlag::shift},
        {QStringLiteral("Cancel"), std::nullopt, 0}};
    window->setContent(QStringLiteral("m"), QStringLiteral("i"), buttons, Response::first);
    EXPECT_EQ(window->firstButton->title(), QStringLiteral("Remove"));
    {
        // Each HeldModifiers object lives in a block of its own, so the two sets of held keys
        // don't overlap.
        test::HeldModifiers held(TQModifierFlag::option | TQModifierFlag::shift);
        // The titles follow the modifiers only when flagsChanged runs, so the test calls it after
        // each change of the held keys.
        window->flagsChanged();
        // The held keys may exceed the mask: Option and Shift are down, and the first button asks
        // for Option only.
        EXPECT_EQ(window->firstButton->title(), QStringLiteral("Remove All"));
        EXPECT_EQ(window->secondButton->title(), QStringLiteral("Skip")); // no alternate title
        window->firstButton->performClick();
        EXPECT_TRUE(answer.alternate);
        window->secondButton->performClick();
        EXPECT_TRUE(answer.alternate); // a mask alone still marks the answer
        window->thirdButton->performClick();
        EXPECT_FALSE(answer.alternate);
        EXPECT_TRUE(window->isResponseAlternated(1000));
        EXPECT_TRUE(window->isResponseAlternated(1001));
        // A zero mask would be contained in any set of held keys, yet it must not count as
        // alternate. The codes 1003 and 0 belong to no button and give false too.
        EXPECT_FALSE(window->isResponseAlternated(1002));
        EXPECT_FALSE(window->isResponseAlternated(1003));
        EXPECT_FALSE(window->isResponseAlternated(0));
    }
    {
        test::HeldModifiers held(TQModifierFlag::shift); // not the whole mask
        window->flagsChanged();
        EXPECT_EQ(window->firstButton->title(), QStringLiteral("Remove"));
        // The second button needs both Option and Shift, so Shift alone is not enough.
        EXPECT_FALSE(window->isResponseAlternated(1001));
    }
    // The two checks together pin all four keys. Swapping Control and Meta would fail both of
    // them.
    EXPECT_EQ(macModifierFlags(Qt::ShiftModifier | Qt::MetaModifier), TQModifierFlag::shift | TQModifierFlag::command);
    EXPECT_EQ(macModifierFlags(Qt::ControlModifier | Qt::AltModifier), TQModifierFlag::control | TQModifierFlag::option);
}

TEST(CustomAlertWindowTest, CheckboxNeedsItsStyle)
{
    Answer answer;
    auto window = std::make_shared<TQCustomAlertWindowImpl>();
    // This style leaves out the checkbox's part, so the checkbox stays hidden even when it is
    // asked for.
    window->applyConfig(test::plainAlertStyle(false));
    window->setShowsSuppressionButton(true);
    EXPECT_TRUE(window->suppressionButton()->isHidden());
    // The value 22 is the third constant of the relayout rows with a checkbox and no link, so the
    // layout follows the request and not the checkbox's visibility.
    EXPECT_EQ(window->constraints().checkboxBottomConstraint.constant, 22); // the row is still reserved

    auto styled = styledWindow(answer);
    styled->setShowsSuppressionButton(true);
    EXPECT_FALSE(styled->suppressionButton()->isHidden());
    EXPECT_EQ(styled->suppressionButton()->attributedTitle().string, QStringLiteral(" Do not show this message again"));
    // A caller's title goes through the title style.
    styled->suppressionButton()->setTitle(QStringLiteral("Always skip"));
    EXPECT_EQ(styled->suppressionButtonTitle(), QStringLiteral("Always skip"));
    EXPECT_EQ(styled->suppressionButton()->attributedTitle().string, QStringLiteral("Always skip"));
    EXPECT_TRUE(attributeAt(styled->suppressionButton()->attributedTitle(), 0, TextAttribute::font).isValid());
    styled->suppressionButton()->performClick(); // maps to no response
    EXPECT_EQ(answer.calls, 0);
}

TEST(CustomAlertWindowTest, EmptyConfigAndAttributedInformativeText)
{
    TQCustomAlertWindowImpl window;
    window.setContent(QStringLiteral("Message"), QStringLiteral("Info"), plainButtons({"OK"}), Response::first);
    // This window never got a config. Plain texts then come out as empty strings, while the
    // attributed text further down is taken over unchanged, since it needs no style from the
    // window.
    EXPECT_TRUE(window.messageTextLabel->attributedStringValue().string.isEmpty());
    EXPECT_TRUE(window.informativeTextLabel->attributedStringValue().string.isEmpty());
    const AttributedString ready{QStringLiteral("Ready text"), {}};
    window.setContentWithAttributedInformativeText(QStringLiteral("Message"), ready, plainButtons({"OK"}),
                                                   Response::first);
    EXPECT_EQ(window.informativeTextLabel->attributedStringValue(), ready);
}

TEST(CustomAlertWindowTest, LayoutTypeOnceAndTheWindowHeight)
{
    Answer answer;
    auto window = styledWindow(answer);
    window->setLayoutType(2);
    // The first layout type wins: 2 stays in force and the later 1 is ignored.
    window->setLayoutType(1);
    EXPECT_EQ(window->currentLayout(), TQCustomAlertWindowLayoutType::additionalSpace);
    // Additional space ties the third button by its left side, 12 away, and releases the right
    // one. The grouped layout below leaves the left constraint inactive, so the two aren't active
    // together.
    EXPECT_FALSE(window->constraints().thirdBtnRightConstraint.active);
    EXPECT_TRUE(window->constraints().thirdBtnLeftConstraint.active);
    EXPECT_EQ(window->constraints().thirdBtnLeftConstraint.constant, 12);
    EXPECT_EQ(layoutTypeFromRawValue(1), TQCustomAlertWindowLayoutType::buttonsGrouped);
    // A raw value with no layout type gives an empty optional.
    EXPECT_FALSE(layoutTypeFromRawValue(3));

    auto grouped = styledWindow(answer);
    grouped->setContent(QStringLiteral("m"), QStringLiteral("i"), plainButtons({"OK"}), Response::first);
    // Without a call to setLayoutType the window uses the grouped layout.
    EXPECT_EQ(grouped->currentLayout(), TQCustomAlertWindowLayoutType::buttonsGrouped);
    EXPECT_FALSE(grouped->constraints().thirdBtnLeftConstraint.active);
    EXPECT_EQ(grouped->window()->size(), QSize(591, 182));
    EXPECT_EQ(grouped->constraints().firstButtonWidthLayoutConstraint.constant, 105);
    // With a single title the second button's width constraint holds 2, while the first button
    // keeps its 105.
    EXPECT_EQ(grouped->constraints().secondButtonWidthLayoutConstraint.constant, 2);
    grouped->setWidth(640);
    // Only the width follows the call; with such short texts the height stays 182.
    EXPECT_EQ(grouped->window()->size(), QSize(640, 182));

    // A long failure text grows the window instead of being cut off.
    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("The application could not be removed because a file is in use. ");
    // The same window is given new content, so the height has to be worked out again on each
    // setContent and not just on the first.
    grouped->setContent(QStringLiteral("Removal failed"), longText, plainButtons({"OK"}), Response::first);
    EXPECT_GT(grouped->window()->height(), 182);
    const QRect info = grouped->informativeTextLabel->geometry();
    // QRect::bottom() is top + height - 1. A label at 50 with a height of 100 ends at 149, so a
    // button starting at 150 is clear of it.
    EXPECT_LE(info.bottom(), grouped->firstButton->geometry().top());
}

TEST(CustomAlertWindowTest, TouchBarModel)
{
    Answer answer;
    auto window = styledWindow(answer);
    window->setContent(QStringLiteral("m"), QStringLiteral("i"), plainButtons({"OK", "Cancel"}), Response::first);
    const TQTouchBarModel model = window->makeTouchBar();
    EXPECT_EQ(model.defaultItemIdentifiers.size(), 9);
    EXPECT_EQ(model.defaultItemIdentifiers.at(1), QStringLiteral("alert_info"));
    EXPECT_EQ(model.defaultItemIdentifiers.constLast(), QStringLiteral("alert_ok"));
    // Items are asked for by identifier after makeTouchBar has run, as in the link test.
    auto ok = window->makeItemForIdentifier(QStringLiteral("alert_ok"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->title(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->bezelColor.has_value());
    auto third = window->makeItemForIdentifier(QStringLiteral("alert_third"));
    ASSERT_TRUE(third);
    // The item exists even though there are only two buttons. It is hidden rather than absent, so
    // the list of identifiers needn't depend on the number of buttons.
    EXPECT_TRUE(third->isHidden());
    EXPECT_FALSE(third->bezelColor);
    // An unknown identifier gives a null pointer, not an empty item.
    EXPECT_EQ(window->makeItemForIdentifier(QStringLiteral("alert_other")), nullptr);
    auto cancel = window->makeItemForIdentifier(QStringLiteral("alert_cancel"));
    window->touchBarButtonAction(*cancel);
    // The cancel item stands for the second button and answers through the same completion
    // callback as a click in the window.
    EXPECT_EQ(answer.response, Response::second);
    window->applyConfig(test::plainAlertStyle());
    // Applying a style drops the stored Touch Bar, so items coloured by the old style aren't kept.
    EXPECT_FALSE(window->touchBar()); // asked again after a restyle
}

// The styles give the response buttons pictures made for wider buttons: a capsule fills its
// button to its ends and the title shows over it.
TEST(CustomAlertWindowGrabTest, ResponseButtonsFillTheirCapsulesAndShowTheirTitles)
{
    const QColor blue(45, 143, 255);
    QImage capsule(290, 36, QImage::Format_ARGB32_Premultiplied);
    // The area outside the rounded ends must be clear, and a new QImage holds arbitrary pixels.
    capsule.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is copied into the style.
        QPainter painter(&capsule);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        // A radius of 18 is half the height of 36, so both ends are full half circles.
        painter.drawRoundedRect(QRectF(0, 0, 290, 36), 18, 18);
    }
    TQCustomAlertWindowConfig config = test::plainAlertStyle();
    // All three pictures are the same, so the colours checked below don't depend on which of them
    // the button shows.
    config.mainButtonStyle.imagesSet = {capsule, capsule, capsule};
    Answer answer;
    auto window = styledWindow(answer);
    // This replaces the plain style that styledWindow applied, before any content is set.
    window->applyConfig(config);
    window->setContent(QStringLiteral("Continue?"), QString(), plainButtons({QStringLiteral("Continue")}), Response::first);
    window->window()->show();
    QCoreApplication::processEvents();
    // Showing the window, handling pending events and laying out the form come before the grab, so
    // that the button has its final size when its width and height are read.
    window->layoutForm();
    HoverCustomButton *button = window->firstButton;
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = image.devicePixelRatio();
    // Positions are in button units while the grabbed image is in device pixels. At a ratio of 2
    // the point (10, 3) reads pixel (20, 6).
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    const double w = button->width();
    const double h = button->height();
    // The outer columns h / 2 and w - h / 2 are the centres of the round ends, where a stretched
    // capsule has its full height. Shrunk evenly to a width of 105, the picture would be only
    // about 13 high (36 * 105 / 290) and would miss the rows near the edges.
    for (const double y : {3.0, h / 2, h - 3}) // the capsule's whole height, near both ends
        for (const double x : {w / 2, h / 2, w - h / 2})
            EXPECT_EQ(at(x, y).rgb(), blue.rgb()) << "at " << x << "," << y;
    // Counts the pixels that aren't blue in the middle 60 percent of the width and 40 percent of
    // the height, away from the capsule's edge. Only the title can put other colours there, and
    // the low limit of 20 leaves room for different fonts.
    int title = 0;
    for (int y = int(h * 0.3 * ratio); y < int(h * 0.7 * ratio); ++y)
        for (int x = int(w * 0.2 * ratio); x < int(w * 0.8 * ratio); ++x)
            title += image.pixelColor(x, y).rgb() != blue.rgb();
    EXPECT_GT(title, 20) << "the title is drawn over the capsule";
    window->close();
}

TEST(CustomAlertWindowGrabTest, OneToThreeButtons)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    // QImage::save doesn't create folders. mkpath makes the missing ones and also succeeds when
    // the folder is already there.
    QDir().mkpath(folder);
    const QList<QStringList> sets{{"OK"}, {"Remove", "Cancel"}, {"Remove", "Cancel", "Keep"}};
    for (const QStringList &titles : sets) {
        Answer answer;
        auto window = styledWindow(answer);
        // Only the picture with one button goes without the checkbox, so the set shows the form
        // both with and without that row.
        if (titles.size() >= 2)
            window->setShowsSuppressionButton(true);
        window->setLinkButtonTitle(QStringLiteral("Learn more"));
        window->setContent(QStringLiteral("Remove “Notes Helper”?"),
                           QStringLiteral("The application and its service files will be moved to the Trash."),
                           plainButtons(titles), Response::first);
        window->window()->show();
        QCoreApplication::processEvents();
        window->layoutForm();
        const QImage image = window->window()->grab().toImage();
        // The number of titles makes the name, giving alert-1.png to alert-3.png. A failed save
        // ends the test, so the remaining sets are not drawn.
        ASSERT_TRUE(image.save(folder + QStringLiteral("/alert-%1.png").arg(titles.size())));
        EXPECT_EQ(image.width(), 591);
        window->close();
    }
}

} // namespace
} // namespace purgo
