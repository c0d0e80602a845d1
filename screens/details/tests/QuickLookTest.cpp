// Quick Look: the controller's items and index rules, the toggled shared panel, key presses
// turned into notices, and what the stand-in panel shows for images, texts and other files.
#include "screens/details/QuickLookController.h"

#include "platform/NotificationCenter.h"
#include "toolkit/quicklook/PreviewPanel.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using platform::PreviewPanel;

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
    controller.endPreviewPanelControl(*panel);
    EXPECT_EQ(controller.numberOfPreviewItemsInPreviewPanel(*panel), 0) << "a panel not controlled gets nothing";
    EXPECT_FALSE(controller.previewItemAtIndex(*panel, 0));
    controller.beginPreviewPanelControl(*panel);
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
    QImage huge(4097, 8, QImage::Format_RGB32);
    huge.fill(Qt::blue);
    const QString tooLarge = m_dir.path() + QStringLiteral("/Wide.png");
    ASSERT_TRUE(huge.save(tooLarge));
    const QString text = file(QStringLiteral("notes.txt"), QByteArray("Grüße\n") + QByteArray(300 * 1024, 'x'));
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
    EXPECT_LE(panel->shownText().toUtf8().size(), PreviewPanel::MaxTextBytes);

    for (const QString &path : {tooLarge, binary}) {
        controller.setFileItemByPath(path);
        EXPECT_EQ(panel->shownKind(), QStringLiteral("icon")) << path.toStdString();
        EXPECT_TRUE(panel->shownText().startsWith(QFileInfo(path).fileName()));
    }
    QDir().mkpath(test::binaryDir() + QStringLiteral("/artefacts"));
    EXPECT_TRUE(panel->grab().toImage().save(test::binaryDir() + QStringLiteral("/artefacts/quick-look-panel.png")));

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
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QuickLookController::KeyPressedNotification, {}, [&](const platform::Notification &n) {
            ++notices;
            info = n.userInfo;
        });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(PreviewPanel::sharedPreviewPanel(), &press);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(info.value(QStringLiteral("Type")).toInt(), 0);
    EXPECT_TRUE(info.contains(QStringLiteral("Event")));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(controller.previewPanelHandleEvent(*PreviewPanel::sharedPreviewPanel(), release));
    EXPECT_EQ(notices, 1);
}

} // namespace
} // namespace purgo
