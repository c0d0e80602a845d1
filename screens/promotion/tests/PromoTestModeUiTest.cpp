/*
 * Checks how the promotion's test mode appears in the interface: two hidden menu items with
 * keyboard shortcuts, and a small mark on a view. The fixture's manager reports through hooks into
 * one list, so the tests can compare which events occurred and in what order. The mark's test
 * reads the mode from the user defaults and follows the mark through a resize and a change of
 * layout direction.
 */
#include "screens/promotion/PromoTestModeUi.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace purgo {
namespace {

class PromoTestModeUiTest : public test::PromotionFixture
{
protected:
    void SetUp() override
    {
        PromotionFixture::SetUp();
        m_manager = std::make_shared<PromoModeManager>();
        // Both hooks append to the same list, so a message and a request to terminate can be
        // checked in sequence; the termination is merely recorded.
        m_manager->setHooks({[this](const QString &message, const QString &) { m_events.append(message); },
                             [this] { m_events.append(QStringLiteral("terminate")); }});
    }
    std::shared_ptr<PromoModeManager> m_manager;
    QStringList m_events;
};

TEST_F(PromoTestModeUiTest, HiddenItemsAnswerTheirKeysAnywhereInTheApplication)
{
    QMainWindow window;
    QMenu *help = window.menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("Purgo Help"));
    const QList<QAction *> actions = PromoTestModeUi::addShortcutsTo(*help, m_manager);
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Test Mode"));
    EXPECT_EQ(actions.at(1)->text(), QStringLiteral("Reset Promo Data"));
    EXPECT_FALSE(actions.at(0)->isVisible());
    EXPECT_EQ(actions.at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::META | Qt::Key_T));
    // One ordinary item plus the two hidden ones.
    EXPECT_EQ(help->actions().size(), 3);

    // Keys go to this widget and not to the menu, so the shortcuts have to work wherever the focus
    // is in the window.
    auto *editor = new QWidget(&window);
    window.setCentralWidget(editor);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Without every modifier the key does nothing.
    QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(m_events.isEmpty());
    QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_TRUE(m_manager->isTestMode());
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("Test mode turned on"), QStringLiteral("terminate")}));

    m_events.clear();
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    // The reset asks for termination without a message before it.
    EXPECT_EQ(m_events, QStringList{QStringLiteral("terminate")});
}

TEST_F(PromoTestModeUiTest, TheMarkSitsNearTheTopTrailingCornerOnlyInTestMode)
{
    QWidget view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(PromoTestModeUi::addTestModeMark(view, *m_manager), nullptr);

    platform::UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    QWidget *mark = PromoTestModeUi::addTestModeMark(view, *m_manager);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parentWidget(), &view);
    // The left edge is 400 - 22 - 4 = 374: the view's width less the margin and the mark's own
    // width.
    EXPECT_EQ(mark->geometry(), QRect(400 - 22 - 4, 22, 4, 4));
    view.resize(600, 200);
    // No second call is made, so the mark has to follow the resize by itself; its left edge is now
    // 574.
    EXPECT_EQ(mark->geometry(), QRect(600 - 22 - 4, 22, 4, 4));
    view.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(mark->geometry(), QRect(22, 22, 4, 4));

    const QImage image = view.grab().toImage();
    QDir().mkpath(test::binaryDir() + QStringLiteral("/artefacts"));
    image.save(test::binaryDir() + QStringLiteral("/artefacts/promo-test-mode-mark.png"));
    // After the switch to right-to-left the mark covers 22 to 25 on both axes, so (23, 23) lies
    // inside it.
    EXPECT_EQ(image.pixelColor(QPoint(23, 23)).name(), QStringLiteral("#d3d3d3"));
}

} // namespace
} // namespace purgo
