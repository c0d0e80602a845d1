/*
 * Builds the disposable macOS-like tree and the fakes that the dependency-model tests run against.
 * A global environment creates the tree before the first test, and the path functions read from
 * it. Around each test the fixture empties a folder of its own, routes the model's service hooks
 * to its counters and flags, and unhooks them afterwards. Its builder methods write files and
 * bundles there and wrap them as dependency items. A fake entry and its container refer to each
 * other, and the container logs the events of its list.
 */
#include "engine/leftovers-engine/tests/ModelTestSupport.h"

#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/FileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/PathsGenerator.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

namespace purgo::test {

namespace {

/// One tree for the whole process: the standard paths are worked out once, so every test of
/// this binary shares the home folder and the Trash and keeps its files in a folder of its own.
class ModelTreeEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        m_home = m_root + QStringLiteral("/Users/tester");
        ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/.Trash")));
        // Must precede the first `GetInstance()` below: paths generated before the root is set
        // would point at the real system for the rest of the process.
        platform::SystemRoot::set(m_root, m_home);
        (void)PathsGenerator::GetInstance();
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

// Registered during static initialisation; GoogleTest owns and deletes the object, this pointer
// only borrows it. Its strings stay empty until `RUN_ALL_TESTS` calls `SetUp`, so static
// initialisers must not ask for the paths.
ModelTreeEnvironment *const g_modelTree =
    static_cast<ModelTreeEnvironment *>(::testing::AddGlobalTestEnvironment(new ModelTreeEnvironment));

// Incremented before use, so the first container gets 1001 and no two containers of a run share an
// id. Atomic, so containers may be made on several threads.
std::atomic<std::int64_t> g_fakeContainerIds{1000};

} // namespace

QString modelRoot()
{
    return g_modelTree->m_root;
}

QString modelHome()
{
    return g_modelTree->m_home;
}

QString modelTrash()
{
    return g_modelTree->m_home + QStringLiteral("/.Trash");
}

// The entry must exist before its container, which takes it as owner. It holds the container
// strongly and the container points back weakly, so the pair forms no ownership cycle.
std::shared_ptr<FakeEntry> FakeEntry::make(const QString &bundleId, bool leftover, bool single)
{
    auto entry = std::make_shared<FakeEntry>(DomainBundleIdentifier::make(bundleId));
    entry->leftover = leftover;
    entry->single = single;
    entry->container = FakeContainer::make(entry);
    return entry;
}

std::shared_ptr<DependenciesContainerProtocol> FakeEntry::dependenciesContainer() const
{
    ++containerAsked;
    return container;
}

// Reads the container field directly, so `containerAsked` counts only callers of
// `dependenciesContainer`. Null when a test has cleared the container.
std::shared_ptr<AppDependenciesList> FakeEntry::getDependencies() const
{
    return container ? container->dependenciesList() : nullptr;
}

std::shared_ptr<FakeContainer> FakeContainer::make(const AppsContainerPtr &owner)
{
    auto container = std::make_shared<FakeContainer>();
    container->m_uid = ++g_fakeContainerIds;
    container->m_owner = owner;
    // The list takes the container in two roles, so it can only be made once a shared pointer to
    // the container exists.
    container->m_list = AppDependenciesList::make(container, container);
    return container;
}

void FakeContainer::onDepencyItemAdded(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    // Both arguments go into one `arg` call: a path that itself contains "%2" is then not mistaken
    // for the second placeholder.
    events.append(QStringLiteral("added %1 to %2").arg(item->getPath(), group->getName()));
}

void FakeContainer::onDepencyItemRemoved(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    events.append(QStringLiteral("removed %1 from %2").arg(item->getPath(), group->getName()));
    // Kept only to compare with an expected thread; a later removal overwrites it.
    removalThread = QThread::currentThread();
}

void drainMainQueue()
{
    // Further rounds pick up work that arrives while earlier events are handled. Nothing here
    // waits for other threads: what they post after the last round stays queued.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void expectSumsMatchGroups(const AppDependenciesList &list)
{
    std::int64_t size = 0, count = 0, files = 0, folders = 0, nonFile = 0;
    list.iterateAllDependencyGroupsWithBlock([&](const AppDependencyGroupPtr &group) {
        // Leaves the lambda, not the walk. With groups of 100 and 40 bytes and an uncertain one of
        // 7, the list must report 140.
        if (group->getType() == AppDependencyGroupName::Uncertain)
            return;
        size += group->getTotalSize();
        count += group->getCountOfItems();
        files += group->getCountOfFiles();
        folders += group->getCountOfFolders();
        nonFile += group->getCountOfNonFileSystemItem();
    });
    EXPECT_EQ(list.getTotalSize(), size);
    EXPECT_EQ(list.getTotalCountOfDependencies(), count);
    EXPECT_EQ(list.getCountOfFiles(), files);
    EXPECT_EQ(list.getCountOfFolders(), folders);
    EXPECT_EQ(list.getCountOfNonFileSystemItem(), nonFile);
}

void ModelFixture::SetUp()
{
    platform::SystemRoot::set(modelRoot(), modelHome());
    const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A parameterised test's name holds a slash: "Sums/0" becomes the single folder "Sums_0". The
    // suite name is not included, so tests of the same name in two suites get the same path, and
    // the removal below clears what the earlier one left.
    m_dir = modelRoot() + QStringLiteral("/tests/") + QString(name).replace(QLatin1Char('/'), QLatin1Char('_'));
    QDir(m_dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_dir));
    AppDependencyItemGenerator::GetInstance()->clearCache();
    AppDependencyItem::EnableForceSelection();
    // The hooks capture `this`, so they must not outlive the fixture; `TearDown` resets them. The
    // flag is read at each call, so a test can switch scanning on and off midway.
    DependencyModelServices::setAppsListScanningTest([this] { return m_scanning; });
    DependencyModelServices::setSizeCalculationStarter([this] { ++m_sizeCalculationStarts; });
    DependencyModelServices::setItemSelectionChangedPoster([this] { ++m_selectionNotices; });
    DependencyModelServices::setSystemSkipListProvider([] { return std::shared_ptr<const SystemSkipList>(); });
}

void ModelFixture::TearDown()
{
    // Runs first, while the fakes are still installed and the fixture alive, so that queued work
    // does not spill into the next test.
    drainMainQueue();
    DependencyModelServices::setAppsListScanningTest({});
    DependencyModelServices::setSizeCalculationStarter({});
    DependencyModelServices::setItemSelectionChangedPoster({});
    DependencyModelServices::setSystemSkipListProvider({});
    // `SetUp` does not install this hook or the next two; they are cleared for tests that set them
    // themselves.
    DependencyModelServices::setDockTest({});
    DependencyModelServices::setSessionLoginItemsTest({});
    DependencyModelServices::setStartupProgramsChangeHandler({});
    AppDependencyItemGenerator::GetInstance()->clearCache();
}

QString ModelFixture::path(const QString &relative) const
{
    return m_dir + QLatin1Char('/') + relative;
}

QString ModelFixture::file(const QString &relative, const QByteArray &data)
{
    writeFile(path(relative), data);
    return path(relative);
}

QString ModelFixture::folder(const QString &relative)
{
    EXPECT_TRUE(QDir().mkpath(path(relative)));
    return path(relative);
}

QString ModelFixture::bundle(const QString &relative, const QString &bundleId)
{
    folder(relative + QStringLiteral("/Contents/MacOS"));
    // Only the last suffix is dropped: "My.Tool.app" gives the name "My.Tool".
    QVariantMap info{{QStringLiteral("CFBundleName"), QFileInfo(relative).completeBaseName()},
                     {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")}};
    // An empty identifier leaves the key out altogether instead of writing an empty value.
    if (!bundleId.isEmpty())
        info.insert(QStringLiteral("CFBundleIdentifier"), bundleId);
    EXPECT_TRUE(platform::PropertyList::writeFile(path(relative + QStringLiteral("/Contents/Info.plist")), info,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    return path(relative);
}

QString ModelFixture::droplet(const QString &relative)
{
    folder(relative + QStringLiteral("/Contents"));
    EXPECT_TRUE(platform::PropertyList::writeFile(path(relative + QStringLiteral("/Contents/Info.plist")),
                                                  QVariantMap{{QStringLiteral("CFBundleSignature"), QStringLiteral("dplt")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    return path(relative);
}

DepFileItemPtr ModelFixture::depItem(const QString &itemPath, std::int32_t group, int deep)
{
    const FileItemPtr fileItem = FileItem::createTreeForPath(itemPath, deep, nullptr);
    // GoogleTest's fatal assertions need a function returning void, so a failure here is recorded
    // with the path and execution continues.
    EXPECT_TRUE(fileItem) << itemPath.toStdString();
    return DepFileItem::make(fileItem, group);
}

BundleDepFileItemPtr ModelFixture::bundleItem(const QString &bundlePath, std::int32_t group)
{
    const FileItemPtr fileItem = FileItem::createTreeForPath(bundlePath, 0, nullptr);
    EXPECT_TRUE(fileItem) << bundlePath.toStdString();
    BundleDepFileItemPtr made = BundleDepFileItem::CreateFromFileItem(fileItem, group);
    EXPECT_TRUE(made) << bundlePath.toStdString();
    return made;
}

AppDependencyItemPtr ModelFixture::item(const QString &itemPath, std::int32_t group, qint64 size)
{
    AppDependencyItemPtr made = AppDependencyItemGenerator::GetInstance()->createWithDepItem(depItem(itemPath, group));
    // Zero counts as a known size. The sign is tested before the cast, which would turn -1 into
    // 18446744073709551615.
    if (size >= 0)
        made->getFileItemData()->onSizeCalculated(std::uint64_t(size));
    return made;
}

} // namespace purgo::test
