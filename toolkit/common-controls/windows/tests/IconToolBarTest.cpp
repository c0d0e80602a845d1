// The icon toolbar: item looks through the configurator per state flag, selection and press
// callbacks, item identifiers, the fit check, rebuilding the items, and accessibility.

#include "toolkit/common-controls/windows/IconToolBar.h"

#include "WindowsTestSupport.h"

#include "toolkit/cocoa/AppKitExtensions.h"
#include "toolkit/cocoa/Window.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtTest/QTest>

namespace purgo {
namespace {

using State = SignedIconsToolBarItem::State;

using test::RecordingConfigurator;

// Keeps each index in arrival order and in separate lists, since pressing the already selected
// item adds a press but no change. A call that passes none still appends an empty optional, so a
// test can tell "told with none" from "not told".
class RecordingToolBarOwner final : public QObject, public SignedIconsToolBarDelegate
{
public:
    void toolBarDidChangeSelection(SignedIconsToolBarViewController &, std::optional<int> index) override
    {
        changes.append(index);
    }
    void toolBarDidPressItem(SignedIconsToolBarViewController &, std::optional<int> index) override
    {
        presses.append(index);
    }
    QList<std::optional<int>> changes;
    QList<std::optional<int>> presses;
};

// Gives a 20 by 20 image with a black square of 12 by 12 pixels (4 to 15 both ways) on a clear
// ground, marked as a template image.
QImage templateIcon()
{
    QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size alone has undefined pixels, so the margin around the square has to
    // be cleared first.
    icon.fill(Qt::transparent);
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x)
            icon.setPixelColor(x, y, Qt::black);
    setTemplateImage(icon, true);
    return icon;
}

// Titles count from 1 while positions and identifiers count from 0, so item 2 reads "Tab 3". The
// two null fields leave the items without any tab content.
QList<SignedIconsToolBarItem> sevenItems(const QString &prefix = QStringLiteral("Tab"))
{
    QList<SignedIconsToolBarItem> items;
    for (int i = 0; i < 7; ++i)
        items.append({templateIcon(), prefix + QLatin1Char(' ') + QString::number(i + 1), nullptr, nullptr});
    return items;
}

class IconToolBarTest : public ::testing::Test
{
protected:
    // The order matters to the tests: the items are given before the view exists, the view is then
    // loaded, and only then comes the configurator, which therefore has to reach item controllers
    // that are already built.
    void SetUp() override
    {
        m_toolBar = std::make_shared<SignedIconsToolBarViewController>();
        m_toolBar->setDelegate(&m_owner);
        m_toolBar->setItems(sevenItems());
        EXPECT_TRUE(m_toolBar->controllers().isEmpty()); // built when the view loads
        (void)m_toolBar->view();
        m_toolBar->setItemConfigurator(m_configurator);
    }
    // The index is not checked here, so it must be within the built controllers. setItems() builds
    // new controllers, so fetch the item again after a rebuild instead of keeping the reference.
    SignedIconsToolBarItemViewController &item(int i) { return *m_toolBar->controllers()[i].controller; }
    SignedIconsToolBarItemView *view(int i) { return item(i).itemView(); }

    std::shared_ptr<RecordingConfigurator> m_configurator = std::make_shared<RecordingConfigurator>();
    RecordingToolBarOwner m_owner;
    // Declared last, so it is released first, while the delegate it was given by plain address in
    // SetUp() still exists.
    std::shared_ptr<SignedIconsToolBarViewController> m_toolBar;
};

TEST_F(IconToolBarTest, ItemsAreBuiltWhenTheViewLoadsWithTheirLook)
{
    ASSERT_EQ(m_toolBar->controllers().size(), 7);
    for (int i = 0; i < 7; ++i) {
        // The identifier is the position as decimal text, which is what indexFromIdentifier()
        // turns back into an index when the item is pressed.
        EXPECT_EQ(item(i).identifier(), QString::number(i));
        // The width is a lower bound, not a fixed size: seven items need at least 7 * 112 = 784
        // points and may grow beyond that.
        EXPECT_EQ(m_toolBar->controllers()[i].minWidth->constant(), 112.0);
        EXPECT_EQ(m_toolBar->controllers()[i].minWidth->relation(), LayoutRelation::greaterThanOrEqual);
    }
    EXPECT_EQ(item(0).leadingConstraint.constant, 9.0);
    EXPECT_EQ(item(0).trailingConstraint.constant, 11.0);
    EXPECT_EQ(item(0).topConstraint.constant, 6.0);
    EXPECT_EQ(item(0).bottomConstraint.constant, 7.0);
    EXPECT_EQ(item(0).imageWidthConstraint.constant, 22.0);
    EXPECT_EQ(item(0).imageHeightConstraint.constant, 20.0);
    EXPECT_EQ(item(0).imageViewToLabelConstraint.constant, 5.0);
    EXPECT_EQ(view(0)->cornerRadius(), 6.0);
    EXPECT_EQ(view(0)->accessibleName(), QStringLiteral("Tab 1"));
    EXPECT_EQ(item(2).titleLabel->stringValue(), QStringLiteral("Tab 3"));
    // 7 is the first position past the end. Positions outside 0 to 6 give null on either side and
    // are not clamped to the nearest item.
    EXPECT_EQ(m_toolBar->itemView(7), nullptr);
    EXPECT_EQ(m_toolBar->itemView(-1), nullptr);
    EXPECT_EQ(m_toolBar->itemView(6), view(6));
    auto *bordered = qobject_cast<BorderedView *>(m_toolBar->view());
    ASSERT_NE(bordered, nullptr);
    EXPECT_EQ(bordered->cornerRadius(), 5.0);
    EXPECT_EQ(bordered->borderWidth(), 1.0);
}

// The steps share one item view and build on each other, so their order is part of the test: each
// expected colour depends on the flags left set by the steps before it.
TEST_F(IconToolBarTest, EachChangedFlagRedrawsOnceInItsColour)
{
    struct Step
    {
        const char *name;
        std::function<void(SignedIconsToolBarItemView &)> act;
        // How often the configurator is asked for a look during the step; setting a flag to the
        // value it already has must give 0.
        int redraws;
        QColor colour;
    };
    // Pressed wins over hovered while both are set. Releasing therefore falls back to the hover
    // colour, and leaving falls back to the plain key-window colour.
    const Step steps[] = {
        {"key window", [](SignedIconsToolBarItemView &v) { v.setIsInKeyWindow(true); }, 1, QColor(0xFF, 0xFF, 0xFF)},
        {"key window again", [](SignedIconsToolBarItemView &v) { v.setIsInKeyWindow(true); }, 0, QColor(0xFF, 0xFF, 0xFF)},
        {"hovered", [](SignedIconsToolBarItemView &v) { v.setIsHovered(true); }, 1, QColor(0xE8, 0xF0, 0xFF)},
        {"pressed", [](SignedIconsToolBarItemView &v) { v.setIsPressed(true); }, 1, QColor(0x10, 0x40, 0xA0)},
        {"released", [](SignedIconsToolBarItemView &v) { v.setIsPressed(false); }, 1, QColor(0xE8, 0xF0, 0xFF)},
        {"left", [](SignedIconsToolBarItemView &v) { v.setIsHovered(false); }, 1, QColor(0xFF, 0xFF, 0xFF)},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Emptied before each step so that the count covers this step alone.
        m_configurator->asked.clear();
        step.act(*view(3));
        EXPECT_EQ(m_configurator->asked.size(), step.redraws);
        EXPECT_EQ(view(3)->backgroundColor()->light(), step.colour);
    }
    m_configurator->asked.clear();
    // Two equal calls give one redraw, because the second changes nothing. The item is still
    // flagged as in the key window, and the disabled colour takes precedence over that.
    m_toolBar->setItemDisabled(true, 3);
    m_toolBar->setItemDisabled(true, 3);
    EXPECT_EQ(m_configurator->asked.size(), 1);
    EXPECT_TRUE(m_configurator->asked.first().isDisabled);
    EXPECT_EQ(view(3)->backgroundColor()->light(), QColor(0xCC, 0xCC, 0xCC));
    m_configurator->asked.clear();
    // Positions just outside 0 to 6 are ignored, so the configurator is not asked at all.
    m_toolBar->setItemDisabled(true, 7);
    m_toolBar->setItemDisabled(true, -1);
    EXPECT_TRUE(m_configurator->asked.isEmpty());
}

TEST_F(IconToolBarTest, SelectionAndPressCallbacks)
{
    // Calls the selection entry point directly with the item's own view, so the test needs neither
    // a window nor mouse events.
    item(2).shouldSelect(view(2));
    EXPECT_EQ(m_owner.changes, QList<std::optional<int>>{2});
    EXPECT_EQ(m_owner.presses, QList<std::optional<int>>{2});
    EXPECT_TRUE(item(2).state().isSelected);
    EXPECT_EQ(view(2)->backgroundColor()->light(), QColor(0x2A, 0x6C, 0xE0));

    // The selected item again: a press, no change.
    item(2).shouldSelect(view(2));
    EXPECT_EQ(m_owner.changes.size(), 1);
    EXPECT_EQ(m_owner.presses.size(), 2);

    // A disabled item sends nothing.
    m_toolBar->setItemDisabled(true, 4);
    item(4).shouldSelect(view(4));
    // Both counts stand where the previous step left them, one change and two presses: the
    // disabled flag holds back the press as well as the change.
    EXPECT_EQ(m_owner.changes.size(), 1);
    EXPECT_EQ(m_owner.presses.size(), 2);

    // None: told with none, every item unselected.
    m_toolBar->setSelectedIndex(std::nullopt);
    // The last entry was 2 until now, so an empty optional here proves that the delegate was
    // really called.
    EXPECT_EQ(m_owner.changes.last(), std::nullopt);
    // 9 of 7: told with 9, every item unselected.
    m_toolBar->setSelectedIndex(9);
    // The index is passed on as given, neither clamped to 6 nor turned into none.
    EXPECT_EQ(m_owner.changes.last(), std::optional<int>(9));
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(item(i).state().isSelected) << i;
}

TEST_F(IconToolBarTest, IdentifiersDecideWhatAPressSelects)
{
    struct Row
    {
        const char *identifier;
        std::optional<int> index;
    };
    // The whole text must be a number that fits an int, with an optional sign. Trailing letters, a
    // leading space and a lone sign give none, and 2147483648, one above the largest int, gives
    // none instead of wrapping to a negative index. Negative numbers parse, so range checking is
    // left to whoever uses the result.
    const Row rows[] = {{"+3", 3},      {"-0", 0},           {"x", std::nullopt},  {"", std::nullopt},
                        {"3x", std::nullopt}, {" 3", std::nullopt}, {"+", std::nullopt},
                        {"99999999999", std::nullopt}, {"-2147483648", std::numeric_limits<int>::min()},
                        {"2147483647", std::numeric_limits<int>::max()}, {"2147483648", std::nullopt}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(SignedIconsToolBarViewController::indexFromIdentifier(QString::fromLatin1(row.identifier)), row.index);
    }
    // The identifier counts, not the position: the item at position 5 now selects index 3, and the
    // press is reported as 3 too.
    item(5).setIdentifier(QStringLiteral("+3"));
    item(5).shouldSelect(view(5));
    EXPECT_EQ(m_toolBar->selectedIndex(), std::optional<int>(3));
    EXPECT_EQ(m_owner.presses, QList<std::optional<int>>{3});
    item(6).setIdentifier(QStringLiteral("x"));
    item(6).shouldSelect(view(6));
    // An identifier that is no number makes the press do nothing: the selection stays at 3 and no
    // second press is reported.
    EXPECT_EQ(m_toolBar->selectedIndex(), std::optional<int>(3));
    EXPECT_EQ(m_owner.presses.size(), 1);
}

TEST_F(IconToolBarTest, RebuildingKeepsTheSelectionAndTheLook)
{
    m_toolBar->setSelectedIndex(1);
    // Taken before setItems(), because the list holds different controllers afterwards.
    const auto before = m_toolBar->controllers()[1].controller;
    m_toolBar->setItems(sevenItems(QStringLiteral("New")));
    ASSERT_EQ(m_toolBar->controllers().size(), 7);
    EXPECT_NE(m_toolBar->controllers()[1].controller, before);
    EXPECT_EQ(m_toolBar->selectedIndex(), std::optional<int>(1));
    EXPECT_TRUE(item(1).state().isSelected);
    // The configurator is not set again after the rebuild, so the toolbar must hand it to the new
    // item controllers itself. The selected colour below shows that it was also used for drawing.
    EXPECT_EQ(item(1).configurator(), m_configurator);
    EXPECT_EQ(view(1)->backgroundColor()->light(), QColor(0x2A, 0x6C, 0xE0));
    // Exactly seven views in item order: the old item views must have left the stack, not merely
    // been followed by the new ones.
    const QList<QWidget *> arranged = m_toolBar->stackView->arrangedSubviews();
    ASSERT_EQ(arranged.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(arranged[i], view(i));
    EXPECT_EQ(item(0).titleLabel->stringValue(), QStringLiteral("New 1"));
}

TEST_F(IconToolBarTest, TheFitCheckSwitchesToProportionalOnce)
{
    // Uses a toolbar of its own with long titles, so that the same seven items fit into 1600
    // points but not into 500.
    auto wide = std::make_shared<SignedIconsToolBarViewController>();
    wide->setItems(sevenItems(QStringLiteral("A rather long preference title")));
    (void)wide->view();
    wide->setItemConfigurator(m_configurator);
    Window window(QRect(100, 100, 1600, 120));
    window.setContentView(wide->view());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Gives the event loop time to run a fit check, since an unchanged distribution proves nothing
    // before the check had its chance.
    test::spin(30);
    EXPECT_NE(wide->stackView->distribution(), StackView::Distribution::fillProportionally);
    window.resize(500, 120);
    // Polled, so the test does not depend on the switch happening within the resize call itself.
    ASSERT_TRUE(test::spinUntil([&] {
        return wide->stackView->distribution() == StackView::Distribution::fillProportionally;
    }));
    // Squeezed to the room between the insets, not overflowing the window.
    EXPECT_EQ(wide->stackView->geometry(), QRect(10, 10, 500 - 2 * 10, 120 - 2 * 10));
    // The switch goes one way: even at 1800, wider than the width that fitted at first, the stack
    // stays proportional.
    window.resize(1800, 120);
    test::spin(30);
    EXPECT_EQ(wide->stackView->distribution(), StackView::Distribution::fillProportionally);

    // With fill the check never changes the stack.
    auto filled = std::make_shared<SignedIconsToolBarViewController>();
    filled->setDistribution(SignedIconsToolBarDistribution::fill);
    filled->setItems(sevenItems(QStringLiteral("A rather long preference title")));
    EXPECT_TRUE(filled->leadingConstraint.active);
    // At 400 this window is narrower than the 500 that triggered the switch above, so only the
    // fill setting can explain an unchanged stack.
    Window small(QRect(100, 300, 400, 120));
    small.setContentView(filled->view());
    small.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
    test::spin(30);
    EXPECT_NE(filled->stackView->distribution(), StackView::Distribution::fillProportionally);
}

TEST_F(IconToolBarTest, AccessibilityRolesChildrenPressAndFrames)
{
    // The interface is fetched before the view is in a window and used again after, so the same
    // object has to answer differently once the toolbar is shown.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(m_toolBar->view());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ToolBar);
    EXPECT_EQ(bar->childCount(), 0); // not shown yet
    EXPECT_EQ(bar->rect(), QRect());
    QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(view(4));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("Tab 5"));
    EXPECT_EQ(tab->childCount(), 0);
    ASSERT_NE(tab->actionInterface(), nullptr);
    // The press goes through the accessibility action alone and must end in the same selection as
    // a press on the item.
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_toolBar->selectedIndex(), std::optional<int>(4));
    EXPECT_TRUE(tab->state().selected);

    Window window(QRect(100, 100, 1100, 110));
    window.setContentView(m_toolBar->view());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::spin(20);
    EXPECT_EQ(bar->childCount(), 7);
    EXPECT_EQ(bar->child(4)->object(), view(4));
    // Accessibility frames are in screen coordinates, so the view's origin has to be mapped to
    // global before comparing.
    EXPECT_EQ(tab->rect(), QRect(view(4)->mapToGlobal(QPoint(0, 0)), view(4)->size()));
}

TEST_F(IconToolBarTest, GrabsOfTheItemStates)
{
    // Items 0 to 3 are set to selected, hovered, pressed and disabled in turn, and 4 to 6 stay
    // plain, so one picture shows the looks side by side.
    m_toolBar->setSelectedIndex(0);
    view(1)->setIsHovered(true);
    view(2)->setIsPressed(true);
    m_toolBar->setItemDisabled(true, 3);
    Window window(QRect(100, 100, 1000, 110));
    window.setContentView(m_toolBar->view());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::spin(30);
    const QImage image = test::grabToArtefacts(&window, QStringLiteral("icon-toolbar-states"));
    ASSERT_FALSE(image.isNull());
    // Samples 3 points inside the left edge at half height, clear of the rounded corners and ahead
    // of the icon, which starts after a leading space of 9. The picture is in device pixels, so
    // the point is scaled: at a ratio of 2, x = 13 becomes 26.
    const QPoint selected = view(0)->mapTo(&window, QPoint(3, view(0)->height() / 2)) * image.devicePixelRatio();
    EXPECT_EQ(image.pixelColor(selected), QColor(0x2A, 0x6C, 0xE0));
}

} // namespace
} // namespace purgo
