// The About window: the name rules, the link-row variants (each applied twice), the actions and
// the addresses they open, the copyright year, the build information on the pasteboard, and the
// background the application supplies.

#include "toolkit/common-controls/windows/AboutWindow.h"
#include "toolkit/common-controls/windows/tests/WindowsTestSupport.h"

#include "toolkit/common-controls/AboutLocalizable.h"
#include "toolkit/common-controls/PackageLinks.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/desktop/Pasteboard.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtTest/QTest>

namespace purgo {
namespace {

// Stands in for the web browser: it keeps the addresses in the order they were opened, so a test
// can check both which page opened and how many times. It is a QObject with Q_OBJECT because the
// desktop services call its slot through the meta-object, which is also why the .moc is included
// at the end.
class AboutPageRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Found at run time by the text "open" passed to setUrlHandler, so renaming the slot compiles
    // but breaks the delivery. The single QUrl parameter is the signature Qt calls.
    void open(const QUrl &url) { urls.append(url); }
};

// The baseline the tests start from. It returns by value, so a test alters just the fields it is
// about. Several expectations repeat these numbers (24, 28, 11, 1), so a change here has to be
// carried into them.
TQAboutWC::Configurator aboutConfigurator()
{
    TQAboutWC::Configurator c;
    c.cornerRadius = 24;
    c.getAppReleaseVersionWithBuildNumber = QStringLiteral("9.1 (901)");
    c.aboutLogoLabelTitle = std::make_shared<test::RecordingTextStyle>(26);
    c.aboutVersionLabel = std::make_shared<test::RecordingTextStyle>(13);
    c.aboutCopyrightLabel = std::make_shared<test::RecordingTextStyle>(11);
    c.dialogHeaderTitle = std::make_shared<test::RecordingTextStyle>(15);
    c.buttonsImagesSet = {test::solidImage(40, QColor(0xE8, 0xF0, 0xFA)), test::solidImage(40, QColor(0xD8, 0xE6, 0xF7)),
                          test::solidImage(40, QColor(0xC8, 0xDA, 0xF2))};
    c.separatorsColor = DynamicColor(QColor(0xDD, 0xE3, 0xEA));
    c.companyIcon = test::solidImage(28, QColor(0x33, 0x66, 0x99));
    c.faceBookIcon = test::solidImage(28, QColor(0x18, 0x77, 0xF2));
    c.youtubeIcon = HoverCustomButton::ImagesSet{test::solidImage(28, Qt::red), test::solidImage(28, Qt::darkRed),
                                                 test::solidImage(28, Qt::black)};
    c.twitterIcon = test::solidImage(28, Qt::black);
    c.controlsLeading = 25;
    c.controlsTop = 19;
    c.howUninstallURL = QUrl(QStringLiteral("https://quillory.com/uninstall-purgo"));
    // Reaches the constraint unchanged in the variants with a contact window; without one the
    // window uses 90 instead.
    c.bottomButtonsStackRightWidth = 28;
    c.titleTopDistance = 15;
    c.haveContactUsWindow = true;
    // A name here wins over the main bundle's; the name test empties it to reach the bundle.
    c.defaultAppName = QStringLiteral("Purgo");
    c.buttonsStackViewTopDistance = 24;
    c.buttonsStackViewBottomDistance = 22;
    c.buttonsStackViewLeftDistance = 24;
    c.buttonsStackViewRightDistance = 24;
    c.informativeButtonsSpacing = 11;
    // Holds while the how-to link is in the row; once that link is removed the window widens the
    // spacing to 50.
    c.linksButtonsSpacing = 1;
    return c;
}

/// A main bundle with `info` for the test's life.
class AboutBundleScope
{
public:
    // The order matters: the folders come first, then the Info.plist inside them, and only then
    // does the path become the main bundle, so the bundle is never looked up before its file
    // exists. A failed write is reported with EXPECT because the ASSERT macros return from the
    // function and cannot be used in a constructor.
    explicit AboutBundleScope(const QVariantMap &info)
    {
        const QString path = m_dir.path() + QStringLiteral("/Purgo.app");
        QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        platform::Bundle::setMainBundlePath(path);
    }
    // Runs before m_dir is destroyed, so the main bundle stops pointing at the folder before the
    // folder is deleted. It clears the path rather than restoring an earlier one, so two scopes
    // must not be nested.
    ~AboutBundleScope() { platform::Bundle::setMainBundlePath({}); }

private:
    QTemporaryDir m_dir;
};

TEST(AboutWindowTest, NameFromTheConfiguratorElseTheBundleElseAPlaceholder)
{
    TQAboutWC about;
    // ASSERT, since the lines below dereference these pointers and would crash if the form had not
    // filled them.
    ASSERT_TRUE(about.window() && about.logoLabel && about.titleNameLabel);
    // Before any configuration the form's titles are in place and nothing else changed.
    EXPECT_EQ(about.aboutContactUsButton->title(), AboutLocalizable::contactUs());
    EXPECT_EQ(about.quilloryIcon->accessibleName(), AboutLocalizable::logoAccessibilityLabel());
    EXPECT_TRUE(about.logoLabel->stringValue().isEmpty());

    about.setConfigurator(aboutConfigurator());
    EXPECT_EQ(about.window()->windowTitle(), QStringLiteral("About Purgo"));
    EXPECT_EQ(about.titleNameLabel->stringValue(), QStringLiteral("About Purgo"));
    EXPECT_EQ(about.logoLabel->stringValue(), QStringLiteral("Purgo"));
    EXPECT_EQ(about.versionLabel->stringValue(), QStringLiteral("Version 9.1 (901)"));
    // The version can change on its own, without applying a configurator again; the label takes up
    // the new text at once, with the same "Version" wording around it.
    about.setAppReleaseVersionWithBuildNumber(QStringLiteral("9.2 (920)"));
    EXPECT_EQ(about.versionLabel->stringValue(), QStringLiteral("Version 9.2 (920)"));

    // A missing name and an empty one count alike: both end at the placeholder "App Name". The
    // second row also shows that the bundle identifier is not used as a name.
    const struct
    {
        const char *name;
        QVariantMap info;
        const char *shown;
    } rows[] = {{"bundle name", {{"CFBundleName", "Tool"}}, "Tool"},
                {"no bundle name", {{"CFBundleIdentifier", "com.example.tool"}}, "App Name"},
                {"empty bundle name", {{"CFBundleName", ""}}, "App Name"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Must exist before setConfigurator below, which is when the window picks up the bundle's
        // name. It ends with the iteration, so the next row starts with its own bundle.
        AboutBundleScope bundle(row.info);
        auto c = aboutConfigurator();
        c.defaultAppName = QString();
        about.setConfigurator(c);
        EXPECT_EQ(about.logoLabel->stringValue(), QString::fromLatin1(row.shown));
        EXPECT_EQ(about.window()->windowTitle(), AboutLocalizable::aboutApp(QString::fromLatin1(row.shown)));
    }
}

// Each flag alone, applied twice: the second application changes nothing more.
TEST(AboutWindowTest, LinkRowVariants)
{
    // Two flags change more than one thing. Without a contact window the contact button takes over
    // the privacy policy title, the separate privacy button hides so the link is not shown twice,
    // and the row is distributed equally with width 90 and centring -2. With only the terms, the
    // how-to link is hidden as well, though it stays in the stack.
    const struct
    {
        const char *name;
        bool contactWindow, onlyTerms, hideHowTo, hideCredits;
        QString contactTitle;
        bool privacyShown, howToShown, creditsPresent;
        double spacing, rightWidth, centring;
        StackView::Distribution distribution;
    } rows[] = {
        {"defaults", true, false, false, false, AboutLocalizable::contactUs(), true, true, true, 1, 28, 0,
         StackView::Distribution::fill},
        {"no contact window", false, false, false, false, AboutLocalizable::privacyPolicy(), false, true, true, 1, 90, -2,
         StackView::Distribution::fillEqually},
        {"only terms", true, true, false, false, AboutLocalizable::privacyPolicy(), false, false, true, 1, 28, 0,
         StackView::Distribution::fill},
        {"how-to link removed", true, false, true, false, AboutLocalizable::contactUs(), true, false, true, 50, 28, 0,
         StackView::Distribution::fill},
        {"credits removed", true, false, false, true, AboutLocalizable::contactUs(), true, true, false, 1, 28, 0,
         StackView::Distribution::fill},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row, because a variant may remove a button for good and a later
        // row would then miss it.
        TQAboutWC about;
        auto c = aboutConfigurator();
        c.haveContactUsWindow = row.contactWindow;
        c.showOnlyTermsAndConditions = row.onlyTerms;
        c.isHidenHowToUninstallLink = row.hideHowTo;
        c.shouldHideCreditsLink = row.hideCredits;
        // Both passes use the same window. Removing a button or adjusting a constant relative to
        // its current value would show up as a difference in the second pass.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            about.setConfigurator(c);
            EXPECT_EQ(about.aboutContactUsButton->title(), row.contactTitle);
            EXPECT_EQ(!about.privacyPolicyButton->isHidden(), row.privacyShown);
            // The pointer is tested first because a removed button leaves it null. isHidden is
            // asked instead of isVisible because this window is never shown, and isVisible would
            // then be false for its children whatever the flags say.
            EXPECT_EQ(about.howUninstallButton && !about.howUninstallButton->isHidden(), row.howToShown);
            EXPECT_EQ(bool(about.aboutCreditsButton), row.creditsPresent);
            EXPECT_EQ(about.informativeButtonsStackView->arrangedSubviews().size(), row.creditsPresent ? 3 : 2);
            // Hidden buttons still count here. For "only terms" two of the three are hidden and
            // the size remains 3; just removing the how-to link brings it to 2.
            EXPECT_EQ(about.bottomStackView->arrangedSubviews().size(), row.hideHowTo ? 2 : 3);
            EXPECT_EQ(about.bottomStackView->spacing(), row.spacing);
            EXPECT_EQ(about.bottomStackView->distribution(), row.distribution);
            EXPECT_EQ(about.bottomButtonsStackRightWidthConstraint.constant, row.rightWidth);
            EXPECT_EQ(about.stackViewCenteringConstraint.constant, row.centring);
            EXPECT_EQ(about.informativeButtonsStackView->spacing(), 11);
            EXPECT_EQ(about.buttonsStackViewTopConstraint.constant, 24);
        }
    }
}

TEST(AboutWindowTest, ActionsOpenTheirPagesWithCampaignMarksOnTheMakersOwn)
{
    AboutPageRecorder browser;
    // Sends https addresses to the recorder instead of a real browser. The registration is
    // process-wide and refers to a local object, hence the unset at the end of the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    // The marker the program installs: the maker's host gets the source, other hosts stay.
    setUtmMarker([](const QUrl &url) {
        // The whole host is compared, so a subdomain of the maker's host would stay unmarked too.
        if (url.host() != TQMakerPages::webHost)
            return url;
        QUrl marked = url;
        QUrlQuery query(marked);
        query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("PG_9"));
        marked.setQuery(query);
        return marked;
    });
    // Declared before the window because the callback holds a reference to it.
    int contacts = 0;
    TQAboutWC about;
    about.setOnContactUs([&] { ++contacts; });

    about.aboutQuilloryProductsButtonPressed(); // no configurator: nothing
    about.aboutCreditsButtonPressed();
    about.howUninstallButtonPressed();
    about.aboutContactUsButtonPressed(); // no configurator: the contact window
    EXPECT_TRUE(browser.urls.isEmpty());
    EXPECT_EQ(contacts, 1);

    about.setConfigurator(aboutConfigurator());
    // Each press looks its button up when it runs, and goes through performClick, so the
    // connection from button to action is tested along with the address.
    const struct
    {
        const char *name;
        std::function<void()> press;
        QString page;
        bool marked;
    } rows[] = {
        {"products", [&] { about.aboutQuilloryProductsButton->performClick(); }, TQAboutLink::page(TQAboutLinks::downloads), true},
        {"credits", [&] { about.aboutCreditsButton->performClick(); }, TQAboutLink::page(TQAboutLinks::credits), true},
        {"logo", [&] { about.quilloryIcon->performClick(); }, TQAboutLink::page(TQAboutLinks::quillory), true},
        {"facebook", [&] { about.faceBookIcon->performClick(); }, TQMakerPages::facebookPage, false},
        {"youtube", [&] { about.youtubeIcon->performClick(); }, TQMakerPages::youtubeChannel, false},
        {"x", [&] { about.twitterIcon->performClick(); }, TQMakerPages::twitterProfile, false},
        {"terms", [&] { about.termsConditionsButton->performClick(); }, TQAboutLink::page(TQAboutLinks::termsConditions), true},
        {"privacy", [&] { about.privacyPolicyButton->performClick(); }, TQAboutLink::page(TQAboutLinks::privacyPolicy), true},
        {"how to uninstall", [&] { about.howUninstallButton->performClick(); },
         QStringLiteral("https://quillory.com/uninstall-purgo"), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The list is emptied for each row, so the single entry expected below can only come from
        // this press.
        browser.urls.clear();
        row.press();
        // Catches a button that opens nothing as well as one wired twice, and guards the first()
        // that follows.
        ASSERT_EQ(browser.urls.size(), 1);
        const QUrl opened = browser.urls.first();
        EXPECT_EQ(QUrlQuery(opened).hasQueryItem(QStringLiteral("utm_source")), row.marked);
        // The mark is taken off a copy so the rest can be compared with the plain page: an address
        // ending in "?utm_source=PG_9" becomes the address without a query. Other query items
        // would survive and be compared.
        QUrl bare = opened;
        QUrlQuery query(bare);
        query.removeAllQueryItems(QStringLiteral("utm_source"));
        // A null string removes the query altogether, while an empty one would leave a bare "?"
        // and make the address differ from the page.
        bare.setQuery(query.isEmpty() ? QString() : query.toString());
        EXPECT_EQ(bare, QUrl(row.page));
    }
    browser.urls.clear();
    about.aboutContactUsButton->performClick();
    // One call from before the configuration and one from this click.
    EXPECT_EQ(contacts, 2);
    EXPECT_TRUE(browser.urls.isEmpty());

    // With neither a contact window nor an uninstall address, the contact button opens the privacy
    // policy and the how-to action does nothing. That is why two actions below leave one address
    // in the list and the contact count still at 2.
    auto noWindow = aboutConfigurator();
    noWindow.haveContactUsWindow = false;
    noWindow.howUninstallURL.reset();
    about.setConfigurator(noWindow);
    about.aboutContactUsButton->performClick();
    about.howUninstallButtonPressed();
    EXPECT_EQ(contacts, 2);
    ASSERT_EQ(browser.urls.size(), 1);
    // Just the path is compared, so the campaign mark in the query does not matter.
    EXPECT_TRUE(browser.urls.first().path().contains(QUrl(TQAboutLink::page(TQAboutLinks::privacyPolicy)).path()));

    // The marker and the handler are not tied to the window's life, so both are taken back here
    // for the tests that follow.
    setUtmMarker({});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST(AboutWindowTest, CopyrightYear)
{
    const QString text = QStringLiteral("Copyright \u00A9 2026 Quillory. All rights reserved.");
    // The notice's year replaces the one in the text only if it is a number standing alone, within
    // range, in a notice that is text. In "120278" the digits 2027 do occur, but joined to others,
    // so 2026 stays. The integer 2027 is refused although it could be converted to text.
    const struct
    {
        const char *name;
        QVariant notice;
        const char *year;
    } rows[] = {
        {"no notice", QVariant(), "2026"},
        {"same year", QStringLiteral("© 2026 Quillory"), "2026"},
        {"another year", QStringLiteral("Copyright © 2027 Quillory"), "2027"},
        {"no year in it", QStringLiteral("Quillory"), "2026"},
        {"year out of range", QStringLiteral("© 2200 Quillory"), "2026"},
        {"year joined to digits", QStringLiteral("© 120278 Quillory"), "2026"},
        {"notice is no text", QVariant(2027), "2026"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString expected = text;
        expected.replace(QStringLiteral("2026"), QString::fromLatin1(row.year));
        EXPECT_EQ(TQAboutWC::copyrightText(text, row.notice), expected);
    }
    // Without a year in the text there is nothing to replace, and the notice's year is not added.
    EXPECT_EQ(TQAboutWC::copyrightText(QStringLiteral("No year"), QStringLiteral("© 2027")), QStringLiteral("No year"));
    // Shows the search moving past candidates: 1999 touches letters, 1899 is too early, and 2199
    // is accepted. With 2200 refused in the table above, 2199 is the last year in range.
    EXPECT_EQ(TQAboutWC::yearIn(QStringLiteral("x1999y 1899 2199")), std::optional<int>(2199));

    // In the window: the table's text with the Info.plist year.
    AboutBundleScope bundle({{"CFBundleName", "Purgo"}, {"NSHumanReadableCopyright", "Copyright © 2031 Quillory"}});
    TQAboutWC about;
    about.setConfigurator(aboutConfigurator());
    QString shown = AboutLocalizable::copyright();
    // The year in the localised text is looked up instead of written out, so the expectation
    // survives a change of that year. The text must contain one, since the result is dereferenced.
    shown.replace(QString::number(*TQAboutWC::yearIn(shown)), QStringLiteral("2031"));
    EXPECT_EQ(about.copyrightLabel->stringValue(), shown);
}

TEST(AboutWindowTest, VersionClickPutsTheBuildLinesOnThePasteboard)
{
    // The branch key is left out and the commit is a number, not text; both lines must then show a
    // dash in place of a value.
    AboutBundleScope bundle({{"CFBundleShortVersionString", "9.1"},
                            {"CFBundleVersion", "901"},
                            {"TQ_USER_DISPLAYABLE_BUILD_NUMBER", "9.1.0.901"},
                            {"TQCommitIdentifier", 42}});
    TQAboutWC about;
    about.setConfigurator(aboutConfigurator());
    // Known contents beforehand, so build lines left on the pasteboard by something else cannot
    // make the test pass.
    platform::Pasteboard::general().setString(QStringLiteral("old"));
    about.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.window()));
    QTest::mouseClick(about.versionLabel, Qt::LeftButton);
    EXPECT_EQ(platform::Pasteboard::general().string(),
              QStringLiteral("Version: 9.1\nBuild: 901\nDisplay build: 9.1.0.901\nBranch: \u2014\nCommit: \u2014"));
    about.window()->close();
}

TEST(AboutWindowTest, BackgroundViewIsReplacedAndFillsTheContainer)
{
    TQAboutWC about;
    // QPointer turns null when the view is deleted, which lets the test accept either outcome once
    // the view is replaced.
    QPointer<QWidget> first = new ColoredView;
    auto c = aboutConfigurator();
    c.backgroundView = first;
    about.setConfigurator(c);
    ASSERT_EQ(about.backgroundView(), first.data());
    EXPECT_EQ(first->parentWidget(), about.backgroundContainerView.data());
    EXPECT_EQ(first->geometry(), about.backgroundContainerView->rect());

    about.setConfigurator(c); // the same view: nothing moves
    EXPECT_EQ(first->parentWidget(), about.backgroundContainerView.data());

    QPointer<QWidget> second = new ColoredView;
    c.backgroundView = second;
    about.setConfigurator(c);
    EXPECT_EQ(about.backgroundView(), second.data());
    EXPECT_EQ(second->parentWidget(), about.backgroundContainerView.data());
    // The window may delete the old view or merely release it without a parent; it must not stay
    // in the container.
    EXPECT_TRUE(!first || first->parentWidget() == nullptr);
    // A released view has no parent to delete it, so the test does; if it is already gone the
    // pointer is null and this does nothing.
    delete first.data();
    // Qt paints sibling widgets in the order of the children list, so index 0 is the bottom of the
    // stack and the background cannot cover the other contents.
    EXPECT_EQ(about.backgroundContainerView->children().indexOf(second.data()), 0) << "below the container's others";

    about.enEscButtonPressed();
    EXPECT_FALSE(about.window()->isVisible());
}

// Compares no pixels: it fails only if the window does not appear or the helper reports a failure,
// and otherwise leaves a picture for a person to look at.
TEST(AboutWindowTest, Picture)
{
    TQAboutWC about;
    auto c = aboutConfigurator();
    // Created without a parent; the container adopts it when the configurator is applied, and
    // deletes it with its other children.
    auto *background = new ColoredView;
    background->setBackgroundColor(DynamicColor(QColor(0xF4, 0xF7, 0xFB)));
    c.backgroundView = background;
    about.setConfigurator(c);
    about.showWindow(nullptr);
    // The picture is taken after the window system has exposed the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.window()));
    test::grabToArtefacts(about.window(), QStringLiteral("about-window-package"));
    about.window()->close();
}

} // namespace
} // namespace purgo

#include "AboutWindowTest.moc"
