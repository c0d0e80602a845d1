// The sort button: its menu, titles and pictures.
#include "screens/main-window-controls/SortByButton.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/ImageView.h"
#include "platform/Bundle.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

// Points the main bundle at the Purgo.app next to the test binary before a button is built, and
// clears it afterwards because the path is shared by the whole process.
class BundleFixture : public ::testing::Test
{
protected:
    void SetUp() override { platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app")); }
    void TearDown() override { platform::Bundle::setMainBundlePath({}); }
};

using SortByButtonTest = BundleFixture;

// Delivers a left-button event straight to the widget at (5, 5). sendEvent() returns after the
// handler has run, so the effect can be checked on the next line. A release reports no button as
// held, as Qt does, because that argument describes the state after the event.
void send(QWidget *widget, QEvent::Type type)
{
    const QPointF at(5, 5);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(SortByButtonTest, SingleClickOpensTheMenuUnderTheButtonOnce)
{
    QWidget window;
    window.resize(300, 120);
    auto *button = new SortByButton(&window);
    button->setGeometry(20, 20, 160, 28);
    // Called by hand because no nib loads this button; the title, picture and layout checked below
    // are expected after it.
    button->awakeFromNib();
    window.show();
    EXPECT_EQ(button->titleLabel()->stringValue(), QStringLiteral("Sort by Size"));
    EXPECT_EQ(button->imageSize(), QSizeF(10, 10));
    // QRect::right() is x + width - 1, so the 1 is added to get the true edge. The arrow ends at
    // 160 - 14 = 146 and starts at 136, and the title ends 11 before it, at 125.
    EXPECT_EQ(button->imageView()->geometry().right() + 1, 160 - 14);
    EXPECT_EQ(button->titleLabel()->geometry().right() + 1, button->imageView()->x() - 11);
    EXPECT_EQ(button->titleLabel()->x(), 12);

    // Without a menu a click does nothing.
    send(button, QEvent::MouseButtonPress);
    send(button, QEvent::MouseButtonRelease);

    QMenu menu;
    menu.addAction(QStringLiteral("Name"));
    menu.addAction(QStringLiteral("Size"));
    int shown = 0;
    // Counts openings, not visibility, so a menu that opened and closed again would still be
    // noticed.
    QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++shown; });
    button->setMenu(&menu);
    send(button, QEvent::MouseButtonPress);
    send(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(menu.isVisible());
    // The menu's top left corner sits at the button's bottom left corner, in screen coordinates.
    EXPECT_EQ(menu.pos(), button->mapToGlobal(QPoint(0, button->height())));
    QCursor::setPos(button->mapToGlobal(QPoint(30, 10)));
    // The flag is set false while the pointer is really over the button. If it is true after the
    // menu hides, it can only come from a new look at the pointer.
    button->setIsMouseOver(false);
    menu.hide();
    EXPECT_TRUE(button->isMouseOver()) << "closing the menu re-reads the pointer";
    // Moves the pointer far away so that it does not hover over the button in the steps below.
    QCursor::setPos(QPoint(5000, 5000));

    // A double click: press, release, double-click press, release.
    send(button, QEvent::MouseButtonPress);
    send(button, QEvent::MouseButtonRelease);
    menu.hide();
    // The first press and release have opened the menu, which makes shown 2. The double-click
    // press and its release must leave the count there, or the menu would pop up again right after
    // closing.
    send(button, QEvent::MouseButtonDblClick);
    send(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(shown, 2) << "the second release of a double click opens no menu";
    EXPECT_FALSE(menu.isVisible());

    QWidget noWindow;
    // Its parent was not shown, so there is no window on screen to place a menu in; the count
    // stays at 2 although a menu is set.
    SortByButton orphan(&noWindow);
    orphan.setMenu(&menu);
    orphan.showMenu();
    EXPECT_EQ(shown, 2) << "no window, no menu";
}

TEST_F(SortByButtonTest, TitlesAndTheMissingImage)
{
    QWidget window;
    window.resize(260, 60);
    window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
    auto *button = new SortByButton(&window);
    button->setGeometry(10, 16, 200, 28);
    button->awakeFromNib();
    window.show();
    test::grabToArtefacts(&window, QStringLiteral("sort_button_placeholder"));

    button->setAttributedTitle(AttributedString{QStringLiteral("Sort by Name"), {}});
    EXPECT_EQ(button->titleLabel()->stringValue(), QStringLiteral("Sort by Name"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Sort by Name"));
    // A missing title is not an empty one: both the label and the accessible name stay as they
    // were.
    button->setAttributedTitle(std::nullopt);
    EXPECT_EQ(button->titleLabel()->stringValue(), QStringLiteral("Sort by Name")) << "none keeps the last title";
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Sort by Name"));
    test::grabToArtefacts(&window, QStringLiteral("sort_button_titled"));

    // The path is cleared before the next button is built, so that button has to lay itself out
    // without the bundle.
    platform::Bundle::setMainBundlePath({});
    SortByButton missing;
    missing.resize(200, 28);
    missing.awakeFromNib();
    EXPECT_EQ(missing.imageSize(), QSizeF(10, 10));
    // The arrow keeps its 10 by 10 place: x is 200 - 14 - 10 = 176, and y is 14 + 2 - 5 = 11,
    // which puts its middle 2 below the middle of the 28 high button.
    EXPECT_EQ(missing.imageView()->geometry(), QRect(200 - 14 - 10, 14 + 2 - 5, 10, 10));
    EXPECT_EQ(missing.titleLabel()->geometry().right() + 1, 200 - 14 - 10 - 11);
}

TEST_F(SortByButtonTest, SizedToItsHintItHoldsTheWholeTitleAndTheArrow)
{
    QWidget window;
    window.resize(400, 60);
    auto *button = new SortByButton(&window);
    button->awakeFromNib();
    window.show();
    int previousWidth = 0;
    // The last title ends in a no-break space, which counts towards the width and must not be
    // trimmed when measuring.
    for (const QString &title : {QStringLiteral("Size"), QStringLiteral("Name"), QStringLiteral("Size | Incompatible\u00A0")}) {
        SCOPED_TRACE(title.toStdString());
        button->setAttributedTitle(AttributedString{title, {}});
        button->adjustSize();
        const QRect label = button->titleLabel()->geometry();
        EXPECT_EQ(label.x(), 12);
        EXPECT_GE(label.width(), button->titleLabel()->sizeHint().width()) << "the title is cut";
        EXPECT_EQ(label.right() + 1, button->imageView()->x() - 11);
        EXPECT_EQ(button->imageView()->geometry().right() + 1, button->width() - 14);
        EXPECT_GE(button->height(), label.height());
        // Size and Name have four letters each and may come out either way, so only the third
        // title is compared, against the width for Name.
        if (title.size() > 4)
            EXPECT_GT(button->width(), previousWidth) << "a longer title makes a wider button";
        previousWidth = button->width();
    }
}

TEST_F(SortByButtonTest, SizesItselfToTheWholeTitleHoweverOftenItIsAskedTo)
{
    QWidget bar;
    bar.resize(400, 52);
    auto *button = new SortByButton(&bar);
    button->awakeFromNib();
    button->setGeometry(18, 12, 30, 100); // a stale size must not feed the next one
    bar.show();
    // The long title stands between two short ones, so the last size is worked out while the
    // button is still wide.
    const QStringList titles = {QStringLiteral("Name"), QStringLiteral("Sort by Date of Last Use"), QStringLiteral("Size")};
    for (const QString &title : titles) {
        SCOPED_TRACE(title.toStdString());
        button->setAttributedTitle(AttributedString{title, {}});
        button->adjustSize();
        const QSize first = button->size();
        // Asking again must change nothing. If the hint were built on the current size, the
        // margins would be added anew on each round and the button would grow.
        for (int i = 0; i < 3; ++i)
            button->adjustSize();
        EXPECT_EQ(button->size(), first) << "the size depends on the title only";
        EXPECT_GE(button->titleLabel()->width(), button->titleLabel()->sizeHint().width()) << "the title is not cut";
        EXPECT_GE(button->height(), button->titleLabel()->height());
        // The label must not stick out at the top, nor the arrow at the right edge, however tight
        // the computed size is.
        EXPECT_GE(button->titleLabel()->y(), 0);
        EXPECT_LE(button->imageView()->geometry().right(), button->width() - 1);
    }
}
