// Quick Look: the controller's items and index rules, the toggled shared panel, key presses
// turned into notices, the keys and the button that close it, and what the stand-in panel shows
// for images, texts, applications and other files.
#include "screens/details/QuickLookController.h"

#include "platform/NotificationCenter.h"
#include "toolkit/quicklook/PreviewPanel.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace purgo {
namespace {

using platform::PreviewPanel;

// Drives the shared Quick Look controller and the shared preview panel together. A test gives the
// controller file paths, and the panel asks it for items and reports what it shows as a kind, a
// title and a text. Opening and closing go through one toggling call, so each test must know
// whether the panel is on screen. Key presses sent to the panel come back as notifications, except
// for those that close it. Window activation is not immediate, so the tests that depend on it poll
// with a time limit.
bool waitForPanelState(const std::function<bool()> &done, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so a state already reached succeeds without
    // processing any events.
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Controller and panel are shared by the whole process and keep their state between tests; only
// the temporary folder is new for each one.
class QuickLookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The application delegate's forwarding, as start-up wiring sets it.
        PreviewPanel::setControlHook([](PreviewPanel &panel) { QuickLookController::sharedQuickLookController().beginPreviewPanelControl(panel); });
    }
    void TearDown() override
    {
        // Asks first, so that a test which never used the panel does not create one here. Hiding
        // it matters because a panel left visible would make the next toggling call close it.
        if (PreviewPanel::sharedPreviewPanelExists())
            PreviewPanel::sharedPreviewPanel()->orderOut();
        PreviewPanel::setControlHook({});
    }
    QString file(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        test::writeFile(path, data);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(QuickLookTest, ItemsAnswerOnlyTheControlledPanelWithinBounds)
{
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    PreviewPanel *panel = PreviewPanel::sharedPreviewPanel();
    controller.setFileItemsByPaths({QStringLiteral("/a/one.txt"), QStringLiteral("/a/two.txt")});
    EXPECT_EQ(controller.currentFilePath(), QStringLiteral("/a/one.txt"));
    EXPECT_EQ(controller.numberOfPreviewItemsInPreviewPanel(*panel), 2);
    // With two items, 0 and 1 are valid; -1 and 2 sit just outside each end and must give no item
    // rather than fail.
    const struct
    {
        int index;
        const char *title;
    } cases[] = {{-1, nullptr}, {0, "one.txt"}, {1, "two.txt"}, {2, nullptr}};
    for (const auto &c : cases) {
        const auto item = controller.previewItemAtIndex(*panel, c.index);
        if (!c.title)
            EXPECT_FALSE(item) << c.index;
        else
            EXPECT_EQ(item ? item->previewItemTitle() : QString(), QString::fromLatin1(c.title));
    }
    // Once control ends, the controller still holds both paths but must answer this panel as if it
    // had none.
    controller.endPreviewPanelControl(*panel);
    EXPECT_EQ(controller.numberOfPreviewItemsInPreviewPanel(*panel), 0) << "a panel not controlled gets nothing";
    EXPECT_FALSE(controller.previewItemAtIndex(*panel, 0));
    controller.beginPreviewPanelControl(*panel);
    // An empty list clears the current path, and the panel falls back to showing nothing.
    controller.setFileItemsByPaths({});
    EXPECT_FALSE(controller.currentFilePath());
    EXPECT_EQ(panel->shownKind(), QStringLiteral("none"));
    EXPECT_TRUE(controller.transitionImageForPreviewItem(nullptr).isNull());
    EXPECT_FALSE(controller.transitionImageForPreviewItem(std::make_shared<FileQLItem>(QStringLiteral("/a/one.txt"))).isNull());
}

TEST_F(QuickLookTest, ThePanelTogglesAndShowsImagesTextsAndIcons)
{
    QImage small(64, 40, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QString image = m_dir.path() + QStringLiteral("/Icon.png");
    ASSERT_TRUE(small.save(image));
    // Only 8 pixels high, yet at 4097 wide it is expected to show as an icon and not as a picture,
    // unlike the 64 by 40 image above.
    QImage huge(4097, 8, QImage::Format_RGB32);
    huge.fill(Qt::blue);
    const QString tooLarge = m_dir.path() + QStringLiteral("/Wide.png");
    ASSERT_TRUE(huge.save(tooLarge));
    // Opens with letters that take two bytes each in UTF-8, so a wrong decoding shows at once. The
    // rest makes the file 307208 bytes long, enough to test the cut.
    const QString text = file(QStringLiteral("notes.txt"), QByteArray("Grüße\n") + QByteArray(300 * 1024, 'x'));
    // The length is passed explicitly because the data begins with a zero byte, which would
    // otherwise end it at once.
    const QString binary = file(QStringLiteral("Cache.db"), QByteArray("\x00\x01\x02\xff", 4));

    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    controller.setFileItemByPath(image);
    QuickLookController::showPreviewPanel();
    PreviewPanel *panel = PreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->shownKind(), QStringLiteral("image"));
    EXPECT_EQ(panel->shownImageSize(), QSize(64, 40));
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Icon.png"));

    controller.setFileItemByPath(text);
    EXPECT_EQ(panel->shownKind(), QStringLiteral("text"));
    EXPECT_TRUE(panel->shownText().startsWith(QStringLiteral("Grüße\n")));
    // Compared in UTF-8 bytes, since the limit counts bytes and not characters.
    EXPECT_LE(panel->shownText().toUtf8().size(), PreviewPanel::MaxTextBytes);

    for (const QString &path : {tooLarge, binary}) {
        controller.setFileItemByPath(path);
        EXPECT_EQ(panel->shownKind(), QStringLiteral("icon")) << path.toStdString();
        EXPECT_TRUE(panel->shownText().startsWith(QFileInfo(path).fileName()));
    }
    QDir().mkpath(test::binaryDir() + QStringLiteral("/artefacts"));
    EXPECT_TRUE(panel->grab().toImage().save(test::binaryDir() + QStringLiteral("/artefacts/quick-look-panel.png")));

    // The same call that opened the panel closes it, as it is visible now.
    QuickLookController::showPreviewPanel();
    EXPECT_FALSE(panel->isVisible()) << "a second call takes the panel off the screen";
}

TEST_F(QuickLookTest, EveryKeyPressInThePanelBecomesOneNotice)
{
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    controller.setFileItemByPath(QStringLiteral("/a/one.txt"));
    QuickLookController::showPreviewPanel();
    int notices = 0;
    QVariantMap info;
    // The token is declared after the two locals that the callback writes to, so it is destroyed
    // before them.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QuickLookController::KeyPressedNotification, {}, [&](const platform::Notification &n) {
            ++notices;
            info = n.userInfo;
        });
    // An arrow key is used because Space and Escape close the panel and send no notice.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(PreviewPanel::sharedPreviewPanel(), &press);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(info.value(QStringLiteral("Type")).toInt(), 0);
    EXPECT_TRUE(info.contains(QStringLiteral("Event")));
    // Handed straight to the controller: a release is not handled and posts nothing, so one full
    // key stroke counts once.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(controller.previewPanelHandleEvent(*PreviewPanel::sharedPreviewPanel(), release));
    EXPECT_EQ(notices, 1);
}

TEST_F(QuickLookTest, SpaceEscapeAndCloseEachCloseThePanelAndGiveBackTheWindow)
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Owner"));
    owner.setGeometry(300, 200, 700, 500);
    owner.show();
    owner.activateWindow();
    // The owner has to be the active window before the panel opens, because the panel is placed
    // over it and must return activation to it.
    ASSERT_TRUE(waitForPanelState([&] { return owner.isActiveWindow(); }));
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    controller.setFileItemByPath(file(QStringLiteral("one.txt"), "one"));
    int notices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(QuickLookController::KeyPressedNotification, {},
                                                                           [&](const platform::Notification &) { ++notices; });
    PreviewPanel *panel = PreviewPanel::sharedPreviewPanel();
    const struct
    {
        const char *what;
        std::function<void()> close;
    } ways[] = {
        {"Space", [&] { QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                        QCoreApplication::sendEvent(panel, &press); }},
        {"Escape", [&] { QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                         QCoreApplication::sendEvent(panel, &press); }},
        {"the Close button", [&] { panel->closeButton()->click(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        // Each round relies on the previous one having closed the panel. If it were still open,
        // this call would hide it and the next check would stop the test.
        QuickLookController::showPreviewPanel();
        ASSERT_TRUE(panel->isVisible());
        // Without this wait the owner might never have lost activation, and the check after
        // closing would pass without proving anything.
        ASSERT_TRUE(waitForPanelState([&] { return panel->isActiveWindow(); }));
        // Over the window that opened it, inside the screen's free area (no menu bar covered).
        EXPECT_TRUE(owner.frameGeometry().contains(panel->frameGeometry().center())) << "centred over its window";
        EXPECT_TRUE(panel->screen()->availableGeometry().contains(panel->frameGeometry()))
            << panel->frameGeometry().x() << "," << panel->frameGeometry().y() << " " << panel->frameGeometry().width() << "x"
            << panel->frameGeometry().height() << " in " << panel->screen()->availableGeometry().width() << "x"
            << panel->screen()->availableGeometry().height();
        way.close();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(waitForPanelState([&] { return owner.isActiveWindow(); })) << "the window that opened it has the keys again";
    }
    // Counted over all three rounds, so neither Space nor Escape may leak out as a key notice.
    EXPECT_EQ(notices, 0) << "the keys that close it reach nobody else";
}

TEST_F(QuickLookTest, AnApplicationShowsItsOwnIconKindAndVersion)
{
    // Writes a minimal bundle into the temporary folder and returns its path. It uses EXPECT
    // because the ASSERT macros need a function that returns void.
    const auto application = [&](const QString &name, const QByteArray &versions) {
        const QString app = m_dir.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents/Resources")));
        QImage art(64, 64, QImage::Format_ARGB32);
        art.fill(QColor(20, 140, 220));
        EXPECT_TRUE(art.save(app + QStringLiteral("/Contents/Resources/Weather.png")));
        file(name + QStringLiteral("/Contents/Info.plist"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
             "<key>CFBundleIdentifier</key><string>com.cobalt.Weather</string>"
             "<key>CFBundleIconFile</key><string>Weather.png</string>" + versions + "</dict></plist>\n");
        return app;
    };
    // The build number goes in brackets when it differs from the short version, is dropped when
    // both are equal, and stands alone when it is the only one. With neither, there is no version
    // line at all.
    const struct
    {
        const char *name;
        QByteArray versions;
        const char *line;
    } rows[] = {
        {"Both.app", "<key>CFBundleShortVersionString</key><string>2.1</string><key>CFBundleVersion</key><string>2104</string>",
         "Version 2.1 (2104)"},
        {"Same.app", "<key>CFBundleShortVersionString</key><string>3.0</string><key>CFBundleVersion</key><string>3.0</string>",
         "Version 3.0"},
        {"Build.app", "<key>CFBundleVersion</key><string>77</string>", "Version 77"},
        {"None.app", "", nullptr},
    };
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    PreviewPanel *panel = PreviewPanel::sharedPreviewPanel();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The panel is not opened in this loop; setting the path alone is enough to refresh what
        // it reports.
        controller.setFileItemByPath(application(QString::fromLatin1(row.name), row.versions));
        EXPECT_EQ(panel->shownKind(), QStringLiteral("application")) << "not a plain folder";
        QStringList lines{QString::fromLatin1(row.name), QStringLiteral("Application")};
        if (row.line)
            lines << QString::fromLatin1(row.line);
        EXPECT_EQ(panel->shownText(), lines.join(QLatin1Char('\n')));
    }
    controller.setFileItemByPath(m_dir.path() + QStringLiteral("/Both.app"));
    QuickLookController::showPreviewPanel();
    const QImage shown = panel->grab().toImage();
    // The bundle's own blue, not a generic folder's.
    int blue = 0;
    // Only exact matches of the icon's flat colour count, so blended pixels at its edges are left
    // out.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == QColor(20, 140, 220))
                ++blue;
    // The source picture has 64 × 64 = 4096 pixels, so passing needs the icon to be drawn larger
    // than that, not merely present.
    EXPECT_GT(blue, 64 * 64) << "the application's icon is drawn";
    QDir().mkpath(test::binaryDir() + QStringLiteral("/artefacts"));
    EXPECT_TRUE(shown.save(test::binaryDir() + QStringLiteral("/artefacts/quick-look-application.png")));
}

} // namespace
} // namespace purgo
