// The tour's pages about the Extensions row and a selected application's service files: the box
// over the row with the description's line spacing, the captions (also from a form without the
// remove caption), the hole over the Remove button and the panel box following the controls
// through a resize, the panel itself staying dimmed.
#include "screens/main-window-onboarding/OnboardingPages.h"

#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "toolkit/cocoa/Nib.h"
#include "screens/onboarding/tests/OnboardingTestSupport.h"
#include "platform/Bundle.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// A window laid out like the main window: the menu on the left, the list, the right panel and
/// a bottom bar with the Remove button at its right end, all following the window's size.
struct Window
{
    // The menu, list, panel and bar start without a parent; the layouts in the constructor hand
    // them to this widget, which deletes them when it is destroyed.
    QWidget window;
    QWidget *menu = new QWidget;
    QWidget *extensionsRow = new QWidget(menu);
    QWidget *list = new QWidget;
    QWidget *panel = new QWidget;
    QWidget *bar = new QWidget;
    QWidget *remove = new QWidget(bar);

    Window()
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *columns = new QHBoxLayout;
        // The gaps fix where the panel begins: 120 for the menu, 4, 400 for the list and 4 more
        // put its left edge at 528, whatever the window's width.
        columns->setSpacing(4);
        menu->setFixedWidth(120);
        list->setFixedWidth(400);
        columns->addWidget(menu);
        columns->addWidget(list);
        columns->addWidget(panel, 1);
        column->addLayout(columns, 1);
        bar->setFixedHeight(64);
        auto *barRow = new QHBoxLayout(bar);
        barRow->addStretch(1);
        remove->setFixedSize(140, 40);
        barRow->addWidget(remove);
        column->addWidget(bar);
        // The menu has no layout, so a window resize leaves the row where it is; a test that wants
        // it elsewhere moves it by hand.
        extensionsRow->setGeometry(10, 200, 100, 60);
        window.resize(1152, 712);
        window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
        window.show();
        // Layouts place their widgets while events run, so the frames can be read only after this.
        test::spin();
    }
    // Both the page's box and the control it covers are measured against the same window, so they
    // compare equal even though they sit under different parents.
    [[nodiscard]] QRectF frameOf(const QWidget *view) const { return bottomUpBoundsOf(view, &window); }
};

// A new fixture, and so a new window, is built for each test. The window exists before SetUp runs,
// while the pages are made in the test bodies, after the bundle path is set.
class OnboardingPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR)); }
    // Runs when the page of the test body is already gone but the window is not. The path is
    // shared by the whole process, so it is not left set for the next test.
    void TearDown() override
    {
        test::spin(10);
        platform::Bundle::setMainBundlePath(QString());
    }
    Window w;
};

TEST_F(OnboardingPagesTest, TheExtensionsPageLaysItsBoxOverTheRowAndSpacesItsDescription)
{
    ExtensionsTabOverlayVC page;
    ASSERT_TRUE(page.isLoaded());
    page.setTabHeaderView(w.extensionsRow);
    page.setAppsListView(w.list);
    // The frames are compared right after this call with no events run between, so the box must be
    // in place when it returns.
    page.showOverlayOnView(&w.window, false);
    EXPECT_EQ(w.frameOf(page.extensionsTabAreaView()), w.frameOf(w.extensionsRow));
    EXPECT_EQ(page.titleTextField()->stringValue(), QStringLiteral("Extensions and Startup Programs"));
    EXPECT_EQ(page.descriptionLabel()->stringValue(), QStringLiteral("Preview system extension\nDisable unneeded Startup programs"));
    // The spacing belongs to the paragraph, so the style at the first character is enough; the
    // assertion guards the dereference below.
    const auto style = paragraphStyleAt(page.descriptionLabel()->attributedStringValue(), 0);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->lineSpacing, 10);
    // The row's geometry is relative to the menu, hence the menu's position is added. The centre
    // of the row at (10, 200), 100 by 60, is pixel (59, 229), and alpha 0 there means a hole.
    EXPECT_EQ(test::overlayAlphaAt(page.overlayView(), w.extensionsRow->geometry().center() + w.menu->pos()), 0);

    // The row moves before the resize, so the layout that the resize causes already finds its new
    // frame.
    w.extensionsRow->move(10, 260);
    w.window.resize(1200, 760);
    test::spin();
    EXPECT_EQ(w.frameOf(page.extensionsTabAreaView()), w.frameOf(w.extensionsRow)) << "after a resize";
    // The page ends with the test body while the window lives on in the fixture, so the overlay is
    // taken off first.
    page.removeOverlayViewFromSuperview();
}

TEST_F(OnboardingPagesTest, TheSearchResultPageFollowsTheRemoveButtonAndThePanel)
{
    AppSearchResultTabOverlayVC page;
    ASSERT_TRUE(page.isLoaded());
    EXPECT_EQ(page.removeTitleLabel()->stringValue(), QStringLiteral("Click the button to remove the selected files"));
    EXPECT_EQ(page.selectUnneededField()->stringValue(), QStringLiteral("Select unneeded service files for app cleanup"));
    EXPECT_EQ(page.serviceFilesListTitle()->stringValue(), QStringLiteral("Service files of the selected application"));
    EXPECT_TRUE(page.removeTitleLabel()->attributedStringValue().runs.isEmpty()) << "plain text";

    page.setRemoveButton(w.remove);
    page.setRightPanelView(w.panel);
    page.setAppsListView(w.list);
    page.showOverlayOnView(&w.window, false);
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(w.frameOf(page.removeButtonHightlightArea()), w.frameOf(w.remove));
        EXPECT_EQ(w.frameOf(page.rightPanelArea()), w.frameOf(w.panel));
        // The overlay is grabbed alone, without the window behind it, so that alpha tells a hole
        // (0) from dimming.
        const QImage picture = page.overlayView()->grab().toImage();
        EXPECT_EQ(qAlpha(picture.pixel(w.remove->mapTo(&w.window, w.remove->rect().center()))), 0) << "the button shows";
        // The panel is a direct child of the window, so its geometry needs no mapping, unlike the
        // button inside the bar. With the panel at (528, 0) the pixel read is (548, 20), at both
        // window sizes.
        const QPoint panelCorner = w.panel->geometry().topLeft() + QPoint(20, 20);
        EXPECT_GT(qAlpha(picture.pixel(panelCorner)), 100) << "the panel stays dimmed";
    };
    check("shown");
    w.window.resize(1300, 800);
    test::spin();
    check("after a resize");
    test::saveArtefact(w.window.grab().toImage(), QStringLiteral("onboarding-search-result-stand-in"));
    page.removeOverlayViewFromSuperview();
}

TEST_F(OnboardingPagesTest, AFormWithoutTheRemoveCaptionStillGivesTheOtherTwo)
{
    const QString form = QStringLiteral("AppSearchResultTabOverlayVC");
    // Registered before the page is made, under the name of the page's class. The builder answers
    // false for an owner of another class, and its false argument leaves out the remove caption.
    NibRegistry::registerNib(form, [](QObject *owner) {
        auto *page = qobject_cast<AppSearchResultTabOverlayVC *>(owner);
        return page && AppSearchResultTabOverlayVC::buildForm(*page, false);
    });
    {
        // The inner block destroys the page before its form is unregistered.
        AppSearchResultTabOverlayVC page;
        EXPECT_FALSE(page.removeTitleLabel());
        EXPECT_EQ(page.selectUnneededField()->stringValue(), QStringLiteral("Select unneeded service files for app cleanup"));
        EXPECT_EQ(page.serviceFilesListTitle()->stringValue(), QStringLiteral("Service files of the selected application"));
        page.setRemoveButton(w.remove);
        page.showOverlayOnView(&w.window, false);
        EXPECT_EQ(w.frameOf(page.removeButtonHightlightArea()), w.frameOf(w.remove));
        page.removeOverlayViewFromSuperview();
    }
    NibRegistry::unregisterNib(form); // the next page registers the program's own form again
}

} // namespace
} // namespace purgo
