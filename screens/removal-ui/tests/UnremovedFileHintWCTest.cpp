// The unremoved-file hint window: its side and shift by the room on the screen, footer versus
// suggestion, the collapsed subtitle, hiding, buttons and deactivation.
#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/permissions/UnremovedFileHintViews.h"
#include "screens/removal-ui/UnremovedFileHintWC.h"

#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "platform/Bundle.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Error data with public fields, so a test can set up a case before showing the hint and still
// change it afterwards through the shared pointer it kept. By default it has both button titles
// and no suggestion, which is the footer case.
class FakeInfo final : public OperationErrorInfo
{
public:
    QString titleText = QStringLiteral("File cannot be removed");
    AttributedString subtitle{QStringLiteral("settings.plist file cannot be removed. This operation requires special privileges."), {}};
    std::optional<AttributedString> suggestion;
    SuggestionClick click;
    double width = 0;
    QString left = QStringLiteral("Read More");
    QString right = QStringLiteral("Show in Finder");
    Action leftDo;
    Action rightDo;

    QString title() const override { return titleText; }
    AttributedString attributedSubtitle() const override { return subtitle; }
    std::optional<AttributedString> suggestionAttibutedString() const override { return suggestion; }
    std::optional<QVariantMap> linkAttributes() const override { return std::nullopt; }
    SuggestionClick suggestionClick() const override { return click; }
    void setSuggestionClick(SuggestionClick c) override { click = std::move(c); }
    double hintWindowWidth() const override { return width; }
    QString rightActionTitle() const override { return right; }
    Action rightAction() const override { return rightDo; }
    void leftActionApplyStyle(CustomButton *button) override { button->setTitle(left); }
    QString leftActionTitle() const override { return left; }
    Action leftAction() const override { return leftDo; }
    void rightButtonApplyStyle(CustomButton *button) override { button->setTitle(right); }
    QString path() const override { return QStringLiteral("/tmp/settings.plist"); }
    std::optional<platform::Error> error() const override { return std::nullopt; }
};

/// The window's content as drawn (the window itself is translucent and faded in).
QImage drawnHint(UnremovedFileHintWC &hint)
{
    QImage image(hint.window()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window's own background, so the places no child paints
    // stay transparent.
    hint.window()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Runs the event loop in short passes until the condition holds or the time is up. The condition
// may be called many times, so it must have no side effects.
bool waitFor(const std::function<bool()> &condition, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The origin at (0, 0) makes positions inside the host window equal to global ones, which
// placeAnchor relies on.
const QRect kScreen(0, 0, 1000, 700);

class UnremovedFileHintWCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bundle path and the screen list are process-wide, so TearDown resets both; a value
        // left behind would reach later tests.
        platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));
        Screens::setScreensForTesting(QList<ScreenInfo>{{QStringLiteral("test"), kScreen, kScreen, 1.0}});
        m_host.setWindowFlag(Qt::FramelessWindowHint);
        m_host.setGeometry(kScreen);
        m_anchor = new QWidget(&m_host);
        m_anchor->resize(20, 20);
        m_host.show();
    }
    void TearDown() override
    {
        Screens::setScreensForTesting(std::nullopt);
        platform::Bundle::setMainBundlePath({});
    }

    /// Puts the anchor's centre at `x` and its lower edge at `bottom` (global, y down).
    void placeAnchor(int x, int bottom) { m_anchor->move(x - 10, bottom - 20); }

    QWidget m_host;
    QWidget *m_anchor = nullptr;
};

TEST_F(UnremovedFileHintWCTest, SideAndShiftFollowTheRoomOnTheScreen)
{
    struct Row { const char *name; QPoint anchor; quint32 preferred; quint32 expected; };
    // Direction 0 puts the hint above the anchor and 1 below it. At 60 the room above ends at 60 -
    // 25 = 35 points, so the hint goes below; at 680 it would start at 690 on a screen 700 high,
    // so it goes above. Another value, such as 2, is kept as given.
    const Row rows[] = {
        {"above with room", {300, 400}, 0, 0},
        {"above near the top", {300, 60}, 0, 1},
        {"below with room", {300, 300}, 1, 1},
        {"below near the bottom", {300, 680}, 1, 0},
        {"another value stays", {300, 400}, 2, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // {300, 400} moves the 20 by 20 anchor to (290, 380), so its centre is at x 300 and its
        // lower edge at 400.
        placeAnchor(row.anchor.x(), row.anchor.y());
        UnremovedFileHintWC hint;
        hint.showControllerFromView(m_anchor, row.preferred, std::make_shared<FakeInfo>());
        EXPECT_EQ(hint.direction(), row.expected);
        // The lower edge is taken as y + height, since QRect::bottom() is one less. For the first
        // row it is 400 - 25 = 375; for the third the top edge is 300 + 10 = 310.
        const QRect frame = hint.window()->frameGeometry();
        if (row.expected == 0)
            EXPECT_EQ(frame.y() + frame.height(), row.anchor.y() - 25) << "25 points above the anchor's lower edge";
        else if (row.expected == 1)
            EXPECT_EQ(frame.y(), row.anchor.y() + 10);
        EXPECT_EQ(hint.backgroundView()->direction(), row.expected);
        ASSERT_NE(hint.triangle(), nullptr);
        EXPECT_EQ(hint.triangle()->direction(), row.expected);
        if (row.expected < 2)
            EXPECT_NEAR(frame.center().x(), row.anchor.x(), 1.0) << "centred on the anchor";
    }

    // With the anchor at 980 only 20 points are left to its right, so a centred hint would pass
    // the limit of 995 and has to move left.
    placeAnchor(980, 400);
    UnremovedFileHintWC nearEdge;
    nearEdge.showControllerFromView(m_anchor, 0, std::make_shared<FakeInfo>());
    const QRect frame = nearEdge.window()->frameGeometry();
    EXPECT_EQ(frame.right() + 1, 1000 - 5) << "kept 5 points inside the right edge";
    // The shift is negative when the window has moved left, though the pointer then sits to the
    // right of the window's centre.
    EXPECT_LT(nearEdge.backgroundView()->arrowShift(), 0);
    const QPoint pointerCentre = nearEdge.triangle()->mapToGlobal(QPoint(4, 0));
    EXPECT_NEAR(pointerCentre.x(), 980, 1.0) << "the pointer still points at the anchor";
}

TEST_F(UnremovedFileHintWCTest, FooterOrSuggestionAndTheCollapsedSubtitle)
{
    placeAnchor(400, 400);
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    {
        UnremovedFileHintWC hint;
        auto info = std::make_shared<FakeInfo>();
        hint.showControllerFromView(m_anchor, 0, info);
        // isVisibleTo() asks whether a view would show along with its window, so the answer does
        // not depend on the fade or on the window being on screen.
        EXPECT_TRUE(hint.footerView()->isVisibleTo(hint.window()));
        EXPECT_TRUE(hint.separator()->isVisibleTo(hint.window()));
        EXPECT_FALSE(hint.suggestionTextViewContainer()->isVisibleTo(hint.window()));
        EXPECT_DOUBLE_EQ(hint.descriptionBottomConstraint(), 52 + 1.5);
        EXPECT_FALSE(hint.subtitleCollapsed());
        EXPECT_EQ(hint.howToButton()->title(), QStringLiteral("Read More"));
        EXPECT_EQ(hint.showInFinderButton()->title(), QStringLiteral("Show in Finder"));
        EXPECT_EQ(hint.titleField()->stringValue(), QStringLiteral("File cannot be removed"));
        EXPECT_TRUE(drawnHint(hint).save(folder + QStringLiteral("/unremoved-hint-footer.png")));
    }
    {
        UnremovedFileHintWC hint;
        auto info = std::make_shared<FakeInfo>();
        // Both button titles are emptied and a suggestion is set before showing, so the hint swaps
        // the footer and separator for the suggestion text. The empty subtitle collapses to height
        // 0.
        info->left.clear();
        info->right.clear();
        info->subtitle = {};
        info->width = 337;
        info->suggestion = AttributedString{QStringLiteral("Read how to remove it by hand."), {}};
        hint.showControllerFromView(m_anchor, 1, info);
        EXPECT_FALSE(hint.footerView()->isVisibleTo(hint.window()));
        EXPECT_FALSE(hint.separator()->isVisibleTo(hint.window()));
        EXPECT_TRUE(hint.suggestionTextViewContainer()->isVisibleTo(hint.window()));
        EXPECT_DOUBLE_EQ(hint.descriptionBottomConstraint(), 30.0);
        EXPECT_TRUE(hint.subtitleCollapsed());
        EXPECT_DOUBLE_EQ(hint.subtitleHeightConstraint(), 0.0);
        EXPECT_DOUBLE_EQ(hint.subTitleBottomConstraint(), -5.0);
        EXPECT_DOUBLE_EQ(hint.descriptionWidth(), 337.0);
        EXPECT_TRUE(drawnHint(hint).save(folder + QStringLiteral("/unremoved-hint-suggestion.png")));

        QUrl clicked;
        // Set after the hint has been shown: the click handler must ask the info for its callback
        // at the time of the click, not keep the one from showing.
        info->click = [&](const QUrl &url) {
            clicked = url;
            return true;
        };
        EXPECT_TRUE(hint.onTQTextViewContainerClickedOnLink(QUrl(QStringLiteral("https://example.org/a"))));
        EXPECT_EQ(clicked, QUrl(QStringLiteral("https://example.org/a")));
        EXPECT_FALSE(hint.onTQTextViewContainerClickedOnLink(QStringLiteral("not a url"))) << "only URL links";
    }
}

TEST_F(UnremovedFileHintWCTest, HidingFadesOnceAndButtonsHideBeforeTheirAction)
{
    placeAnchor(400, 400);
    UnremovedFileHintWC hint;
    auto info = std::make_shared<FakeInfo>();
    // Starts as true, so only an action that ran with the window hidden can turn it false.
    bool windowVisibleAtAction = true;
    int actions = 0;
    info->rightDo = [&] {
        ++actions;
        windowVisibleAtAction = hint.window()->isVisible();
    };
    hint.showControllerFromView(m_anchor, 0, info);
    ASSERT_TRUE(waitFor([&] { return hint.window()->windowOpacity() > 0.99; })) << "faded in";

    int first = 0;
    int second = 0;
    hint.hideWithCompletion([&] { ++first; });
    EXPECT_TRUE(hint.isClosing());
    // Comes while the first hide is still under way, so its completion is dropped rather than
    // queued.
    hint.hideWithCompletion([&] { ++second; });
    ASSERT_TRUE(waitFor([&] { return first == 1; }));
    EXPECT_FALSE(hint.window()->isVisible());
    EXPECT_FALSE(hint.isClosing());
    // One more pass gives a late second completion the chance to run before it is ruled out.
    QCoreApplication::processEvents();
    EXPECT_EQ(second, 0) << "the second request was ignored";

    hint.showControllerFromView(m_anchor, 0, info);
    // The click hides the window first and runs the action when that is done, so the test waits
    // for the action.
    hint.showInFinderButton()->performClick();
    ASSERT_TRUE(waitFor([&] { return actions == 1; }));
    EXPECT_FALSE(windowVisibleAtAction) << "hidden before the action ran";
}

TEST_F(UnremovedFileHintWCTest, DeactivationClosesAtOnce)
{
    placeAnchor(400, 400);
    UnremovedFileHintWC hint;
    hint.showControllerFromView(m_anchor, 0, std::make_shared<FakeInfo>());
    QApplication::setActiveWindow(hint.window());
    // The hint has to be active first, or activating the host would not deactivate it.
    ASSERT_TRUE(hint.window()->isActiveWindow());
    QApplication::setActiveWindow(&m_host);
    // Checked with no event loop pass in between: this close is immediate and, unlike
    // hideWithCompletion, does not wait for a fade.
    EXPECT_FALSE(hint.window()->isVisible());
}

} // namespace
} // namespace purgo
