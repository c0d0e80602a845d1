// The review panel as the program wires it, on a demo tree scanned by the wired applications
// list: the data source of two applications opens the panel through the slide-in presenter over
// a host screen, a click on Remove runs the real removal into the home's Trash, the success
// screen shows and Return closes the panel. A file in a folder the user may not write makes the
// run fail with its hint; once the folder is writable Retry finishes it. The update form runs
// over update rows driven by a scripted job. Pictures of each state go to build/artefacts.
#include "screens/details-review/SelectedFilesVC.h"

#include "screens/removal-ui/UnremovedFileHintWC.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "toolkit/ui-kit/views/CustomProgressBar.h"
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"
#include "screens/details-review/tests/ReviewPanelFakes.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/ScanWiring.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-review/ReviewRequest.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <unistd.h>

namespace purgo::test {
namespace {

// Five minutes, 5 * 60 * 1000 = 300000 ms. SetUp spends it twice at most, once on the scan and
// once on the sizes, and the unwritable-folder test passes it on as an int for its second run.
constexpr qint64 ScanPatienceMs = 5 * 60 * 1000;

/// One demo tree per process, scanned once by the wired list manager.
class ReviewTreeEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 6, 60, 5}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        // Set before the wiring, so that code and child processes that read these variables later
        // find the demo tree instead of the real home.
        qputenv("HOME", QFile::encodeName(tree.home));
        qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
        const QString helpers = QStringLiteral(PURGO_MACOS_DIR);
        platform::ScriptLauncher::setAppleScriptStandInPath(helpers + QStringLiteral("/purgo-osascript"));
        platform::ScriptLauncher::setDefaultsStandInPath(helpers + QStringLiteral("/purgo-defaults"));
        platform::AdminRunner::setRunnerPath(helpers + QStringLiteral("/purgo-root-runner"));
        // The source returns an empty list, so the Dock code is told of no running Dock.
        DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });

        platform::SystemRoot::set(tree.root, tree.home);
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        ScanWiringOptions wiring;
        // Both hooks become empty functions: the scan starts neither a knowledge base check nor a
        // promotion.
        wiring.adjustEnvironment = [](AppsListManager::Environment &environment) {
            environment.checkKnowledgeBaseForUpdates = [] {};
            environment.requestPromotionAutoShow = [] {};
        };
        wireScan(wiring);
        wireRemoval();
        wireReview();
        // This test program does not run from an Applications folder of the tree: the offer to
        // move it there is answered "already there".
        SelectedFilesVC::Environment panels = SelectedFilesVC::defaultEnvironment();
        panels.tryToMoveToApplications = [](QWidget *, std::function<void(bool)> completion) { completion(true); };
        SelectedFilesVC::setDefaultEnvironment(panels);

        const auto manager = AppsListManager::sharedManager();
        bool finished = false;
        // The observer is registered before rescan(), so a scan that ends quickly cannot post its
        // notification unheard.
        const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::ScanFinishedNotificationName(), QVariant(), [&finished](const platform::Notification &) { finished = true; });
        manager->rescan();
        // Waits for the notification and for the manager to be idle, since the tests read its list
        // straight after SetUp.
        ASSERT_TRUE(spinUntil([&] { return finished && !manager->isScanning(); }, ScanPatienceMs)) << "the scan did not finish";
        // Sizes may arrive after the scan has ended. An entry without a dependencies container has
        // no size to wait for and counts as done.
        ASSERT_TRUE(spinUntil([&] {
            const QList<AppsContainerPtr> entries = manager->getList()->getAppsWithSort(-1);
            return std::all_of(entries.begin(), entries.end(), [](const AppsContainerPtr &entry) {
                return !entry->dependenciesContainer() || entry->dependenciesContainer()->isSizeCalculated();
            });
        }, ScanPatienceMs)) << "the sizes were not known";
    }

    // Public because the tests build their paths from tree.root and tree.home. It is empty until
    // SetUp has run.
    demo::DemoTree tree;

private:
    // Owns the folder on disk: the whole demo tree is deleted together with this object.
    QTemporaryDir m_dir;
};

/// Lets the event loop run for `ms` milliseconds.
void spinFor(qint64 ms)
{
    // The condition is the elapsed time itself. The limit given to spinUntil is one second longer,
    // so the wait ends by the condition and not by the limit.
    QElapsedTimer timer;
    timer.start();
    spinUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

// Registered while statics are initialised, but SetUp runs only when the tests start, so
// g_tree->tree may be read inside tests and not from other static initialisers. GoogleTest owns
// the object; do not delete it.
ReviewTreeEnvironment *const g_tree = static_cast<ReviewTreeEnvironment *>(::testing::AddGlobalTestEnvironment(new ReviewTreeEnvironment));

/// Where the pictures go; made writable for everyone, so that a test run again as "nobody"
/// leaves its pictures there too.
QString artefactsFolder()
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // The bits 0x7777 give read, write and execute to owner, user, group and others. Only root
    // does this: a run as "nobody" may not change a folder that root owns.
    if (::geteuid() == 0)
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    return folder;
}

/// The installed applications of the scan.
QList<AppsContainerPtr> installedApplications()
{
    // Reads the shared manager's list anew on each call. Group containers, leftovers and entries
    // that live outside the tree's Applications folder are left out. The prefix ends in a slash,
    // so a sibling such as "Applications2" does not match.
    QList<AppsContainerPtr> apps;
    for (const AppsContainerPtr &entry : AppsListManager::sharedManager()->getList()->getAppsWithSort(-1)) {
        if (!entry->isGroupContainer() && !entry->isLeftover() && entry->getInteractiveURL().isLocalFile()
            && entry->getInteractiveURL().toLocalFile().startsWith(g_tree->tree.root + QStringLiteral("/Applications/")))
            apps.append(entry);
    }
    return apps;
}

/// A request for the applications with their files, as the main window's Remove makes it.
ReviewRequestPtr requestFor(const QList<AppsContainerPtr> &apps)
{
    // Each application becomes one custom selection definition. The flag is set before the append
    // because the list holds its own copy of the definition.
    auto request = std::make_shared<ReviewRequest>();
    request->ignoringSelection = true;
    QList<ReviewRequestCustomSelectionDefinition> definitions;
    for (const AppsContainerPtr &app : apps) {
        ReviewRequestCustomSelectionDefinition definition(app);
        definition.withoutCommonFiles = true;
        definitions.append(definition);
    }
    request->addCustomSelectionsThatRepresentDefinitions(definitions);
    return request;
}

/// A data source that hands its operation over only when the test says so.
class HeldDataManager final : public SelectedFilesDataManager
{
public:
    explicit HeldDataManager(std::shared_ptr<SelectedFilesDataManager> inner) : m_inner(std::move(inner)) {}

    SelectedFilesSource source() const override { return m_inner->source(); }
    SelectedFilesAction action() const override { return m_inner->action(); }
    bool isRemovingByDragAndDrop() const override { return m_inner->isRemovingByDragAndDrop(); }
    void buildOperationsDisplayInfoWithCompletion(const std::function<void(const OperationsDisplayInfoPtr &)> &completion,
                                                  const std::function<void()> &isProcessing) override
    {
        // Only stores the two callbacks; the wrapped manager is not asked yet. release() hands
        // over what is stored here, so it must come after the panel has asked for its operation.
        // Before that both functions are empty.
        m_completion = completion;
        m_isProcessing = isProcessing;
    }
    SelectedFilesGroupsPtr provideMainGroupsPresentation() override { return m_inner->provideMainGroupsPresentation(); }
    QString dialogTitleAtStart() const override { return m_inner->dialogTitleAtStart(); }
    void ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info, std::function<void()> completion) override
    {
        m_inner->ifNeedValidateIsAlreadyFullyRemovedInfo(info, std::move(completion));
    }
    void didSuccessfullyRemoved() override { m_inner->didSuccessfullyRemoved(); }

    /// Builds the operation now.
    void release() { m_inner->buildOperationsDisplayInfoWithCompletion(m_completion, m_isProcessing); }

private:
    // Shared, so the wrapped manager lives as long as this wrapper, which the panel may hold
    // longer than the test's own variable.
    std::shared_ptr<SelectedFilesDataManager> m_inner;
    std::function<void(const OperationsDisplayInfoPtr &)> m_completion;
    std::function<void()> m_isProcessing;
};

/// The applications screen: its columns, and the panel sliding in over them.
class ReviewHost final : public SelectedFilesVCHostScreen
{
public:
    ReviewHost()
    {
        // Sized before the columns copy its rectangle. It is shown because a child widget reports
        // isVisible() only when its parents are shown too, and the tests check the columns that
        // way.
        content.resize(760, 600);
        columns = new QWidget(&content);
        columns->setGeometry(content.rect());
        content.show();
    }
    // Runs before the members are destroyed, so the panel goes while the presenter and the content
    // widget still exist. If the panel is already gone the QPointer is null, and deleting null
    // does nothing.
    ~ReviewHost() override { delete panel; }

    ScreenState screenState() const override { return ScreenStateApplications; }
    QObject *bottomBarVC() const override { return nullptr; }
    // Called when the panel is dismissed. The flag goes into a list, not a bool, so a test can
    // tell one call from two. Dropping the presenter here releases the host's share of it.
    void hideAndRemoveSelectedViewForced(bool forced) override
    {
        removed.append(forced);
        presenter.reset();
    }

    /// Opens a panel over the data source; true once it is in place.
    bool open(const std::shared_ptr<SelectedFilesDataManager> &source)
    {
        panel = new SelectedFilesVC(&content);
        // The panel starts right below the visible area, at y = 600 for a content height of 600.
        // After the slide it should stand at y = 0.
        panel->setGeometry(0, content.height(), content.width(), content.height());
        // The order is: data first, then the presenter with its controller, the view to hide and
        // the panel, then the presenter handed to the panel, and only then the animation, which
        // needs all of them.
        panel->configWithData(source);
        presenter = std::make_shared<SelectedFilesVCPresenterFromApp>();
        presenter->setController(this);
        presenter->setViewToHide(columns);
        presenter->setSelectedFilesVC(panel);
        presenter->setHideAnimationBlock([] {});
        panel->setPresenterController(presenter);
        bool shown = false;
        // The completion sets the flag while spinUntil runs the event loop that drives the slide.
        // The result is false if the panel is not reported as shown within five seconds.
        presenter->showAnimated(true, [&shown](bool result) { shown = result; });
        return spinUntil([&] { return shown; }, 5000);
    }

    /// A click on the panel's main button.
    void clickMainButton()
    {
        // The button is looked up for every click instead of being kept, so the click goes to the
        // view the panel has at that moment. One button serves as Remove, Stop, Resume and Retry.
        QWidget *button = panel->mainButtonView();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    /// Saves a picture of the panel (and of an open hint) under build/artefacts.
    void grab(const QString &name)
    {
        // Lets pending layout and paint events run first, so the picture shows the present state.
        QCoreApplication::processEvents();
        const QString folder = artefactsFolder();
        EXPECT_TRUE(panel->grab().save(folder + QStringLiteral("/review-panel-") + name + QStringLiteral(".png")));
        // The hint is a window of its own and would be missing from the panel's picture, so it
        // gets a second file, and only while it is visible.
        if (SelectedFilesDataDisplayController *list = panel->displayController()) {
            if (QWidget *hint = list->hintWC() ? list->hintWC()->window() : nullptr; hint && hint->isVisible())
                EXPECT_TRUE(hint->grab().save(folder + QStringLiteral("/review-panel-") + name + QStringLiteral("-hint.png")));
        }
    }

    QWidget content;
    QWidget *columns = nullptr;
    // A QPointer turns null by itself when the panel is deleted elsewhere, for example by its
    // parent widget.
    QPointer<SelectedFilesVC> panel;
    std::shared_ptr<SelectedFilesVCPresenterFromApp> presenter;
    // The "forced" flag of each dismissal, in the order of the calls.
    QList<bool> removed;
};

/// The Dock keeps no tiles: its own check after an edit waits on outside programs, which is
/// not what these tests are about (the removal tests cover the Dock).
void emptyTheDock()
{
    const QString dock = g_tree->tree.home + QStringLiteral("/Library/Preferences/com.apple.dock.plist");
    // Writes a binary property list whose "persistent-apps" array is empty. Should the list fail
    // to serialise, the content is an empty byte array.
    writeFile(dock, platform::PropertyList::write(QVariantMap{{QStringLiteral("persistent-apps"), QVariantList()}},
                                                  platform::PropertyList::Format::Binary)
                        .valueOr(QByteArray()));
}

/// Paths under the home's Trash.
QStringList trashEntries()
{
    QStringList entries;
    // Without the Subdirectories flag only the top level of the Trash is listed, hidden entries
    // included. What is returned is the last path part, such as "Foo.app", which the test compares
    // with the name of a removed bundle.
    QDirIterator it(g_tree->tree.home + QStringLiteral("/.Trash"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext())
        entries.append(it.next().section(QLatin1Char('/'), -1));
    return entries;
}

/// The rows left with an error, for a failure message.
QString notRemoved(const OperationsDisplayInfoPtr &operation)
{
    QStringList lines;
    // An operation of another kind, or a null one, gives an empty text. Otherwise each failed pair
    // gives one line with its paths, error domain, code and message.
    if (const auto model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation)) {
        for (const ReviewDisplayItemPtr &item : model->items()) {
            item->enumerateRemovePairs([&](const ReviewDisplayItemPtr &row, const UnifiedRemoveItemPtr &removeItem) {
                if (const auto &error = row->removeError())
                    lines << removeItem->unifiedRemoveItemPaths().values().join(QLatin1Char(' ')) + QStringLiteral(": ") + error->domain()
                                 + QLatin1Char(' ') + QString::number(error->code()) + QLatin1Char(' ') + error->message();
            });
        }
    }
    return lines.join(QLatin1Char('\n'));
}

TEST(ReviewEndToEndTest, TwoApplicationsGoToTheTrashFromThePanel)
{
    const QList<AppsContainerPtr> apps = installedApplications();
    // The test removes two, so with three or more at least one installed application stays in the
    // tree.
    ASSERT_GE(apps.size(), 3) << "the scan found installed applications";
    const QList<AppsContainerPtr> chosen{apps[0], apps[1]};
    emptyTheDock();
    // The paths are taken before the run, because afterwards the bundles are no longer there.
    QStringList bundles;
    for (const AppsContainerPtr &app : chosen)
        bundles.append(app->getInteractiveURL().toLocalFile());

    ReviewHost host;
    // The hold keeps the panel in its loading state for as long as the checks and the picture
    // need. The data manager inside is the real one.
    const auto source = std::make_shared<HeldDataManager>(std::make_shared<SelectedFilesInAppReviewDataManager>(requestFor(chosen)));
    ASSERT_TRUE(host.open(source));
    EXPECT_FALSE(host.columns->isVisible());
    EXPECT_EQ(host.panel->y(), 0);
    EXPECT_EQ(host.panel->state(), ReviewPanelState::loading);
    host.grab(QStringLiteral("loading"));
    source->release();
    // Both conditions are needed: the click further down has an effect only on an enabled button.
    ASSERT_TRUE(spinUntil([&] { return host.panel->state() == ReviewPanelState::ready && host.panel->isMainButtonEnabled(); }, 60000));
    // Shows that the panel holds a real removal. notRemoved() can describe failures for this type
    // only.
    ASSERT_TRUE(std::dynamic_pointer_cast<RemoverDisplayInfo>(host.panel->removerDisplayInfo()));
    EXPECT_GE(host.panel->displayController()->datasOfRows().size(), 2);
    host.grab(QStringLiteral("ready"));
    // The two counters show their whole texts ("KB", "file(s)", "selected") inside their place.
    QWidget *counters = host.panel->counterContainer();
    ASSERT_TRUE(counters);
    int texts = 0;
    for (const TQTextField *text : counters->findChildren<TQTextField *>()) {
        // Hidden and empty fields have no layout worth checking. isVisibleTo() asks about the
        // field relative to the container, whatever the state of the windows above it.
        if (!text->isVisibleTo(counters) || text->stringValue().isEmpty())
            continue;
        ++texts;
        SCOPED_TRACE(text->stringValue().toStdString());
        // A field narrower than its size hint would cut its text.
        EXPECT_GE(text->width(), text->sizeHint().width());
        // The field's rectangle is moved into the container's coordinates first, since fields may
        // be nested. A field at x = 200 with width 60 would fail in a container 250 wide.
        EXPECT_TRUE(counters->rect().contains(QRect(text->mapTo(counters, QPoint(0, 0)), text->size())));
    }
    // Guards the loop above: if the fields were all hidden or empty, it would pass without having
    // checked one.
    EXPECT_GE(texts, 4);

    host.clickMainButton();
    // Checked without running the event loop in between, so the panel has to change state within
    // the click itself.
    EXPECT_EQ(host.panel->state(), ReviewPanelState::running);
    host.grab(QStringLiteral("running"));
    ASSERT_TRUE(spinUntil([&] { return host.panel->state() == ReviewPanelState::succeeded; }, 120000))
        << "the run did not succeed: state " << int(host.panel->state()) << ", " << notRemoved(host.panel->removerDisplayInfo()).toStdString();
    // The success screen has played to its end.
    ASSERT_TRUE(spinUntil([&] { return host.panel->mainButtonView() && host.panel->isCheckboxVisible(); }, 5000));
    // Leaves time for the closing animation before the picture is taken.
    spinFor(1500);
    host.grab(QStringLiteral("succeeded"));

    const QStringList trash = trashEntries();
    for (const QString &bundle : bundles) {
        // The two checks belong together: the bundle has left its place, and an entry of the same
        // name lies in the Trash, so it was moved and not merely deleted.
        EXPECT_FALSE(QFileInfo::exists(bundle)) << bundle.toStdString();
        EXPECT_TRUE(trash.contains(bundle.section(QLatin1Char('/'), -1))) << bundle.toStdString();
    }

    // Return closes the panel: it slides away and the screen drops it.
    AppNotification::CreateKeyPressedNotificationWithCode(36);
    ASSERT_TRUE(spinUntil([&] { return !host.removed.isEmpty(); }, 5000));
    // Exactly one dismissal, and a forced one. A second call would make the list longer and fail
    // here.
    EXPECT_EQ(host.removed, QList<bool>{true});
    EXPECT_TRUE(host.columns->isVisible());
}

TEST(ReviewEndToEndTest, AnUnwritableFolderFailsWithItsHintAndRetryFinishes)
{
    // Permission bits do not hold root back, so as root the removal would succeed and the failure
    // under test could not occur.
    if (::geteuid() == 0) {
        // Root writes into a read-only folder: the test runs again as "nobody" on a tree of its own.
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "runs as root and setpriv is missing: a read-only folder stops no one";
        // Called for its effect, not its result: root creates the folder and opens it to everyone
        // before the run as "nobody" needs it.
        artefactsFolder();
        // The text must stay equal to this test's suite and name, or the second run would not
        // select it.
        EXPECT_TRUE(passesAsNobody(QStringLiteral("ReviewEndToEndTest.AnUnwritableFolderFailsWithItsHintAndRetryFinishes"),
                                   int(ScanPatienceMs)));
        return;
    }
    // An application with a file of its own alone in a folder of the home's Library.
    const QString library = g_tree->tree.home + QStringLiteral("/Library/");
    AppsContainerPtr chosen;
    QString kept;
    for (const AppsContainerPtr &app : installedApplications()) {
        // A probe builds the removal without running it, just to learn which files the application
        // would lose. The result is read right after the call, so an operation not delivered by
        // then counts as none and the application is skipped.
        SelectedFilesInAppReviewDataManager probe(requestFor({app}));
        OperationsDisplayInfoPtr operation;
        probe.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
        const auto model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation);
        if (!model)
            continue;
        // Groups the files to be removed by their parent folder, to find a folder from which just
        // one file goes.
        QHash<QString, QStringList> byFolder;
        for (const ReviewDisplayItemPtr &item : model->items())
            item->enumerateFilePaths([&](const QString &path, bool, qint64, bool, qint64) { byFolder[QFileInfo(path).absolutePath()].append(path); });
        for (auto it = byFolder.cbegin(); it != byFolder.cend() && kept.isEmpty(); ++it) {
            // The slash count asks for a folder at least two levels below Library. "/h/Library/"
            // has 3 slashes; "/h/Library/Caches" has 3 as well and is refused, while
            // "/h/Library/Caches/x" has 4 and passes. Folders shared by many applications thus
            // keep their permissions.
            if (it.value().size() == 1 && it.key().startsWith(library)
                && it.key().count(QLatin1Char('/')) > library.count(QLatin1Char('/')) && QFileInfo(it.value().front()).isFile())
                kept = it.value().front();
        }
        if (!kept.isEmpty()) {
            chosen = app;
            break;
        }
    }
    ASSERT_FALSE(kept.isEmpty()) << "no application with a file alone in a folder of the Library";
    const QString folder = QFileInfo(kept).absolutePath();
    // Taking an entry out of a folder needs write permission on the folder, not on the file. Read
    // and execute stay, so the file can still be found and checked.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    emptyTheDock();

    ReviewHost host;
    ASSERT_TRUE(host.open(std::make_shared<SelectedFilesInAppReviewDataManager>(requestFor({chosen}))));
    ASSERT_TRUE(spinUntil([&] { return host.panel->isMainButtonEnabled(); }, 60000));
    host.clickMainButton();
    ASSERT_TRUE(spinUntil([&] { return host.panel->state() == ReviewPanelState::failed; }, 120000)) << "the run did not fail";
    // The failed run must leave the file where it was.
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(host.panel->mainButtonTitle(), SelectedFilesLocalizable::retryAfterPartialRemove());
    // The first failed row's hint opens by itself.
    EXPECT_TRUE(spinUntil([&] { return host.panel->displayController()->hintWC() != nullptr; }, 3000));
    host.grab(QStringLiteral("failed"));

    // Must come before the second click, as the retry meets the same folder again.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    host.clickMainButton();
    ASSERT_TRUE(spinUntil([&] { return host.panel->state() == ReviewPanelState::succeeded; }, 120000)) << "the retry did not finish";
    EXPECT_FALSE(QFileInfo::exists(kept));
}

/// An update job whose rows the test drives.
class ScriptedUpdateJob final : public OperationsDisplayInfo, public std::enable_shared_from_this<ScriptedUpdateJob>
{
public:
    void setListener(const std::shared_ptr<OperationsDisplayInfoListener> &listener) override { m_listener = listener; }
    void iterateItemsWithBlock(const std::function<void(const ReviewDisplayItemPtr &)> &block) override
    {
        for (const auto &row : rows)
            block(row);
    }
    void checkPossibilityToRunWithListener(const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener) override
    {
        // Every update is ready at once.
        platform::onMain([self = shared_from_this(), weak = std::weak_ptr(listener)] {
            if (const auto l = weak.lock())
                l->onRemoverDisplayInfoRemovePossibilityCheckCompleted(self);
        });
    }
    bool isPossibleToRun() const override { return true; }
    void run(const std::shared_ptr<AlertSheetHost> &, bool) override
    {
        // The flags are set before notify(), so the listener sees a running job. Clearing
        // "stopped" lets a resumed run that fails later count as failed, not as stopped.
        processing = true;
        used = true;
        stopped = false;
        for (const auto &row : rows) {
            // Rows already done keep their state, so a retry or a resume sets only the others back
            // to waiting.
            if (!row->isMarkedAsRemoved())
                row->setState(UpdateAppDisplayProgress::waiting());
        }
        notify();
    }
    /// A stop ends the run at once.
    void stopOperations() override
    {
        if (!processing)
            return;
        // Set before finish(), whose notification makes the listener read wasStoppedLastTry().
        stopped = true;
        finish();
    }
    bool canStopOperations() const override { return processing; }
    bool isProcessing() const override { return processing; }
    bool isAlreadyUseRemove() const override { return used; }
    void setIsAlreadyUseRemove(bool value) override { used = value; }
    double currentProgress() override
    {
        // The mean over the rows: a finished row counts 1, a running one its own share, any other
        // 0. With one row at 0.5 and one waiting this gives 0.5 / 2 = 0.25. Without rows the
        // answer is 0.99, which also avoids a division by zero.
        double sum = 0;
        for (const auto &row : rows) {
            const auto state = row->state();
            sum += state.kind == UpdateAppDisplayProgress::Kind::updated ? 1.0
                   : state.kind == UpdateAppDisplayProgress::Kind::updating ? state.progress
                                                                            : 0.0;
        }
        return rows.isEmpty() ? 0.99 : sum / double(rows.size());
    }
    std::int64_t countPerformedOperations() override
    {
        return std::count_if(rows.begin(), rows.end(), [](const auto &row) { return row->isMarkedAsRemoved(); });
    }
    std::int64_t countOfItemsForPerformOperations() const override { return rows.size(); }
    quint64 calculateTotalSize() override { return 0; }
    std::int64_t calculateTotalUniqueItemsCount() override { return rows.size(); }
    quint64 getTotalRemovedSize() const override { return 0; }
    bool isAllOperationsPermormedSuccessfuly() const override
    {
        return std::all_of(rows.begin(), rows.end(), [](const auto &row) { return row->isMarkedAsRemoved(); });
    }
    // A stop that comes when each row is already done does not count as stopped.
    bool wasStoppedLastTry() const override { return stopped && !isAllOperationsPermormedSuccessfuly(); }
    bool isErrorHintShouldBeShownWithDelay() const override { return false; }
    void checkAlreadyAlreadyPerformedOperatiosWithCompletion(std::function<void()> completion) override
    {
        if (completion)
            completion();
    }
    std::optional<QString> context() const override { return std::nullopt; }
    void setContext(const std::optional<QString> &) override {}

    void notify()
    {
        // Does nothing when no listener is set or the listener is gone.
        if (const auto listener = m_listener.lock())
            listener->onOperationsDisplayInfoChanged(shared_from_this());
    }
    void finish()
    {
        // Cleared first, so the listener reads a job that has ended.
        processing = false;
        notify();
    }

    QList<std::shared_ptr<UpdateAppDisplayItem>> rows;
    bool processing = false;
    bool used = false;
    bool stopped = false;

private:
    // Weak, so the job does not keep its listener alive.
    std::weak_ptr<OperationsDisplayInfoListener> m_listener;
};

TEST(ReviewEndToEndTest, TheUpdateFormFollowsItsRows)
{
    const QList<AppsContainerPtr> apps = installedApplications();
    ASSERT_GE(apps.size(), 2);
    auto job = std::make_shared<ScriptedUpdateJob>();
    // Takes the last two applications; with exactly two, mid(0) takes both. Only their paths and
    // names are used, as the scripted job leaves the bundles alone.
    for (const AppsContainerPtr &app : apps.mid(apps.size() - 2)) {
        // The number of rows so far makes the identifiers differ: the first ends in 0, the second
        // in 1.
        auto update = ApplicationUpdate::make({.path = app->getInteractiveURL().toLocalFile(),
                                               .bundleID = QStringLiteral("com.example.update") + QString::number(job->rows.size()),
                                               .type = UpdaterItemType::sparkle,
                                               .currentVersion = QStringLiteral("1.0"),
                                               .updateVersion = QStringLiteral("2.0"),
                                               .updateSize = 42'000'000});
        // From "/x/Foo.app" the first section() keeps "Foo.app" and the second "Foo". A name with
        // a further dot is cut at its first one.
        update->setName(app->getInteractiveURL().toLocalFile().section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0));
        job->rows.append(UpdateAppDisplayItem::initWithUpdateItem(update));
    }

    ReviewHost host;
    ASSERT_TRUE(host.open(std::make_shared<ScriptedDataManager>(job, SelectedFilesSource::mainWindow, SelectedFilesAction::update)));
    ASSERT_TRUE(spinUntil([&] { return host.panel->isMainButtonEnabled(); }, 5000));
    EXPECT_EQ(host.panel->mainButtonTitle(), UpdaterLocalizable::updateButtonTitle());
    host.grab(QStringLiteral("update-ready"));

    host.clickMainButton();
    ASSERT_EQ(host.panel->state(), ReviewPanelState::running);
    // Changing a row does not tell the listener by itself, hence the notify() that follows.
    job->rows[0]->setState(UpdateAppDisplayProgress::updating(0.5));
    job->notify();
    // The poll reads the job's progress from one second on.
    ASSERT_TRUE(spinUntil([&] { return host.panel->progressBar()->finalValue() > 0.3f; }, 3000));
    host.grab(QStringLiteral("update-running"));

    // Stop, then resume.
    host.clickMainButton();
    // stopOperations() finishes the job within the click, so the state can be checked without
    // waiting.
    ASSERT_EQ(host.panel->state(), ReviewPanelState::stopped);
    EXPECT_EQ(host.panel->headerText(), SelectedFilesLocalizable::dialogTitleAfterPartialUpdateStopped());
    host.grab(QStringLiteral("update-stopped"));
    host.clickMainButton();
    ASSERT_EQ(host.panel->state(), ReviewPanelState::running);

    job->rows[0]->setState(UpdateAppDisplayProgress::updated());
    // One row done and one failed: the job has ended, not all rows succeeded and "stopped" was
    // cleared by the resume, so the panel should show a failure.
    job->rows[1]->setState(UpdateAppDisplayProgress::updateFailed(std::nullopt));
    job->finish();
    ASSERT_TRUE(spinUntil([&] { return host.panel->state() == ReviewPanelState::failed; }, 3000));
    EXPECT_EQ(host.panel->headerText(), SelectedFilesLocalizable::dialogTitleAfterPartialUpdateWithErrors());
    spinFor(500);
    host.grab(QStringLiteral("update-failed"));

    host.clickMainButton();
    ASSERT_EQ(host.panel->state(), ReviewPanelState::running);
    // Only the second row is still open; the first kept its updated state through the retry. Once
    // this one is done as well, the job counts as fully successful.
    job->rows[1]->setState(UpdateAppDisplayProgress::updated());
    job->finish();
    ASSERT_TRUE(spinUntil([&] { return host.panel->state() == ReviewPanelState::succeeded; }, 5000));
    // Gives the success screen time to play before the picture and the check of its header.
    spinFor(1500);
    host.grab(QStringLiteral("update-succeeded"));
    EXPECT_EQ(host.panel->headerText(), SelectedFilesLocalizable::dialogTitleAfterCompleteUpdate());
}

} // namespace
} // namespace purgo::test
