// The login-item switch popover: its two texts, the link only after switching off and where it
// leads, and the close 10 seconds after each showing.
#include "screens/extensions/LoginItemPopover.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/common-controls/TextViewContainer.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "platform/Clock.h"

#include "tests/common/DarkPictureColors.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// The link values of a styled text, in order.
QList<QUrl> linksOf(const AttributedString &text)
{
    QList<QUrl> links;
    for (qsizetype i = 0; i < text.string.size(); ++i) {
        const QVariant link = attributeAt(text, i, TextAttribute::link);
        if (link.isValid() && (links.isEmpty() || links.back() != link.toUrl()))
            links.append(link.toUrl());
    }
    return links;
}

void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class LoginItemPopoverTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        platform::Clock::setDefaultClock(nullptr);
        LoginItemPopupVC::urlOpener() = m_opener;
        AppAppearance::setCurrent(std::nullopt);
    }
    std::function<bool(const QUrl &)> m_opener = LoginItemPopupVC::urlOpener();
};

TEST_F(LoginItemPopoverTest, TextsSayWhatTheSwitchDid)
{
    // The switch starts or stops the program and adds or removes its start with the session.
    LoginItemPopupVC enabled(QStringLiteral("LoginItemPopupVC"), true);
    static_cast<void>(enabled.view());
    const AttributedString on = enabled.textViewContainer()->text();
    EXPECT_EQ(on.string, QStringLiteral("The program is running and will launch automatically when the system is restarted."));
    EXPECT_TRUE(linksOf(on).isEmpty());

    LoginItemPopupVC disabled(QStringLiteral("LoginItemPopupVC"), false);
    static_cast<void>(disabled.view());
    const AttributedString off = disabled.textViewContainer()->text();
    EXPECT_EQ(off.string, QStringLiteral("The program is stopped and will not launch when the system is restarted."));
    EXPECT_TRUE(linksOf(off).isEmpty()) << "nothing is left to switch in the system's settings";
    EXPECT_FALSE(disabled.textViewContainer()->displaysLinkToolTips());
    EXPECT_FALSE(m_opener(QUrl(LoginItemPopupVC::loginItemsSettingsAddress))) << "the stand-in answers false";
}

TEST_F(LoginItemPopoverTest, EachPopoverClosesTenSecondsAfterItsOwnShowing)
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    QWidget host;
    host.resize(400, 300);
    host.show();

    std::weak_ptr<LoginItemPopover> firstAlive;
    {
        const auto first = LoginItemPopover::showLoginItemPopover(&host, false, true, QRectF(300, 20, 34, 30));
        firstAlive = first;
        EXPECT_TRUE(first->isShown());
        EXPECT_EQ(first->behavior(), Popover::Behavior::transient);
        EXPECT_EQ(first->property("shouldHideAnchor"), QVariant(false));
        EXPECT_TRUE(first->content()->isItemWasEnabled());
    }
    EXPECT_FALSE(firstAlive.expired()) << "the scheduled close keeps the popover";

    clock->advance(4'000);
    const auto second = LoginItemPopover::showLoginItemPopover(&host, true, false, QRectF(300, 90, 34, 30));
    second->close(); // closed by the user at once; the later close does nothing
    clock->advance(5'999);
    processEvents();
    ASSERT_FALSE(firstAlive.expired());
    EXPECT_TRUE(firstAlive.lock()->isShown());

    clock->advance(1);
    processEvents();
    EXPECT_TRUE(firstAlive.expired() || !firstAlive.lock()->isShown()) << "closed 10 s after its own showing";

    std::weak_ptr<LoginItemPopover> secondAlive = second;
    clock->advance(4'000);
    processEvents();
    EXPECT_FALSE(second->isShown());
    EXPECT_EQ(clock->pendingTimerCount(), 0);
}

TEST_F(LoginItemPopoverTest, BothContentsAreGrabbedInLightAndDark)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        AppAppearance::setCurrent(dark ? std::optional(Appearance::Dark) : std::nullopt);
        ColorCatalog::setShared(dark ? test::darkPictureCatalog() : nullptr); // palette colours for both
        for (const bool enabled : {true, false}) {
            LoginItemPopupVC content(QStringLiteral("LoginItemPopupVC"), enabled);
            QWidget *view = content.view();
            view->adjustSize();
            const QImage image = view->grab().toImage();
            EXPECT_GT(image.height(), 30);
            EXPECT_TRUE(image.save(folder + QStringLiteral("/login-item-popover-%1-%2.png")
                                                .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                                                     dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
    }
    ColorCatalog::setShared(nullptr);
}

} // namespace
} // namespace purgo
