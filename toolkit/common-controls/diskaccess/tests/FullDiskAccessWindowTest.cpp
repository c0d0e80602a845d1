// The full-disk-access window: its text table byte for byte, the instructions by system with the
// application's name, subtitle and link switches, one bounce per controller, centring on the
// parent, and closing on activation with access, on a granting drag, on the close button and on
// Escape, as a sheet and as its own window.

#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/diskaccess/FullDiskAccessWindow.h"

#include "toolkit/common-controls/diskaccess/tests/DiskAccessTestSupport.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/PropertyList.h"
#include "platform/animation/Layer.h"
#include "platform/desktop/ApplicationActivation.h"

#include "tests/common/TextTablesFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace purgo {
namespace {

// The triples hold each row's accessor name, key and English text. The translators' comments are
// compared separately, by position, in the loop further down.
TEST(FullDiskAccessWindowTextsTest, TableByteForByte)
{
    // Both description rows carry this same comment, so it stands twice at the end of the expected
    // list.
    const char *comment = "Grant Access window -> window description (%@ - argument for an app name; <a>, </a>, <b>, </b> - style tags)";
    test::expectRows(FullDiskAccessWindowLocalizable::rows(),
                     {
                         {"windowTitle", "GrantAccessWindow_Title", "Grant Full Disk Access"},
                         {"windowSubtitle", "GrantAccessWindow_Subtitle", "Grant Full Disk Access to find all junk files"},
                         {"readMoreBtnTitle", "GrantAccessWindow_ReadMoreBtnTitle", "Read more"},
                         {"windowDescriptionNewWithAppName", "GrantAccessWindow_DescriptionNew",
                          "1. Open <a>System Preferences \u2192 Privacy Settings</a>.\n2. Drag the <b>%@</b> icon to the list of "
                          "applications."},
                         {"windowDescriptionOldWithAppName", "GrantAccessWindow_DescriptionOld",
                          "1. Open <a>System Preferences \u2192 Privacy Settings</a>.\n2. Click the lock on the left bottom corner "
                          "to make changes.\n3. Drag the <b>%@</b> icon to the list of applications."},
                     });
    const QStringList comments{QStringLiteral("Grant Access window -> window title"),
                               QStringLiteral("Grant Access window -> window subtitle"),
                               QStringLiteral("Grant Access window -> 'read more' btn title"), QString::fromUtf8(comment),
                               QString::fromUtf8(comment)};
    // Rows and comments are paired by position alone, so a row added to the table needs its
    // comment at the same index here. QStringList::at() does not accept an index past the end.
    int i = 0;
    for (const TextTableRow &row : FullDiskAccessWindowLocalizable::rows())
        EXPECT_EQ(row.comment.toString(), comments.at(i++));
    // The accessor replaces only %@ and leaves the <a> and <b> tags in the text. They become
    // attributes later, which the instructions test checks on the window's text view.
    EXPECT_EQ(FullDiskAccessWindowLocalizable::windowDescriptionNewWithAppName(QStringLiteral("Purgo")),
              QStringLiteral("1. Open <a>System Preferences \u2192 Privacy Settings</a>.\n2. Drag the <b>Purgo</b> icon to the "
                             "list of applications."));
}

// Gives each test a home whose access can be granted and revoked, a fixed system version and a
// temporary folder for application bundles. A test changes m_environment or a configurator first
// and then calls makeWindow, which hands both to a new window.
class FullDiskAccessWindowTest : public ::testing::Test
{
protected:
    // Version 14.2 selects the two-step instructions. A test that wants another version must set
    // it before makeWindow, because that is where the environment is passed on.
    FullDiskAccessWindowTest()
    {
        m_environment.probe = m_home.probe();
        m_environment.systemVersion = test::systemVersion(QStringLiteral("14.2"));
    }

    /// An application bundle with an icon, named by "CFBundleName" unless `named` is false.
    platform::BundlePtr appBundle(const QString &folder, bool named = true)
    {
        const QString path = m_dir.path() + u'/' + folder;
        // QImage::save creates no folders, so Resources must exist before the icon is written
        // below.
        QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
        QVariantMap info{{QStringLiteral("CFBundleIconFile"), QStringLiteral("icon.png")}};
        // Without this key the window has to take the name from the bundle's folder. The "Hash #
        // Tag" row of the instructions test depends on that.
        if (named)
            info.insert(QStringLiteral("CFBundleName"), QStringLiteral("Purgo"));
        // The ASSERT macros return without a value and cannot be used in a function that has a
        // result. EXPECT records the failure and the bundle is still returned.
        EXPECT_TRUE(bool(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                           platform::PropertyList::Format::Xml)));
        EXPECT_TRUE(test::drawnImage(QSize(80, 80), QColor(0x2D, 0x8F, 0xFF), QStringLiteral("P"))
                        .save(path + QStringLiteral("/Contents/Resources/icon.png")));
        return platform::Bundle::atPath(path);
    }

    // Each call creates a new background view, so one result serves one window. To reuse a
    // configurator for a second window, replace its backgroundView first.
    TQFullDiskAccessWC::Configurator configurator()
    {
        TQFullDiskAccessWC::Configurator c;
        c.windowCornerRadius = 14;
        c.windowControlsTop = 14;
        c.windowControlsLeading = 14;
        c.titleStyle = test::style(20, QColor(0x0F, 0x25, 0x3A), true);
        c.linkTextAttributes = QVariantMap{{TextAttribute::foregroundColor, QColor(0x44, 0x9D, 0xFF)}};
        auto general = test::style(13, QColor(0x40, 0x5D, 0x7A));
        // The tag name limits this colour to text inside <a>, so the settings link stands out from
        // the rest of the description.
        general->setForegroundColor(QColor(0x44, 0x9D, 0xFF), QStringLiteral("a"));
        c.generalTextStyle = general;
        c.linkStyle = test::style(13, QColor(0x44, 0x9D, 0xFF));
        c.logoContainerConfig = {DynamicColor(QColor(0xF2, 0xF7, 0xFC)), 20, DynamicColor(QColor(0xCC, 0xE6, 0xFF)), 1};
        c.linkToOpen = QUrl(QStringLiteral("https://example.org/fda"));
        // Created without a parent. Once the configurator is applied, the view's parent is the
        // window's mainViewContainer, as the switches test checks.
        auto *background = new ColoredView;
        background->setBackgroundColor(DynamicColor(QColor(0xFE, 0xFE, 0xFE)));
        background->setCornerRadius(14);
        c.backgroundView = background;
        c.showSubtitle = true;
        c.subtitleStyle = test::style(13, QColor(0x51, 0x6F, 0x8E));
        c.showLinkButton = true;
        c.bundle = appBundle(QStringLiteral("Purgo.app"));
        return c;
    }

    // The environment is set before the configurator, so that whatever is built from the
    // configurator already sees the test's system version and access probe.
    std::shared_ptr<TQFullDiskAccessWC> makeWindow(bool sheet, const TQFullDiskAccessWC::Configurator &c)
    {
        auto wc = std::make_shared<TQFullDiskAccessWC>(sheet, false);
        wc->setEnvironment(m_environment);
        wc->setConfigurator(c);
        return wc;
    }

    // Posts the notification directly, so no real change of application is needed, then runs the
    // main queue so that work the observers put there is done before the caller looks at the
    // window.
    static void becomeActive()
    {
        platform::NotificationCenter::defaultCenter().post(platform::ApplicationActivation::didBecomeActiveNotification);
        test::runMain();
    }

    // Members are destroyed in reverse order, so the environment goes before the home whose probe
    // it holds, and the temporary folder with the bundles goes last.
    QTemporaryDir m_dir;
    test::PackageBundleScope m_bundle;
    test::ProbeHome m_home;
    TQDiskAccessGuidanceEnvironment m_environment;
};

// 12.7 must give the three steps with the lock and 13.0 the two without it, so the change of text
// lies between these two versions.
TEST_F(FullDiskAccessWindowTest, InstructionsBySystemWithTheApplicationsNameInBold)
{
    const struct
    {
        const char *version;
        bool named;
        const char *name;
        // In the first two rows the folder is called Named.app, so "Purgo" can only come from
        // CFBundleName. The third bundle has no such key, and its folder name must appear without
        // ".app" and with the spaces and the # unchanged.
        int lines;
    } rows[] = {{"12.7", true, "Purgo", 3}, {"13.0", true, "Purgo", 2}, {"14.2", false, "Hash # Tag", 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.version);
        // Has to come before makeWindow, which passes m_environment to the window.
        m_environment.systemVersion = test::systemVersion(QString::fromLatin1(row.version));
        auto c = configurator();
        c.bundle = appBundle(QStringLiteral("%1.app").arg(QString::fromLatin1(row.named ? "Named" : "Hash # Tag")), row.named);
        c.showSubtitle = QString::fromLatin1(row.version) != QStringLiteral("12.7");
        auto wc = makeWindow(false, c);
        const AttributedString text = wc->textView->text();
        // Steps are separated by line breaks with none after the last, so two breaks mean three
        // steps.
        EXPECT_EQ(text.string.count(u'\n') + 1, row.lines) << text.string.toStdString();
        EXPECT_EQ(text.string.contains(QStringLiteral("Click the lock")), row.lines == 3);
        const qsizetype at = text.string.indexOf(QString::fromLatin1(row.name));
        // Fatal, because the attributes are read at this position next and -1 is no position. The
        // first match is the one inside <b>, as the text before it does not contain the name.
        ASSERT_GE(at, 0);
        EXPECT_EQ(attributesAt(text, at).value(TextAttribute::font).value<QFont>().weight(), QFont::Bold);
        EXPECT_EQ(wc->titleLabel->stringValue(), QStringLiteral("Grant Full Disk Access"));
        EXPECT_EQ(wc->logoImageView->bundle(), c.bundle);
        EXPECT_FALSE(wc->logoImageView->image().isNull());
        // The logo view reports to the window through this link. It is how the end of a drag can
        // reach the window in the closing test.
        EXPECT_EQ(wc->logoImageView->listener().get(), wc.get());
        wc->window()->show();
        test::runMain();
        test::saveGrab(wc->window(), QStringLiteral("full-disk-access-window-%1").arg(QString::fromLatin1(row.version)));
    }
}

// The flags alone decide what is shown: a style does not bring the subtitle back when its flag is
// off, and a missing style does not hide it when the flag is on.
TEST_F(FullDiskAccessWindowTest, SubtitleAndLinkSwitches)
{
    auto c = configurator();
    c.showSubtitle = false;
    auto wc = makeWindow(false, c);
    EXPECT_FALSE(test::isShown(wc->subtitleLabel)); // hidden even with a style
    c.showSubtitle = true;
    c.subtitleStyle = nullptr;
    c.showLinkButton = false;
    c.linkStyle = nullptr;
    c.backgroundView = new ColoredView; // a view lives in one window
    auto plain = makeWindow(false, c);
    EXPECT_TRUE(test::isShown(plain->subtitleLabel));
    EXPECT_EQ(plain->subtitleLabel->stringValue(), QStringLiteral("Grant Full Disk Access to find all junk files"));
    EXPECT_FALSE(test::isShown(plain->readMoreButton));
    // The title is set even though the button is hidden.
    EXPECT_EQ(plain->readMoreButton->title(), QStringLiteral("Read more"));

    // Collects the https links opened from here on, so the click can be checked by the address it
    // asked for.
    test::UrlCatcher catcher(QStringLiteral("https"));
    wc->readMoreButton->performClick();
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/fda"))});
    // The link is optional. With none set, pressing must open nothing, so the count stays at the
    // one URL from the click above.
    c.linkToOpen.reset();
    // c still points to the view given to `plain`. Applying it unchanged would move that view into
    // this window, so the window's own background is put back first.
    c.backgroundView = wc->backgroundView();
    wc->setConfigurator(c);
    // This configurator hides the button, so its handler is called directly.
    wc->readMorePressed();
    EXPECT_EQ(catcher.urls.size(), 1);

    // The background view: the same view again changes nothing.
    QWidget *background = wc->backgroundView();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->parentWidget(), wc->mainViewContainer.data());
    // A setter that removed the old view before adding the new one could lose the view here, since
    // both are the same object.
    wc->setBackgroundView(background);
    EXPECT_EQ(wc->backgroundView(), background);
    EXPECT_EQ(background->parentWidget(), wc->mainViewContainer.data());

    // Levels above 0 keep the window on top.
    EXPECT_EQ(wc->windowLevel(), 0);
    EXPECT_FALSE(wc->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    // c still holds this window's own background, so applying it again changes the level and
    // nothing else.
    c.windowLevel = 3;
    wc->setConfigurator(c);
    EXPECT_EQ(wc->windowLevel(), 3);
    EXPECT_TRUE(wc->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_DOUBLE_EQ(wc->contentCornerRadius(), 14);
    EXPECT_FALSE(qobject_cast<Window *>(wc->window())->isMovableByWindowBackground());
}

TEST_F(FullDiskAccessWindowTest, ShownCentredOnItsParentWithOneBounce)
{
    // Declared before the window, so it is destroyed after it.
    QWidget parent;
    parent.setGeometry(100, 80, 1000, 800);
    parent.show();
    auto wc = makeWindow(false, configurator());
    int completions = 0;
    // The completion runs before show() returns even though nothing is shown, so a caller waiting
    // for it is not left hanging.
    wc->show(nullptr, [&] { ++completions; }); // no parent: only the completion
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(wc->window()->isVisible());
    EXPECT_FALSE(wc->isAnimating());

    wc->show(&parent, [&] { ++completions; });
    // For a window of its own the completion has also run by the time show() returns. A sheet
    // differs, as the closing test shows.
    EXPECT_EQ(completions, 2);
    ASSERT_TRUE(wc->window()->isVisible());
    // The centre is taken from the parent's frame in screen coordinates. With a frame 1000 wide at
    // x 100, a window 600 wide would stand at 100 + (1000 - 600) / 2 = 300.
    const QRect frame = parent.frameGeometry();
    EXPECT_EQ(wc->window()->pos(), QPoint(frame.x() + (frame.width() - wc->window()->width()) / 2,
                                          frame.y() + (frame.height() - wc->window()->height()) / 2));
    EXPECT_TRUE(wc->isAnimating());
    // The animation object is kept so that later checks can compare identity: a restarted bounce
    // would be a different object under the same key.
    const auto bounce = wc->logoImageView->layer()->animationForKey(TQJumpingDraggableLogoView::bounceKey);
    ASSERT_TRUE(bounce);
    wc->show(&parent, [&] { ++completions; }); // visible: to the front only
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(wc->logoImageView->layer()->animationForKey(TQJumpingDraggableLogoView::bounceKey), bounce);

    // Closed and shown again: still the first bounce.
    wc->closeSelf();
    EXPECT_FALSE(wc->window()->isVisible());
    // An empty completion must be accepted, so show() may not call it unchecked.
    wc->show(&parent, {});
    EXPECT_EQ(wc->logoImageView->layer()->animationForKey(TQJumpingDraggableLogoView::bounceKey), bounce);
}

// Runs six cases, each of the three ways to close for a window and for a sheet. The activation and
// drag cases first try without access, so closing is tied to the grant and not to the event alone.
TEST_F(FullDiskAccessWindowTest, ClosesOnActivationWithAccessOnAGrantingDragAndOnEscape)
{
    QWidget parent;
    parent.resize(1000, 800);
    parent.show();
    enum class How { activation, drag, escape };
    for (bool sheet : {false, true}) {
        for (How how : {How::activation, How::drag, How::escape}) {
            // The number is the position in How, so "sheet 1" is a sheet closed by a drag.
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(sheet ? "sheet" : "window").arg(int(how)).toStdString());
            auto wc = makeWindow(sheet, configurator());
            int completions = 0;
            wc->show(&parent, [&] { ++completions; });
            // A sheet need not be visible as soon as show() returns, so the test waits for both
            // kinds.
            ASSERT_TRUE(test::waitFor([&] { return wc->window()->isVisible(); }));
            switch (how) {
            case How::activation:
                becomeActive();
                EXPECT_TRUE(wc->window()->isVisible()); // no access: it stays
                m_home.grant();
                becomeActive();
                break;
            case How::drag:
                // The session methods are called directly, so no real drag takes place.
                wc->logoImageView->draggingSessionWillBegin(QPoint(0, 0));
                wc->logoImageView->draggingSessionEnded(QPoint(0, 0), Qt::IgnoreAction); // not granted
                test::runMain();
                EXPECT_TRUE(wc->window()->isVisible());
                m_home.grant();
                wc->logoImageView->draggingSessionEnded(QPoint(0, 0), Qt::LinkAction);
                break;
            case How::escape:
                // Escape needs an active window to go to. Access is not granted in this case, so
                // the key closes the window without it.
                ASSERT_TRUE(test::showAndActivate(wc->window()));
                QTest::keyClick(wc->window(), Qt::Key_Escape);
                break;
            }
            EXPECT_TRUE(test::waitFor([&] { return !wc->window()->isVisible(); }));
            // A sheet calls the completion when it has ended; a window did when it showed.
            EXPECT_TRUE(test::waitFor([&] { return completions == 1; }));
            // The home is shared by all six cases. If access stayed granted, the next window would
            // already close at the first activation, where it is expected to stay.
            m_home.revoke();
            test::runMain();
        }
    }
}

} // namespace
} // namespace purgo
