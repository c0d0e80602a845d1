// The updates screen's details pane: what it shows of the focused update (versions, size, date,
// place, source, release notes as written) and its uninstall link by what the applications list
// knows of the application.
#include "engine/apps-list/AppsList.h"
#include "screens/updates/screen/UpdaterAppDetailsViewController.h"

#include "engine/removal-review/tests/ReviewTestSupport.h"
#include "engine/updates-core/ApplicationUpdate.h"

#include "toolkit/cocoa/Unsmoothable.h"
#include "platform/SystemRoot.h"

#include <QtCore/QLocale>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Writes each request as one string, the path and then "full" or "binary", so a single comparison
// covers the path, the scope and the number of calls.
class RecordingUninstaller final : public UpdaterAppUnistallPerformer
{
public:
    void onUpdaterUninstallAppAt(const QString &appPath, bool fullUninstall) override
    {
        calls.append(QStringLiteral("%1 %2").arg(appPath, fullUninstall ? QStringLiteral("full") : QStringLiteral("binary")));
    }
    QStringList calls;
};

class UpdaterDetailsPaneTest : public ReviewFixture
{
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        // Made after the fixture's own set-up and placed in a shown window of a known size,
        // because whether the uninstall title is cut depends on the width the pane gets.
        m_pane = UpdaterAppDetailsViewController::make();
        m_pane->setUninstallPerformer(m_uninstaller);
        m_window.resize(640, 720);
        m_pane->view()->setParent(&m_window);
        m_pane->view()->setGeometry(0, 0, 640, 720);
        m_window.show();
    }
    void TearDown() override
    {
        // The pane goes before the fixture is torn down, as it asks the fixture's applications
        // list what it knows.
        m_pane.reset();
        ReviewFixture::TearDown();
    }

    // Builds an update from the values a test cares about. The path argument replaces any path in
    // the values, while the bundle id and the versions are filled in only where empty, so a
    // caller's own win. The name is set after the update is made and stays "Tool" until a test
    // changes it.
    std::shared_ptr<ApplicationUpdate> updateAt(const QString &path, ApplicationUpdateValues values = {})
    {
        values.path = path;
        if (values.bundleID.isEmpty())
            values.bundleID = QStringLiteral("com.example.pane");
        if (values.currentVersion.isEmpty())
            values.currentVersion = QStringLiteral("1.0");
        if (values.updateVersion.isEmpty())
            values.updateVersion = QStringLiteral("2.0");
        auto made = ApplicationUpdate::make(std::move(values));
        made->setName(QStringLiteral("Tool"));
        return made;
    }
    /// An application of the list whose executables group holds `bundles` copies of it; the
    /// first bundle's path.
    QString listedApplication(int bundles)
    {
        // Each call adds an application under the same bundle id, so a test that calls this more
        // than once has to empty the list in between.
        const AppsContainerPtr app = addApp(QStringLiteral("com.example.tool"), {});
        QString first;
        for (int i = 0; i < bundles; ++i) {
            // m_copies runs on across the calls of a test, which keeps the paths apart: a first
            // call for one bundle takes Copy0, and a second call for two takes Copy1 and Copy2 and
            // returns the path of Copy1.
            const auto bundle = bundleDependency(QStringLiteral("Apps/Copy%1/Tool.app").arg(m_copies++), QStringLiteral("com.example.tool"),
                                                 QStringLiteral("1.0"));
            app->dependenciesContainer()->addAppDependencyItem(bundle);
            if (first.isEmpty())
                first = bundle->getPath();
        }
        // Runs what the additions have queued, so that the list is up to date before a pane asks
        // it about the path.
        drainMainQueue();
        return first;
    }

    std::shared_ptr<UpdaterAppDetailsViewController> m_pane;
    std::shared_ptr<RecordingUninstaller> m_uninstaller = std::make_shared<RecordingUninstaller>();
    QWidget m_window;
    int m_copies = 0;
};

TEST_F(UpdaterDetailsPaneTest, SizeDateAndNotesAsTheUpdateHasThem)
{
    struct Row
    {
        const char *what;
        quint64 size;
        std::optional<QDateTime> date;
        std::optional<QString> dateText;
        std::optional<QString> notes;
        // Null where a real size is given: the test then asks only for something other than the
        // dash and leaves the wording of the size open.
        const char *shownSize;
        QString shownDate;
        const char *shownNotes;
    };
    // Noon UTC is not the same day everywhere: at thirteen hours ahead it is 01:00 on the 6th. The
    // expected text therefore goes through toLocalTime() as well, instead of naming the 5th.
    const QDateTime date(QDate(2024, 1, 5), QTime(12, 0), Qt::UTC);
    // Absent notes and empty notes lead to the same line. A size of 0 counts as unknown and shows
    // a dash, while 1 is already a real size.
    const Row rows[] = {
        {"nothing known", 0, std::nullopt, std::nullopt, std::nullopt, "-", QStringLiteral("-"),
         "Information not provided by the developer"},
        {"a date text only", 0, std::nullopt, QStringLiteral("Tuesday, the 5th"), QStringLiteral(""), "-",
         QStringLiteral("Tuesday, the 5th"), "Information not provided by the developer"},
        {"a date wins over its text", 42'000'000, date, QStringLiteral("ignored"), QStringLiteral("Faster."), nullptr,
         UpdaterAppDetailsViewController::mediumDateText(date.toLocalTime().date()), "Faster."},
        {"markup in the notes", 1, std::nullopt, std::nullopt, QStringLiteral("<b>Bold</b> & <a href=\"x\">link</a>"), nullptr,
         QStringLiteral("-"), "<b>Bold</b> & <a href=\"x\">link</a>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // One pane takes all the rows in turn, so each also checks that the values of the one
        // before are gone: the fourth row, for one, must replace the third row's date with a dash.
        m_pane->setItem(updateAt(path(QStringLiteral("Apps/Tool.app")), {.updateSize = row.size,
                                                                          .updateDate = row.date,
                                                                          .updateDateString = row.dateText,
                                                                          .description = row.notes}));
        if (row.shownSize)
            EXPECT_EQ(m_pane->updateSizeValueLabel()->stringValue(), QString::fromUtf8(row.shownSize));
        else
            EXPECT_NE(m_pane->updateSizeValueLabel()->stringValue(), QStringLiteral("-"));
        EXPECT_EQ(m_pane->updateDateValueLabel()->stringValue(), row.shownDate);
        EXPECT_EQ(m_pane->descriptionTextView()->attributedString().string, QString::fromUtf8(row.shownNotes));
        EXPECT_EQ(m_pane->appNameLabel()->stringValue(), QStringLiteral("Tool"));
        EXPECT_EQ(m_pane->currentVersionValueLabel()->stringValue(), QStringLiteral("1.0"));
        EXPECT_EQ(m_pane->latestVersionValueLabel()->stringValue(), QStringLiteral("2.0"));
        // As the system shows it, not where this machine keeps the tree.
        EXPECT_EQ(m_pane->pathValueLabel()->stringValue(), platform::SystemRoot::toLogical(path(QStringLiteral("Apps/Tool.app"))));
        // Backs the comparison above, which would still hold if toLogical() gave the path back
        // unchanged on both sides.
        EXPECT_FALSE(m_pane->pathValueLabel()->stringValue().startsWith(platform::SystemRoot::root()));
    }
    // The locale is given here, so the text is fixed. The rows above call the function with its
    // default locale and compare with whatever that yields.
    EXPECT_EQ(UpdaterAppDetailsViewController::mediumDateText(QDate(2024, 1, 5), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Jan 5, 2024"));
    EXPECT_EQ(m_pane->currentVersionNameLabel()->stringValue(), QStringLiteral("Installed version"));
    EXPECT_EQ(m_pane->whatsNewLabel()->stringValue(), QStringLiteral("What\u2019s new:"));
}

TEST_F(UpdaterDetailsPaneTest, OnlyAVersionThatCanBeInstalledHereShowsInTheGreenOfANewOne)
{
    const auto colourOf = [](const TQTextField *label) {
        return attributeAt(label->attributedStringValue(), 0, TextAttribute::foregroundColor).value<QColor>();
    };
    m_pane->setItem(updateAt(path(QStringLiteral("Apps/Tool.app"))));
    const QColor green = colourOf(m_pane->latestVersionValueLabel());
    // Keeps the loop below from passing for the wrong reason: it asks for equal colours, which a
    // pane that never used green would give too.
    EXPECT_NE(green, colourOf(m_pane->currentVersionValueLabel()));
    for (const UpdateInstallRefusal refusal :
         {UpdateInstallRefusal::otherProcessor, UpdateInstallRefusal::insecureOffer, UpdateInstallRefusal::informationalOnly}) {
        SCOPED_TRACE(int(refusal));
        // The refusal is the only value that differs from the update above, so it alone must take
        // the green away.
        m_pane->setItem(updateAt(path(QStringLiteral("Apps/Tool.app")), {.installRefusal = refusal}));
        EXPECT_EQ(m_pane->latestVersionValueLabel()->stringValue(), QStringLiteral("2.0"));
        EXPECT_EQ(colourOf(m_pane->latestVersionValueLabel()), colourOf(m_pane->currentVersionValueLabel()));
    }
}

TEST_F(UpdaterDetailsPaneTest, TheSourceLineByType)
{
    // Goes through the types by raw number: 0, 4 and 5 read as App Store, while 1, 2, 3, 6 and 7
    // read as Internet. The optional is dereferenced unchecked, so the range must stay within
    // numbers that have a type.
    for (int raw = 0; raw <= 7; ++raw) {
        SCOPED_TRACE(raw);
        m_pane->setItem(updateAt(path(QStringLiteral("Apps/Tool.app")), {.type = *updaterItemTypeFromRaw(raw)}));
        const bool store = raw == 0 || raw == 4 || raw == 5;
        EXPECT_EQ(m_pane->applicationSourceLabel()->stringValue(),
                  store ? QStringLiteral("Downloaded from App Store") : QStringLiteral("Downloaded from Internet"));
    }
}

// The number of bundles known for the application picks the action. With none listed there is no
// action, and the tooltip tells how to get one. With one, the whole application is uninstalled.
// With two, only the copy at the update's path is deleted, and the link says "Delete" instead of
// "Uninstall".
TEST_F(UpdaterDetailsPaneTest, TheUninstallLinkByWhatTheListKnows)
{
    struct Row
    {
        const char *what;
        int bundles; // -1: an application the list does not know
        UpdaterUninstallAction action;
        const char *title;
        bool enabled;
        const char *tooltip;
        const char *call; // nullptr: none
    };
    const Row rows[] = {
        {"unknown", -1, UpdaterUninstallAction::none, "Uninstall Tool", false,
         "To uninstall the \"Tool\", remove it from the Skip List and rescan.", nullptr},
        {"one bundle", 1, UpdaterUninstallAction::uninstall, "Uninstall Tool", true, "", "full"},
        {"two bundles", 2, UpdaterUninstallAction::deleteSingleBinary, "Delete Tool", true, "", "binary"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        m_uninstaller->calls.clear();
        const QString appPath = row.bundles < 0 ? path(QStringLiteral("Apps/Elsewhere/Tool.app")) : listedApplication(row.bundles);
        m_pane->setItem(updateAt(appPath));
        EXPECT_EQ(m_pane->uninstallAction(), row.action);
        EXPECT_EQ(m_pane->uninstallBtn()->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(m_pane->uninstallBtn()->isEnabled(), row.enabled);
        EXPECT_EQ(m_pane->uninstallBtn()->toolTip(), QString::fromUtf8(row.tooltip));
        // Goes past the button to the handler itself, so the unknown row shows that the handler
        // does nothing there, even without the disabled button to stop a press.
        m_pane->onUninstallBtnPressed();
        if (row.call)
            EXPECT_EQ(m_uninstaller->calls, (QStringList{appPath + QLatin1Char(' ') + QString::fromUtf8(row.call)}));
        else
            EXPECT_TRUE(m_uninstaller->calls.isEmpty());
        // The next row uses the same bundle id, and bundles left over from this one could change
        // the count that decides its action.
        m_manager->getList()->removeAllAppsFromModel();
        drainMainQueue();
    }
}

TEST_F(UpdaterDetailsPaneTest, ACutTitleShowsAsTooltipUntilThePaneIsWidened)
{
    // The application has to be listed: for an unknown one the tooltip holds the Skip List advice
    // and not the cut title.
    const QString appPath = listedApplication(1);
    auto longName = updateAt(appPath);
    longName->setName(QStringLiteral("An Application With A Remarkably Long Name That Goes On"));
    m_window.resize(260, 720);
    m_pane->view()->setGeometry(0, 0, 260, 720);
    m_pane->setItem(longName);
    EXPECT_EQ(m_pane->uninstallBtn()->toolTip(), QStringLiteral("Uninstall An Application With A Remarkably Long Name That Goes On"));
    // Only the view grows, while the window stays 260 wide. No setItem follows, so the pane must
    // work out the tooltip again when its size changes.
    m_pane->view()->setGeometry(0, 0, 1400, 720);
    EXPECT_TRUE(m_pane->uninstallBtn()->toolTip().isEmpty());
}

TEST_F(UpdaterDetailsPaneTest, TheSameItemRefreshesAgainAndNothingKeepsTheContent)
{
    const auto tool = updateAt(path(QStringLiteral("Apps/Tool.app")));
    m_pane->setItem(tool);
    const int first = m_pane->refreshCount();
    // The same pointer is not skipped as unchanged, so setting an item again is a way to show
    // values that changed inside it.
    m_pane->setItem(tool);
    EXPECT_EQ(m_pane->refreshCount(), first + 1);
    // Null empties item() but refreshes nothing, so the labels are no sign of whether the pane has
    // an item.
    m_pane->setItem(nullptr);
    EXPECT_EQ(m_pane->refreshCount(), first + 1);
    EXPECT_EQ(m_pane->item(), nullptr);
    EXPECT_EQ(m_pane->appNameLabel()->stringValue(), QStringLiteral("Tool")) << "the old content stays";
}

} // namespace
} // namespace purgo::test
