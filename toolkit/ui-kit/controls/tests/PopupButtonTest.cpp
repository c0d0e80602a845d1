/*
 * Checks a popup button's selection, menu, hover picture, box drawing and the place where its menu
 * opens. Tests that use the menu or the arrow picture call awakeFromNib() first, after giving the
 * control its size; the drawing test skips it and paints straight into an image. Selection is read
 * back through the title and the ticks in the menu, which must agree. The hover and press tests
 * need a real, active window, and the hover test moves the real cursor.
 */
#include "toolkit/ui-kit/controls/PopupButton.h"
#include "toolkit/ui-kit/controls/tests/ControlsTestSupport.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::test;

namespace {

// One entry per menu action, separators included, so positions match the item indexes. The menu
// must exist already, as it is dereferenced without a check.
QList<bool> ticks(const TQPopupButton &popup)
{
    QList<bool> result;
    for (QAction *action : popup.privateMenu()->actions())
        result << action->isChecked();
    return result;
}

QImage drawn(TQPopupButton &popup)
{
    QImage canvas(popup.size(), QImage::Format_ARGB32);
    // The white ground makes any pixel the control leaves unpainted differ from the green and red
    // that are checked.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    popup.drawRect(painter, QRectF(QPointF(0, 0), QSizeF(popup.size())));
    return canvas;
}

} // namespace

TEST(TQPopupButton, AFreshControlAndItsSelection)
{
    ScopedAppImages images({{"preferences_popup_button", Qt::darkGray}, {"preferences_popup_button_hover", Qt::cyan}});
    TQPopupButton popup;
    // The size comes first because the expected layout follows from it: the menu's minimum width
    // is the control's 120, and the arrow, 17 wide at x = 100, ends 3 short of the right edge with
    // 1 free above and below.
    popup.resize(120, 24);
    EXPECT_EQ(popup.item(0), nullptr) << "no menu before the form is loaded";
    popup.awakeFromNib();
    EXPECT_EQ(popup.title().string, QString());
    EXPECT_EQ(popup.radius(), 4.0);
    EXPECT_EQ(popup.borderWidth(), 0.0);
    EXPECT_EQ(imageColour(popup.imageView()->image()), QColor(Qt::darkGray));
    EXPECT_EQ(popup.imageView()->geometry(), QRect(100, 1, 17, 22));
    EXPECT_EQ(popup.privateMenu()->minimumWidth(), 120);

    popup.addItem(QStringLiteral("Daily"));
    // A separator takes up an index of its own, which makes Weekly item 2, not 1.
    popup.addItem(TQPopupButton::Separator{});
    popup.addItem(TQPopupButton::Item{QStringLiteral("Weekly"), QStringLiteral("weekly")});
    struct Row
    {
        const char *name;
        int index;
        QString title;
        QList<bool> ticks;
    };
    // The order matters: "outside" comes right after Weekly was selected, so its empty title and
    // ticks show that a bad index clears the old selection and does not just get ignored. With 3
    // items, 5 is past the end.
    const Row rows[] = {
        {"first", 0, "Daily", {true, false, false}},
        {"after the separator", 2, "Weekly", {false, false, true}},
        {"outside", 5, "", {false, false, false}},
        {"none", -1, "", {false, false, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        popup.setIndexOfSelectedItem(row.index);
        EXPECT_EQ(popup.title().string, row.title);
        EXPECT_EQ(ticks(popup), row.ticks);
    }
    EXPECT_TRUE(popup.item(1)->isSeparator());
    EXPECT_EQ(popup.item(2)->objectName(), QStringLiteral("weekly"));
    popup.removeAllItems();
    EXPECT_EQ(popup.item(0), nullptr);
}

TEST(TQPopupButton, APickSelectsBeforeTheActionAndClickedIndexLivesOnlyInside)
{
    ScopedAppImages images({{"preferences_popup_button", Qt::darkGray}, {"preferences_popup_button_hover", Qt::cyan}});
    TQPopupButton popup;
    popup.resize(120, 24);
    popup.awakeFromNib();
    for (const char *title : {"One", "Two", "Three"})
        popup.addItem(QString::fromLatin1(title));
    // -2 is neither an item index nor the -1 that stands for no click, so a handler that never ran
    // cannot be mistaken for one that did.
    int seenClicked = -2;
    int seenSelected = -2;
    QObject::connect(&popup, &TQPopupButton::action, &popup, [&] {
        seenClicked = popup.clickedItemIndex();
        seenSelected = popup.indexOfSelectedItem();
    });
    // trigger() runs the connected handler before it returns, so the values were read during the
    // action and clickedItemIndex() is back to -1 just after it.
    popup.item(2)->trigger();
    EXPECT_EQ(seenClicked, 2);
    EXPECT_EQ(seenSelected, 2);
    EXPECT_EQ(popup.clickedItemIndex(), -1);
    EXPECT_EQ(popup.title().string, QStringLiteral("Three"));
    EXPECT_EQ(ticks(popup), QList<bool>({false, false, true}));
}

TEST(TQPopupButton, HoverSwapsTheArrowOncePerChange)
{
    ScopedAppImages images({{"preferences_popup_button", Qt::darkGray}, {"preferences_popup_button_hover", Qt::cyan}});
    QWidget window;
    window.setGeometry(100, 100, 300, 100);
    auto *popup = new TQPopupButton(&window);
    popup->setGeometry(10, 10, 120, 24);
    popup->awakeFromNib();
    // Parks the cursor at (280, 80), clear of the popup's area of 10 to 130 by 10 to 34, so that
    // the control starts out not hovered.
    QCursor::setPos(window.mapToGlobal(QPoint(280, 80)));
    ASSERT_TRUE(showAndActivate(&window));
    QCursor::setPos(popup->mapToGlobal(QPoint(20, 10)));
    processEvents();
    EXPECT_TRUE(popup->isHovered());
    EXPECT_EQ(imageColour(popup->imageView()->image()), QColor(Qt::cyan));
    // A newly built image would have another cache key, so an equal key shows that moving within
    // the control did not load the picture again.
    const qint64 key = popup->imageView()->image().cacheKey();
    QCursor::setPos(popup->mapToGlobal(QPoint(30, 12)));
    processEvents();
    EXPECT_EQ(popup->imageView()->image().cacheKey(), key) << "the same state again: the image stays";
    QCursor::setPos(window.mapToGlobal(QPoint(280, 80)));
    processEvents();
    EXPECT_EQ(imageColour(popup->imageView()->image()), QColor(Qt::darkGray));
}

TEST(TQPopupButton, TheBoxAndItsBorderInset)
{
    TQPopupButton popup;
    popup.resize(40, 20);
    // Square corners keep rounding and its blended pixels out of the edge samples.
    popup.setRadius(0);
    popup.setBackgroundColor(QColor(Qt::green));
    EXPECT_EQ(drawn(popup).pixelColor(0, 10), QColor(Qt::green)) << "no visible border by default";
    popup.setBorderWidth(2);
    popup.setBorderColor(QColor(Qt::red));
    const QImage image = drawn(popup);
    // Rows 0 and 1 are border and row 2 is already fill. At a width of 40, column 39 is the last
    // one.
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::red)) << "a 2-point border centred 1 point in";
    EXPECT_EQ(image.pixelColor(20, 1), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 2), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(39, 10), QColor(Qt::red));
}

TEST(TQPopupButton, APressOpensTheMenuBelowTheLowerLeftCorner)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 100);
    auto *popup = new TQPopupButton(&window);
    popup->setGeometry(10, 10, 120, 24);
    popup->awakeFromNib();
    popup->addItem(QStringLiteral("One"));
    ASSERT_TRUE(showAndActivate(&window));
    // The popup starts at y = 10 and is 24 high, so its lower left corner is (10, 34) in the
    // window.
    EXPECT_EQ(popup->menuLocation(), window.mapToGlobal(QPoint(10, 34)));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), popup->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &press);
    // Checked as soon as sendEvent() returns, so opening the menu must not block in an event loop
    // of its own.
    EXPECT_TRUE(popup->privateMenu()->isVisible());
    popup->privateMenu()->hide();
}
