/*
 * Checks the way removal requests enter the engine: a message's dictionary becomes a PathForRemove
 * or is refused, and a path or a dependency becomes a FastRemoveItem that yields a review row. It
 * also covers how AppRemoveRequest compares and names itself, and how AppsRemoveModeManager locks
 * after a change. Paths are built below the fixture's root and home. Two tests change process-wide
 * settings, one the bundle path lookup, the other the default clock and the defaults suite, and
 * put them back before they end. Sizes and file counts arrive through the event loop, so tests
 * that wait for them must pump events.
 */
#include "engine/removal-review/RemoveRequests.h"

#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-review/ProtectedFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QThread>

namespace purgo::test {
namespace {

class RemoveRequestsTest : public ModelFixture
{
protected:
    QString root() const { return modelRoot(); }
    QString home() const { return modelHome(); }

    // An invalid QVariant leaves its key out of the map, so passing QVariant() means a missing key
    // and not a key with an empty value. The arguments are variants so that a row can send text, a
    // number or a list for the same key.
    static QVariantMap entry(const QVariant &type, const QVariant &path, const QVariant &bundleId = QStringLiteral("com.example.tool"))
    {
        QVariantMap map;
        if (type.isValid())
            map.insert(QStringLiteral("type"), type);
        if (path.isValid())
            map.insert(QStringLiteral("path"), path);
        if (bundleId.isValid())
            map.insert(QStringLiteral("bundleId"), bundleId);
        return map;
    }
};

TEST_F(RemoveRequestsTest, WireEntriesAreReadAsTheMessageWritesThem)
{
    const QString caches = home() + QStringLiteral("/Library/Caches/com.example.tool");
    // The fields type and size matter only for accepted rows. A size of nullopt means the path
    // must report its size as not calculated.
    struct Row
    {
        const char *name;
        QVariantMap entry;
        bool accepted;
        std::int32_t type = 0;
        std::optional<quint64> size = std::nullopt;
    };
    // Works on its own copy of the map. Rows that don't use it send no "size" key, which makes
    // them the cases for a message without a size.
    auto withSize = [](QVariantMap map, const QVariant &size) {
        map.insert(QStringLiteral("size"), size);
        return map;
    };
    // The type may be a number or text. A number is cut to its low 32 bits, so 0x100000002 becomes
    // 2. Text is read up to the first character that is no digit, after spaces and a sign, so "
    // +8abc" gives 8 and "x" gives 0, which is a valid type. 17 is accepted while 18 and -1 are
    // refused. A size of 0 or -4 is ignored, but a size that is neither number nor text refuses
    // the whole entry.
    const std::vector<Row> rows = {
        {"type 17 as text", entry(QStringLiteral("17"), caches), true, 17},
        {"type 18", entry(QStringLiteral("18"), caches), false},
        {"type -1", entry(QStringLiteral("-1"), caches), false},
        {"a number whose low 32 bits are 2", entry(QVariant(qint64(0x100000002LL)), caches), true, 2},
        {"a text type with spaces and trailing junk", entry(QStringLiteral("  +8abc"), caches), true, 8},
        {"a text type without digits reads as 0", entry(QStringLiteral("x"), caches), true, 0},
        {"a type that is neither number nor text", entry(QVariantList{1}, caches), false},
        {"no type", entry(QVariant(), caches), false},
        {"size 0 leaves it unset", withSize(entry(QStringLiteral("8"), caches), QStringLiteral("0")), true, 8},
        {"negative size", withSize(entry(QStringLiteral("8"), caches), QStringLiteral("-4")), true, 8},
        {"size as text", withSize(entry(QStringLiteral("8"), caches), QStringLiteral("4096")), true, 8, 4096},
        {"size as number", withSize(entry(QStringLiteral("8"), caches), QVariant(qint64(4096))), true, 8, 4096},
        {"size of another kind", withSize(entry(QStringLiteral("8"), caches), QVariantMap()), false},
        {"no bundle identifier", entry(QStringLiteral("8"), caches, QVariant()), false},
        {"a path that is a number", entry(QStringLiteral("8"), QVariant(5)), false},
        {"not a dictionary", {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row's map can't hold something that is not a map, so this one row is picked out by
        // its name and replaced with a text. Renaming the row would send its empty map instead,
        // which is refused for having no type, and the case would pass without being tested.
        const QVariant object = std::string(row.name) == "not a dictionary" ? QVariant(QStringLiteral("x")) : QVariant(row.entry);
        const PathForRemovePtr path = PathForRemove::initFromDictionary(object);
        // A wrong verdict ends the test at this row, since the checks below need both a path and
        // the values the row expects for it.
        ASSERT_EQ(path != nullptr, row.accepted);
        if (!path)
            continue;
        EXPECT_EQ(path->type(), row.type);
        EXPECT_EQ(path->path(), caches);
        // Accepted and sized are two separate answers: the rows with size 0 and -4 give a path
        // whose size still counts as unknown. The size is read only where the row expects one.
        EXPECT_EQ(path->isSizeCalculated(), row.size.has_value());
        if (row.size)
            EXPECT_EQ(path->getSize(), *row.size);
    }

    // The bundle identifier is folded to lower case, so Com.Example.TOOL from a message equals the
    // com.example.tool held elsewhere. The path above is compared as sent.
    const PathForRemovePtr upper = PathForRemove::initFromDictionary(entry(QStringLiteral("3"), caches, QStringLiteral("Com.Example.TOOL")));
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->bundleId(), QStringLiteral("com.example.tool"));
}

// Type 3 and the default bundle identifier are both accepted values, so the path alone decides
// each row.
TEST_F(RemoveRequestsTest, HostileAndProtectedPathsAreRefused)
{
    struct Row
    {
        QString name;
        QString path;
        bool accepted;
    };
    // A path must be absolute, already in its simplest written form, and below the root or the
    // home. Inside System, usr and sbin everything tried is refused at any depth, except what lies
    // in usr/local. For the two Library folders the folder and its direct children are refused:
    // /Library/Caches is, /Library/Application Support/Tool is not. Names are compared by whole
    // components, so /Systematic is not taken for /System. Shell characters in a name are no
    // reason to refuse it, since they are legal in file names.
    const std::vector<Row> rows = {
        {"a cache folder of the home", home() + QStringLiteral("/Library/Caches/com.example.tool"), true},
        {"an application", root() + QStringLiteral("/Applications/Tool.app"), true},
        {"a support folder of the system library", root() + QStringLiteral("/Library/Application Support/Tool"), true},
        {"a file in the Trash", home() + QStringLiteral("/.Trash/Tool.app"), true},
        {"a hostile but clean name", home() + QStringLiteral("/Library/Caches/$(rm -rf ~)`x`\"'\\"), true},
        {"relative", QStringLiteral("Library/Caches/x"), false},
        {"a parent component", home() + QStringLiteral("/Library/Caches/../../.."), false},
        {"a dot component", home() + QStringLiteral("/Library/./Caches/x"), false},
        {"a doubled slash", home() + QStringLiteral("/Library//Caches/x"), false},
        {"a trailing slash", home() + QStringLiteral("/Library/Caches/x/"), false},
        {"a NUL", home() + QStringLiteral("/Library/Caches/x") + QChar(0) + QStringLiteral("y"), false},
        {"outside the root and the home", QStringLiteral("/etc/sudoers"), false},
        {"the root", root(), false},
        {"the real root", QStringLiteral("/"), false},
        {"System", root() + QStringLiteral("/System"), false},
        {"inside System", root() + QStringLiteral("/System/Library"), false},
        {"deep inside System", root() + QStringLiteral("/System/Library/CoreServices/Finder.app"), false},
        {"usr", root() + QStringLiteral("/usr"), false},
        {"inside usr", root() + QStringLiteral("/usr/bin"), false},
        {"bin", root() + QStringLiteral("/bin"), false},
        {"inside sbin", root() + QStringLiteral("/sbin/launchd"), false},
        {"the user's part of usr", root() + QStringLiteral("/usr/local/bin/tool"), true},
        {"a name that only starts like System", root() + QStringLiteral("/Systematic/tool"), true},
        {"Library", root() + QStringLiteral("/Library"), false},
        {"directly inside Library", root() + QStringLiteral("/Library/Caches"), false},
        {"Applications", root() + QStringLiteral("/Applications"), false},
        {"Users, an ancestor of the home", root() + QStringLiteral("/Users"), false},
        {"private", root() + QStringLiteral("/private"), false},
        {"Volumes", root() + QStringLiteral("/Volumes"), false},
        {"the home", home(), false},
        {"the home's Library", home() + QStringLiteral("/Library"), false},
        {"directly inside the home's Library", home() + QStringLiteral("/Library/Application Support"), false},
        {"the Trash", home() + QStringLiteral("/.Trash"), false},
        {"a volume's Trash folder", root() + QStringLiteral("/Volumes/Disk/.Trashes"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const PathForRemovePtr path = PathForRemove::initFromDictionary(entry(QStringLiteral("3"), row.path));
        // Only the verdict is compared, without using the pointer, so a wrong row is reported and
        // the rows after it still run.
        EXPECT_EQ(path != nullptr, row.accepted);
    }
}

TEST_F(RemoveRequestsTest, RoundTrip)
{
    const QString path = home() + QStringLiteral("/Library/Caches/com.example.tool");
    // The fields setSize and sizeComesBack differ for a size of 0: it is written to the dictionary
    // because it was set, yet reading it back leaves the size unset. Only a size above 0, such as
    // 77, survives the round trip.
    struct Row
    {
        const char *name;
        std::optional<quint64> setSize;
        bool sizeComesBack;
    };
    for (const Row &row : {Row{"no size", std::nullopt, false}, Row{"size 0 set", 0, false}, Row{"size 77", 77, true}}) {
        SCOPED_TRACE(row.name);
        const PathForRemovePtr original = PathForRemove::make(path, 11, QStringLiteral("Com.Example.Tool"));
        ASSERT_TRUE(original);
        if (row.setSize)
            original->setSize(*row.setSize);
        const QVariantMap wire = original->toDictionary();
        // The type leaves as text, here "11" for 11, although the reader takes numbers as well.
        EXPECT_EQ(wire.value(QStringLiteral("type")).typeId(), QMetaType::QString);
        EXPECT_EQ(wire.contains(QStringLiteral("size")), row.setSize.has_value());
        const PathForRemovePtr back = PathForRemove::initFromDictionary(wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->path(), path);
        EXPECT_EQ(back->type(), 11);
        EXPECT_EQ(back->bundleId(), QStringLiteral("com.example.tool"));
        EXPECT_EQ(back->isSizeCalculated(), row.sizeComesBack);
        if (row.sizeComesBack)
            EXPECT_EQ(back->getSize(), *row.setSize);
    }
    // Without a path or without an identifier no object is made and the result is null, so a
    // caller has to test it before use.
    EXPECT_FALSE(PathForRemove::make(QString(), 1, QStringLiteral("x")));
    EXPECT_FALSE(PathForRemove::make(path, 1, QString()));
}

// Removed by the user means that nothing is left at the path, or that the path lies in the Trash.
TEST_F(RemoveRequestsTest, RemovedByUser)
{
    const QString existing = file(QStringLiteral("present.txt"));
    const QString inTrash = modelTrash() + QStringLiteral("/gone.txt");
    // The file really exists in the Trash, so this row can't pass merely because nothing is found
    // at its path.
    writeFile(inTrash, "x");
    const QString broken = path(QStringLiteral("broken-link"));
    // The target "nowhere" is never created, so the link dangles. QFile::exists follows links and
    // returns false for it, so a check resting on that alone would call the link removed while it
    // is still in its folder.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), broken));
    struct Row
    {
        const char *name;
        QString path;
        bool removed;
    };
    for (const Row &row : {Row{"existing elsewhere", existing, false}, Row{"inside the Trash", inTrash, true},
                           Row{"missing", path(QStringLiteral("missing")), true}, Row{"a broken link", broken, false}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PathForRemove::make(row.path, 0, QStringLiteral("x"))->checkIsRemovedByUser(), row.removed);
    }
}

TEST_F(RemoveRequestsTest, RequestEqualityAndNames)
{
    const auto bundle = DomainBundleIdentifier::make(QStringLiteral("com.example.tool"));
    const QUrl urlA = QUrl::fromLocalFile(QStringLiteral("/Applications/Tool.app"));
    const QUrl urlB = QUrl::fromLocalFile(QStringLiteral("/Applications/Other.app"));
    AppRemoveRequest withIdA(bundle, AppRemoveRequestType::uninstall);
    withIdA.setUrl(urlA);
    AppRemoveRequest withIdB(bundle, AppRemoveRequestType::reset);
    withIdB.setUrl(urlB);
    AppRemoveRequest urlOnly(urlA, AppRemoveRequestType::uninstall);
    AppRemoveRequest otherUrl(urlB, AppRemoveRequestType::uninstall);
    AppRemoveRequest neither(DomainIdentifierPtr(), AppRemoveRequestType::uninstall);
    // Two requests that both have an identifier are compared by it alone, and the URL and the type
    // don't count. If one of them has none, the URLs decide. With neither there is nothing to
    // compare, so such a request doesn't even equal itself and a search in a list by == can't find
    // it.
    EXPECT_TRUE(withIdA == withIdB) << "same identifier, different URLs and types";
    EXPECT_TRUE(withIdA == urlOnly) << "one without identifier: URLs decide";
    EXPECT_FALSE(urlOnly == otherUrl);
    EXPECT_FALSE(neither == neither) << "neither identifier nor URL";

    // The lookup is static and shared by the whole process. It answers with "Tool Pro.app" while
    // urlA ends in "Tool.app", so the expected names show whether a name came from the lookup or
    // from the URL.
    AppRemoveRequest::setBundlePathLookup([](const QString &id) -> std::optional<QString> {
        if (id == QLatin1String("com.example.tool"))
            return QStringLiteral("/Applications/Tool Pro.app");
        return std::nullopt;
    });
    struct Row
    {
        const char *name;
        AppRemoveRequest request;
        QString expected;
    };
    // The name is the last path component without ".app". A bundle that the lookup doesn't know
    // falls back to its unique identifier, bi:com.gone. A child is named after its bundle, not
    // after the group it is in, hence "Tool Pro" and not "Suite". A request with neither
    // identifier nor URL has an empty name.
    const std::vector<Row> rows = {
        {"a URL", urlOnly, QStringLiteral("Tool")},
        {"neither", neither, QString()},
        {"a bundle found", AppRemoveRequest(bundle, AppRemoveRequestType::uninstall), QStringLiteral("Tool Pro")},
        {"a bundle not found", AppRemoveRequest(DomainBundleIdentifier::make(QStringLiteral("com.gone")), AppRemoveRequestType::uninstall),
         QStringLiteral("bi:com.gone")},
        {"a group", AppRemoveRequest(DomainGroupIdentifier::make(QStringLiteral("/Applications/Suite")), AppRemoveRequestType::reset),
         QStringLiteral("Suite")},
        {"a child of a bundle", AppRemoveRequest(DomainChildIdentifier::make(bundle, DomainGroupIdentifier::make(QStringLiteral("/Applications/Suite"))), AppRemoveRequestType::reset),
         QStringLiteral("Tool Pro")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.request.displayName(), row.expected);
    }
    // Taken back here because later tests in the same process would otherwise still get this
    // test's answer for com.example.tool.
    AppRemoveRequest::setBundlePathLookup({});

    // The identifier is rebuilt from its text form, whose prefix tells its kind: "bi:" is a
    // bundle. With an unknown prefix such as "zz:" no request is made.
    const auto restored = AppRemoveRequest::make(QStringLiteral("bi:com.example.tool"), urlA, AppRemoveRequestType::reset);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->type(), AppRemoveRequestType::reset);
    EXPECT_EQ(restored->url(), urlA);
    EXPECT_FALSE(AppRemoveRequest::make(QStringLiteral("zz:unknown"), std::nullopt, AppRemoveRequestType::uninstall));
}

// Both callbacks write into one list, so a test can check their order against each other. The
// state is read from the manager during the call, which records what a listener sees at that
// moment; true is written as 1 and false as 0.
class ModeRecorder final : public AppsRemoveModeManagerListener
{
public:
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) override
    {
        events.append(QStringLiteral("mode %1").arg(manager.isExpertModeTurnOn()));
    }
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &manager) override
    {
        events.append(QStringLiteral("enabled %1").arg(manager.isPosibleToChangeMode()));
    }
    QStringList events;
};

TEST_F(RemoveRequestsTest, ExpertModeLocksForAMomentAfterAChange)
{
    // A suite of its own keeps the stored mode apart from the standard defaults. The manual clock
    // is installed before the manager is made, so the lock runs out only when the test advances
    // it.
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.review-mode-test"));
    const auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    const auto manager = std::make_shared<AppsRemoveModeManager>();
    const auto recorder = std::make_shared<ModeRecorder>();
    manager->addListener(recorder);
    EXPECT_FALSE(manager->isExpertModeTurnOn());

    manager->setIsExpertModeTurnOn(true);
    manager->setIsExpertModeTurnOn(false); // inside the lock: dropped
    EXPECT_TRUE(manager->isExpertModeTurnOn());
    EXPECT_TRUE(manager->isCheckboxVisibleInAppList());
    // One millisecond before the end the lock must still hold, and one more must open it, which
    // pins the length exactly. The queue is drained after each step so that an unlock that came
    // too early would have been delivered and seen.
    clock->advance(AppsRemoveModeManager::ModeLockMs - 1);
    drainMainQueue();
    EXPECT_FALSE(manager->isPosibleToChangeMode());
    clock->advance(1);
    drainMainQueue();
    EXPECT_TRUE(manager->isPosibleToChangeMode());
    // The lock is announced before the new mode, and the unlock comes last. The dropped call left
    // no event at all.
    EXPECT_EQ(recorder->events, (QStringList{QStringLiteral("enabled 0"), QStringLiteral("mode 1"), QStringLiteral("enabled 1")}));

    // The same value again still tells the listeners of a mode change.
    recorder->events.clear();
    manager->setIsExpertModeTurnOn(true);
    EXPECT_EQ(recorder->events, (QStringList{QStringLiteral("enabled 0"), QStringLiteral("mode 1")}));
    // Lets the second lock run out, so that no unlock is still waiting when the clock is taken
    // away.
    clock->advance(AppsRemoveModeManager::ModeLockMs);
    drainMainQueue();

    // The order matters: the key is cleared while the test's suite is still the standard one, and
    // the timers are cancelled before the default clock is put back. With the suite name reset
    // first, the clearing would go to the standard defaults instead.
    platform::UserDefaults::standard()->set(QStringLiteral("expertModeKey"), QVariant());
    clock->cancelAllTimers();
    platform::Clock::setDefaultClock(nullptr);
    platform::UserDefaults::setStandardSuiteName(QString());
}

TEST_F(RemoveRequestsTest, QuickRemovalItems)
{
    const QString target = file(QStringLiteral("Caches/com.example.tool/data.bin"), QByteArray(10, 'x'));
    const PathForRemovePtr sized = PathForRemove::make(target, 8, QStringLiteral("Com.Example.Tool"));
    sized->setSize(10);
    // The group name, the group type and the identifier all come from the path object: type 8
    // gives the group, and Com.Example.Tool appears in lower case behind "bi:". As the size was
    // set beforehand, it is passed on as it stands.
    const FastRemoveItemPtr fromPath = FastRemoveItem::makeWithPathForRemove(sized);
    EXPECT_EQ(fromPath->removeItemPath(), target);
    EXPECT_EQ(fromPath->getGroupName(), AppDependencyGroup::GetGroupNameByType(8));
    EXPECT_EQ(fromPath->getGroupType(), 8);
    ASSERT_TRUE(fromPath->getDomainIdentifier());
    EXPECT_EQ(fromPath->getDomainIdentifier()->uniqueIdentifier(), QStringLiteral("bi:com.example.tool"));
    EXPECT_EQ(fromPath->removeDisplayItemType(), 1);
    EXPECT_EQ(fromPath->removeDisplayFileSize(), 10);
    EXPECT_FALSE(fromPath->removeDisplayCheckIsActuallyRemoved());
    EXPECT_FALSE(fromPath->generateRemoveDataForSending());
    const auto row = fromPath->buildReviewDisplayItem();
    // The kind of row depends on what the item was made from: a path gives a
    // RemoveDisplayFileItem, a dependency below gives a RemoveDisplayAppDependencyItem.
    ASSERT_TRUE(std::dynamic_pointer_cast<RemoveDisplayFileItem>(row));

    // An unsized path is measured by the shared calculator and answers on the main thread.
    const PathForRemovePtr unsized = PathForRemove::make(target, 8, QStringLiteral("x"));
    // Making the item is what sets the measuring going; the test asks for nothing further.
    const FastRemoveItemPtr measuring = FastRemoveItem::makeWithPathForRemove(unsized);
    // Waits about 5 seconds at most, 1000 rounds of 5 ms, and stops as soon as the size is there.
    // The events must be processed in each round, because the result is delivered on this thread
    // and sleeping alone would never let it in.
    for (int i = 0; i < 1000 && !unsized->isSizeCalculated(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    EXPECT_TRUE(unsized->isSizeCalculated());
    EXPECT_TRUE(measuring->isRemoveDisplayFileSizeCalculated());

    const AppDependencyItemPtr dependency = item(target, kCaches, 10);
    const FastRemoveItemPtr fromDependency = FastRemoveItem::makeWithDependencyItem(dependency, QStringLiteral("Caches"));
    EXPECT_EQ(fromDependency->removeItemPath(), target);
    EXPECT_TRUE(fromDependency->pathValueForRemove().isEmpty());
    EXPECT_FALSE(fromDependency->getDomainIdentifier()) << "no application holds it";
    EXPECT_TRUE(std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(fromDependency->buildReviewDisplayItem()));

    // An item made from no dependency is still an object, but it has neither a path nor a row, so
    // callers must expect null from buildReviewDisplayItem.
    const FastRemoveItemPtr empty = FastRemoveItem::makeWithDependencyItem(nullptr, QString());
    EXPECT_FALSE(empty->removeItemPath());
    EXPECT_FALSE(empty->buildReviewDisplayItem());
}

TEST_F(RemoveRequestsTest, AHandedOverPathIsReadyOnceItsSizeAndItsCountAreKnown)
{
    const QString single = file(QStringLiteral("Caches/one.db"), QByteArray(10, 'x'));
    file(QStringLiteral("Support/Tool/a/b.txt"));
    file(QStringLiteral("Support/Tool/c.txt"));
    const QString tool = path(QStringLiteral("Support/Tool")); // b.txt and c.txt: no folder counts
    struct Row
    {
        const char *name;
        QString path;
        std::optional<quint64> givenSize;
        bool readyAtOnce;
        qint64 count;
        std::optional<quint64> sizeAfter; // none: as measured
    };
    // A plain file counts as 1 without a walk, so only an unknown size can hold it back. A folder
    // always waits, even with a given size, because its files have to be counted: b.txt and c.txt
    // make 2. The count must not replace a given size, so 5 stays 5. A path with nothing at it is
    // ready at once with a count of 1.
    const std::vector<Row> rows = {
        {"a file of known size", single, 10, true, 1, 10},
        {"a file to measure", single, std::nullopt, false, 1, std::nullopt},
        {"a folder of known size waits for its count and keeps the size", tool, 5, false, 2, 5},
        {"a folder to measure", tool, std::nullopt, false, 2, std::nullopt},
        {"nothing at the path", path(QStringLiteral("missing")), 7, true, 1, 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PathForRemovePtr offered = PathForRemove::make(row.path, 3, QStringLiteral("com.example.tool"));
        if (row.givenSize)
            offered->setSize(*row.givenSize);
        const FastRemoveItemPtr item = FastRemoveItem::makeWithPathForRemove(offered);
        // Asked before any event is processed, so a result that is delivered later can't already
        // have changed the answer.
        EXPECT_EQ(item->isRemoveDisplayFileSizeCalculated(), row.readyAtOnce);
        for (int i = 0; i < 1000 && !item->isRemoveDisplayFileSizeCalculated(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(5);
        }
        ASSERT_TRUE(item->isRemoveDisplayFileSizeCalculated());
        EXPECT_EQ(item->removeDisplayDeepCount(), row.count);
        EXPECT_EQ(item->buildReviewDisplayItem()->deepCount(), row.count);
        // A given size has to come through exactly. A measured one is only required to be above 0.
        if (row.sizeAfter)
            EXPECT_EQ(offered->getSize(), *row.sizeAfter);
        else
            EXPECT_GT(offered->getSize(), 0u);
    }
}

} // namespace
} // namespace purgo::test
