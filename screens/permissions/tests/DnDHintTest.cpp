// The drop hint: its two looks, the centring offset, the dashed border's rectangle and the text.
#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/permissions/DnDHintViewController.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Renders the widget without showing it on screen and writes the picture under the test binary's
// folder. mkpath also succeeds when the folder exists already. A failed write marks the test as
// failed but lets it go on.
void save(QWidget *widget, const QString &name)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name));
}

TEST(DnDHintViewController, LooksByStateAndOffset)
{
    // Set before the controller is built, so that a bundle lookup made during construction already
    // finds Purgo.app. The empty path at the end of the test takes it back.
    platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
    DnDHintViewController hint;
    QWidget *root = hint.view();
    root->resize(520, 180);
    auto *panel = qobject_cast<ColoredView *>(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->backgroundColor(), color(FigmaColor::drag_and_drop_bg_state));
    EXPECT_EQ(panel->cornerRadius(), 12.0);
    EXPECT_EQ(hint.hintLabel()->stringValue(), QStringLiteral("Drag & Drop an application to quickly uninstall"))
        << "the tags styled, not shown";
    EXPECT_FALSE(hint.isExpanded());
    EXPECT_EQ(hint.imageName(), QStringLiteral("icon_drop_small"));
    EXPECT_EQ(hint.stackView()->spacing(), 2.0);
    save(root, QStringLiteral("dnd-hint-collapsed.png"));

    // The second pass sets a state the hint already has, which has to leave image and spacing
    // unchanged.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "expanded" : "expanded again");
        hint.setIsExpanded(true);
        EXPECT_EQ(hint.imageName(), QStringLiteral("icon_drop_large"));
        EXPECT_EQ(hint.stackView()->spacing(), 26.0);
    }
    save(root, QStringLiteral("dnd-hint-expanded.png"));

    EXPECT_EQ(hint.centerYConstant(), 5.0) << "the offset the drop area leaves";
    // Taken just before the offset changes, with the hint expanded, so the later difference is due
    // to the offset alone: 5 + (-5) = 0, and the stack moves up by 5 because y grows downwards.
    const int centredY = hint.stackView()->y();
    hint.setYOffset(-5);
    EXPECT_EQ(hint.centerYConstant(), 0.0);
    EXPECT_EQ(hint.stackView()->y(), centredY - 5);
    platform::Bundle::setMainBundlePath({});
}

// Half a unit is taken off each side, so 40 by 20 becomes 39 by 19 starting at 0.5. A line one
// unit wide centred on that rectangle stays within the widget.
TEST(DnDAreaViewBg, BorderIsInsetByHalfAPoint)
{
    DnDAreaViewBg border;
    border.resize(40, 20);
    EXPECT_EQ(border.borderRect(), QRectF(0.5, 0.5, 39, 19));
}

} // namespace
} // namespace purgo
