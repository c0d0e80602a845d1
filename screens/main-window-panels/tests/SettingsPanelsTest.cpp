// The contact-us and news buttons and the expert-mode switch kept in step with the removal-mode
// manager, with pictures of both panels.
#include "screens/main-window-panels/ContactUsAndNewsPanelViewController.h"
#include "screens/main-window-panels/ExpertModeSwitchPanel.h"

#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Runs the event loop four times without waiting, so work that one pass queues gets a chance in a
// later one. The count is fixed, so a longer chain of events would not be finished here.
void drain()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Creates the folder on demand; mkpath() also succeeds when it is already there. Its result isn't
// checked here, but a missing folder shows up as a failed save in the picture test.
QString artefacts()
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

// Gives each test a temporary root folder, a clock moved by hand and a fresh shared manager, so
// the lock can be timed to the millisecond without real waiting.
class SettingsPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, though TearDown() still runs.
        ASSERT_TRUE(m_dir.isValid());
        platform::SystemRoot::set(m_dir.path(), m_dir.path() + QStringLiteral("/Users/ann"));
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.panels-test"));
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);
        // Made after the root, the defaults suite and the clock are in place, so that whatever it
        // takes from them is the test's own.
        AppsRemoveModeManager::setShared(std::make_shared<AppsRemoveModeManager>());
        ContactUsAndNewsPanelPresenterImpl::setPanelFactory(
            [] { return std::make_unique<ContactUsAndNewsPanelViewController>(); });
    }
    void TearDown() override
    {
        // These settings belong to the whole process and would otherwise reach the next test. They
        // are undone in the reverse order of SetUp(), so the manager is let go before the clock
        // and the root.
        ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
        AppsRemoveModeManager::setShared(nullptr);
        platform::Clock::setDefaultClock(nullptr);
        platform::SystemRoot::reset();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::ManualClock> m_clock;
};

TEST_F(SettingsPanelsTest, ContactButtonsRunTheActionsTheyWereGivenLast)
{
    ContactUsAndNewsPanelViewController vc;
    (void)vc.view();
    vc.showContactUsAction(); // nothing set: nothing happens
    vc.showNewsAction();
    QStringList calls;
    vc.setActions([&] { calls << QStringLiteral("contact 1"); }, [&] { calls << QStringLiteral("news 1"); });
    // Replaces both actions at once. The empty news action counts as none, so the two clicks below
    // add just "contact 2".
    vc.setActions([&] { calls << QStringLiteral("contact 2"); }, {});
    vc.contactUsButton()->performClick();
    vc.showNewsButton()->performClick();
    EXPECT_EQ(calls, QStringList{QStringLiteral("contact 2")});
    EXPECT_EQ(vc.contactUsButton()->toolTip(), QStringLiteral("Premium Support"));
    EXPECT_EQ(vc.showNewsButton()->toolTip(), QStringLiteral("Help Desk"));

    for (ButtonWithTrackingArea *button : {vc.contactUsButton(), vc.showNewsButton()}) {
        // ASSERT rather than EXPECT, since the next lines dereference the shadow.
        ASSERT_TRUE(button->hoveredShadow());
        EXPECT_EQ(button->hoveredShadow()->offset, QPointF(1, 1));
        EXPECT_EQ(button->hoveredShadow()->blurRadius, 4);
        EXPECT_TRUE(button->trackingEnabled());
    }
}

TEST_F(SettingsPanelsTest, ContactButtonsMadeInDarkTurnLightWithTheSwitch)
{
    // The face of a button's picture (its middle, off the drawn glyph's lines).
    const auto face = [](const ButtonWithTrackingArea *button) {
        // Sampled in the picture's own pixels: an image of 48 by 48 would be read at (24, 8).
        const QImage image = button->mainImage();
        return QColor(image.pixel(image.width() / 2, image.height() / 6));
    };
    // The picture's own colours, as the bundle gives them: a dark face in Dark, a pale one in Light.
    ColorCatalog::setShared(ColorCatalog::fromJson(R"({"colors": {
        "tq_figma_bg_5": {"dark": "1A242FFF", "light": "EAF4FFFF"},
        "tq_figma_bg_4": {"dark": "203242FF", "light": "CAE5FFFF"},
        "tq_figma_text_3": {"dark": "819EBBFF", "light": "405D7AFF"}}})"));
    // Dark has to be in force, and its events handled, before the panel is made; otherwise the
    // buttons would not start out with dark pictures.
    QApplication::setPalette(PaletteAppearanceApplier::darkPalette());
    QCoreApplication::processEvents();
    ContactUsAndNewsPanelViewController vc;
    (void)vc.view();
    // Kept as a plain colour, because the button's picture is expected to be replaced when the
    // palette changes.
    const QColor darkFace = face(vc.contactUsButton());
    QApplication::setPalette(PaletteAppearanceApplier::lightPalette());
    QCoreApplication::processEvents();
    for (ButtonWithTrackingArea *button : {vc.contactUsButton(), vc.showNewsButton()}) {
        // Read as red, green, blue and alpha, the two backgrounds above have a qGray of about 34
        // and 46 in Dark and 242 and 223 in Light. A margin of 40 thus tells a redrawn face from
        // an old one, whichever background it uses.
        EXPECT_GT(qGray(face(button).rgb()), qGray(darkFace.rgb()) + 40) << "its face follows the switch to Light";
        EXPECT_FALSE(button->hoveredImage().isNull());
    }
    // A panel first made in Light is the yardstick: the switched one must match it exactly, not
    // just be brighter.
    ContactUsAndNewsPanelViewController fresh;
    (void)fresh.view();
    EXPECT_EQ(face(vc.contactUsButton()), face(fresh.contactUsButton())) << "as if made in Light";
    // TearDown() resets neither the palette nor the colour catalogue, so the test does it. The
    // checks above are EXPECTs, which let a failing run still get here.
    QApplication::setPalette(QPalette());
    ColorCatalog::setShared(nullptr);
}

TEST_F(SettingsPanelsTest, TheStartUpFactoryGivesThePresenterThisPanel)
{
    const auto presenter = ContactUsAndNewsPanelPresenterImpl::make();
    ASSERT_TRUE(presenter);
    // The cast is done on a pointer, so a controller of another type gives null and a failed
    // check, not an exception.
    EXPECT_TRUE(dynamic_cast<ContactUsAndNewsPanelViewController *>(&presenter->vc()));
    EXPECT_TRUE(presenter->view());
}

TEST_F(SettingsPanelsTest, TwoSwitchesFollowTheManagerAndRestDuringTheLock)
{
    const auto first = ExpertModeSwitchPanelPresenterImpl::make();
    const auto second = ExpertModeSwitchPanelPresenterImpl::make(false);
    EXPECT_FALSE(first->vc().isSwitchOn()) << "nothing stored: off";
    EXPECT_TRUE(first->vc().isSwitchEnabled());
    EXPECT_FALSE(second->vc().contactUsAndNewsPanelContainer());

    // The user flips the first switch on.
    first->vc().expertModeSwitch()->setIsOn(true);
    // setIsOn() moves the switch in code; the test then calls the action itself, standing in for
    // the click that would report the change.
    first->vc().switchStateDidChangeAction();
    EXPECT_TRUE(AppsRemoveModeManager::shared()->isExpertModeTurnOn());
    EXPECT_TRUE(platform::UserDefaults::standard()->boolean(QStringLiteral("expertModeKey")));
    // The second switch was never touched, so its new state shows that the change came round
    // through the manager. Both are disabled because the change started the lock.
    for (const auto &panel : {first, second}) {
        EXPECT_TRUE(panel->vc().isSwitchOn());
        EXPECT_FALSE(panel->vc().isSwitchEnabled());
    }
    // A flip inside the lock changes nothing in the manager.
    second->vc().expertModeSwitch()->setIsOn(false);
    second->vc().switchStateDidChangeAction();
    EXPECT_TRUE(AppsRemoveModeManager::shared()->isExpertModeTurnOn());

    // Checks the exact edge of the lock: one millisecond before ModeLockMs the switch still rests,
    // and the next millisecond frees it.
    m_clock->advance(AppsRemoveModeManager::ModeLockMs - 1);
    drain();
    EXPECT_FALSE(first->vc().isSwitchEnabled());
    m_clock->advance(1);
    drain();
    EXPECT_TRUE(first->vc().isSwitchEnabled());
    EXPECT_TRUE(second->vc().isSwitchEnabled());

    // Off from elsewhere: both switches follow.
    AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(false);
    // No drain() before these checks: the switches have to follow before the manager's setter
    // returns.
    EXPECT_FALSE(first->vc().isSwitchOn());
    EXPECT_FALSE(second->vc().isSwitchOn());
    // Moves the clock on by a full lock, so that one begun by this last change has ended before
    // TearDown().
    m_clock->advance(AppsRemoveModeManager::ModeLockMs);
    drain();
}

TEST_F(SettingsPanelsTest, PicturesOfBothPanels)
{
    for (const auto &[appearance, suffix] : {std::pair{Appearance::Light, "light"}, std::pair{Appearance::Dark, "dark"}}) {
        AppAppearance::setCurrent(appearance);
        ContactUsAndNewsPanelViewController contact;
        QWidget *view = contact.view();
        view->resize(62, 28);
        view->show();
        drain();
        // Two pixels per point: the view of 62 by 28 becomes a picture of 124 by 56 pixels, while
        // the painter goes on working in points.
        QImage picture(QSize(62, 28) * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        // Supplies the backdrop, since the render below draws the children but not the view's own
        // background. The colour is resolved after the appearance is set, so it matches the round.
        picture.fill(appropriateAppearance_cgColor(DynamicColor(Qt::white, QColor(0x1e, 0x1e, 0x1e))));
        {
            // The inner block ends the painter before the picture is saved.
            QPainter painter(&picture);
            view->render(&painter, {}, {}, QWidget::DrawChildren);
        }
        EXPECT_TRUE(picture.save(artefacts() + QStringLiteral("/contact-us-panel-%1.png").arg(QString::fromLatin1(suffix))));

        const auto expert = ExpertModeSwitchPanelPresenterImpl::make();
        // Off in Light and on in Dark, so the two pictures show both positions of the switch.
        AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(appearance == Appearance::Dark);
        // Lets the lock run out first, so the panel is pictured with its switch enabled.
        m_clock->advance(AppsRemoveModeManager::ModeLockMs);
        drain();
        QWidget *panel = expert->view();
        panel->resize(300, 40);
        panel->show();
        drain();
        EXPECT_TRUE(panel->grab().toImage().save(artefacts() + QStringLiteral("/expert-mode-panel-%1.png").arg(QString::fromLatin1(suffix))));
    }
    // Removes the forced appearance, which TearDown() doesn't touch.
    AppAppearance::setCurrent(std::nullopt);
}

} // namespace
} // namespace purgo
