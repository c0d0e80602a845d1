// The animated Remove button: background and lid by enabled, hover, press and icon state; when
// a click sends the action; the two kinds of cross-fade; the icon views and their swap when the
// removal mode changes; and pictures of its looks.
#include "platform/animation/LayerTransform.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"

#include "screens/main-window-animations/AnimationSupport.h"
#include "screens/main-window-animations/RemoveAnimationViews.h"
#include "screens/main-window-animations/tests/AnimationsTestSupport.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "platform/NotificationCenter.h"
#include "platform/animation/Layer.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using test::processEvents;

/// The title look the review panel gives the button.
QVariantMap whiteTitle()
{
    // The family, pixel size and weight are all set explicitly, so the text is measured with the
    // same requested font in each test that compares label or title widths.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    return {{TextAttribute::font, font}, {TextAttribute::foregroundColor, QColor(Qt::white)}};
}

// Delivers one left-button event to the view as if the pointer were at `pos`, which is in the
// view's own coordinates and may lie outside it. Tests build clicks from it one event at a time,
// so a press can be checked before its release.
void sendMouse(QWidget *view, QEvent::Type type, QPointF pos)
{
    // The last but two argument is the button that caused the event, the next one the buttons
    // still held afterwards; that is why a release passes NoButton there while a press passes the
    // left button.
    QMouseEvent event(type, pos, view->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so the effect can be checked on the next line
    // and the event can live on the stack.
    QApplication::sendEvent(view, &event);
}

class AnimateRemoveButtonTest : public test::AnimationsFixture
{
protected:
    // Gives a 160 by 44 button titled "Remove" in the given icon state. The title is set without
    // animation, so a fresh button has no snapshot view and any snapshot found later comes from
    // the test's own call.
    std::unique_ptr<AnimateRemoveButton> makeButton(TrashIconState state = TrashIconState::shown)
    {
        auto button = std::make_unique<AnimateRemoveButton>();
        button->resize(160, 44);
        button->setTitleAttributes(whiteTitle());
        button->setTitle(QStringLiteral("Remove"), state, false);
        return button;
    }
    // Returns the icon as the trash can view, or null when another kind of icon is in place, as
    // after a switch to permanent removal. The pointer is borrowed from the button and must be
    // fetched again after a swap.
    static TrashAnimationView *trash(const AnimateRemoveButton &button)
    {
        return qobject_cast<TrashAnimationView *>(button.titleView()->iconView());
    }
};

// Each row puts one button into a combination of states and checks the background, the alpha of
// the title and the lid together, since they have to agree.
TEST_F(AnimateRemoveButtonTest, BackgroundTitleAndLidFollowEnabledHoverPressAndIconState)
{
    struct Row
    {
        const char *name;
        bool enabled;
        bool hovered;
        bool pressed;
        TrashIconState icon;
        BackgroundState background;
        bool lidOpen;
    };
    using I = TrashIconState;
    using B = BackgroundState;
    // Two rules give the table. Pressed beats hover, hover beats normal, and a disabled button
    // stays normal. The lid is open when the button is enabled and at least one of hovered,
    // pressed or animating holds, so "idle while animating" is open but "disabled while animating"
    // is closed.
    const Row rows[] = {
        {"idle", true, false, false, I::shown, B::normal, false},
        {"idle while animating", true, false, false, I::animating, B::normal, true},
        {"idle without icon", true, false, false, I::hidden, B::normal, false},
        {"hovered", true, true, false, I::shown, B::hover, true},
        {"pressed, pointer over", true, true, true, I::shown, B::pressed, true},
        {"pressed, pointer not flagged over", true, false, true, I::hidden, B::pressed, true},
        {"disabled", false, false, false, I::shown, B::normal, false},
        {"disabled and hovered", false, true, false, I::shown, B::normal, false},
        {"disabled, hovered and pressed", false, true, true, I::shown, B::normal, false},
        {"disabled while animating", false, false, false, I::animating, B::normal, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new button per row keeps hover or press from one row out of the next.
        auto button = makeButton(row.icon);
        // Enabled is set before hover and press, so the disabled rows check that later pointer
        // changes leave the look alone.
        button->setIsEnabled(row.enabled);
        if (row.hovered)
            button->setIsMouseOver(true);
        // The press has no matching release, which holds the button in the pressed state for the
        // checks below.
        if (row.pressed)
            button->mouseDown(1);

        EXPECT_EQ(button->backgroundState(), row.background);
        QColor expected = button->colors().value(row.background);
        // A disabled button keeps its normal colour at half alpha, and its title view is faded by
        // the same 0.5.
        if (!row.enabled)
            expected.setAlphaF(0.5);
        EXPECT_EQ(button->layerBackgroundColor(), expected);
        EXPECT_DOUBLE_EQ(viewAlpha(button->titleView()), row.enabled ? 1.0 : 0.5);
        EXPECT_EQ(button->titleView()->isTrashOpen(), row.lidOpen);
        // Stops the test here if the icon is of another kind, because the next lines dereference
        // it. The can is expected even in the rows whose icon state is hidden.
        ASSERT_NE(trash(*button), nullptr);
        EXPECT_EQ(trash(*button)->isOpen(), row.lidOpen);
        // A closed lid has the identity transform, so closing must undo the rotation completely.
        EXPECT_EQ(trash(*button)->capLayer()->transform(),
                  row.lidOpen ? platform::LayerTransform::rotation(TrashAnimationView::OpenAngle)
                              : platform::LayerTransform());
    }

    // The palette's three button colours.
    auto button = makeButton();
    EXPECT_EQ(button->colors().value(BackgroundState::normal), color(FigmaColor::button_main_state1).resolved());
    EXPECT_EQ(button->colors().value(BackgroundState::hover), color(FigmaColor::button_main_hover1).resolved());
    EXPECT_EQ(button->colors().value(BackgroundState::pressed), color(FigmaColor::button_main_pressed1).resolved());
    // Leaving restores the normal look and closes the lid.
    button->setIsMouseOver(true);
    // No press is involved here, so leaving has to lead straight from hover back to normal.
    button->setIsMouseOver(false);
    EXPECT_EQ(button->backgroundState(), BackgroundState::normal);
    EXPECT_FALSE(trash(*button)->isOpen());
}

// Sends real Qt mouse events rather than calling the handlers, so the path from event to action is
// covered as well.
TEST_F(AnimateRemoveButtonTest, ActsOnlyOnASingleClickReleasedOverTheEnabledButton)
{
    struct Row
    {
        const char *name;
        bool enabled;
        QList<std::pair<QEvent::Type, QPointF>> events;
        int actions;
    };
    // The button is 160 by 44: (80, 22) is its centre and x = 200 is 40 points beyond its right
    // edge.
    const QPointF in(80, 22);
    const QPointF out(200, 22);
    using E = QEvent;
    // A double click reaches a widget in Qt as press, release, double-click press, release. The
    // second release is also over the button, yet the count must stay at 1.
    const Row rows[] = {
        {"click", true, {{E::MouseButtonPress, in}, {E::MouseButtonRelease, in}}, 1},
        {"released outside after a press inside", true, {{E::MouseButtonPress, in}, {E::MouseButtonRelease, out}}, 0},
        {"double click: only the first click acts", true,
         {{E::MouseButtonPress, in}, {E::MouseButtonRelease, in}, {E::MouseButtonDblClick, in},
          {E::MouseButtonRelease, in}},
         1},
        {"disabled", false, {{E::MouseButtonPress, in}, {E::MouseButtonRelease, in}}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto button = makeButton();
        button->setIsEnabled(row.enabled);
        int actions = 0;
        // The lambda counts calls and checks that the sender is the clicked button. It holds
        // references to locals of this loop pass, which outlive the events sent below.
        button->setAction([&actions, &button](AnimateRemoveButton &sender) {
            EXPECT_EQ(&sender, button.get());
            ++actions;
        });
        for (const auto &[type, pos] : row.events)
            sendMouse(button.get(), type, pos);
        EXPECT_EQ(actions, row.actions);
        EXPECT_NE(button->backgroundState(), BackgroundState::pressed); // the release ends the press
    }

    // A press shows the pressed look; a target that is gone gets nothing.
    auto button = makeButton();
    int actions = 0;
    button->setAction([&actions](AnimateRemoveButton &) { ++actions; });
    sendMouse(button.get(), QEvent::MouseButtonPress, in);
    EXPECT_EQ(button->backgroundState(), BackgroundState::pressed);
    sendMouse(button.get(), QEvent::MouseButtonRelease, in);
    // The target is destroyed while the button still refers to it, and then a full click follows.
    // The count expected at the end is 1, from the earlier click alone.
    auto target = std::make_unique<QObject>();
    button->setTarget(target.get());
    target.reset();
    sendMouse(button.get(), QEvent::MouseButtonPress, in);
    sendMouse(button.get(), QEvent::MouseButtonRelease, in);
    EXPECT_EQ(actions, 1);
}

// Going from shown to animating keeps an icon in place, so only the label is cross-faded and the
// title view stays opaque.
TEST_F(AnimateRemoveButtonTest, LabelOnlyChangeFadesTheLabelAndStartsTheFallingLines)
{
    auto button = makeButton(TrashIconState::shown);
    TQTextField *label = button->titleView()->titleLabel();
    // The label's geometry is relative to the title view, so it is shifted by that view's position
    // to compare with the snapshot, which is placed in the button. It is read before the title
    // changes, since the snapshot has to cover the old text.
    const QRect labelFrame = label->geometry().translated(button->titleView()->pos());

    button->setTitle(QStringLiteral("Stop"), TrashIconState::animating, true);
    ASSERT_NE(button->captureImageView(), nullptr);
    EXPECT_EQ(button->captureImageView()->geometry(), labelFrame);
    EXPECT_FALSE(button->captureImageView()->image().isNull());
    // The label already holds the new text but starts at alpha 0; the snapshot shows the old text
    // until the label has faded in.
    EXPECT_DOUBLE_EQ(viewAlpha(label), 0.0);
    EXPECT_DOUBLE_EQ(viewAlpha(button->titleView()), 1.0);
    EXPECT_EQ(label->stringValue(), QStringLiteral("Stop"));
    EXPECT_DOUBLE_EQ(button->titleView()->iconLeadingConstant(), 0.0);
    EXPECT_TRUE(button->titleView()->isAnimating());

    TrashAnimationView *icon = trash(*button);
    ASSERT_NE(icon, nullptr);
    // The animation object is kept so that a later comparison can tell whether the same one is
    // still running.
    const platform::AnimationPtr fall =
        icon->trashLinesLayer1()->animationForKey(TrashAnimationView::LinesAnimationKey);
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(icon->trashLinesLayer1()->superlayer(), icon->layer().get());
    EXPECT_TRUE(icon->isOpen()); // animating opens the lid

    // After 200 ms the fade must be strictly under way, and after 500 ms in total it must be over,
    // with label and snapshot having changed places.
    advance(200);
    EXPECT_GT(viewAlpha(label), 0.0);
    EXPECT_LT(viewAlpha(label), 1.0);
    advance(300);
    EXPECT_DOUBLE_EQ(viewAlpha(label), 1.0);
    EXPECT_DOUBLE_EQ(viewAlpha(button->captureImageView()), 0.0);

    // The same state again neither restarts nor stops the lines.
    button->setTitle(QStringLiteral("Stop"), TrashIconState::animating, true);
    // This compares pointers, not values: an equal but newly added animation would fail here.
    EXPECT_EQ(icon->trashLinesLayer1()->animationForKey(TrashAnimationView::LinesAnimationKey), fall);
    // Leaving the animating state stops them.
    button->setTitle(QStringLiteral("Remove"), TrashIconState::shown, false);
    // Stopping both takes the lines' layer out of the tree and removes its animations, so nothing
    // is left to run unseen.
    EXPECT_EQ(icon->trashLinesLayer1()->superlayer(), nullptr);
    EXPECT_TRUE(icon->trashLinesLayer1()->animationKeys().isEmpty());
}

// Going from shown to hidden changes the layout of the title, so the whole title view is snapshot
// and faded, not just its label.
TEST_F(AnimateRemoveButtonTest, IconChangeFadesTheWholeTitleWhileTheSlotCollapses)
{
    auto button = makeButton(TrashIconState::shown);
    // Frame and width are read while the icon is still there; after the call they describe the
    // collapsed title.
    const QRect titleFrame = button->titleView()->geometry();
    const double widthWithIcon = button->titleView()->intrinsicWidth();

    button->setTitle(QStringLiteral("Close"), TrashIconState::hidden, true);
    ASSERT_NE(button->captureImageView(), nullptr);
    EXPECT_EQ(button->captureImageView()->geometry(), titleFrame);
    EXPECT_DOUBLE_EQ(viewAlpha(button->titleView()), 0.0);
    // A leading constant of -30 pulls the icon's slot out of the layout, where 0 leaves it in
    // place. The width is then 2 points plus the label, as checked below. Both values apply at
    // once, while the title is still transparent.
    EXPECT_DOUBLE_EQ(button->titleView()->iconLeadingConstant(), -30.0);
    EXPECT_TRUE(button->titleView()->trashViewContainer()->isHidden());
    EXPECT_DOUBLE_EQ(button->titleView()->intrinsicWidth(),
                     2.0 + button->titleView()->titleLabel()->sizeHint().width());
    EXPECT_GT(widthWithIcon, button->titleView()->intrinsicWidth());

    advance(450);
    EXPECT_DOUBLE_EQ(viewAlpha(button->titleView()), 1.0);

    // The next animated change replaces the old snapshot.
    QPointer<ImageView> old = button->captureImageView();
    button->setTitle(QStringLiteral("Remove"), TrashIconState::shown, true);
    // If the old snapshot has been deleted, the QPointer reads null and this line checks that a
    // new one exists; otherwise it checks that the new one is another view.
    EXPECT_NE(button->captureImageView(), old.data());
    // The old snapshot may be deleted or merely detached; either way it must no longer be shown in
    // the button. The null test comes first so that a deleted view is not dereferenced.
    EXPECT_TRUE(old.isNull() || old->parentWidget() == nullptr);
    EXPECT_DOUBLE_EQ(button->titleView()->iconLeadingConstant(), 0.0);
}

// A raw state that maps to no enumerator makes setTitle drop the whole call: icon state, text and
// animation alike.
TEST_F(AnimateRemoveButtonTest, OutOfRangeIconStateIsIgnored)
{
    auto button = makeButton(TrashIconState::animating);
    // -1 lies just below the range and 3 just above it, as 2 is the last valid value.
    for (const qint64 raw : {qint64(-1), qint64(3), qint64(1000)}) {
        SCOPED_TRACE(raw);
        button->setTitle(QStringLiteral("Other"), raw, true);
        EXPECT_EQ(button->iconState(), TrashIconState::animating);
        EXPECT_EQ(button->titleView()->titleLabel()->stringValue(), QStringLiteral("Remove"));
        // An animated change would have created a snapshot, so null shows that the call stopped
        // before that.
        EXPECT_EQ(button->captureImageView(), nullptr);
    }
    EXPECT_EQ(trashIconStateFromRawValue(2), TrashIconState::animating);
    EXPECT_EQ(trashIconStateFromRawValue(3), std::nullopt);
}

TEST_F(AnimateRemoveButtonTest, RemovalModeChangeSwapsTheIconEvenWhileAnimating)
{
    auto button = makeButton(TrashIconState::animating);
    ASSERT_NE(trash(*button), nullptr);

    ShellDefaults::setRemoveFilesPermanently(true);
    // Events are processed before the icon is looked at, so a swap delivered through the event
    // loop has taken place.
    processEvents();
    // The icon is fetched anew, and the cast succeeds only if the view is of the new kind.
    auto *still = qobject_cast<RemovePermanentllyAnimationView *>(button->titleView()->iconView());
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->parentWidget(), button->titleView()->trashViewContainer());
    ASSERT_NE(still->imageView(), nullptr);
    EXPECT_FALSE(still->imageView()->image().isNull());
    EXPECT_FALSE(still->isOpen()); // the new icon starts closed and still
    // Hover and animation do not change the still icon's picture.
    button->setIsMouseOver(true);
    EXPECT_FALSE(still->imageView()->image().isNull());
    savePicture(button.get(), QStringLiteral("remove-button-permanent-stop"));

    ShellDefaults::setRemoveFilesPermanently(false);
    processEvents();
    TrashAnimationView *can = trash(*button);
    ASSERT_NE(can, nullptr);
    // The button was put into the animating state earlier, but a newly swapped-in can does not
    // take up the falling lines by itself.
    EXPECT_EQ(can->trashLinesLayer1()->superlayer(), nullptr); // not falling until restarted
}

TEST_F(AnimateRemoveButtonTest, TrashLayersAndRepeatedStarts)
{
    // The icon view is used alone, without a button, so starting, stopping and opening are called
    // directly.
    TrashAnimationView view;
    view.resize(30, 38);
    QStringList names;
    for (const platform::LayerPtr &layer : view.layer()->sublayers())
        names << layer->name();
    // Sublayers are listed from back to front, so this fixes the drawing order as well as the
    // names, which are compared letter for letter.
    EXPECT_EQ(names, (QStringList{QStringLiteral("traah bin"), QStringLiteral("cap")}));
    EXPECT_EQ(view.capLayer()->bounds(), QRectF(0, 0, 18, 5));
    EXPECT_EQ(view.capLayer()->position(), QPointF(26, 14));
    // With the anchor at (1, 1), the position is the corner with the largest x and y: an 18 by 5
    // lid at (26, 14) spans x 8 to 26 and y 9 to 14, and it turns about that corner when it opens.
    EXPECT_EQ(view.capLayer()->anchorPoint(), QPointF(1, 1));

    view.startAnimating();
    // The second start must not insert the lines' layer again; the count below has to be 1.
    view.startAnimating();
    int lines = 0;
    for (const platform::LayerPtr &layer : view.layer()->sublayers())
        lines += layer == view.trashLinesLayer1() ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(view.layer()->sublayers().indexOf(view.trashLinesLayer1()),
              view.layer()->sublayers().indexOf(view.capLayer()) - 1); // right under the lid
    const platform::AnimationPtr fall = view.trashLinesLayer1()->animationForKey(TrashAnimationView::LinesAnimationKey);
    ASSERT_NE(fall, nullptr);
    // The media clock moves only when a test moves it, so now() is still the time of the start.
    // The first fall therefore runs from 0.1 to 0.1 + 0.7 = 0.8 seconds.
    EXPECT_DOUBLE_EQ(fall->beginTime(), media->now() + 0.1);
    EXPECT_DOUBLE_EQ(fall->duration(), 0.7);
    EXPECT_TRUE(std::isinf(fall->repeatCount()));
    // Each repetition drops from −8 to 9.
    EXPECT_DOUBLE_EQ(view.trashLinesLayer1()->presentedValue(QStringLiteral("position.y"), media->now() + 0.1).toDouble(), -8.0);
    // 0.7999 is just before the end of the first fall and 0.8001 just after it, so the value jumps
    // from 9 back to -8 between the two lines. The tolerance covers the 0.0001 seconds on either
    // side.
    EXPECT_NEAR(view.trashLinesLayer1()->presentedValue(QStringLiteral("position.y"), media->now() + 0.7999).toDouble(), 9.0, 0.01);
    EXPECT_NEAR(view.trashLinesLayer1()->presentedValue(QStringLiteral("position.y"), media->now() + 0.8001).toDouble(), -8.0, 0.01);

    // Key frames of the falling lines, closed and open.
    view.setIsOpen(true);
    // These are the start of the fall, its middle (0.1 + 0.7 / 2 = 0.45) and the moment where it
    // repeats.
    for (const double t : {0.1, 0.45, 0.8}) {
        QImage frame(30, 38, QImage::Format_ARGB32_Premultiplied);
        frame.fill(QColor(0x0A, 0x7F, 0xF5)); // on the button's colour: the icon is white
        QPainter painter(&frame);
        // The time is passed to the renderer, so the media clock need not move.
        painter.drawImage(0, 0, view.layerHost()->renderAt(media->now() + t));
        // Painting has to end before the image is read and scaled.
        painter.end();
        savePicture(frame.scaled(120, 152, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                    QStringLiteral("trash-icon-open-falling-%1ms").arg(int(t * 1000)));
    }
    view.stopAnimating();
    EXPECT_EQ(view.trashLinesLayer1()->superlayer(), nullptr);
}

TEST_F(AnimateRemoveButtonTest, MissingImagesLeaveTheLayersEmpty)
{
    QTemporaryDir emptyBundle;
    // The path must change before the view is made, as the layers get their images from this
    // bundle. The fixture's TearDown resets it.
    platform::Bundle::setMainBundlePath(emptyBundle.path());
    TrashAnimationView view;
    QList<platform::LayerPtr> layers = view.layer()->sublayers();
    // The two top layers are the can and the lid; adding the can's own two sublayers gives the 4
    // expected below.
    layers += layers.first()->sublayers(); // the can and its lines
    ASSERT_EQ(layers.size(), 4);
    for (const platform::LayerPtr &layer : layers)
        EXPECT_TRUE(layer->value(QStringLiteral("contents")).value<QImage>().isNull()) << layer->name().toStdString();
    view.startAnimating(); // silently nothing
    // Without a picture of the lines, starting must not put their layer into the tree.
    EXPECT_EQ(view.trashLinesLayer1()->superlayer(), nullptr);
    EXPECT_TRUE(removalAnimationImage(QStringLiteral("PastedImage-22")).isNull());
}

TEST_F(AnimateRemoveButtonTest, Pictures)
{
    QWidget window;
    window.resize(220, 200);
    window.setStyleSheet(QStringLiteral("background: white"));
    struct Look
    {
        const char *name;
        TrashIconState icon;
        bool enabled;
        bool hovered;
        const char *title;
    };
    const Look looks[] = {
        {"shown", TrashIconState::shown, true, false, "Remove"},
        {"hover", TrashIconState::shown, true, true, "Remove"},
        {"disabled", TrashIconState::shown, false, false, "Remove"},
        {"animating", TrashIconState::animating, true, false, "Stop"},
        {"hidden", TrashIconState::hidden, true, false, "Close"},
    };
    for (const Look &look : looks) {
        auto button = makeButton(look.icon);
        button->setTitle(QString::fromLatin1(look.title), look.icon, false);
        button->setIsEnabled(look.enabled);
        if (look.hovered)
            button->setIsMouseOver(true);
        // The lines begin 0.1 seconds after the start and fall for 0.7, so 0.45 is the middle.
        // Setting the title again in the same icon state above does not restart them.
        if (look.icon == TrashIconState::animating)
            media->advance(0.45); // lines half-way down
        savePicture(button.get(), QStringLiteral("remove-button-%1").arg(QLatin1String(look.name)));
    }
}

} // namespace
} // namespace purgo
