// The rating sheets: the presenter's rules, both window controllers, the page bridge's answers,
// Escape, the fallback page, the application's factory and pictures of the sheet.

#include "toolkit/cocoa/SheetHost.h"
#include "screens/promotion/rating/RateInApplication.h"
#include "screens/promotion/rating/RateWindows.h"
#include "screens/promotion/tests/PromotionUiSupport.h"

#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/WebPageView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "platform/UserDefaults.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/PromoSettings.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QMutex>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace purgo {
namespace {

// Stands in for a loader with downloaded pages and gives fixed answers: active, 520 by 300, no
// script. The path is handed out unchecked, so a test can pass one that names no file, or no path
// at all, and leave it to the presenter to notice.
class PageLoader final : public RateUniversalHTMLLoader
{
public:
    PageLoader(QString type, std::optional<QString> html) : m_type(std::move(type)), m_html(std::move(html)) {}
    std::optional<QString> pathToHTML() override { return m_html; }
    QSizeF htmlSize() override { return {520, 300}; }
    std::optional<QString> pathToJS() override { return std::nullopt; }
    QString typeIdentifier() const override { return m_type; }
    void setTypeIdentifier(const QString &type) override { m_type = type; }
    bool isActive() override { return true; }

private:
    QString m_type;
    std::optional<QString> m_html;
};

// Notes what it hears as "type action": a loader of type "in" with action_in_like becomes "in
// action_in_like". One string comparison thus checks both the loader handed over and the action.
class RecordingListener final : public RateHTMLPresenterListener
{
public:
    void handlePageAction(const QString &action, const RateUniversalHTMLLoaderPtr &loader) override
    {
        heard.append(loader->typeIdentifier() + QLatin1Char(' ') + action);
    }
    QStringList heard;
};

// Qt's message handler is a plain function and can't capture a test's own list, so the texts go
// into this static one. It outlives the single test, so a test has to clear it before recording.
QStringList &messages()
{
    static QStringList all;
    return all;
}

// While installed it takes the place of the handler before it: messages are collected and not
// printed, and their type and context are dropped.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages().append(text);
}

// Runs each test for both window controllers: the parameter true picks the modern dialogue, false
// the legacy one. That choice, the sheet delay and the dialogue itself are static in the presenter
// and outlive a test, so whatever SetUp changes there TearDown has to put back.
class RateWindowsTest : public test::PromotionUiFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PromotionUiFixture::SetUp();
        RateHTMLPresenterImp::setUsesModernDialogueForTesting(GetParam());
        // Shortens the wait before a sheet appears from the 1000 that TearDown restores. The sheet
        // still comes later than the return of present(), so the tests wait for it with waitFor.
        RateHTMLPresenterImp::setSheetDelayForTesting(10);
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(900, 620);
        m_parent->setStyleSheet(QStringLiteral("background: #E9EEF5"));
        ASSERT_TRUE(test::showAndActivate(m_parent.get()));
        m_page = writePage(QStringLiteral("Rate_in/rate.html"),
                           QByteArrayLiteral("<html><body style=\"background:#FFFFFF\"><h2>Do you like Purgo?</h2>"
                                             "<p><a href=\"app://action_in_like\">Yes</a> "
                                             "<a href=\"app://action_in_dislike\">No</a></p></body></html>"))
                     .toLocalFile();
        m_presenter = std::make_shared<RateHTMLPresenterImp>();
        // The member is what keeps the listener alive: the presenter's list doesn't own its
        // entries, so a listener held by nobody else would be gone by the next answer.
        m_listener = std::make_shared<RecordingListener>();
        m_presenter->listeners().addListener(m_listener);
    }
    void TearDown() override
    {
        // Dismissing comes first and events are run, so that the sheet has left the parent before
        // the parent is destroyed below.
        m_presenter->dismiss();
        test::processEvents(50);
        // The shared dialogue stays for the next test, so it must let go of this test's loader,
        // whose page lies in this test's own folder.
        RateHTMLPresenterImp::dialogue().setLoader({});
        m_parent.reset();
        RateHTMLPresenterImp::setUsesModernDialogueForTesting(std::nullopt);
        RateHTMLPresenterImp::setSheetDelayForTesting(1000);
        PromotionUiFixture::TearDown();
    }

    // Asks for the shared dialogue anew at each call, so the answer still holds after the dialogue
    // has been released and another one made.
    [[nodiscard]] bool sheetIsOnParent() const
    {
        return tq_topSheet(m_parent.get()) == RateHTMLPresenterImp::dialogue().dialogueWindow();
    }

    std::unique_ptr<QWidget> m_parent;
    QString m_page;
    std::shared_ptr<RateHTMLPresenterImp> m_presenter;
    std::shared_ptr<RecordingListener> m_listener;
};

// Covers both ways a page can be missing, a path to no file and no path at all. Each has its own
// log text with the loader's type in it, and neither leaves the presenter busy.
TEST_P(RateWindowsTest, AMissingPageIsLoggedAndRefused)
{
    const auto missing = std::make_shared<PageLoader>(QStringLiteral("in"), m_dir.filePath(QStringLiteral("gone/rate.html")));
    const auto none = std::make_shared<PageLoader>(QStringLiteral("cm"), std::nullopt);
    messages().clear();
    // The recorder is in place just for the two refused calls and is taken out before the
    // expectations, so their own output goes the usual way.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    EXPECT_FALSE(m_presenter->present(missing, m_parent.get()));
    EXPECT_FALSE(m_presenter->present(none, m_parent.get()));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages().contains(QStringLiteral("App tried to present html for in, but file at path \"")
                                    + m_dir.filePath(QStringLiteral("gone/rate.html")) + QStringLiteral("\" does not exist")))
        << messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages().contains(QStringLiteral("App tried to present html for cm, but file not found")));
    EXPECT_FALSE(m_presenter->isPresented());

    // This presenter has never been given a parent, and the page does exist, so the missing parent
    // is the one reason left for the refusal.
    RateHTMLPresenterImp fresh;
    EXPECT_FALSE(fresh.present(std::make_shared<PageLoader>(QStringLiteral("in"), m_page), nullptr))
        << "no parent given, none before and no main window";
}

TEST_P(RateWindowsTest, OneSheetAtATimeOnTheParentWithTheLoadersSize)
{
    const auto loader = std::make_shared<PageLoader>(QStringLiteral("in"), m_page);
    ASSERT_TRUE(m_presenter->present(loader, m_parent.get()));
    // No events have run since the first call, so the sheet need not be up yet: the presenter
    // counts as taken from the moment present() succeeds.
    EXPECT_FALSE(m_presenter->present(loader, m_parent.get())) << "a second one while the first is up";
    ASSERT_TRUE(test::waitFor([&] { return sheetIsOnParent(); }));
    RateDialogueBase &dialogue = RateHTMLPresenterImp::dialogue();
    EXPECT_EQ(dialogue.dialogueWindow()->size(), QSize(520, 300));
    EXPECT_TRUE(dialogue.isLoaded());
    EXPECT_EQ(dialogue.webView()->currentUrl(), QUrl::fromLocalFile(m_page));
    test::processEvents(600);
    // The two runs save under different names, so the legacy picture doesn't overwrite the modern
    // one.
    test::savePictureWithSheet(m_parent.get(), dialogue.dialogueWindow(),
                               GetParam() ? QStringLiteral("rating-sheet-page") : QStringLiteral("rating-sheet-page-legacy"));

    m_presenter->dismiss();
    // The presenter is free at once, while the sheet leaves the parent later; that is why the next
    // check waits.
    EXPECT_FALSE(m_presenter->isPresented());
    ASSERT_TRUE(test::waitFor([&] { return !sheetIsOnParent(); }));
    EXPECT_EQ(m_presenter->sheetParent(), m_parent.get()) << "dismiss keeps the parent";
    // Works because the parent was kept by the dismissal: with a null parent the presenter falls
    // back on that one.
    ASSERT_TRUE(m_presenter->present(std::make_shared<PageLoader>(QStringLiteral("rt"), m_page), nullptr));
    EXPECT_TRUE(test::waitFor([&] { return sheetIsOnParent(); })) << "no parent given: the previous one";
}

TEST_P(RateWindowsTest, SheetsShownAgainAndAgainKeepOnePageAndTheSharedDialogueCanBeReleased)
{
    // Goes through all widgets of the application and not through the parent's children, so a page
    // left behind hidden or without a parent is counted too.
    const auto livePages = [] {
        int count = 0;
        for (QWidget *widget : QApplication::allWidgets())
            count += qobject_cast<WebPageView *>(widget) ? 1 : 0;
        return count;
    };
    const auto loader = std::make_shared<PageLoader>(QStringLiteral("in"), m_page);
    // Round 0 sets the baseline after its own dismissal and then compares it with itself; the 19
    // rounds after it are the real check that no page is added.
    int pagesAfterFirst = -1;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(m_presenter->present(loader, m_parent.get()));
        ASSERT_TRUE(test::waitFor([&] { return sheetIsOnParent(); }));
        m_presenter->dismiss();
        ASSERT_TRUE(test::waitFor([&] { return !sheetIsOnParent(); }));
        // Lets work posted by the dismissal run before the pages are counted.
        test::processEvents(10);
        if (round == 0)
            pagesAfterFirst = livePages();
        EXPECT_EQ(livePages(), pagesAfterFirst) << "every sheet shows the shared dialogue's page";
    }

    // What the application object's destruction does: the dialogue, its window and its page go.
    RateDialogueBase &dialogue = RateHTMLPresenterImp::dialogue();
    // These pointers turn null when their objects are destroyed, which is how the release is
    // observed. The plain reference above dangles after the release and must not be used again.
    const QPointer<QWidget> window(dialogue.dialogueWindow());
    const QPointer<WebPageView> page(dialogue.webView());
    const QPointer<RateDialogueBase> controller(&dialogue);
    ASSERT_TRUE(window && page);
    const int pagesBefore = livePages();
    RateHTMLPresenterImp::releaseSharedDialogues();
    EXPECT_FALSE(controller);
    EXPECT_FALSE(window);
    EXPECT_FALSE(page);
    EXPECT_LT(livePages(), pagesBefore);

    ASSERT_TRUE(m_presenter->present(loader, m_parent.get())) << "the next use makes a new dialogue";
    EXPECT_TRUE(test::waitFor([&] { return sheetIsOnParent(); }));
    EXPECT_NE(RateHTMLPresenterImp::dialogue().webView(), nullptr);
}

// Loading an address from code takes the place of a click on the page's link.
TEST_P(RateWindowsTest, ThePagesActionsReachTheListenersThroughTheBridge)
{
    const auto loader = std::make_shared<PageLoader>(QStringLiteral("in"), m_page);
    ASSERT_TRUE(m_presenter->present(loader, m_parent.get()));
    ASSERT_TRUE(test::waitFor([&] { return sheetIsOnParent(); }));
    WebPageView *view = RateHTMLPresenterImp::dialogue().webView();
    view->load(QUrl(QStringLiteral("app://action_in_like")));
    view->load(QUrl(QStringLiteral("app://close")));
    EXPECT_EQ(m_listener->heard, QStringList{QStringLiteral("in action_in_like")});
    EXPECT_EQ(view->currentUrl(), QUrl::fromLocalFile(m_page)) << "an app address never loads";

    // A listener that went away is dropped on the next answer.
    m_presenter->listeners().removeListener(m_listener);
    // Not const, because reset() below drops the last owner and leaves a dead entry in the
    // presenter's list.
    auto gone = std::make_shared<RecordingListener>();
    m_presenter->listeners().addListener(gone);
    gone.reset();
    view->load(QUrl(QStringLiteral("app://action_in_dislike")));
    // The other listener was removed before, so the dead entry was the only one; the answer just
    // sent found it expired and took it out, leaving 0.
    EXPECT_EQ(m_presenter->listeners().entryCount(), 0);
}

TEST_P(RateWindowsTest, EscapeFreesThePresenterAlsoOnTheFallbackPage)
{
    const auto loader = std::make_shared<PageLoader>(QStringLiteral("in"), m_page);
    ASSERT_TRUE(m_presenter->present(loader, m_parent.get()));
    ASSERT_TRUE(test::waitFor([&] { return sheetIsOnParent(); }));
    RateDialogueBase &dialogue = RateHTMLPresenterImp::dialogue();
    // The loader goes: the window shows the fallback page, which has no close action.
    dialogue.setLoader({});
    // The fallback is markup set directly and not a file, so the view reports about:blank as its
    // address.
    EXPECT_EQ(dialogue.webView()->currentUrl(), QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(dialogue.webView()->toPlainText().contains(QStringLiteral("Oops. Something broken...")));
    // Pins the markup to 58 bytes in UTF-8, so a change to the fallback text shows up here.
    EXPECT_EQ(RateDialogue::fallbackPageHtml.toUtf8().size(), 58);
    test::processEvents(600);
    test::savePictureWithSheet(m_parent.get(), dialogue.dialogueWindow(),
                               GetParam() ? QStringLiteral("rating-sheet-fallback") : QStringLiteral("rating-sheet-fallback-legacy"));

    // Sent straight to the dialogue's window, so the test doesn't depend on which widget has the
    // keyboard focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialogue.dialogueWindow(), &escape);
    EXPECT_FALSE(m_presenter->isPresented());
    EXPECT_TRUE(test::waitFor([&] { return !sheetIsOnParent(); }));
    EXPECT_TRUE(m_presenter->present(loader, m_parent.get())) << "rating is not blocked afterwards";
}

// Bool() yields false and then true, and the function turns them into name endings, as in
// BothWindows/RateWindowsTest.AMissingPageIsLoggedAndRefused/Legacy.
INSTANTIATE_TEST_SUITE_P(BothWindows, RateWindowsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Modern" : "Legacy"; });

// Needs no parent window or presenter, so it uses the plain fixture and runs once, not once per
// window kind.
class RateFactoryTest : public test::PromotionUiFixture
{
};

TEST_F(RateFactoryTest, TheApplicationsAnswersAndTheFourLoaderAddresses)
{
    RateManagerFactoryImp factory;
    EXPECT_EQ(factory.initialWindowIdentifier(), WindowIdentifier::likeDislike);
    EXPECT_EQ(factory.windowIdentifiers(), allWindowIdentifiers());
    // The factory hands out interfaces; the casts check which concrete class is behind them.
    EXPECT_TRUE(std::dynamic_pointer_cast<RateDataDecompressorImp>(factory.dataDecompressor()));
    EXPECT_EQ(factory.analyticsDirectory(),
              QUrl::fromLocalFile(m_home + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri/Usage")));
    EXPECT_TRUE(std::dynamic_pointer_cast<RateHTMLPresenterImp>(factory.makePresenter()));

    // Type and edition make up the file name: "rt_four" with "pro" gives rt_four-pro-info.xml.
    QStringList addresses;
    for (const QString &type : {QStringLiteral("in"), QStringLiteral("cm"), QStringLiteral("rt"), QStringLiteral("rt_four")})
        addresses.append(RateManagerFactoryImp::infoFileUrl(type, QStringLiteral("pro"))->toString());
    EXPECT_EQ(addresses, (QStringList{QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/rate/in-pro-info.xml"),
                                      QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/rate/cm-pro-info.xml"),
                                      QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/rate/rt-pro-info.xml"),
                                      QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/rate/rt_four-pro-info.xml")}));
    // The loaders themselves, their downloads aimed at a closed local port.
    platform::UserDefaults::standard()->set(QStringLiteral("KEY_AuthServerAddress"), QStringLiteral("https://127.0.0.1:9"));
    for (const QString &type : {QStringLiteral("in"), QStringLiteral("rt_four")}) {
        const auto loader = std::dynamic_pointer_cast<RateUniversalHTMLLoaderImp>(factory.makeLoader(type, QStringLiteral("pro")));
        ASSERT_TRUE(loader);
        EXPECT_EQ(loader->typeIdentifier(), type);
        EXPECT_EQ(loader->fullId(), type + QStringLiteral("-pro"));
        const auto downloader = std::dynamic_pointer_cast<HTMLDownloader>(loader->downloader());
        ASSERT_TRUE(downloader);
        // Waiting here keeps a running check from outliving the test's folders and settings.
        EXPECT_TRUE(downloader->waitForChecks(20000)) << "its first check ends before the test";
    }
    // The local address has to go before the next check, which expects the usual host again, now
    // with "beta" in the path.
    platform::UserDefaults::standard()->remove(QStringLiteral("KEY_AuthServerAddress"));
    platform::UserDefaults::standard()->set(PromoModeManager::TestModeKey, true);
    EXPECT_EQ(RateManagerFactoryImp::infoFileUrl(QStringLiteral("in"), QStringLiteral("pro"))->toString(),
              QStringLiteral("https://download.quillory.com/beta/pro-support/v3/purgo/rate/in-pro-info.xml"))
        << "the settings are rebuilt at each loader: the test mode's address";
}

TEST_F(RateFactoryTest, TheTwoRatingButtonsStyles)
{
    RateMeButton rate;
    RateFeedbackCustomButton feedback;
    EXPECT_EQ(rate.styleModifier(), CustomButtonStyleModifierImp::indents20());
    EXPECT_EQ(feedback.styleModifier(), CustomButtonStyleModifierImp::rateFeedbackStyle());
}

} // namespace
} // namespace purgo
