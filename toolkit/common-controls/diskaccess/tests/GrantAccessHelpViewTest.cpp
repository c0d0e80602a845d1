// The grant-access help: the three modes (which callouts, which badges, which icon), the callouts'
// shadows by kind, the ring and the first step's lower half rebuilt per layout, the scaled render,
// and grabs of every mode.

#include "toolkit/common-controls/diskaccess/GrantAccessHelpView.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>

namespace purgo {
namespace {

// A red icon, clearly different from the blue one that the granted test sets as the window icon,
// so the two cannot be mistaken for each other.
QImage appIcon()
{
    return test::drawnImage(QSize(64, 64), QColor(0xE8, 0x4A, 0x3C), QStringLiteral("A"));
}

class GrantAccessHelpViewTest : public ::testing::Test
{
protected:
    test::PackageBundleScope m_bundle;
};

TEST_F(GrantAccessHelpViewTest, ConfigKeepsTheConstructorOrderAndTheUnconfiguredValues)
{
    // The scale factor already has its value while scaling is off, so useScale alone tells whether
    // it applies.
    const GrantAccessHelpViewConfig unconfigured;
    EXPECT_EQ(unconfigured.type, GrantAccessHelpViewType::empty);
    EXPECT_FALSE(unconfigured.useScale);
    EXPECT_TRUE(unconfigured.appName.isEmpty());
    EXPECT_TRUE(unconfigured.appIcon.isNull());
    EXPECT_DOUBLE_EQ(unconfigured.scaleCoef, 0.79);

    // bool and double convert to each other silently, so swapping the last two parameters would
    // still compile. true and 0.5 would then arrive as true and 1.0, which the check of scaleCoef
    // catches.
    const GrantAccessHelpViewConfig config(GrantAccessHelpViewType::granted, QStringLiteral("Purgo"), appIcon(), true, 0.5);
    EXPECT_EQ(config.type, GrantAccessHelpViewType::granted);
    EXPECT_EQ(config.appName, QStringLiteral("Purgo"));
    EXPECT_FALSE(config.appIcon.isNull());
    EXPECT_TRUE(config.useScale);
    EXPECT_DOUBLE_EQ(config.scaleCoef, 0.5);

    auto controller = std::make_shared<GrantAccessHelpViewController>();
    // The view is built before any configuration is given, and this must leave the help in its
    // empty mode.
    static_cast<void>(controller->view());
    EXPECT_EQ(controller->config().type, GrantAccessHelpViewType::empty);
}

// The granted mode fills only the second slot, the one that holds the application's callout when
// the steps are shown.
TEST_F(GrantAccessHelpViewTest, ModesAsATable)
{
    const struct
    {
        const char *name;
        GrantAccessHelpViewType type;
        bool first, second, third; // which layout slots hold a callout
    } rows[] = {
        {"empty", GrantAccessHelpViewType::empty, false, false, false},
        {"displaySteps", GrantAccessHelpViewType::displaySteps, true, true, true},
        {"granted", GrantAccessHelpViewType::granted, false, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto help = GrantFDAccessViewFacade::makeHelpView(
            GrantAccessHelpViewConfig(row.type, QStringLiteral("Purgo"), appIcon(), false, 0.79));
        QWidget *view = help->view();
        view->resize(GrantAccessHelpRootView::naturalSize);
        // Lets pending layout run at the natural size before the slots are examined.
        test::runMain();
        const auto &layout = *help->helpLayoutViewController();
        EXPECT_EQ(layout.firstView() != nullptr, row.first);
        EXPECT_EQ(layout.secondView() != nullptr, row.second);
        EXPECT_EQ(layout.thirdView() != nullptr, row.third);
        // A slot has a shadow exactly when it holds a callout, so an empty slot must not leave one
        // behind.
        EXPECT_EQ(layout.firstViewShadowLayer().has_value(), row.first);
        EXPECT_EQ(layout.secondViewShadowLayer().has_value(), row.second);
        EXPECT_EQ(layout.thirdViewShadowLayer().has_value(), row.third);
        // The pane is there in every mode: Full Disk Access selected, the last tab highlighted.
        ASSERT_TRUE(help->sectionsTable()->tableView);
        EXPECT_EQ(help->sectionsTable()->tableView->selectedRow(), GASectionsTable::fullDiskAccessRow);
        ASSERT_TRUE(help->tabsBGView);
        // The highlight follows the last tab in the stack, whatever its title, so a tab added
        // after it would take the highlight over.
        EXPECT_EQ(help->tabsBGView->lastTab(), help->tabsStackView->arrangedSubviews().last());
        EXPECT_EQ(help->lockDescriptionLabel->stringValue(), QStringLiteral("Click the lock to make changes"));
        test::saveGrab(view, QStringLiteral("help-view-%1").arg(QString::fromLatin1(row.name)));
    }
}

TEST_F(GrantAccessHelpViewTest, StepsPutTheAppInTheSecondSlotAndTheLockInTheThird)
{
    auto help = GrantFDAccessViewFacade::makeHelpView(
        GrantAccessHelpViewConfig(GrantAccessHelpViewType::displaySteps, QStringLiteral("Purgo"), appIcon(), false, 0.79));
    help->view()->resize(GrantAccessHelpRootView::naturalSize);
    test::runMain();
    const auto &layout = *help->helpLayoutViewController();
    // Step and slot numbers differ: step 3, the application, is in slot 2, and step 2, the lock,
    // is in slot 3. Code that goes from a callout to its shadow has to use the slot.
    EXPECT_EQ(layout.firstView(), help->firstHelp()->view());
    EXPECT_EQ(layout.secondView(), help->thirdHelp()->view());
    EXPECT_EQ(layout.thirdView(), help->secondHelp()->view());
    EXPECT_EQ(layout.viewType(), GrantAccessHelpViewType::displaySteps);

    // Badges 1 to 3, each callout's lens width.
    const struct
    {
        GAMagnifiedContainer *callout;
        int number;
        double width;
    } callouts[] = {{help->firstHelp().get(), 1, 74.0}, {help->secondHelp().get(), 2, 120.0}, {help->thirdHelp().get(), 3, 150.0}};
    // Label and image are alternatives at the top of a callout. A numbered badge must show the
    // first, hide the second and use the narrow width of 35.
    for (const auto &c : callouts) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.callout->config().topContentType, GAMagnifiedContainerTopContentType::label(c.number));
        EXPECT_TRUE(test::isShown(c.callout->topLabelImageView));
        EXPECT_FALSE(test::isShown(c.callout->topImageView));
        EXPECT_DOUBLE_EQ(c.callout->topViewWidthConstraint.constant, 35.0);
        EXPECT_EQ(c.callout->roundedBgView->width(), int(c.width));
    }
    // The application's row shows the given icon and name.
    auto *third = qobject_cast<GAThirdStep *>(help->thirdHelp()->config().content.get());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->titleLabel->stringValue(), QStringLiteral("Purgo"));
    // The icon is held at half its size, so the point (8, 32) of the 64 pixel original is (4, 16)
    // here. It is near the left edge, away from the centre where the letter is drawn.
    EXPECT_EQ(third->iconImageView->image().pixelColor(4, 16), appIcon().pixelColor(8, 32));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(third->iconImageView->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->offset(), QPointF(0.0, 1.0));

    // The first badge's top is the top of the whole help.
    EXPECT_TRUE(help->hasFirstStepTopContentToTopConstraint());
    // The constraint could exist without taking effect, so the position is also measured in the
    // coordinates of the whole help.
    QWidget *badge = help->firstHelp()->topContentView;
    EXPECT_EQ(badge->mapTo(help->view(), QPoint(0, 0)).y(), 0);

    // Shadows: slot 1 kind 0, slot 2 (the app) kind 2, slot 3 (the lock) kind 1.
    const auto &s1 = *layout.firstViewShadowLayer();
    const auto &s2 = *layout.secondViewShadowLayer();
    const auto &s3 = *layout.thirdViewShadowLayer();
    const QSizeF c1 = layout.firstContainerView->size(), c2 = layout.secondContainerView->size(),
                 c3 = layout.thirdContainerView->size();
    // The first shadow is half as large as its container and its radius a twelfth of its own
    // shorter side. A container of 120 by 140 would give 60 by 70 and a radius of 60 / 12 = 5.
    EXPECT_EQ(s1.size, c1 * 0.5);
    EXPECT_DOUBLE_EQ(s1.cornerRadius, std::min(c1.width(), c1.height()) * 0.5 / 12.0);
    EXPECT_EQ(s1.shadowOffset, QSizeF(10.0, -10.0));
    EXPECT_EQ(s2.size, c2);
    EXPECT_EQ(s2.shadowOffset, QSizeF(0.0, -5.0));
    EXPECT_EQ(s3.size, c3 / 1.6);
    // The radius is half the shorter side, so a square shadow is a circle: a container of 160 by
    // 160 would give 100 by 100 with a radius of 50.
    EXPECT_DOUBLE_EQ(s3.cornerRadius, std::min(c3.width(), c3.height()) / 1.6 / 2.0);
    EXPECT_EQ(s3.shadowOffset, QSizeF(50.0, 50.0));
    // Colour, blur and opacity are the same for the three kinds, which differ in size, corner
    // radius or offset.
    for (const GAShadowLayer *s : {&s1, &s2, &s3}) {
        EXPECT_EQ(s->shadowColor, GAStyles::calloutShadow());
        EXPECT_DOUBLE_EQ(s->shadowRadius, 32.0);
        EXPECT_DOUBLE_EQ(s->shadowOpacity, 1.0);
    }
    // This shadow is as large as its container, so its frame must be the container's own rectangle
    // in the layout view.
    EXPECT_EQ(s2.frame, QRectF(layout.secondContainerView->geometry()));
}

TEST_F(GrantAccessHelpViewTest, GrantedShowsTheRunningProgramsIconWithACheckMarkAndASmallerShadow)
{
    // The window icon belongs to the whole application. The guard puts the old one back even when
    // an ASSERT leaves the test early.
    const QIcon previous = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(test::drawnImage(QSize(64, 64), QColor(0x2D, 0x8F, 0xFF), QStringLiteral("P")))));
    const auto restore = qScopeGuard([previous] { QApplication::setWindowIcon(previous); });
    auto help = GrantFDAccessViewFacade::makeHelpView(
        GrantAccessHelpViewConfig(GrantAccessHelpViewType::granted, QStringLiteral("Purgo"), appIcon(), false, 0.79));
    help->view()->resize(GrantAccessHelpRootView::naturalSize);
    test::runMain();
    const GAMagnifiedContainer &callout = *help->thirdHelp();
    // The check mark is an image and not a numbered label, so the other top view shows and the
    // width is 80 where a badge has 35.
    EXPECT_EQ(callout.config().topContentType, GAMagnifiedContainerTopContentType::image());
    EXPECT_TRUE(test::isShown(callout.topImageView));
    EXPECT_FALSE(test::isShown(callout.topLabelImageView));
    EXPECT_DOUBLE_EQ(callout.topViewWidthConstraint.constant, 80.0);
    EXPECT_DOUBLE_EQ(callout.contentTopConstraint.constant, 24.0);
    EXPECT_DOUBLE_EQ(callout.contentRightConstraint.constant, 19.0);
    auto *third = qobject_cast<GAThirdStep *>(callout.config().content.get());
    ASSERT_TRUE(third);
    // Not the configured icon: the running program's.
    EXPECT_EQ(third->config.iconImage, GAStyles::image(QStringLiteral("NSApplicationIcon")));
    EXPECT_NE(third->config.iconImage, appIcon());

    const auto &layout = *help->helpLayoutViewController();
    const QSizeF container = layout.secondContainerView->size();
    // The same slot has a shadow of the container's full size while the steps are shown. Here it
    // is divided by 1.15, so a container 230 wide gives a shadow 200 wide.
    EXPECT_EQ(layout.secondViewShadowLayer()->size, container / 1.15);
    // The constraint belongs to the first step's badge, and this mode has no first step.
    EXPECT_FALSE(help->hasFirstStepTopContentToTopConstraint());
    test::saveGrab(help->view(), QStringLiteral("help-view-granted-with-icon"));
}

TEST_F(GrantAccessHelpViewTest, BadgeForOtherNumbersIsHidden)
{
    GAMagnifiedContainer callout;
    // 1 and 3 are the ends of the range with a badge, 0 and 4 the numbers next to them. One
    // callout is configured again each time, so going from 3 to 4 also shows that an earlier badge
    // is hidden again.
    for (int number : {0, 1, 3, 4}) {
        SCOPED_TRACE(number);
        // A callout may have no content. The badge does not depend on it.
        callout.configure({nullptr, GAMagnifiedContainerTopContentType::label(number), 100, 0, 0, 0, 0});
        EXPECT_EQ(test::isShown(callout.topLabelImageView), number >= 1 && number <= 3);
        EXPECT_FALSE(test::isShown(callout.topImageView));
    }
    // Two labels are equal only if their numbers are, so comparing the kind alone would not be
    // enough.
    EXPECT_FALSE(GAMagnifiedContainerTopContentType::label(1) == GAMagnifiedContainerTopContentType::label(2));
    EXPECT_FALSE(GAMagnifiedContainerTopContentType::label(1) == GAMagnifiedContainerTopContentType::image());
}

TEST_F(GrantAccessHelpViewTest, RingAndLowerHalfFollowTheSize)
{
    GAMagnifiedContainer callout;
    callout.configure({nullptr, GAMagnifiedContainerTopContentType::label(1), 100, 0, 0, 0, 0});
    // The view is 120 wide but the ring below is 100: its size comes from the configured width and
    // not from the view.
    callout.view()->resize(120, 120);
    test::runMain();
    // Held by a shared pointer, so the old ring can still be examined after the callout has
    // replaced it.
    const platform::LayerPtr ring = callout.roundedBgViewGradient();
    ASSERT_TRUE(ring && ring->mask());
    EXPECT_EQ(ring->value(QStringLiteral("bounds")).toRectF().size(), QSizeF(100, 100));
    EXPECT_DOUBLE_EQ(ring->mask()->value(QStringLiteral("lineWidth")).toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(ring->value(QStringLiteral("zPosition")).toDouble(), 1.0);
    callout.configure({nullptr, GAMagnifiedContainerTopContentType::label(1), 60, 0, 0, 0, 0});
    // Checked without running the main queue, so configure() itself has to rebuild the ring. The
    // old one must also leave its parent layer, or both would be drawn.
    EXPECT_NE(callout.roundedBgViewGradient(), ring); // a new ring replaces the old one
    EXPECT_EQ(ring->superlayer(), nullptr);
    EXPECT_EQ(callout.roundedBgViewGradient()->value(QStringLiteral("bounds")).toRectF().size(), QSizeF(60, 60));

    GAFirstStep first;
    first.view()->resize(80, 60);
    first.view()->show();
    test::runMain();
    const platform::LayerPtr half = first.bgViewLayer();
    ASSERT_TRUE(half);
    // Layer coordinates run upwards, so the rectangle from y 0 to 30 is the lower half. Counted
    // from the top, as in the grab below, that is y 30 to 60, which contains the point at y 55 and
    // not the one at y 5.
    EXPECT_EQ(half->value(QStringLiteral("path")).value<QPainterPath>().boundingRect(), QRectF(0, 0, 80, 30));
    EXPECT_EQ(half->value(QStringLiteral("fillColor")).value<QColor>().name(), QStringLiteral("#ebe6e6"));
    // Painted y up: the lower half of the view is grey, the upper half is the picture's.
    const QImage picture = first.view()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, 55).name(), QStringLiteral("#ebe6e6"));
    EXPECT_NE(picture.pixelColor(2, 5).name(), QStringLiteral("#ebe6e6"));
}

TEST_F(GrantAccessHelpViewTest, ScaledHelpIsPaintedAt79Percent)
{
    // The two helps differ only in useScale. Both are given 0.79, so the missing scale of the
    // first shows that the flag decides and not the factor.
    auto full = GrantFDAccessViewFacade::makeHelpView(
        GrantAccessHelpViewConfig(GrantAccessHelpViewType::displaySteps, QStringLiteral("Purgo"), appIcon(), false, 0.79));
    auto scaled = GrantFDAccessViewFacade::makeHelpView(
        GrantAccessHelpViewConfig(GrantAccessHelpViewType::displaySteps, QStringLiteral("Purgo"), appIcon(), true, 0.79));
    // Both views get the same outer size. Scaling shrinks what is painted inside and not the
    // widget, so the two grabs can be compared directly.
    for (const auto &help : {full, scaled})
        help->view()->resize(GrantAccessHelpRootView::naturalSize);
    test::runMain();
    ASSERT_EQ(scaled->rootView()->scale(), std::optional<double>(0.79));
    EXPECT_FALSE(full->rootView()->scale());
    const QImage big = full->view()->grab().toImage();
    const QImage small = scaled->view()->grab().toImage();
    test::saveGrab(scaled->view(), QStringLiteral("help-view-displaySteps-scaled"));
    // The pane's light background reaches the right edge unscaled and 79 % of the way scaled:
    // beyond it, the grab shows the window's own background (as in the rounded bottom corner).
    const auto paneWidth = [](const QImage &image, int y) {
        const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                last = x;
        return last + 1;
    };
    EXPECT_EQ(paneWidth(big, 100), 330);
    // 330 * 0.79 is 260.7, which is not a whole pixel. The tolerance of 2 allows for rounding and
    // a softened edge.
    EXPECT_NEAR(paneWidth(small, 100), 330 * 0.79, 2);
}

} // namespace
} // namespace purgo
