// The offer sheet: its navigation rules, when the presenter shows it (once, with "autoShow" exactly
// "yes"), a page that does not load, and a picture of the sheet.

#include "toolkit/cocoa/SheetHost.h"
#include "screens/promotion/OfferSheet.h"
#include "screens/promotion/tests/PromotionUiSupport.h"

#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace purgo {
namespace {

// Gives each test a visible parent window, a valid page in the cache and a content source that
// starts empty. The presenter is left unset, because tests differ in the content and the parent it
// gets.
class OfferSheetTest : public test::PromotionUiFixture
{
protected:
    // The base set-up comes first, since writePage needs the cache folder it prepares. The parent
    // is shown and activated before any test runs, so a sheet has a real window to attach to.
    void SetUp() override
    {
        PromotionUiFixture::SetUp();
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(1000, 640);
        m_parent->setStyleSheet(QStringLiteral("background: #E9EEF5"));
        ASSERT_TRUE(test::showAndActivate(m_parent.get()));
        m_page = writePage(QStringLiteral("ExtraTools_offer2_v3/extraTools.html"),
                           QByteArrayLiteral("<html><body style=\"background:#FFFFFF\"><h2>Tidy up faster</h2>"
                                             "<p>Try the maker's other cleaner.</p>"
                                             "<p><a href=\"https://quillory.com/vornix\">Learn more</a> "
                                             "<a href=\"app://close\">Not now</a></p></body></html>"));
        m_source = std::make_shared<test::FixedContent>();
    }
    // The presenter's callback returns a raw pointer to the parent, so the presenter goes first.
    // Events then run while the base fixture's folders and bundle still exist.
    void TearDown() override
    {
        m_presenter.reset();
        m_parent.reset();
        test::processEvents(50);
        PromotionUiFixture::TearDown();
    }

    // Builds a new presenter each time, so the memory of an earlier showing does not reach the
    // next offer. Leaving out the page means the fixture's own page, not an offer without one.
    void offer(const QVariantMap &customData, std::optional<QUrl> page = std::nullopt)
    {
        m_source->setContent(content(page ? page : std::optional<QUrl>(m_page), {600, 330}, customData));
        QWidget *parent = m_parent.get();
        m_presenter = std::make_shared<SelectionPresenterImp>(m_source, QStringLiteral("Offer2"), [parent] { return parent; });
    }

    [[nodiscard]] QWidget *topSheet() const { return tq_topSheet(m_parent.get()); }

    std::unique_ptr<QWidget> m_parent;
    QUrl m_page;
    std::shared_ptr<test::FixedContent> m_source;
    std::shared_ptr<SelectionPresenterImp> m_presenter;
};

// The decision depends only on the address and the cache folder, so this runs as a plain test
// without the window fixture.
TEST(OfferNavigationTest, EveryKindOfAddressTheSheetMeets)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    // The files are real because the rules look at the disk: a missing page and a link's target
    // both change the answer.
    test::writeFile(cache + QStringLiteral("/ExtraTools_offer1_v2/extraTools.html"), "<p>page</p>");
    // The folder's path begins with the same characters as the cache folder's path, so a plain
    // comparison of prefixes would wrongly let this page in.
    test::writeFile(dir.filePath(QStringLiteral("cache-other/page.html")), "<p>elsewhere</p>");
    test::writeFile(dir.filePath(QStringLiteral("outside.html")), "<p>outside</p>");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside.html")), cache + QStringLiteral("/link.html")));
    const QString inside = QUrl::fromLocalFile(cache + QStringLiteral("/ExtraTools_offer1_v2/extraTools.html")).toString();
    struct Row
    {
        const char *what;
        QString url;
        OfferNavigationDecision decision;
    };
    using D = OfferNavigationDecision;
    const Row rows[] = {
        {"no address", QString(), D::none},
        {"a page of the cache", inside, D::use},
        {"a page outside the cache", QUrl::fromLocalFile(dir.filePath(QStringLiteral("outside.html"))).toString(), D::ignore},
        {"a sibling folder that starts alike", QUrl::fromLocalFile(dir.filePath(QStringLiteral("cache-other/page.html"))).toString(), D::ignore},
        {"up and out with ..", QStringLiteral("file://") + cache + QStringLiteral("/../outside.html"), D::ignore},
        {"a link in the cache that leads out", QUrl::fromLocalFile(cache + QStringLiteral("/link.html")).toString(), D::ignore},
        {"a missing page of the cache", QUrl::fromLocalFile(cache + QStringLiteral("/missing.html")).toString(), D::ignore},
        {"close", QStringLiteral("app://close"), D::endSheet},
        {"close without events", QStringLiteral("app://close_no_events"), D::endSheet},
        {"close with more after it", QStringLiteral("app://close?x=1"), D::ignore},
        {"an action", QStringLiteral("app://action_x"), D::ignore},
        {"another app command", QStringLiteral("app://launchApp?bundleId=com.x"), D::ignore},
        {"https to the browser", QStringLiteral("https://quillory.com/vornix?a=1"), D::openInBrowser},
        {"http to the browser", QStringLiteral("http://quillory.com/vornix"), D::openInBrowser},
        {"another scheme", QStringLiteral("ftp://quillory.com/file"), D::ignore},
        {"a script address", QStringLiteral("javascript:alert(1)"), D::ignore},
        {"a mail address", QStringLiteral("mailto:a@b.c"), D::ignore},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(decideOfferNavigation(row.url, cache), row.decision);
    }
    // The very address accepted in the table is refused here, so an unknown cache folder closes
    // the way for local pages instead of opening it for all of them.
    EXPECT_EQ(decideOfferNavigation(inside, QString()), D::ignore) << "without a cache folder no page loads";
}

TEST_F(OfferSheetTest, TheSheetShowsOnceAndOnlyForAutoShowExactlyYes)
{
    // Upper case, a trailing space, a "true-like" number and a null string: the comparison neither
    // folds case, nor trims, nor converts.
    for (const QString &value : {QStringLiteral("Yes"), QStringLiteral("yes "), QStringLiteral("1"), QString()}) {
        SCOPED_TRACE(value.toStdString());
        offer({{QStringLiteral("autoShow"), value}});
        m_presenter->present();
        EXPECT_FALSE(m_presenter->presented());
        EXPECT_EQ(topSheet(), nullptr);
    }
    // The presenter from the last round is kept; only its source loses its content, so this covers
    // the state before any description has arrived.
    m_source->setContent(std::nullopt);
    m_presenter->present();
    EXPECT_FALSE(m_presenter->presented()) << "no description yet";

    offer({{QStringLiteral("autoShow"), QStringLiteral("yes")}});
    m_presenter->present();
    ASSERT_TRUE(m_presenter->presented());
    // The sheet may attach after present returns, so the test waits for it, although presented()
    // is already true.
    ASSERT_TRUE(test::waitFor([&] { return topSheet() == m_presenter->windowController()->window(); }));
    EXPECT_EQ(m_presenter->windowController()->identifier(), QStringLiteral("Offer2"));
    EXPECT_EQ(m_presenter->windowController()->window()->size(), QSize(600, 330));
    test::processEvents(600);
    test::savePictureWithSheet(m_parent.get(), m_presenter->windowController()->window(), QStringLiteral("offer-sheet"));

    SelectionManagerWindowController *sheet = m_presenter->windowController();
    m_presenter->present();
    // The same controller address shows that the second call neither replaced the sheet nor built
    // another one.
    EXPECT_EQ(m_presenter->windowController(), sheet) << "a second call shows nothing more";

    QList<QUrl> opened;
    // Catches web links in the list, so loading one starts no real browser.
    sheet->openURL = [&](const QUrl &url) { opened.append(url); };
    sheet->webView()->load(QUrl(QStringLiteral("https://quillory.com/vornix")));
    // The decision for an unknown app command is to ignore it, so it must neither reach openURL
    // nor close the sheet: the list keeps its single web address.
    sheet->webView()->load(QUrl(QStringLiteral("app://action_buy")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://quillory.com/vornix"))});
    EXPECT_EQ(topSheet(), sheet->window()) << "a web link leaves the sheet open";
    sheet->webView()->load(QUrl(QStringLiteral("app://close")));
    EXPECT_TRUE(test::waitFor([&] { return topSheet() == nullptr; }));
}

TEST_F(OfferSheetTest, WithoutAParentWindowNothingShowsAndALaterCallMay)
{
    // The callback captures this variable by reference, so assigning it later gives the same
    // presenter a parent. That is also why the test does not use offer(), which ties the presenter
    // to the fixture's window.
    QWidget *parent = nullptr;
    m_source->setContent(content(m_page, {600, 330}, {{QStringLiteral("autoShow"), QStringLiteral("yes")}}));
    m_presenter = std::make_shared<SelectionPresenterImp>(m_source, QStringLiteral("Offer3"), [&parent] { return parent; });
    m_presenter->present();
    EXPECT_FALSE(m_presenter->presented());
    parent = m_parent.get();
    // The attempt without a parent must not count as the one showing allowed.
    m_presenter->present();
    EXPECT_TRUE(m_presenter->presented());
}

TEST_F(OfferSheetTest, APageThatDoesNotLoadShowsNoSheetThatCouldNotClose)
{
    // A first page that cannot be shown: no sheet at all, and a later call may try again.
    const QUrl missing = QUrl::fromLocalFile(cacheFolder() + QStringLiteral("/ExtraTools_offer2_v3/missing.html"));
    offer({{QStringLiteral("autoShow"), QStringLiteral("yes")}}, missing);
    m_presenter->present();
    EXPECT_FALSE(m_presenter->presented());
    EXPECT_EQ(topSheet(), nullptr);
    // Writes the file at the very address that failed before. The presenter and its content stay
    // the same, so success here means the failure was not remembered.
    static_cast<void>(writePage(QStringLiteral("ExtraTools_offer2_v3/missing.html"), "<p>arrived</p>"));
    m_presenter->present();
    EXPECT_TRUE(m_presenter->presented());
    ASSERT_TRUE(test::waitFor([&] { return topSheet() == m_presenter->windowController()->window(); }));

    // A link to a page that is gone keeps the sheet on its page, closable.
    WebPageView *view = m_presenter->windowController()->webView();
    view->load(QUrl::fromLocalFile(cacheFolder() + QStringLiteral("/ExtraTools_offer2_v3/gone.html")));
    // By now "missing" names the page that arrived and is on show. The failed load leaves it as
    // the current address.
    EXPECT_EQ(view->currentUrl(), missing);
    view->load(QUrl(QStringLiteral("app://close_no_events")));
    EXPECT_TRUE(test::waitFor([&] { return topSheet() == nullptr; }));
}

TEST_F(OfferSheetTest, TheOffersDownloaderSettings)
{
    const HTMLDownloaderInitData data =
        SelectionPresenterImp::downloaderSettings(QUrl(QStringLiteral("https://download.quillory.com/purgo/settings/show.xml")),
                                                  QStringLiteral("Offer1"));
    // The offer's name is put into lower case and becomes part of both the key prefix and the
    // folder prefix, which keeps the stored data of different offers apart. With version 2
    // appended, the folder for "Offer1" becomes "ExtraTools_offer1_v2".
    EXPECT_EQ(data.keysPrefix(), QStringLiteral("PROMO_MANAGER:kovalaoffer1:"));
    EXPECT_EQ(data.endOfInitNotificationName(), QStringLiteral("SelectionPresenterImp.endOfInitNotificationName"));
    EXPECT_EQ(data.htmlChangedNotificationName(), QStringLiteral("SelectionPresenterImp.htmlChangedNotificationName"));
    EXPECT_EQ(data.embeddedFileName(), QStringLiteral("news.html"));
    EXPECT_EQ(data.width().embeddedIntValue(), 760);
    EXPECT_EQ(data.height().embeddedIntValue(), 361);
    EXPECT_EQ(data.secondsBetweenUpdate(), 1);
    EXPECT_EQ(data.xmlRootTag(), QStringLiteral("extra_tools"));
    EXPECT_EQ(data.fileNameToLoad(), QStringLiteral("extraTools.html"));
    EXPECT_EQ(data.htmlFolderPrefix(), QStringLiteral("ExtraTools_offer1_v"));
    EXPECT_EQ(data.cacheFolderPath(), cacheFolder());
    EXPECT_EQ(data.customData().xmlTag(), QStringLiteral("data"));
}

} // namespace
} // namespace purgo
