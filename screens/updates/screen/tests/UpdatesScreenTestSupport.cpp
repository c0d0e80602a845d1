/*
 * Runs an UpdatesManager on scripted surroundings: its reader, network source and readiness checks
 * give fixed answers, while the applications are small bundles written to the test's folder. A
 * test makes items with update(), passes them to makeManager() and then calls scan(), in that
 * order; the scan gets each item back through the scripted reader, which looks it up by bundle
 * path. The manager is also made the shared one and feeds ReviewServices, so TearDown() has to
 * undo both. Waiting is done by running the event loop, with a time limit where a certain state is
 * awaited.
 */
#include "platform/Bundle.h"
#include "screens/updates/screen/tests/UpdatesScreenTestSupport.h"

#include "engine/updates-discovery/UpdateReader.h"
#include "engine/updates-discovery/UpdatesSection.h"
#include "screens/updates/screen/UpdaterEmptyViewController.h"

#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/removal-review/TrashManager.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/NetworkMonitor.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QWidget>

namespace purgo::test {

namespace {

// Never calls the handler it is given, so no network change reaches the monitor and the result
// does not depend on the machine's connection.
class QuietPathSource final : public NetworkPathSource
{
public:
    void start(std::function<void(const NetworkPath &)>) override {}
    void stop() override {}
};

// Copies a folder with its subfolders and stops at the first failure, leaving what was copied so
// far. It returns false for a missing source and, since QFile::copy does not overwrite, for a file
// that already exists at the target; an empty folder gives true.
bool copyTree(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    // Hidden entries are included so that the copy is complete. Leaving out "." and ".." keeps the
    // recursion from running into itself.
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

// failAll wins over any scripted update. A path that is not in the map yields a null pointer and
// so counts as having no update, not as an error.
AppUpdateReaderBuilder::Response ScriptedUpdateReaders::readUpdate(const platform::BundlePtr &bundle)
{
    if (failAll)
        return UpdaterReaderError::failedLoadData(std::nullopt);
    if (const UpdaterItemPtr found = updates.value(bundle->bundlePath()))
        return Found{found};
    return NoUpdates{};
}

void UpdatesScreenFixture::SetUp()
{
    UpdateUiFixture::SetUp();
    // The screen's pictures and animation as the build ships them.
    const QString shipped = binaryDir() + QStringLiteral("/Purgo.app/Contents/Resources/");
    for (const QString &file : {QStringLiteral("checkbox0.svg"), QStringLiteral("checkbox1.svg"), QStringLiteral("checkbox2.svg"),
                                QStringLiteral("versions_arrow.svg"), QStringLiteral("updater_empty_checkmarks.json"),
                                QStringLiteral("updater_empty_checkmarks_dark.json")}) {
        // A failed copy ends SetUp(), and googletest then skips the test body, so no test runs
        // with missing pictures.
        ASSERT_TRUE(QFile::copy(shipped + file, m_bundle + QStringLiteral("/Contents/Resources/") + file)) << file.toStdString();
    }
    // The arrows' pictures, in the animations package's bundle.
    const QString package = QStringLiteral("PurgoAnimations_PurgoAnimations.bundle");
    ASSERT_TRUE(copyTree(shipped + package, m_bundle + QStringLiteral("/Contents/Resources/") + package));
    // These settings are shared by the whole process. They are reset here and again in TearDown(),
    // so that neither an earlier test nor this one affects the next.
    UpdatesSection::forgetExpandedStates();
    UpdaterEmptyView::setIntroductionPlayedForTesting(false);
    TrashManager::setShared(nullptr);
}

void UpdatesScreenFixture::TearDown()
{
    // The order matters: the manager finishes its work, the drain delivers what that work queued,
    // and only then are the shared references and the manager dropped. A test that never calls
    // makeManager() has no manager to wait for.
    if (m_manager)
        m_manager->waitUntilIdle();
    drain();
    UpdatesManager::setShared(nullptr);
    ReviewServices::setUpdateItemsSource({});
    TrashManager::setShared(nullptr);
    m_manager.reset();
    m_list.reset();
    UpdatesSection::forgetExpandedStates();
    UpdaterEmptyView::setIntroductionPlayedForTesting(false);
    UpdateUiFixture::TearDown();
}

// Writes a bundle with just its folders and property list, and makes an item offering 2.0 over the
// installed 1.0. Path and identifier both come from the name, so names must differ within a test:
// a second "Pages" would rewrite the first one's property list and replace it in the reader's map.
std::shared_ptr<ApplicationUpdate> UpdatesScreenFixture::update(const UpdateSpec &spec)
{
    const QString path = m_root + QStringLiteral("/Applications/") + spec.name + QStringLiteral(".app");
    const QString identifier = QStringLiteral("com.example.app") + QString::number(qHash(spec.name));
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier},
                                                              {QStringLiteral("CFBundleExecutable"), QStringLiteral("run")},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}},
                                                  platform::PropertyList::Format::Xml));
    auto made = ApplicationUpdate::make({.path = path,
                                         .bundleID = identifier,
                                         .type = spec.type,
                                         .currentVersion = QStringLiteral("1.0"),
                                         .updateVersion = QStringLiteral("2.0"),
                                         .updateSize = spec.size,
                                         .updateDate = spec.date,
                                         .updateDateString = spec.dateString,
                                         .description = spec.description,
                                         .trackId = 4242,
                                         .canBeUpdated = spec.canBeUpdated,
                                         .installRefusal = spec.installRefusal});
    // The name is not among the values given to make(), so it is set afterwards.
    made->setName(spec.name);
    return made;
}

// Needs the items from update() first, as their bundles must be on disk for the scan to find. Each
// call replaces the reader, list and manager of the one before.
std::shared_ptr<UpdatesManager> UpdatesScreenFixture::makeManager(const std::vector<UpdaterItemPtr> &updates)
{
    m_readers = std::make_shared<ScriptedUpdateReaders>();
    for (const UpdaterItemPtr &item : updates)
        m_readers->updates.insert(item->path(), item);
    m_list = UpdaterListStructure::make();
    UpdatesManager::Environment environment;
    environment.displayList = m_list;
    environment.ownBundlePath = m_bundle;
    environment.networkMonitor = NetworkMonitor::make(std::make_shared<QuietPathSource>());
    environment.reader = m_readers;
    environment.logger = UpdatesLogger::make(std::optional<QString>());
    // Fixed answers, so that a scan waits neither for the knowledge base nor for Homebrew.
    environment.isKnowledgeBaseUpdating = [] { return false; };
    environment.isHomebrewReady = [] { return true; };
    environment.knowledgeBaseFile = [] { return std::optional<QString>(); };
    environment.pollIntervalMs = 10;
    m_manager = UpdatesManager::make(std::move(environment));
    UpdatesManager::setShared(m_manager);
    // ReviewServices keeps the function beyond this call. A strong pointer in it would hold the
    // manager alive after m_manager.reset(); with the weak one the function returns an empty list
    // once the manager is gone.
    const std::weak_ptr<UpdatesManager> weak = m_manager;
    ReviewServices::setUpdateItemsSource([weak] {
        QList<UpdaterItemPtr> items;
        if (const auto manager = weak.lock())
            for (const auto &item : manager->items())
                items.append(item);
        return items;
    });
    return m_manager;
}

void UpdatesScreenFixture::scan()
{
    ASSERT_TRUE(m_manager);
    m_manager->update();
    // Both none and isScanning mean "not finished": without the test for none, the wait could end
    // before the scan had begun. Any other state ends it, including no updates or no connection,
    // so a test that needs results must check for them. The limit is 20 seconds.
    ASSERT_TRUE(spinUntil([&] { return m_manager->scanState()->state() != UpdatesScanState::State::none
                                       && m_manager->scanState()->state() != UpdatesScanState::State::isScanning; },
                          20000));
    // The state can change before the manager's remaining work is done, so that is waited for as
    // well.
    m_manager->waitUntilIdle();
    drain();
}

void UpdatesScreenFixture::waitForSelection(const UpdaterEmptyViewController &state, UpdatesManager::SelectionState expected,
                                            platform::ManualClock &clock)
{
    // The condition itself moves the clock: every check adds 50 ms of manual time for about 5 ms
    // of real time, so delays on the manual clock pass roughly ten times faster. It gives up after
    // 10 real seconds, reports the state reached and carries on.
    EXPECT_TRUE(spinUntil([&] {
        clock.advance(50);
        QTest::qWait(5);
        return state.selectionState() == expected;
    }, 10000)) << "still " << int(state.selectionState());
    // The state is reached before its animation has ended, so another 3 x 400 = 1200 ms of manual
    // time pass before a picture is taken.
    for (int round = 0; round < 3; ++round) {
        drain();
        clock.advance(400);
        QTest::qWait(20);
    }
    drain();
}

// Several passes, because handling one event can post others. The number is fixed, so a running
// animation cannot keep the loop going for ever; timers that are not yet due are not waited for.
void UpdatesScreenFixture::drain()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Drains first so that pending layout and repainting are in the picture. An existing picture of
// the same name is overwritten.
void UpdatesScreenFixture::saveArtefact(QWidget *view, const QString &name)
{
    drain();
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(view->grab().toImage().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

// Lists the rows in display order, with "# " marking a header: a section "A" holding X and Y gives
// "# A", "X", "Y" with children and just "# A" without. An entry that is neither a section nor an
// update is left out.
QStringList rowNames(const std::vector<UpdaterDisplayItemPtr> &entries, bool withChildren)
{
    QStringList names;
    for (const UpdaterDisplayItemPtr &entry : entries) {
        if (const auto section = std::dynamic_pointer_cast<UpdatesSection>(entry)) {
            names.append(QStringLiteral("# ") + section->title());
            if (withChildren)
                names.append(itemNames(section->items()));
        } else if (const auto item = std::dynamic_pointer_cast<UpdaterItem>(entry)) {
            names.append(item->name());
        }
    }
    return names;
}

QStringList itemNames(const std::vector<UpdaterItemPtr> &items)
{
    QStringList names;
    for (const UpdaterItemPtr &item : items)
        names.append(item->name());
    return names;
}

} // namespace purgo::test
