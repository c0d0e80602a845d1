// Opening the main application from the helper: the notification and the launch arguments by
// running state, section and grouping; where the bundle is looked for; the not-found alert.
#include "foundation/links/PGLink.h"
#include "screens/helper/ui/PGLauncher.h"
#include "screens/helper/ui/tests/HelperUiTestSupport.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"

#include <QtWidgets/QPushButton>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

namespace purgo::helper::test {
namespace {

// Exercises PGLauncher against the fixture's recorded desktop: a test sets whether a copy runs,
// which bundles exist and what is registered, calls the launcher, and then reads the posts,
// launches and opened URLs that came out. m_main is where the main application is expected in the
// fixture's folder tree.
class PGLauncherTest : public UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_main = m_root + QStringLiteral("/Applications/Purgo.app");
    }
    QString m_main;
};

// A section travels two ways at once: as launch arguments, and as a posted notification if a copy
// is running. A running copy gets a post even with no section, then with an empty map. Grouping
// asked without a section is dropped from both.
TEST_F(PGLauncherTest, TheDecisionTable)
{
    using Section = std::optional<quint64>;
    struct Row
    {
        const char *what;
        bool running;
        Section section;
        bool grouping;
        // No value and an empty map differ here: the first expects no post, the second expects one
        // post that carries nothing.
        std::optional<QVariantMap> post; // none: nothing posted
        QStringList arguments;
    };
    const QVariantMap three{{QStringLiteral("customSelection"), QStringLiteral("initialSection:3")}};
    // Section 0 is a real section, not "none": it gives "initialSection:0". Grouping adds a second
    // entry to the map and a second argument to the launch.
    const QVariantMap zeroGrouped{{QStringLiteral("customSelection"), QStringLiteral("initialSection:0")},
                                  {QStringLiteral("useUnusedGrouping"), QStringLiteral("useUnusedGrouping")}};
    const Row rows[] = {
        {"running, section 3", true, 3, false, three, {QStringLiteral("initialSection:3")}},
        {"running, section 0 grouped", true, 0, true, zeroGrouped, {QStringLiteral("initialSection:0"), QStringLiteral("useUnusedGrouping")}},
        {"running, no section", true, std::nullopt, false, QVariantMap(), {}},
        {"running, no section, grouping asked", true, std::nullopt, true, QVariantMap(), {}},
        {"not running, section 0 grouped", false, 0, true, std::nullopt, {QStringLiteral("initialSection:0"), QStringLiteral("useUnusedGrouping")}},
        {"not running, section 3", false, 3, false, std::nullopt, {QStringLiteral("initialSection:3")}},
        {"not running, no section, grouping asked", false, std::nullopt, true, std::nullopt, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one desktop, so the records are emptied first; otherwise the counts of
        // one would include the posts and launches of the last.
        m_desktop->posts.clear();
        m_desktop->launches.clear();
        m_desktop->running = row.running ? std::optional(MainAppEnvironment::RunningApp{m_main}) : std::nullopt;
        EXPECT_TRUE(PGLauncher::launchMainApp(row.section, row.grouping));
        if (row.post) {
            ASSERT_EQ(m_desktop->posts.size(), 1);
            EXPECT_EQ(m_desktop->posts.constFirst(), *row.post);
        } else {
            EXPECT_TRUE(m_desktop->posts.isEmpty());
        }
        // Exactly one launch in every row, also when a copy is already running: the post does not
        // replace it.
        ASSERT_EQ(m_desktop->launches.size(), 1);
        EXPECT_EQ(m_desktop->launches.constFirst().url, QUrl::fromLocalFile(m_main));
        EXPECT_EQ(m_desktop->launches.constFirst().arguments, row.arguments);
    }
}

// Looks the bundle up by its place relative to the helper and by the registry, then with a running
// copy that has no bundle path.
TEST_F(PGLauncherTest, WhereTheMainApplicationIsFound)
{
    const QString registered = m_root + QStringLiteral("/Applications/Other/Purgo.app");
    struct Row
    {
        const char *what;
        // Called just before the row is checked, not when the table is built. The rows work on the
        // same desktop and nothing resets it between them, so each starts from what the earlier
        // ones left and their order counts.
        std::function<void()> arrange;
        std::optional<QUrl> expected;
    };
    const Row rows[] = {
        {"four folders above the helper", [] {}, QUrl::fromLocalFile(m_main)},
        {"a copied-out helper uses the registry", [&] {
             m_desktop->ownBundle = m_root + QStringLiteral("/Users/ann/Desktop/PurgoHelper.app");
             m_desktop->registered = registered;
             // The registered path counts only if something exists there: this row lists it and
             // gets it back, the next has the same registration with an empty list and gets
             // nothing.
             m_desktop->existing = {registered};
         }, QUrl::fromLocalFile(registered)},
        {"a registry path where nothing is", [&] {
             m_desktop->ownBundle = m_root + QStringLiteral("/Users/ann/Desktop/PurgoHelper.app");
             m_desktop->registered = registered;
             m_desktop->existing = {};
         }, std::nullopt},
        {"a bundle above of another identifier", [&] {
             m_desktop->bundles.insert(m_main, platform::Bundle::atPath(makeBundle(m_main, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.other")}})));
             m_desktop->registered.reset();
         }, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.arrange();
        EXPECT_EQ(PGLauncher::mainAppURL(std::nullopt), row.expected);
    }
    // A running copy without a bundle gives nothing, without looking elsewhere.
    m_desktop->registered = registered;
    // The registry would now give a usable answer, so an empty result below shows that it was not
    // asked.
    m_desktop->existing = {registered};
    EXPECT_EQ(PGLauncher::mainAppURL(MainAppEnvironment::RunningApp{QString()}), std::nullopt);
    m_desktop->running = MainAppEnvironment::RunningApp{QString()};
    // Posting does not depend on finding the bundle: the launch fails and reports false, but
    // section 3 has already been sent.
    EXPECT_FALSE(PGLauncher::launchMainApp(3, false));
    EXPECT_EQ(m_desktop->posts.size(), 1) << "the section is still posted to the running copy";
    EXPECT_TRUE(m_desktop->launches.isEmpty());
}

// Goes through the alert once per button, with Cancel first, on the same window. The opened URLs
// are emptied at the start of a pass, so each button is judged by its own effect.
TEST_F(PGLauncherTest, TheNotFoundAlertOffersTheDownloadPage)
{
    // The alert is a sheet and needs a window to hang on; without one the result is null and there
    // is nothing to click.
    EXPECT_EQ(PGLauncher::showMainAppNotFoundAlert(nullptr), nullptr) << "nothing without a window";
    QWidget window;
    window.resize(400, 300);
    window.show();
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download ? "Download & Install" : "Cancel");
        m_desktop->openedURLs.clear();
        const SystemAlertPtr alert = PGLauncher::showMainAppNotFoundAlert(&window);
        ASSERT_TRUE(alert);
        settle();
        EXPECT_EQ(alert->messageText(), QStringLiteral("Purgo Helper can not launch the missing application Purgo & Rudivavevor"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Please download and reinstall Purgo & Rudivavevor to launch it."));
        ASSERT_EQ(alert->buttons().size(), 2);
        // In a Qt button a single "&" marks a shortcut letter and "&&" draws one "&", so the
        // doubled form is what the user reads as "Download & Install".
        EXPECT_EQ(alert->buttons()[0]->text(), QStringLiteral("Download && Install")) << "shown as it stands, no shortcut";
        EXPECT_EQ(alert->buttons()[1]->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(alert->showsSuppressionButton());
        if (!download) {
            grab(alert.get(), QStringLiteral("not-found-alert"));
            alert->buttons()[1]->click();
            advance(200); // a hosted sheet ends a tenth of a second after its stage left
            EXPECT_TRUE(m_desktop->openedURLs.isEmpty());
            continue;
        }
        alert->buttons()[0]->click();
        // The URL is checked after the sheet has had time to end, as in the Cancel pass.
        advance(200);
        ASSERT_EQ(m_desktop->openedURLs.size(), 1);
        const QUrl page = m_desktop->openedURLs.constFirst();
        // The expected address is read from the link table, not written out here, so changing the
        // page there needs no change in this test.
        const auto configured = PGLinkItem::info(PGLink::downloadPage);
        ASSERT_TRUE(configured.url);
        EXPECT_EQ(page, *configured.url);
        // Only the presence of the query item is checked, not its value.
        EXPECT_TRUE(QUrlQuery(page).hasQueryItem(QStringLiteral("utm_source"))) << page.toString().toStdString();
    }
}

} // namespace
} // namespace purgo::helper::test
