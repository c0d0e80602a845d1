// The toolbar: the news button and badge following the news, the refresh on activation, the
// buttons' hooks, and its picture.
#include "screens/main-window/ToolBarVC.h"

#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/desktop/ApplicationActivation.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// One object plays both roles: SetUp installs the same instance as news source and as dialog
// presenter, so a test steers the toolbar through the flag and reads the requested dialog
// positions back from the list.
class FakeNews final : public ToolbarNewsSource, public NewsDialogPresenter
{
public:
    bool fresh = false;
    QList<std::pair<QPointF, QPointF>> shown;

    // The flag is read at the moment of the call, so changing it does nothing by itself. A test
    // sets it first and then posts a notification that makes the toolbar ask again.
    bool isHasFreshNews() const override { return fresh; }
    // Must stay equal to the name the test posts by hand, or the fresh news step would reach no
    // observer.
    QString newsChangedNotificationName() const override { return QStringLiteral("TestNewsHtmlChanged"); }
    void showAtPosition(const QPointF &point, const QPointF &anchor) override { shown.append({point, anchor}); }
};

class FakeSupport final : public SupportDialogOpener
{
public:
    int opened = 0;
    void showSupportDialog() override { ++opened; }
};

// The hooks are set through static functions of ToolBarVC and so belong to no single toolbar. The
// fixture installs them before a test builds its toolbar and clears them afterwards, so no test
// sees another's fakes.
class ToolBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_dir.isValid());
        // A main bundle with its name and the real images.
        const QString bundle = m_dir.path() + QStringLiteral("/Purgo.app");
        // Creates Contents on the way to Resources. Both must exist first, since neither copying a
        // file nor writing the property list there can count on a missing folder being made.
        QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
        for (const QString &image : {QStringLiteral("btn_news1"), QStringLiteral("btn_support"), QStringLiteral("news_badge")})
            QFile::copy(test::binaryDir() + QStringLiteral("/Purgo.app/Contents/Resources/") + image + QStringLiteral(".svg"),
                        bundle + QStringLiteral("/Contents/Resources/") + image + QStringLiteral(".svg"));
        ASSERT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Purgo")},
                                                                  {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.purgo")}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        platform::Bundle::setMainBundlePath(bundle);
        ToolBarVC::setNewsSource(m_news);
        ToolBarVC::setNewsDialogPresenter(m_news);
        ToolBarVC::setSupportDialogOpener(m_support);
    }
    void TearDown() override
    {
        ToolBarVC::setNewsSource({});
        ToolBarVC::setNewsDialogPresenter({});
        ToolBarVC::setSupportDialogOpener({});
        // The temporary folder is deleted with the fixture, after this, so a path left set would
        // point at a bundle that no longer exists.
        platform::Bundle::setMainBundlePath({});
    }

    QTemporaryDir m_dir;
    // The fixture keeps its own share of each fake, so the recorded calls can still be read after
    // the hooks are cleared in the middle of a test.
    std::shared_ptr<FakeNews> m_news = std::make_shared<FakeNews>();
    std::shared_ptr<FakeSupport> m_support = std::make_shared<FakeSupport>();
};

TEST_F(ToolBarTest, BadgeSitsOnTheButtonsTopRightCorner)
{
    // Bottom-up: a 28 × 28 button at (100, 12) and a 10 × 10 badge.
    EXPECT_EQ(ToolBarVC::badgeOrigin(QRectF(100, 12, 28, 28), QSizeF(10, 10)), QPointF(120, 32));
    // With a quarter of the badge past each edge, the origin is 128.6 - 6.75 = 121.85 and 40.6 -
    // 6.75 = 33.85. Rounding to nearest would give 122 and 34, so this case pins the rounding
    // down.
    EXPECT_EQ(ToolBarVC::badgeOrigin(QRectF(100.6, 12.6, 28, 28), QSizeF(9, 9)), QPointF(121, 33)) << "rounded down";
}

// One toolbar lives through the whole sequence, and each step starts from the state the step
// before it left, so the steps cannot be reordered freely.
TEST_F(ToolBarTest, NewsStatesActivationAndButtons)
{
    QWidget window;
    window.resize(640, 52);
    ToolBarVC toolbar(&window);
    toolbar.view()->setGeometry(0, 0, 640, 52);
    toolbar.awakeFromNib();
    // A child widget reports itself visible only when its window is shown too, so without this the
    // visibility checks below would fail for buttons that are not hidden.
    window.show();
    auto &center = platform::NotificationCenter::defaultCenter();

    EXPECT_EQ(toolbar.titleLabel()->stringValue(), QStringLiteral("Purgo"));
    EXPECT_TRUE(toolbar.supportButton()->isVisible());
    EXPECT_EQ(toolbar.supportButton()->toolTip(), QStringLiteral("Premium Support"));
    EXPECT_EQ(toolbar.newsButton()->toolTip(), QStringLiteral("Quillory News"));
    EXPECT_FALSE(toolbar.newsButton()->isVisible());
    EXPECT_FALSE(toolbar.newsBadge()->isVisible());
    test::grabToArtefacts(&window, QStringLiteral("toolbar_no_news"));

    // Fresh news arrive: button and badge show, the badge over the button's top-right corner.
    m_news->fresh = true;
    // The checks follow at once with no event loop in between, so the toolbar has to react within
    // the post itself.
    center.post(QStringLiteral("TestNewsHtmlChanged"));
    EXPECT_TRUE(toolbar.newsButton()->isVisible());
    EXPECT_TRUE(toolbar.newsBadge()->isVisible());
    const QRect button = toolbar.newsButton()->geometry();
    const QRect badge = toolbar.newsBadge()->geometry();
    EXPECT_EQ(badge.left(), button.left() + button.width() - 8);   // a quarter of 10, rounded down
    // These are widget coordinates with y growing downwards, and QRect::bottom() is top + height -
    // 1, hence the + 1. A badge 10 high thus rises 2 above the button.
    EXPECT_EQ(badge.bottom() + 1, button.top() + 8);
    test::grabToArtefacts(&window, QStringLiteral("toolbar_fresh_news"));

    // Reading them hides both again, without a restart.
    m_news->fresh = false;
    AppNotification::CreateNewsWasMarkedAsReadNotification();
    EXPECT_FALSE(toolbar.newsButton()->isVisible());
    EXPECT_FALSE(toolbar.newsBadge()->isVisible());

    // Becoming active refreshes the title and the buttons.
    ASSERT_TRUE(platform::PropertyList::writeFile(m_dir.path() + QStringLiteral("/Purgo.app/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Purgo Pro")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    // The path is the one from SetUp, set again once the property list has been rewritten and
    // before the activation that must bring the new title.
    platform::Bundle::setMainBundlePath(m_dir.path() + QStringLiteral("/Purgo.app"));
    m_news->fresh = true;
    // Hidden by hand, so that finding it visible below proves the activation showed it.
    toolbar.supportButton()->setVisible(false);
    center.post(platform::ApplicationActivation::didBecomeActiveNotification);
    EXPECT_EQ(toolbar.titleLabel()->stringValue(), QStringLiteral("Purgo Pro"));
    EXPECT_TRUE(toolbar.supportButton()->isVisible());
    EXPECT_TRUE(toolbar.newsButton()->isVisible());

    // The buttons: support through its opener; news at the button's lower right, 5 below.
    toolbar.supportButtonPressed();
    EXPECT_EQ(m_support->opened, 1);
    toolbar.newsButtonPressed();
    ASSERT_EQ(m_news->shown.size(), 1);
    // Width and height give the point just past the last pixel, so the expected position needs no
    // correction by one.
    const QPoint corner = toolbar.newsButton()->mapToGlobal(QPoint(toolbar.newsButton()->width(), toolbar.newsButton()->height()));
    EXPECT_EQ(m_news->shown.first().first, QPointF(corner.x(), corner.y() + 5));
    EXPECT_EQ(m_news->shown.first().second, QPointF(1, 1));

    // Unset hooks: a press is only logged.
    ToolBarVC::setNewsDialogPresenter({});
    ToolBarVC::setSupportDialogOpener({});
    toolbar.newsButtonPressed();
    toolbar.supportButtonPressed();
    // The counts staying at 1 show that the presses no longer reach the fakes, which are still
    // alive here.
    EXPECT_EQ(m_news->shown.size(), 1);
    EXPECT_EQ(m_support->opened, 1);
}

} // namespace
} // namespace purgo
