// The advertisement section: the downloaded page or the error page on the palette's background,
// the reload on the page-changed notification, the products the page opens, and pictures.

#include "screens/promotion/VornixAdvertisementVC.h"
#include "screens/promotion/tests/PromotionUiSupport.h"

#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "platform/NotificationCenter.h"
#include "engine/promotion/PromoManager.h"

#include <QtWidgets/QVBoxLayout>

namespace purgo {
namespace {

// Puts the section's controller in a plain host window, with a content source the test fills and
// with recorders in place of opening programs and addresses. Each opening becomes one line in
// m_events, "app " or "page " and its target, so a test can compare both the kind and the order.
class AdvertisementTest : public test::PromotionUiFixture
{
protected:
    void SetUp() override
    {
        PromotionUiFixture::SetUp();
        m_source = std::make_shared<test::FixedContent>();
        m_page = instantiateFromNib<VornixAdvertisementVC>(false);
        VornixAdvertisementVC::Environment env;
        // The lambdas read the fixture's members when called, so a test may change the content or
        // the installed list after the environment is set.
        env.downloader = [this] { return m_source; };
        env.isInstalled = [this](const QString &id) { return m_installed.contains(id); };
        env.openApplication = [this](const QString &id) { m_events.append(QStringLiteral("app ") + id); };
        env.openURL = [this](const QUrl &url) { m_events.append(QStringLiteral("page ") + url.toString()); };
        m_page->setEnvironment(env);
        m_host = std::make_unique<QWidget>();
        m_host->resize(1032, 712);
        auto *layout = new QVBoxLayout(m_host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the host the view's parent, so the host deletes the view.
        layout->addWidget(m_page->view());
    }
    void TearDown() override
    {
        // The host goes first and takes the view along; the controller follows while the base
        // fixture is still set up.
        m_host.reset();
        m_page.reset();
        PromotionUiFixture::TearDown();
    }

    std::shared_ptr<test::FixedContent> m_source;
    std::shared_ptr<VornixAdvertisementVC> m_page;
    std::unique_ptr<QWidget> m_host;
    QStringList m_installed;
    QStringList m_events;
};

// Walks through three states on one view: no content, content announced by the notification,
// content taken away again.
TEST_F(AdvertisementTest, WithoutAPageTheErrorPageThenThePageOnceItArrives)
{
    ASSERT_TRUE(test::showAndActivate(m_host.get()));
    WebPageView *view = m_page->webView();
    ASSERT_TRUE(view);
    const QString hex = VornixAdvertisementVC::errorPageBackgroundHex();
    EXPECT_EQ(hex, QStringLiteral("FEFEFE")) << "the palette's bg_10 in the light appearance";
    EXPECT_EQ(VornixAdvertisementVC::errorPageHtml(hex),
              QStringLiteral("    <style>\n        html, body {\n            background: #FEFEFE !important;\n        }\n    </style>\n"
                             "    <center><br><br>Oops. Something's broken...<br><h1>\u25D5\uFE35\u25D5</h1></center>"));
    // The error page is set as text rather than loaded from a file, and about:blank is how the
    // view reports that.
    EXPECT_EQ(view->currentUrl(), QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Oops. Something's broken...")));
    test::savePicture(m_host.get(), QStringLiteral("advertisement-error-page"));

    const QUrl page = writePage(QStringLiteral("ExtraTools_v4/extraTools.html"),
                                QByteArrayLiteral("<html><body style=\"background:#F4F8FF\"><h1>More tools from the maker</h1>"
                                                  "<p><a href=\"app://openVornixAppOrPage\">Vornix</a> &mdash; keeps your Mac tidy.</p>"
                                                  "<p><a href=\"app://openKovalaAppOrPage\">Kovala</a> &mdash; the tools window.</p>"
                                                  "</body></html>"));
    // Changing the source alone does not tell the section; the post below does.
    m_source->setContent(content(page, {1032, 712}));
    platform::NotificationCenter::defaultCenter().post(VornixAdvertisementVC::htmlChangedNotificationName());
    // Checked before any events are processed, so the reload must start within the post itself;
    // the wait below serves the picture.
    EXPECT_EQ(view->currentUrl(), page) << "the page-changed notification reloads";
    test::processEvents(100);
    test::savePicture(m_host.get(), QStringLiteral("advertisement-page"));

    m_source->setContent(std::nullopt);
    // Called directly this time, which shows that the fall back to the error page does not depend
    // on the notification.
    m_page->loadURL();
    EXPECT_EQ(view->currentUrl(), QUrl(QStringLiteral("about:blank"))) << "the content went: the error page again";
}

// The test loads the action addresses itself, in place of clicks on the page's links.
TEST_F(AdvertisementTest, ThePagesActionsOpenTheProductOrItsPage)
{
    const QUrl page = writePage(QStringLiteral("ExtraTools_v4/extraTools.html"), "<p>tools</p>");
    m_source->setContent(content(page));
    ASSERT_TRUE(test::showAndActivate(m_host.get()));
    WebPageView *view = m_page->webView();
    // Set after the environment was handed over. The second entry is this program's own
    // identifier, there to prove that being installed is not enough for it to open.
    m_installed = {QStringLiteral("com.quillory.Vornix-PRO-Tri"), QStringLiteral("com.quillory.Purgo-Tri")};
    // Six addresses, three events: the first product is installed and opens, the second is not and
    // shows its page, the third is this program and shows its page too. The fourth names no known
    // product, and the last two lack the "AppOrPage" ending.
    for (const char *action : {"app://openVornixAppOrPage", "app://openKovalaAppOrPage", "app://openPurgoAppOrPage",
                               "app://openNothingAppOrPage", "app://openVornixApp", "app://action_x"})
        view->load(QUrl(QString::fromLatin1(action)));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("app com.quillory.Vornix-PRO-Tri"), QStringLiteral("page https://quillory.com/kovala"),
                                     QStringLiteral("page https://quillory.com/purgo")}))
        << "an installed product opens, a missing one and this very program show their page, unknown names do nothing";
    // The table holds more products than the three tried above, so a new entry must be counted
    // here too.
    EXPECT_EQ(VornixAdvertisementVC::products().size(), 6);
}

// The answers to the bottom bar are read before the window is shown, so they may not depend on the
// section having appeared.
TEST_F(AdvertisementTest, TheSectionsBarAnswersAndTheAppearingScript)
{
    EXPECT_EQ(m_page->actionTitle(), QStringLiteral("Remove"));
    EXPECT_EQ(VornixAdvertisementVC::possibleActionTitles(), QSet<QString>{QStringLiteral("Remove")});
    EXPECT_FALSE(m_page->isActionEnabled());
    EXPECT_FALSE(m_page->selectedFilesInfoIsVisible());
    EXPECT_FALSE(m_page->warningText());
    EXPECT_FALSE(m_page->scanProgressItem());
    EXPECT_EQ(m_page->bottomBarBottomAnalyticsIdentifier(), 0);
    EXPECT_EQ(m_page->htmlControllerHandler()->identifier(), QStringLiteral("extratools"));

    ASSERT_TRUE(test::showAndActivate(m_host.get()));
    // No content was set in this test, so the script must run even when the error page is showing.
    EXPECT_TRUE(m_page->webView()->evaluatedScripts().contains(VornixAdvertisementVC::viewDidAppearScript))
        << "the page hears that the section appeared";
    // Both sides must use one name, or a change posted under the manager's name would not reach
    // the section.
    EXPECT_EQ(VornixAdvertisementVC::htmlChangedNotificationName(), PromoManager::vornixAdvertisementHtmlChangedNotificationName);
}

} // namespace
} // namespace purgo
