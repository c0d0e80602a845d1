// Removal and restore end to end on generated trees: the applications' files (with hostile
// names, folders and links added) are moved to the Trash and logged, the history reads the log
// folder, every restorable file is chosen and restored through the history service. Everything
// comes back as it was (type, bytes, mode, owner, times, link target), the Trash is empty, a new
// scan reads "restored", and nothing else in the tree changed. One tree lives on a second file
// system so that files also go to a volume Trash; another has occupied places, a parent folder
// replaced by a link and planted log entries, none of which may move anything.
#include "engine/history/log/HRFileManager.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRLogsScanner.h"
#include "engine/history/model/HRViewModels.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "screens/history/HRRestorationManager.h"
#include "screens/history/tests/HistoryUiTestSupport.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {
namespace {

/// What is recorded of one item.
struct ItemState
{
    mode_t type = 0;
    QByteArray sha256;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    qint64 atimeNs = 0;
    qint64 mtimeNs = 0;
    QByteArray linkTarget;

    friend bool operator==(const ItemState &, const ItemState &) = default;
};

void PrintTo(const ItemState &s, std::ostream *os)
{
    *os << "type " << (s.type >> 12) << " mode " << std::oct << s.mode << std::dec << " owner " << s.owner << " atime " << s.atimeNs
        << " mtime " << s.mtimeNs << " link '" << s.linkTarget.toStdString() << "' sha " << s.sha256.toHex().left(12).toStdString();
}

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

/// Reads a file's bytes without touching its access time.
QByteArray sha256Of(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOATIME);
    if (fd < 0)
        fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
    }
    ::close(fd);
    return hash.result();
}

/// Hashes first, then stats (as `lstat`): the recorded access time is the one left after reading.
std::optional<ItemState> recordItem(const QString &path, bool lstatFirst = false)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    if (lstatFirst && ::lstat(encoded.constData(), &st) != 0)
        return std::nullopt;
    ItemState state;
    if (!lstatFirst) {
        struct stat peek {};
        if (::lstat(encoded.constData(), &peek) != 0)
            return std::nullopt;
        if (S_ISREG(peek.st_mode))
            state.sha256 = sha256Of(path);
        if (::lstat(encoded.constData(), &st) != 0)
            return std::nullopt;
    } else if (S_ISREG(st.st_mode)) {
        state.sha256 = sha256Of(path);
    }
    state.type = st.st_mode & S_IFMT;
    state.mode = st.st_mode & 07777;
    state.owner = st.st_uid;
    state.group = st.st_gid;
    state.atimeNs = nanoseconds(st.st_atim);
    state.mtimeNs = nanoseconds(st.st_mtim);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(encoded.constData(), target.data(), target.size());
        target.truncate(n < 0 ? 0 : n);
        state.linkTarget = target;
    }
    return state;
}

/// Every entry at or below `top` (links not followed). Before: a folder is recorded after its
/// entries were listed and recorded (the times that listing leaves). After (`lstatFirst`): each
/// item is examined before anything of it is read or listed.
void recordInto(const QString &path, bool lstatFirst, std::map<QString, ItemState> &states)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    const bool folder = S_ISDIR(st.st_mode);
    if (lstatFirst || !folder) {
        if (const auto state = recordItem(path, lstatFirst))
            states[path] = *state;
    }
    if (folder) {
        const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names)
            recordInto(path + QLatin1Char('/') + name, lstatFirst, states);
        if (!lstatFirst) {
            if (const auto state = recordItem(path, false))
                states[path] = *state;
        }
    }
}

std::map<QString, ItemState> recordTree(const QString &top, bool lstatFirst = false)
{
    std::map<QString, ItemState> states;
    recordInto(top, lstatFirst, states);
    return states;
}

/// Names, types, sizes and modes of everything under `top`, minus the folders left out.
QStringList manifest(const QString &top, const QStringList &leftOut)
{
    QStringList lines;
    QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (std::any_of(leftOut.cbegin(), leftOut.cend(), [&](const QString &f) { return platform::SystemRoot::isInside(path, f); }))
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(path)
                     .arg(st.st_mode & S_IFMT, 0, 8)
                     .arg(S_ISREG(st.st_mode) ? qint64(st.st_size) : 0)
                     .arg(st.st_mode & 07777, 0, 8);
    }
    lines.sort();
    return lines;
}

/// Names that break naive quoting, as file names.
QStringList fileNames()
{
    QStringList names = test::hostileNames();
    names << QStringLiteral("line\nfeed") << QStringLiteral("x\nEOF\ntouch pwned") << QStringLiteral("-leading")
          << QStringLiteral("%1");
    names.removeAll(QString());
    names.removeAll(QStringLiteral("."));
    names.removeAll(QStringLiteral(".."));
    names.removeDuplicates();
    return names;
}

class HistoryRoundTripTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_zone = std::make_unique<test::ScopedTimeZone>("Europe/Berlin");
        HRRestoreTasks::setRunnerForTesting([this](const BashScriptPtr &script, HRRestoreTasks::Completion completion) {
            if (script->requireAdminPrivileges())
                ++m_adminScripts;
            // Nothing runs: every file here comes back without administrator rights.
            BashTaskExecutionResult result;
            result.taskPerformed = !script->requireAdminPrivileges();
            platform::DispatchQueue::global().async([completion, result] { completion(result); });
        });
    }
    void TearDown() override
    {
        HRRestoreTasks::setRunnerForTesting({});
        platform::Trash::setVolumeRootFinderForTesting({});
        HRAccessSaver::setSharedForTesting(nullptr);
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
        m_zone.reset();
    }

    /// The main bundle that writes the logs (version 8.6, so its logs are size-checked).
    void writeMainBundle(const QString &folder)
    {
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                               {QStringLiteral("CFBundleName"), QStringLiteral("Purgo")},
                               {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("8.6")},
                               {QStringLiteral("CFBundleVersion"), QStringLiteral("840")}};
        ASSERT_TRUE(platform::PropertyList::writeFile(folder + QStringLiteral("/Purgo.app/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        platform::Bundle::setMainBundlePath(folder + QStringLiteral("/Purgo.app"));
    }

    static HRLogScanningResultPtr scan()
    {
        HRLogsScannerImpl scanner;
        std::mutex lock;
        HRLogScanningResultPtr result;
        scanner.scan([&](const HRLogScanningResultPtr &r) {
            std::lock_guard guard(lock);
            result = r;
        });
        EXPECT_TRUE(test::waitUntil([&] {
            std::lock_guard guard(lock);
            return result != nullptr;
        }, 60000));
        std::lock_guard guard(lock);
        return result;
    }

    /// The file items of a scan, by their original path.
    static QMap<QString, HRRemovalLogPtr> fileItems(const HRLogScanningResultPtr &result)
    {
        QMap<QString, HRRemovalLogPtr> items;
        for (const auto &session : result->sessions()) {
            for (const auto &item : session->logs()) {
                if (auto file = std::dynamic_pointer_cast<HRRemovalLog>(item))
                    items.insert(file->destURL().toLocalFile(), file);
            }
        }
        return items;
    }

    std::unique_ptr<test::ScopedTimeZone> m_zone;
    std::atomic_int m_adminScripts = 0;
};

TEST_P(HistoryRoundTripTest, EveryRemovedItemComesBackAsItWasAndNothingElseChanges)
{
    const int seed = GetParam();
    const bool secondVolume = seed == 3;
    const bool obstacles = seed == 2;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    std::optional<QTemporaryDir> shm;
    QString rootParent = work.path();
    if (secondVolume) {
        shm.emplace(QStringLiteral("/dev/shm/purgo-roundtrip-XXXXXX"));
        struct stat a {};
        struct stat b {};
        if (!shm->isValid() || ::stat(QFile::encodeName(shm->path()).constData(), &a) != 0
            || ::stat(QFile::encodeName(work.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            GTEST_SKIP() << "no second file system at /dev/shm for the volume Trash";
        rootParent = shm->path();
    }

    demo::DemoOptions options;
    options.applications = 4;
    options.files = 80;
    options.seed = std::uint32_t(seed);
    const demo::DemoTree tree = demo::writeDemoTree(rootParent + QStringLiteral("/root"), options);
    ASSERT_FALSE(tree.root.isEmpty());
    // On the second volume the home folder (with the logs) stays on the first file system, so
    // the applications' files go to the volume's own Trash.
    const QString home = secondVolume ? work.path() + QStringLiteral("/home") : tree.home;
    QDir().mkpath(home);
    platform::SystemRoot::set(tree.root, home);
    if (secondVolume) {
        const QString volume = tree.root;
        platform::Trash::setVolumeRootFinderForTesting([volume](const QString &path) {
            return platform::SystemRoot::isInside(path, volume) ? volume : QString();
        });
    }
    writeMainBundle(work.path());
    const QString supportFolder = home + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri");
    QDir().mkpath(supportFolder);
    HRAccessSaver::setSharedForTesting(std::make_shared<HRAccessSaver>(supportFolder + QStringLiteral("/Removed/HRAccessSaver")));

    // What each removed application leaves: its service files, and hostile names beside them.
    QStringList removed;
    const QString linkTargetOutside = work.path() + QStringLiteral("/outside");
    test::writeFile(linkTargetOutside + QStringLiteral("/keep"), "keep");
    int n = 0;
    QString soloItem;
    QStringList hostileItems;
    for (const demo::DemoApp &app : tree.apps) {
        if (app.serviceFiles.isEmpty())
            continue;
        for (const QString &file : app.serviceFiles) {
            if (QFileInfo::exists(file) && !removed.contains(file)
                && std::none_of(removed.cbegin(), removed.cend(), [&](const QString &r) { return platform::SystemRoot::isInside(file, r); }))
                removed << file;
        }
        if (++n > 2)
            continue;
        // Beside the first service file: a file, a folder with a file and a link per name.
        const QString folder = QFileInfo(app.serviceFiles.first()).path() + QStringLiteral("/hostile-%1").arg(n);
        for (const QString &name : fileNames()) {
            const QString file = folder + QStringLiteral("/f ") + name;
            test::writeFile(file, name.toUtf8());
            ::chmod(QFile::encodeName(file).constData(), 0640);
            test::writeFile(folder + QStringLiteral("/d ") + name + QStringLiteral("/inner"), "inner");
            ASSERT_TRUE(QFile::link(QStringLiteral("../") + QStringLiteral("f ") + name, folder + QStringLiteral("/l ") + name));
            hostileItems << file << folder + QStringLiteral("/d ") + name << folder + QStringLiteral("/l ") + name;
        }
        // A file alone in its folder.
        soloItem = folder + QStringLiteral("/solo/only.txt");
        test::writeFile(soloItem, "solo");
    }
    removed << hostileItems << soloItem;
    ASSERT_GT(hostileItems.size(), 20);

    const QStringList leftOut{home + QStringLiteral("/.Trash"), tree.root + QStringLiteral("/.Trashes"), supportFolder};
    const QStringList rootBefore = manifest(tree.root, leftOut);
    const QStringList homeBefore = manifest(home, leftOut);
    std::map<QString, ItemState> before;
    for (const QString &path : removed)
        before.merge(recordTree(path));

    test::removeLogged(removed);
    for (const QString &path : removed)
        ASSERT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink()) << path.toStdString();

    // Obstacles: occupied places, a parent folder replaced by a link, planted entries.
    QStringList occupied;
    QString linkedParentItem;
    int planted = 0;
    if (obstacles) {
        occupied << hostileItems.at(0) << hostileItems.at(1) << hostileItems.at(2);
        test::writeFile(occupied[0], "occupant file");
        QDir().mkpath(occupied[1]);
        ASSERT_TRUE(QFile::link(QStringLiteral("/occupant"), occupied[2]));
        // The folder of the solo file is replaced by a link to a folder outside.
        linkedParentItem = soloItem;
        const QString parent = QFileInfo(linkedParentItem).path();
        ASSERT_TRUE(QDir().rmdir(parent));
        ASSERT_TRUE(QFile::link(linkTargetOutside, parent));
        // A log of its own with entries that point where they must not (with true sizes, so
        // that they read restorable and are chosen).
        test::writeFile(home + QStringLiteral("/Documents/planted.txt"), "planted");
        const auto entry = [](const QString &inTrash, const QString &original) {
            const quint64 size = HRFileManagerImpl().size(QUrl::fromLocalFile(inTrash)).valueOr(0);
            return QJsonObject{{"path in trash", inTrash}, {"original path", original}, {"size", QString::number(size)},
                               {"date_mod", "2025-03-14 09:00:00 GMT+1"}, {"isDirectory", "0"}};
        };
        const QString trash = home + QStringLiteral("/.Trash");
        for (const char *name : {"p1", "p2", "p3"})
            test::writeFile(trash + QLatin1Char('/') + QLatin1String(name), "planted");
        ASSERT_TRUE(QFile::link(linkTargetOutside, home + QStringLiteral("/Linked")));
        const QJsonArray entries{entry(home + "/Documents/planted.txt", home + "/Restored/planted.txt"),
                                 entry(trash + "/p1", linkTargetOutside + "/planted"),
                                 entry(trash + "/p2", home + "/Documents/../../../outside/planted"),
                                 entry(trash + "/p3", home + "/Linked/planted")};
        planted = int(entries.size());
        const QJsonObject log{{"application", "Purgo v8.6 (840)"},
                              {"date", "2025-03-14 09:26:53 GMT+1"},
                              {"changes", QJsonObject{{"planted", QJsonObject{{"moved to trash", entries}}}}}};
        test::writeFile(supportFolder + QStringLiteral("/Removed/planted.log"), QJsonDocument(log).toJson());
    }

    // The history: scan, choose every restorable file, restore.
    const HRLogScanningResultPtr result = scan();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->needsFullDiskAccess());
    HRRemovalLogViewModelFactoryImpl factory;
    QList<HRRemovalLogSessionViewModelPtr> sessionModels;
    QList<HRRemovalLogPtr> chosen;
    for (const auto &session : result->sessions()) {
        sessionModels << factory.makeSessionViewModel(session);
        for (const auto &model : sessionModels.last()->logs()) {
            model->setSelected(true);
            if (model->selected())
                chosen << std::dynamic_pointer_cast<HRRemovalLogViewModel>(model)->original();
        }
    }
    const QMap<QString, HRRemovalLogPtr> items = fileItems(result);
    if (secondVolume) {
        // The applications' files went to the volume's own Trash.
        const QString volumeTrash = tree.root + QStringLiteral("/.Trashes/") + QString::number(::geteuid());
        EXPECT_TRUE(std::all_of(items.cbegin(), items.cend(), [&](const HRRemovalLogPtr &item) {
            return platform::SystemRoot::isInside(item->sourceURL().toLocalFile(), volumeTrash);
        }));
    }
    for (const QString &path : removed) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(items.contains(path));
        const HRRemovalLogStatus expected = occupied.contains(path)
            ? HRRemovalLogStatus::restorationNotAvailable(HRRestorationNotAvailableReason::destinationUsed)
            : HRRemovalLogStatus::canBeRestored();
        EXPECT_EQ(items.value(path)->status(), expected);
    }
    // The Trash copies of the items that must stay there (reading the others would change the
    // access times of the folders among them).
    std::map<QString, ItemState> inTrash;
    for (const QString &path : removed) {
        if (occupied.contains(path) || path == linkedParentItem)
            inTrash.merge(recordTree(items.value(path)->sourceURL().toLocalFile()));
    }

    std::optional<std::pair<qint64, qint64>> counts;
    HRRestorationManager::shared().restore(chosen, [&](qint64 errors, qint64 total) { counts = std::pair(errors, total); });
    ASSERT_TRUE(test::waitUntil([&] { return counts.has_value(); }, 60000));
    const qint64 expectedErrors = obstacles ? 1 + planted : 0; // the linked parent, and the planted entries
    EXPECT_EQ(counts->first, expectedErrors);
    EXPECT_EQ(counts->second, chosen.size());
    EXPECT_EQ(m_adminScripts, 0);

    // Every item is back as it was (checked by lstat before reading).
    for (const QString &path : removed) {
        SCOPED_TRACE(path.toStdString());
        const HRRemovalLogPtr item = items.value(path);
        if (occupied.contains(path) || path == linkedParentItem) {
            EXPECT_NE(item->status(), HRRemovalLogStatus::restored());
            // The Trash copy is unchanged.
            const auto copy = recordTree(item->sourceURL().toLocalFile(), true);
            for (const auto &[p, state] : copy)
                EXPECT_EQ(state.sha256, inTrash.at(p).sha256) << p.toStdString();
            continue;
        }
        EXPECT_EQ(item->status(), HRRemovalLogStatus::restored());
        const auto after = recordTree(path, true);
        for (const auto &[p, state] : after) {
            ASSERT_TRUE(before.count(p)) << "new item " << p.toStdString();
            EXPECT_EQ(state, before.at(p)) << p.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(item->sourceURL().toLocalFile()) || QFileInfo(item->sourceURL().toLocalFile()).isSymLink());
    }

    if (obstacles) {
        EXPECT_EQ(test::readFile(occupied[0]), QByteArray("occupant file"));
        EXPECT_TRUE(QDir(occupied[1]).isEmpty());
        EXPECT_EQ(QFileInfo(occupied[2]).symLinkTarget(), QStringLiteral("/occupant"));
        EXPECT_EQ(QDir(linkTargetOutside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"keep"});
        EXPECT_EQ(test::readFile(home + QStringLiteral("/Documents/planted.txt")), QByteArray("planted"));
        for (const char *name : {"p1", "p2", "p3"})
            EXPECT_EQ(test::readFile(home + QStringLiteral("/.Trash/") + QLatin1String(name)), QByteArray("planted"));
        EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Restored")));
        EXPECT_FALSE(QFileInfo::exists(work.path() + QStringLiteral("/outside/planted")));
        // Undo the obstacles, so that the tree can be compared with its first state.
        QFile::remove(occupied[0]);
        QDir().rmdir(occupied[1]);
        QFile::remove(occupied[2]);
        QFile::remove(QFileInfo(linkedParentItem).path());
    } else {
        // Nothing is left in the Trash folders.
        for (const QString &trash : {home + QStringLiteral("/.Trash"),
                                     tree.root + QStringLiteral("/.Trashes/") + QString::number(::geteuid())}) {
            if (QFileInfo::exists(trash)) {
                EXPECT_TRUE(QDir(trash).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
                    << trash.toStdString();
            }
        }
        // A new scan reads every file as restored.
        const auto again = fileItems(scan());
        for (const QString &path : removed)
            EXPECT_EQ(again.value(path)->status(), HRRemovalLogStatus::restored()) << path.toStdString();
    }
    if (!obstacles) {
        EXPECT_EQ(manifest(tree.root, leftOut), rootBefore);
        EXPECT_EQ(manifest(home, leftOut), homeBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryRoundTripTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int> &info) { return "seed" + std::to_string(info.param); });

} // namespace
} // namespace purgo
