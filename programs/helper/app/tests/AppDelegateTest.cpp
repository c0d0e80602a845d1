// The helper's delegate and its status item: the status image and tool tip for each count, the
// order of the set-up, a press that opens and one that closes, presses that do nothing, and the
// status window giving way to a tray that appears later.
#include "programs/helper/app/AppDelegate.h"
#include "engine/helper/model/HelperModel.h"
#include "engine/helper/model/NewItemsCountInfo.h"
#include "screens/helper/ui/StatusItem.h"
#include "screens/helper/ui/tests/HelperUiTestSupport.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "platform/Bundle.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <QtTest/QTest>
#include <QtWidgets/QSystemTrayIcon>

#include <gtest/gtest.h>

namespace purgo::helper::test {
namespace {

// One flat colour makes image comparisons exact and lets a test tell by colour which icon was
// drawn.
QImage filled(const QSize &size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

/// A status item that only records.
class RecordedStatusItem final : public StatusItem
{
public:
    QImage image() const override { return m_image; }
    void setImage(const QImage &image) override { m_image = image; }
    QString toolTip() const override { return m_toolTip; }
    void setToolTip(const QString &toolTip) override { m_toolTip = toolTip; }
    // A fixed place near the top of the screen, so code that positions a window by the item gets a
    // usable rectangle without a real tray.
    QRect anchorRect() const override { return QRect(600, 0, 22, 22); }
    bool isHighlighted() const override { return m_highlighted; }
    void setHighlighted(bool highlighted) override { m_highlighted = highlighted; }

private:
    QImage m_image;
    QString m_toolTip;
    bool m_highlighted = false;
};

// Builds delegates whose model and icons are the test's own. Appearance observing and the bundle
// watch are switched off, so that nothing outside the test changes the status item or ends the
// program.
class AppDelegateTest : public UiFixture
{
protected:
    HelperDelegateEnvironment environment(std::function<std::unique_ptr<StatusItem>()> item = {})
    {
        HelperDelegateEnvironment env;
        // The fake is made when the delegate asks for its model and is kept in the inherited
        // m_model, so a test may use m_model only after that call.
        env.makeModel = [this] {
            m_model = std::make_shared<FakeModel>();
            return std::static_pointer_cast<HelperAppModel>(m_model);
        };
        // Without a factory the environment keeps its default one; the test of images and tool
        // tips can do so because it never runs the launch steps.
        if (item)
            env.makeStatusItem = std::move(item);
        // Looks the icon up at every call, so a test can remove an entry later; a name that is not
        // in the table gives a null image.
        env.image = [this](const QString &name) { return m_images.value(name); };
        env.features.observeAppearance = false;
        env.watchBundle = false;
        return env;
    }
    void TearDown() override
    {
        // The delegate holds callbacks that capture this fixture, so it is released before the
        // base class takes its own parts down.
        m_delegate.reset();
        UiFixture::TearDown();
    }

    QHash<QString, QImage> m_images{{AppDelegate::statusIconName, filled(QSize(18, 18), Qt::black)},
                                    {AppDelegate::statusNotificationIconName, filled(QSize(18, 18), Qt::darkGray)}};
    std::shared_ptr<AppDelegate> m_delegate;
};

// Zero and negative counts give the plain icon; positive ones give the notification icon with the
// number to its right, capped at 99.
TEST_F(AppDelegateTest, TheStatusImageAndToolTipForEachCount)
{
    m_delegate = AppDelegate::make(environment());
    const QImage plain = m_images.value(AppDelegate::statusIconName);
    struct Row
    {
        qint64 count;
        bool badge;
    };
    QHash<qint64, QImage> images;
    // The rows stand on both sides of each change: 0 and -1 without a badge, 7 with one digit, 99
    // as the last number shown as it is, 100 and 250 above the cap.
    for (const Row &row : {Row{0, false}, Row{-1, false}, Row{7, true}, Row{99, true}, Row{100, true}, Row{250, true}}) {
        SCOPED_TRACE(row.count);
        const QImage image = m_delegate->statusImage(row.count);
        images.insert(row.count, image);
        if (!row.badge) {
            EXPECT_EQ(image, plain) << "the plain icon";
            continue;
        }
        EXPECT_EQ(image.height(), 18);
        EXPECT_GT(image.width(), 18 + 2) << "the icon, 2 points, the number";
        // The leftmost 18 by 18 pixels must equal the badge icon exactly, so the number may not be
        // drawn over it.
        EXPECT_EQ(image.copy(0, 0, 18, 18), m_images.value(AppDelegate::statusNotificationIconName)) << "the badge icon at the left";
    }
    EXPECT_EQ(badgeText(7), QStringLiteral("7"));
    EXPECT_EQ(badgeText(99), QStringLiteral("99"));
    EXPECT_EQ(badgeText(100), QStringLiteral("99"));
    // Comparing whole images shows that the cap reaches the drawing too, not just the text from
    // badgeText.
    EXPECT_EQ(images.value(100), images.value(250)) << "100 and more show 99";
    EXPECT_EQ(images.value(100), images.value(99));
    EXPECT_GT(images.value(99).width(), images.value(7).width());

    // The delegate must notice the removal, which it does only if it asks for the icon again. A
    // count of 0 does not need the badge icon and still gets its image.
    m_images.remove(AppDelegate::statusNotificationIconName);
    EXPECT_TRUE(m_delegate->statusImage(3).isNull()) << "a missing badge image leaves no image";
    EXPECT_EQ(m_delegate->statusImage(0), plain);

    EXPECT_EQ(AppDelegate::toolTipFor(std::nullopt), QStringLiteral("Purgo Helper"));
    EXPECT_EQ(AppDelegate::toolTipFor(QStringLiteral("New startup apps: 3\nNew updates: 2")),
              QStringLiteral("Purgo Helper\nNew startup apps: 3\nNew updates: 2"));
    // The program's own images, composed and tinted as a tray shows them.
    platform::BundlePtr own = platform::Bundle::mainBundle();
    ASSERT_TRUE(own);
    const QImage composed = composeStatusImage(42, QImage(), namedImage(AppDelegate::statusNotificationIconName));
    ASSERT_FALSE(composed.isNull());
    // The images are saved beside the test binaries for a look by eye; the checks prove only that
    // they were composed and written, not how they look.
    const QString folder = purgo::test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(composed.save(folder + QStringLiteral("/helper-status-image-42.png")));
    EXPECT_TRUE(tintedTemplateImage(namedImage(AppDelegate::statusIconName), Qt::white).save(folder + QStringLiteral("/helper-status-image-plain-white.png")));
}

TEST_F(AppDelegateTest, TheSetUpShowsThePlainItemAndNoWindow)
{
    // The delegate takes the ownership, so the test keeps a plain pointer, which is valid only as
    // long as the delegate keeps the item.
    RecordedStatusItem *item = nullptr;
    m_delegate = AppDelegate::make(environment([&item] {
        auto made = std::make_unique<RecordedStatusItem>();
        item = made.get();
        return std::unique_ptr<StatusItem>(std::move(made));
    }));
    m_delegate->applicationWillFinishLaunching();
    m_delegate->applicationDidFinishLaunching();
    // Stops the test if the factory was never called, since the lines below use the pointer.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), QStringLiteral("Purgo Helper"));
    EXPECT_EQ(item->image(), m_images.value(AppDelegate::statusIconName));
    HelperWC *wc = m_delegate->helperPresenter()->helperWC();
    EXPECT_FALSE(wc->window()->isVisible());
    EXPECT_EQ(wc->delegate(), m_delegate->helperFeaturesManager()) << "the window asks the features manager";
    // The features manager stands between the two sides: it listens to the model and is also the
    // delegate of the window, so both checks must name the same object.
    EXPECT_EQ(m_model->listener(), m_delegate->helperFeaturesManager());
    EXPECT_EQ(m_delegate->helperFeaturesManager()->featuresBlocks().size(), 3u);
    EXPECT_TRUE(m_delegate->applicationSupportsSecureRestorableState());

    // The text goes under the program's name in the tool tip, while the count alone decides the
    // image.
    m_delegate->updateStatusItem(5, QStringLiteral("New startup apps: 5"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Purgo Helper\nNew startup apps: 5"));
    EXPECT_EQ(item->image(), m_delegate->statusImage(5));
    m_delegate->updateStatusItem(0, std::nullopt);
    EXPECT_EQ(item->image(), m_images.value(AppDelegate::statusIconName)) << "the plain icon returns";
}

// Sends mouse events to the native window of a real status window, so the whole way from the press
// to the helper's window is covered.
TEST_F(AppDelegateTest, ALeftPressOpensASecondClosesOthersDoNothing)
{
    StatusWindowItem *item = nullptr;
    m_delegate = AppDelegate::make(environment([&item] {
        auto made = std::make_unique<StatusWindowItem>();
        made->show();
        item = made.get();
        return std::unique_ptr<StatusItem>(std::move(made));
    }));
    // The first launch step is left out on purpose of brevity; this one alone creates the item and
    // the window used below.
    m_delegate->applicationDidFinishLaunching();
    settle();
    HelperMainWindow *window = m_delegate->helperPresenter()->helperWC()->window();
    ASSERT_TRUE(item->window()->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Qt's right() is left() + width() - 1 on both sides of the comparison: an area 1000 wide that
    // starts at 0 has its right edge at 999, and the margin is taken from that.
    EXPECT_EQ(item->window()->frameGeometry().topRight(), QPoint(screen.right() - StatusWindowItem::margin, screen.top() + StatusWindowItem::margin))
        << "at the top right of the available area";

    // Each button is pressed and released before the check, so neither half of the click may open
    // the window.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(item->window()->windowHandle(), button, {}, QPoint(5, 5));
        QTest::mouseRelease(item->window()->windowHandle(), button, {}, QPoint(5, 5));
        settle();
        EXPECT_FALSE(window->isVisible()) << button;
    }
    // The press acts at once, without waiting for the release.
    QTest::mousePress(item->window()->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(item->isHighlighted());
    EXPECT_GT(window->frameGeometry().top(), item->window()->frameGeometry().bottom()) << "under the item";
    grab(item->window(), QStringLiteral("status-window-highlighted"));
    // Ends the first click, so that the next press counts as a new one; the release itself must
    // not close the window before that.
    QTest::mouseRelease(item->window()->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(item->window()->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(item->isHighlighted());
}

TEST_F(AppDelegateTest, TheTrayActsOnTheTriggerOnly)
{
    TrayStatusItem tray;
    int presses = 0;
    QObject::connect(&tray, &StatusItem::pressed, [&presses] { ++presses; });
    // The icon is found among the item's child objects, which works only while the item is its
    // parent.
    auto *icon = tray.findChild<QSystemTrayIcon *>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->contextMenu(), nullptr) << "no context menu";
    // The signal is emitted by hand, so the test needs no tray in the session.
    for (const auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick})
        emit icon->activated(reason);
    EXPECT_EQ(presses, 0);
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(tray.anchorRect().isEmpty()) << "a rectangle at the pointer when the host gives none";
}

TEST_F(AppDelegateTest, TheStatusWindowMovesToATrayThatAppearsLater)
{
    // The flag plays the part of the desktop: the item asks the first function whether there is a
    // tray and calls the second to make the tray item.
    bool trayThere = false;
    RecordedStatusItem *tray = nullptr;
    AdaptiveStatusItem item([&trayThere] { return trayThere; }, [&tray] {
        auto made = std::make_unique<RecordedStatusItem>();
        tray = made.get();
        return std::unique_ptr<StatusItem>(std::move(made));
    });
    ASSERT_FALSE(item.usesTray());
    // Set while the window is in use; the tray item made later must receive both values without
    // being told again.
    item.setToolTip(QStringLiteral("Purgo Helper"));
    item.setImage(m_images.value(AppDelegate::statusIconName));
    // The first check finds no tray and must change nothing; the second shows that the checks go
    // on after a miss.
    advance(AdaptiveStatusItem::trayCheckIntervalMs);
    EXPECT_FALSE(item.usesTray());
    trayThere = true;
    advance(AdaptiveStatusItem::trayCheckIntervalMs);
    ASSERT_TRUE(item.usesTray());
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Purgo Helper"));
    EXPECT_EQ(tray->image(), m_images.value(AppDelegate::statusIconName));
}

} // namespace
} // namespace purgo::helper::test
