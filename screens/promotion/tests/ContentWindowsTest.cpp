// The promotion's content of the suite's windows: the About window, the contact-us header of
// the panes, the support dialog's panel, the privacy window, and the news and tools windows.

#include "toolkit/cocoa/StyledText.h"
#include "screens/promotion/AboutFactory.h"
#include "screens/pane-header/ContactUsHeader.h"
#include "screens/promotion/PromoWindows.h"
#include "screens/promotion/SupportContent.h"
#include "screens/promotion/tests/PromotionUiSupport.h"

#include "screens/shell-ui/SupportDialogFactory.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/windows/PrivacyPolicyWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "screens/main-window-panels/ContactUsAndNewsPanelViewController.h"
#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoModeManager.h"

#include <QtGui/QDesktopServices>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace purgo {
namespace {

// Stands in for the browser. QDesktopServices finds the slot by the name "open" through the
// meta-object system, so the class needs Q_OBJECT and the .moc include at the end of the file.
class UrlRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Counts requests instead of opening a dialog, so a button's wiring can be checked without a
// second window.
class CountingSupport final : public SupportDialogOpener
{
public:
    void showSupportDialog() override { ++opened; }
    int opened = 0;
};

class CountingTools final : public NewsWindowPresenter
{
public:
    void pleaseShowWindow() override { ++shown; }
    int shown = 0;
};

// Hands the tools window a fixed source and counts the window's reports of being presented. The
// test keeps its own pointer to the same source, so it can change the content while the window
// holds the delegate.
class FixedTools final : public KovalaDialogWCDelegate
{
public:
    explicit FixedTools(std::shared_ptr<HTMLContentSource> source) : m_source(std::move(source)) {}
    std::shared_ptr<HTMLContentSource> toolsDialogWCDownloader() override { return m_source; }
    void toolsDialogWCWasPreseted() override { ++presented; }
    int presented = 0;

private:
    std::shared_ptr<HTMLContentSource> m_source;
};

// The test switches "allow" to play an owner that forbids or permits news opening by itself.
// "shown" counts only the reports that news was shown, not the questions asked before.
class NewsDelegate final : public AbstractNewsManagerDelegate
{
public:
    bool canNewsBeAutoShown(AbstractNewsManager &) override { return allow; }
    void newsWereShown(AbstractNewsManager &) override { ++shown; }
    bool allow = true;
    int shown = 0;
};

class ContentWindowsTest : public test::PromotionUiFixture
{
protected:
    // The panel presenter's hooks are static and would carry this test's counters into the next
    // test, so they are emptied first. Windows are then closed and events processed while the base
    // fixture's bundle and defaults are still in place; the base teardown takes those away and so
    // comes last.
    void TearDown() override
    {
        ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
        ContactUsAndNewsPanelPresenterImpl::setSupportDialogOpener({});
        ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter({});
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        test::processEvents(20);
        PromotionUiFixture::TearDown();
    }
};

TEST_F(ContentWindowsTest, TheAboutWindowCarriesTheApplicationsValues)
{
    // The callback captures this counter by reference. It is declared before the window
    // controller, so it outlives it.
    int contacted = 0;
    const std::unique_ptr<TQAboutWC> about = AboutFactory::generateAboutWithContactUsBlock([&] { ++contacted; });
    // The configurator is dereferenced on the next line, so a missing one has to end the test
    // here.
    ASSERT_TRUE(about->configurator());
    const TQAboutWC::Configurator &c = *about->configurator();
    EXPECT_EQ(c.cornerRadius, 24.0);
    // With release version 1.2 and build 34 the expected text is "1.2 (34) Full". Both values come
    // from the main bundle the fixture set, so a new version number needs no change here.
    EXPECT_EQ(c.getAppReleaseVersionWithBuildNumber, QStringLiteral("%1 (%2) Full").arg(
                                                        platform::Bundle::mainBundle()->shortVersionString(),
                                                        platform::Bundle::mainBundle()->bundleVersion()))
        << "release version, the build in parentheses and \" Full\"";
    EXPECT_EQ(c.defaultAppName, QStringLiteral("Purgo"));
    EXPECT_EQ(c.controlsLeading, 25.0);
    EXPECT_EQ(c.controlsTop, 19.0);
    EXPECT_EQ(c.bottomButtonsStackRightWidth, 28.0);
    EXPECT_EQ(c.titleTopDistance, 15.0);
    EXPECT_TRUE(c.haveContactUsWindow);
    EXPECT_FALSE(c.showOnlyTermsAndConditions);
    EXPECT_FALSE(c.isHidenHowToUninstallLink);
    EXPECT_FALSE(c.shouldHideCreditsLink);
    EXPECT_EQ(c.buttonsStackViewTopDistance, 24.0);
    EXPECT_EQ(c.buttonsStackViewBottomDistance, 22.0);
    EXPECT_EQ(c.buttonsStackViewLeftDistance, 24.0);
    EXPECT_EQ(c.buttonsStackViewRightDistance, 24.0);
    EXPECT_EQ(c.informativeButtonsSpacing, 11.0);
    EXPECT_EQ(c.linksButtonsSpacing, 1.0);
    ASSERT_TRUE(c.howUninstallURL);
    // The start of the address and its fragment are checked apart, which leaves whatever stands
    // between them, such as a query, free to change.
    EXPECT_TRUE(c.howUninstallURL->toString().startsWith(QLatin1String("https://quillory.com/purgo/help")));
    EXPECT_EQ(c.howUninstallURL->fragment(), QStringLiteral("uninstall-purgo"));
    ASSERT_TRUE(c.separatorsColor);
    EXPECT_EQ(c.separatorsColor->resolved(), color(FigmaColor::other_1).resolved());
    EXPECT_FALSE(c.separatorDrawBody);
    // The three social icons are variants. std::get throws if one holds something other than a
    // QImage, so this loop also fails when the factory supplies another kind of icon.
    for (const QImage &image : {c.buttonsImagesSet.image, c.buttonsImagesSet.hoverImage, c.buttonsImagesSet.alternativeImage,
                                c.companyIcon, std::get<QImage>(c.faceBookIcon), std::get<QImage>(c.youtubeIcon),
                                std::get<QImage>(c.twitterIcon)})
        EXPECT_FALSE(image.isNull()) << "the factory's images are the program's own";
    EXPECT_EQ(about->versionLabel->stringValue().contains(QStringLiteral(" Full")), true);

    // The button's handler is called directly, before the window is shown, so the count depends on
    // the callback passed to the factory and not on a mouse event reaching the button.
    about->aboutContactUsButtonPressed();
    EXPECT_EQ(contacted, 1);
    about->showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about->window()));
    test::savePicture(about->window(), QStringLiteral("about-window"));
}

TEST_F(ContentWindowsTest, TheTestModeMarksTheAboutWindow)
{
    // Built before the test mode key is set, so it serves as the control: the same factory call
    // has to give no mark here and one mark further down.
    const auto unmarked = AboutFactory::generateAboutWithContactUsBlock([] {});
    // The mark is recognised by its size of 4 by 4 alone. findChildren searches all levels, so the
    // mark counts wherever it sits, and another child widget of exactly that size would be counted
    // too. A window that is not a toolkit Window gives an empty list and so 0.
    const auto marks = [](const TQAboutWC &about) {
        const auto *window = qobject_cast<Window *>(about.window());
        int found = 0;
        for (const QWidget *child : window ? window->contentView()->findChildren<QWidget *>() : QList<QWidget *>()) {
            if (child->size() == QSize(4, 4))
                ++found;
        }
        return found;
    };
    EXPECT_EQ(marks(*unmarked), 0);

    // The flag is stored as a boolean here, while the test of the mark itself stores a string;
    // both values turn the mode on.
    platform::UserDefaults::standard()->set(PromoModeManager::TestModeKey, true);
    const auto marked = AboutFactory::generateAboutWithContactUsBlock([] {});
    const auto *window = qobject_cast<Window *>(marked->window());
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(marks(*marked), 1) << "the test mode's grey dot";
}

TEST_F(ContentWindowsTest, TheHeadersButtonsOpenTheSupportDialogAndTheToolsWindow)
{
    // The factory is installed before the header is built, so that the panel cast further down
    // finds this concrete controller.
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory([] { return std::make_unique<ContactUsAndNewsPanelViewController>(); });
    const auto support = std::make_shared<CountingSupport>();
    const auto tools = std::make_shared<CountingTools>();
    ContactUsAndNewsPanelPresenterImpl::setSupportDialogOpener(support);
    ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter(tools);

    // In a pane, as the service-files screen shows it.
    QWidget pane;
    pane.setAutoFillBackground(true);
    QPalette white = pane.palette();
    white.setColor(QPalette::Window, color(FigmaColor::bg_10).resolved());
    pane.setPalette(white);
    auto *layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the pane as its parent widget. The pane is on the stack and deletes the container
    // when the test ends, so nothing here deletes it.
    auto *containerView = new DefaultHeaderControllerWithContactUsAndNewsContainer(&pane);
    layout->addWidget(containerView);
    DefaultHeaderControllerWithContactUsAndNewsContainer &container = *containerView;
    // The container is made in code, so this call is made by hand, ahead of the title and of the
    // first look at its content.
    container.awakeFromNib();
    container.configureWithTitle(QStringLiteral("Remaining Files"),
                                 QStringLiteral("Files left behind by applications that are no longer installed."));
    pane.resize(900, 90);
    const auto &header = container.content();
    ASSERT_TRUE(header->headerContainer() && header->newsAndToolsContainer());
    EXPECT_EQ(header->headerController()->customTitle(), QStringLiteral("Remaining Files"));
    // Casting the address gives null for another panel type, which the assertion below reports;
    // casting the reference would throw instead.
    auto *panel = dynamic_cast<ContactUsAndNewsPanelViewController *>(&header->contactUsAndNewsPanelPresenter()->vc());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(test::showAndActivate(&pane));
    test::processEvents(50);
    test::savePicture(&pane, QStringLiteral("contact-us-header"));

    // Both counters are read straight after the clicks with no events processed between, so the
    // buttons have to call their targets synchronously.
    panel->contactUsButton()->performClick();
    panel->showNewsButton()->performClick();
    EXPECT_EQ(support->opened, 1);
    EXPECT_EQ(tools->shown, 1) << "the second button opens the tools window";
    // Each controller's view has to end up inside its own slot of the header: the title on one
    // side, the panel of buttons on the other.
    EXPECT_TRUE(header->headerView->isAncestorOf(header->headerController()->view()));
    EXPECT_TRUE(header->newsAndToolsView->isAncestorOf(panel->view()));
}

TEST_F(ContentWindowsTest, TheSupportPanelsCornerRadiusChangesClipAndOutline)
{
    TQSupportDialogMainView panel;
    panel.resize(200, 120);
    EXPECT_EQ(panel.cornerRadius(), 24.0);
    EXPECT_TRUE(panel.hasLayer());
    EXPECT_TRUE(panel.layerMasksToBounds());
    EXPECT_EQ(panel.layerCornerRadius(), 24.0);
    const QColor fill = color(FigmaColor::pop_up_bg1).resolved();
    // Grabs the panel anew on each call, so a later call sees the radius set in between.
    const auto pixelAt = [&](const QPoint &point) { return panel.grab().toImage().pixelColor(point); };
    EXPECT_EQ(pixelAt(QPoint(100, 60)), fill) << "the panel colour inside";
    // With radius 24 the corner's arc is centred at (24, 24). The point (2, 2) is 22 away on both
    // axes, about 31 in a straight line, so it lies outside the arc and has to be transparent.
    EXPECT_EQ(pixelAt(QPoint(2, 2)).alpha(), 0) << "the rounded corner is cut away";
    panel.setCornerRadius(0);
    EXPECT_EQ(panel.layerCornerRadius(), 0.0);
    // Without rounding nothing is cut away, and the outermost pixel belongs to the outline, so the
    // stroke colour is expected and not the fill.
    EXPECT_EQ(pixelAt(QPoint(0, 0)), color(FigmaColor::stroke_1).resolved()) << "now the corner is the border";
    EXPECT_EQ(panel.property("cornerRadius").toDouble(), 0.0);

    // The support dialog over the panel, as the program shows it.
    TQSupportDialogFactory::setBackgroundViewMaker([]() -> QWidget * { return new TQSupportDialogMainView; });
    TQSupportDialogFactory &factory = TQSupportDialogFactory::shared();
    EXPECT_TRUE(qobject_cast<TQSupportDialogMainView *>(factory.supportDialogWC().configurator()->backgroundView.data()));
    EXPECT_EQ(factory.supportDialogWC().configurator()->windowCornerRadius, 24.0);
    factory.supportDialogWC().showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(factory.supportDialogWC().window()));
    test::savePicture(factory.supportDialogWC().window(), QStringLiteral("support-dialog-panel"));
    factory.supportDialogWC().window()->close();
    TQSupportDialogFactory::setBackgroundViewMaker({});
}

TEST_F(ContentWindowsTest, ThePrivacyWindowsLooksAndItsTwoLinks)
{
    const TQPrivacyPolicyWC::Configurator c = PrivacyPolicyFactory::makeConfigurator();
    EXPECT_EQ(c.defaultAppName, QStringLiteral("Purgo"));
    EXPECT_EQ(c.windowCornerRadius, 16.0);
    EXPECT_EQ(c.mainBorderWidth, 1.0);
    ASSERT_TRUE(c.mainBorderColor);
    EXPECT_EQ(c.mainBorderColor->resolved(), color(FigmaColor::stroke_1).resolved());
    EXPECT_EQ(c.backgroundColor.resolved(), color(FigmaColor::bg_10).resolved());
    EXPECT_EQ(c.linkTextAttributes.value(TextAttribute::foregroundColor).value<QColor>(), color(FigmaColor::link_state).resolved());
    EXPECT_EQ(c.linkTextAttributes.value(TextAttribute::cursor).toInt(), int(Qt::PointingHandCursor));
    // A missing close image becomes a null QImage through value_or, so it fails the check below
    // like an unreadable image does, without an access to an empty optional.
    for (const QImage &image : {c.quitButtonImageSet.image, c.quitButtonImageSet.hoverImage, c.quitButtonImageSet.alternativeImage,
                                c.acceptButtonImageSet.image, c.acceptButtonImageSet.hoverImage, c.acceptButtonImageSet.alternativeImage,
                                c.closeButtonImage.value_or(QImage())})
        EXPECT_FALSE(image.isNull());

    UrlRecorder browser;
    // Sends https addresses opened through QDesktopServices to the recorder. Without it the clicks
    // below would start the real browser and nothing would be recorded.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    TQPrivacyPolicyWC wc;
    wc.setConfigurator(c);
    wc.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wc.window()));
    test::savePicture(wc.window(), QStringLiteral("privacy-policy-window-application"));
    TQTextView *view = wc.buttonsTitleTextViewContainer->textView();
    ASSERT_TRUE(view);
    for (const QString &word : {QStringLiteral("Privacy"), QStringLiteral("Terms")}) {
        // The 2 aims at the third letter, well inside the link. It also makes a missing word
        // visible: indexOf then gives -1 and the sum is 1, which the check for at least 2 rejects,
        // while a word found at 0 gives 2 and passes.
        const qsizetype index = view->attributedString().string.indexOf(word) + 2;
        ASSERT_GE(index, 2) << word.toStdString();
        // The glyph's rectangle is relative to the text container. Adding the container's origin
        // turns its centre into a point of the view, which is what the mouse events expect.
        const QPointF point = view->textLayout().glyphRect(index).center() + view->textContainerOrigin();
        QTest::mouseMove(view, point.toPoint());
        QTest::mouseClick(view, Qt::LeftButton, {}, point.toPoint());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The two entries are read by index below, so the count has to stop the test. Their order
    // follows the loop: the privacy link was clicked first, the terms link second.
    ASSERT_EQ(browser.urls.size(), 2);
    EXPECT_EQ(browser.urls.at(0).host(), QStringLiteral("quillory.com"));
    EXPECT_EQ(browser.urls.at(0).path(), QStringLiteral("/privacy-policy"));
    EXPECT_EQ(browser.urls.at(1).host(), QStringLiteral("quillory.com"));
    EXPECT_EQ(browser.urls.at(1).path(), QStringLiteral("/terms-conditions"));
    wc.window()->close();
}

TEST_F(ContentWindowsTest, TheNewsWindowShowsFreshNewsOnceAndMarksThemRead)
{
    const QUrl page = writePage(QStringLiteral("News_v7/news.html"),
                                QByteArrayLiteral("<html><body style=\"background:#FFFFFF\"><h2>What's new in Purgo</h2>"
                                                  "<p>Faster scans of large home folders.</p></body></html>"));
    // The show type travels as text in the custom data, and the manager turns "1" into the number
    // 1. The last argument is the content version, which the second half of the test raises to 8.
    auto source = std::make_shared<test::FixedContent>(content(page, {560, 380}, {{QStringLiteral("autoshowType"), QStringLiteral("1")}}, 7));
    NewsManagerSettings settings;
    settings.handlerIdentifier = QStringLiteral("news");
    const auto news = TQNewsManager::make(settings, source);
    const auto delegate = std::make_shared<NewsDelegate>();
    news->setDelegate(delegate);
    int markedRead = 0;
    // The callback captures the counter by reference. The token is declared after the counter and
    // is therefore destroyed before it.
    platform::ObserverToken read = platform::NotificationCenter::defaultCenter().addObserver(
        AbstractNewsManager::NewsWasMarkedAsReadNotificationName, {}, [&](const platform::Notification &) { ++markedRead; });

    EXPECT_EQ(news->autoshowType(), 1);
    EXPECT_TRUE(news->hasFreshNews());
    // A refusal must not use up the news: the same call succeeds once the delegate allows it, with
    // no new content in between.
    delegate->allow = false;
    news->showAutomatically();
    // The controller may have no window yet at this point, so the pointer is tested before its
    // visibility.
    EXPECT_FALSE(news->window().window() && news->window().window()->isVisible()) << "not while the owner forbids";
    delegate->allow = true;
    news->showAutomatically();
    ASSERT_TRUE(news->window().window() && news->window().window()->isVisible());
    EXPECT_EQ(news->window().webView()->currentUrl(), page);
    EXPECT_EQ(news->window().webView()->size(), QSize(560, 380));
    EXPECT_EQ(news->window().handler().identifier(), QStringLiteral("news"));
    // One successful showing has three effects, checked together: the delegate is told, the
    // notification goes out, and the news stops being fresh.
    EXPECT_EQ(delegate->shown, 1);
    EXPECT_EQ(markedRead, 1);
    EXPECT_FALSE(news->hasFreshNews()) << "read now";
    test::processEvents(50);
    test::savePicture(news->window().window(), QStringLiteral("news-window"));
    news->window().window()->close();
    // The delegate still allows showing, so it is the lack of fresh news that keeps the window
    // closed this time.
    news->showAutomatically();
    EXPECT_FALSE(news->window().window()->isVisible()) << "no fresh news, no automatic window";
    // The place is stored as a list of two values under one key. Resetting removes the key
    // altogether instead of writing a default into it.
    EXPECT_EQ(platform::UserDefaults::standard()->array(TQNewsManager::positionKeyName).size(), 2)
        << "closing keeps the window's place";
    TQNewsManager::resetPositionToDefault();
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(TQNewsManager::positionKeyName));

    source->setContent(content(page, {560, 380}, {{QStringLiteral("autoshowType"), QStringLiteral("2")}}, 8));
    EXPECT_EQ(news->autoshowType(), 2);
    // Not the method used above: showAutomatically asks for permission and freshness, while this
    // one is expected to open the window with type 2 as well.
    news->showWindowAutomatically();
    EXPECT_TRUE(news->window().window()->isVisible()) << "the menu's News opens it whatever the type";

    // Escape typed in it closes it, as its close button does.
    QWidget *shown = news->window().window();
    shown->activateWindow();
    // Activation is up to the window system and may come later, so the test waits for it before it
    // sends the key.
    ASSERT_TRUE(test::waitFor([&] { return shown->isActiveWindow(); }));
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_TRUE(test::waitFor([&] { return !shown->isVisible(); })) << "Escape closes the News window";
}

TEST_F(ContentWindowsTest, TheToolsWindowLoadsItsPageAndReloadsOnAChange)
{
    const QUrl first = writePage(QStringLiteral("Kovala_v2/kovala.html"),
                                 QByteArrayLiteral("<html><body style=\"background:#F7FAFF\"><h2>Tools for your Mac</h2>"
                                                   "<p>Cleaner, monitor and more from the maker.</p></body></html>"));
    // Starts without content, so the loaded window has to show its placeholder text. Content is
    // set before the window is shown, and showing has to pick it up although the test posts no
    // notification.
    auto source = std::make_shared<test::FixedContent>();
    const auto delegate = std::make_shared<FixedTools>(source);
    KovalaDialogWC tools;
    tools.setDelegate(delegate);
    tools.setHandlerIdentifier(QStringLiteral("tools"));
    tools.setIgnoreUpdateOnWindowLoad(true);
    tools.loadWindow();
    EXPECT_FALSE(tools.window()->isVisible()) << "loaded, not shown";
    EXPECT_TRUE(tools.webView()->toPlainText().contains(QStringLiteral("Nothing to show yet")));
    source->setContent(content(first, {444, 602}));
    tools.pleaseShowWindow();
    ASSERT_TRUE(tools.window()->isVisible());
    EXPECT_EQ(tools.webView()->currentUrl(), first);
    EXPECT_EQ(tools.webView()->size(), QSize(444, 602)) << "the page keeps its size";
    // One report after both loading and showing: loading alone must not add a second one.
    EXPECT_EQ(delegate->presented, 1);
    test::processEvents(50);
    test::savePicture(tools.window(), QStringLiteral("tools-window"));

    const QUrl second = writePage(QStringLiteral("Kovala_v3/kovala.html"), "<p>version 3</p>");
    source->setContent(content(second, {444, 602}));
    // The new content is already in the source; the notification tells the window to fetch it. The
    // page lies in another folder, so the changed address proves the reload.
    platform::NotificationCenter::defaultCenter().post(KovalaDialog::HtmlChangedNotificationName);
    EXPECT_EQ(tools.webView()->currentUrl(), second) << "a visible window follows the page";

    // Its own title and close button: the window can be told apart and closed wherever no
    // window system draws a frame.
    const auto *title = tools.window()->findChild<QLabel *>(QStringLiteral("PromoPageWindowTitle"));
    ASSERT_TRUE(title && title->isVisible());
    // The label has to match the window's own title. The next check rules out a match of two empty
    // strings.
    EXPECT_EQ(title->text(), tools.window()->windowTitle());
    EXPECT_FALSE(title->text().isEmpty());
    auto *window = qobject_cast<WindowWithCustomControls *>(tools.window());
    ASSERT_TRUE(window);
    // The button is the window's own control and not part of a system frame, so it can be clicked
    // as a widget on platforms without frames.
    CustomControlButton *close = window->button(WindowButton::close);
    ASSERT_TRUE(close && close->isVisible());
    close->click();
    test::processEvents(50);
    EXPECT_FALSE(tools.window()->isVisible());
}

} // namespace
} // namespace purgo

#include "ContentWindowsTest.moc"
