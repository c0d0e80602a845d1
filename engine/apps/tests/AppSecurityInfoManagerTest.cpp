/*
 * Tests how an application's signing state, company name and 32-bit-only status are worked out and
 * delivered, without depending on real signed applications. The signing checks run against a
 * generated shell script that logs its arguments, so both the verdict and the sequence of tool
 * runs can be compared. The later manager tests replace the checker with lambdas and the name
 * source with a fake, and wait in the event loop because answers arrive on the main queue. The
 * architecture tests install a recording scan controller and pass in reader functions where timing
 * or a fixed result matters. The tool path and the scan controller are set through static calls,
 * so the fixtures put them back after each test.
 */
#include "engine/apps/AppSecurityInfoManager.h"

#include "platform/CodeSigning.h"
#include "platform/MachO.h"
#include "platform/PropertyList.h"
#include "foundation/utilities/LimitedTimePerformerBridge.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <atomic>
#include <semaphore>

using namespace purgo;

namespace {

using Manager = AppsNotarizationStateManager;

QString req(const QString &text)
{
    // The "=" after "-R" tells codesign that the requirement's text follows; without it the value
    // would be taken as the path of a requirement file.
    return "-R=" + text;
}

// The folder and its script are made anew for each test, because GoogleTest creates a fresh
// fixture object per test.
class NotarizationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The tool path outlives the fixture while the script is deleted with `m_dir`, so a path left
    // set would point later tests at a missing file.
    void TearDown() override { platform::CodeSigning::setToolPath({}); }

    /// A signing tool that logs each run's arguments (the path left out, joined by "|") and
    /// passes exactly the runs whose line is in `passing`.
    void installScriptedTool(const QStringList &passing)
    {
        const QString pass = m_dir.path() + "/passing";
        // With nothing in `passing` the file holds one empty line. A logged line such as
        // "--verify|…" is not equal to it, so every such run fails.
        test::writeFile(pass, (passing.join('\n') + '\n').toUtf8());
        // Starts an empty log, so `runs` returns only what happened since this call. The table
        // test relies on it, as it installs the tool once per row.
        QFile::remove(log());
        const QString tool = m_dir.path() + "/codesign";
        // The script's exit status is that of its last command, grep, which makes the check pass
        // or fail. -x and -F demand a whole line taken literally, so a requirement's punctuation
        // is not read as a pattern, and "--" is needed because the searched text itself begins
        // with a dash. Both paths go into one `arg` call, so a "%" sequence in the first is not
        // replaced by the second.
        test::writeFile(tool, QStringLiteral("#!/bin/bash\n"
                                             "args=(\"$@\"); unset 'args[-1]'\n"
                                             "key=$(IFS='|'; echo \"${args[*]}\")\n"
                                             "printf '%s\\n' \"$key\" >> '%1'\n"
                                             "grep -qxF -- \"$key\" '%2'\n")
                                  .arg(log(), pass)
                                  .toUtf8());
        // A newly written file is not executable, and the script is started as a program, so the
        // owner's execute right has to be added.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::CodeSigning::setToolPath(tool);
    }
    QString log() const { return m_dir.path() + "/runs.log"; }
    QStringList runs() const
    {
        const QByteArray text = test::readFile(log());
        // Each run ends its line with a newline; skipping empty parts keeps the text after the
        // last one from counting as a further run.
        QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
        return lines;
    }

    QTemporaryDir m_dir;
};

} // namespace

// The `runs` column fixes the order: receipt, then wrapper, then the App Store, developer,
// notarised and Apple requirements, and the final check last. The notarised requirement is tried
// only after the developer one passed, and a wrapped application gets its own two checks and no
// others.
TEST_F(NotarizationTest, ChecksRunInOrderAndTheFirstMatchDecides)
{
    // These strings must equal the script's log lines: the arguments in call order, joined by "|",
    // without the path.
    const QString mas = "--verify|" + req(Manager::MacAppStoreRequirement);
    const QString devId = "--verify|" + req(Manager::DeveloperIdRequirement);
    const QString notarized = "--verify|" + req(Manager::NotarizedRequirement);
    const QString apple = "--verify|" + req(Manager::AppleRequirement);
    // `final` is a keyword only in certain places, so it is a valid variable name here. In the
    // last argument the first "=" separates option and value, and the second marks the value as
    // requirement text.
    const QString final = "--verify|--check-notarization|--test-requirement==notarized";
    const QString wrapped1 = "--verify|--no-strict|" + req(Manager::WrappedAppRequirement1);
    const QString wrapped2 = "--verify|--no-strict|" + req(Manager::WrappedAppRequirement2);
    // What is put into the bundle besides an empty "Contents/MacOS"; with `NoBundle` nothing is
    // created at the path.
    enum Extra { None, Receipt, Wrapper, NoBundle };
    struct Row
    {
        const char *name;
        Extra extra;
        QStringList passing;
        NotarizationState expected;
        QStringList runs;
    };
    // For example, with {devId, final} passing: `mas` fails, `devId` passes, `notarized` and
    // `apple` fail, `final` passes, giving `notarizedDeveloperID`. Take `final` away and the same
    // five runs end in `insecure`. Some rows let more checks pass than are expected to run, such
    // as `apple` beside `mas`, to show that an earlier match or the wrapper branch wins.
    const Row rows[] = {
        {"App Store receipt, no tool run", Receipt, {apple}, NotarizationState::appStore, {}},
        {"wrapped, first requirement", Wrapper, {wrapped1}, NotarizationState::appStore, {wrapped1}},
        {"wrapped, second requirement", Wrapper, {wrapped2}, NotarizationState::appStore, {wrapped1, wrapped2}},
        {"wrapped is never an Apple application", Wrapper, {apple, devId, notarized}, NotarizationState::insecure, {wrapped1, wrapped2}},
        {"App Store signature", None, {mas, apple}, NotarizationState::appStore, {mas}},
        {"identified developer, notarised", None, {devId, notarized}, NotarizationState::notarizedDeveloperID, {mas, devId, notarized}},
        {"identified developer, not notarised, final check passes", None, {devId, final},
         NotarizationState::notarizedDeveloperID, {mas, devId, notarized, apple, final}},
        {"identified developer, not notarised, final check fails", None, {devId}, NotarizationState::insecure,
         {mas, devId, notarized, apple, final}},
        {"Apple", None, {apple}, NotarizationState::appleSystem, {mas, devId, apple}},
        {"unsigned", None, {}, NotarizationState::insecure, {mas, devId, apple, final}},
        {"no bundle at the path", NoBundle, {final}, NotarizationState::notarizedDeveloperID, {mas, devId, apple, final}},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A path of its own per row keeps a receipt or wrapper made for one row out of the next.
        // The space in the name also matters: a path split there would leave a piece of itself in
        // the logged line, and the comparison of runs would fail.
        const QString app = m_dir.path() + QStringLiteral("/App %1.app").arg(++n);
        if (row.extra != NoBundle)
            QDir().mkpath(app + "/Contents/MacOS");
        if (row.extra == Receipt)
            test::writeFile(app + "/Contents/_MASReceipt/receipt", "receipt");
        if (row.extra == Wrapper)
            QDir().mkpath(app + "/Wrapper/Inner.app");
        installScriptedTool(row.passing);
        // Passing the real `CodeSigning::check` sends every check through the installed script, so
        // the handling of the tool's exit status is tested too.
        const NotarizationState state = Manager::calculate(app, [](const QStringList &arguments, const QString &path) {
            return platform::CodeSigning::check(arguments, path);
        });
        EXPECT_EQ(int(state), int(row.expected));
        // The state alone could be right after a superfluous or misplaced tool run; comparing the
        // log catches that.
        EXPECT_EQ(runs(), row.runs);
    }
}

TEST(NotarizationManagerTest, OneCalculationPerPathAndLaneAnsweredOnTheCallbackQueue)
{
    // Atomic because the checker may be called on a thread other than the one that reads the count
    // at the end.
    std::atomic<int> calculations = 0;
    Manager manager([&](const QStringList &arguments, const QString &) {
        // Only the Apple requirement passes, so a calculation fails the App Store and developer
        // checks, reaches this one once and ends in `appleSystem`.
        if (arguments.last() == req(Manager::AppleRequirement))
            ++calculations; // one Apple check per calculation
        return arguments.last() == req(Manager::AppleRequirement);
    });
    QList<NotarizationStateWrapperPtr> answers;
    int offMain = 0;
    auto collect = [&](const NotarizationStateWrapperPtr &wrapper) {
        // Counted instead of asserted in the callback, so that the test body can check all answers
        // together after the waits.
        if (!platform::isMainThread())
            ++offMain;
        answers.append(wrapper);
    };
    const QString path = "/nonexistent/Calc.app";
    manager.getNotarizationState(path, AppSecurityOperationPriority::urgent, platform::DispatchQueue::main(), collect);
    // Asked again without waiting, so this request may meet the first one's calculation still
    // running; it must get an answer of its own all the same.
    manager.getNotarizationState(path, AppSecurityOperationPriority::urgent, platform::DispatchQueue::main(), collect);
    // `qWaitFor` keeps processing events, which the answers need to arrive on the main queue; a
    // plain blocking wait on this thread would hold them up until the time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 20000));
    manager.getNotarizationState(path, AppSecurityOperationPriority::background, platform::DispatchQueue::main(), collect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 20000));
    EXPECT_EQ(offMain, 0);
    for (const auto &wrapper : answers) {
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(wrapper->state, NotarizationState::appleSystem);
        EXPECT_FALSE(wrapper->isInsecure());
    }
    EXPECT_NE(answers.at(0), answers.at(1)) << "a new wrapper per answer";
    EXPECT_LE(calculations.load(), 2) << "at most one per lane; a lane may take the other's stored value";

    NotarizationStateWrapper fresh;
    EXPECT_EQ(fresh.state, NotarizationState::unknown);
    EXPECT_TRUE(NotarizationStateWrapper(NotarizationState::insecure).isInsecure());
}

namespace {

class FakeCompanyNames final : public CompanyNameSource
{
public:
    void fetchCompanyName(const QString &path, AppSecurityOperationPriority priority, const platform::DispatchQueue &callbackQueue,
                          std::function<void(const std::optional<QString> &)> completion) override
    {
        priorities.append(priority);
        queues.append(callbackQueue);
        // The block runs after this function has returned, so it holds copies of the completion
        // and the path; a reference to `path` could be dangling by then.
        callbackQueue.async([completion, path] { completion("Company of " + path); });
    }
    QList<AppSecurityOperationPriority> priorities;
    QList<platform::DispatchQueue> queues;
};

} // namespace

TEST(AppSecurityInfoManagerTest, HandsRequestsOnWithTheMainQueue)
{
    const auto names = std::make_shared<FakeCompanyNames>();
    // This checker rejects everything, which is why the state asked for further down comes out as
    // insecure.
    AppSecurityInfoManager manager(names, std::make_shared<Manager>([](const QStringList &, const QString &) { return false; }));
    std::optional<QString> name;
    manager.getCompanyName("/A.app", AppSecurityOperationPriority::background, [&](const std::optional<QString> &n) { name = n; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return name.has_value(); }, 5000));
    EXPECT_EQ(*name, "Company of /A.app");
    ASSERT_EQ(names->queues.size(), 1);
    EXPECT_TRUE(names->queues.first().isMain());
    EXPECT_EQ(names->priorities.first(), AppSecurityOperationPriority::background);

    NotarizationStateWrapperPtr state;
    manager.getNotarizationState("/A.app", AppSecurityOperationPriority::urgent, [&](const NotarizationStateWrapperPtr &w) { state = w; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return state != nullptr; }, 20000));
    EXPECT_TRUE(state->isInsecure());

    // Without a name source the completion must still be called, with no name and on the main
    // thread, so a caller waiting for it is not left hanging.
    AppSecurityInfoManager withoutNames(nullptr, std::make_shared<Manager>());
    bool answered = false;
    withoutNames.getCompanyName("/A.app", AppSecurityOperationPriority::urgent, [&](const std::optional<QString> &n) {
        answered = true;
        EXPECT_FALSE(n.has_value());
        EXPECT_TRUE(platform::isMainThread());
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
}

namespace {

/// The scan watchdog as tests want it: runs the block, or gives the default when told to.
class DirectScanController final : public LimitedTimeScanController
{
public:
    std::int64_t calculateIntWithMaxTime(double maxTime, std::int64_t defaultValue, const QString &identifier,
                                         const QString &scanItemId, const std::function<std::int64_t()> &block) override
    {
        limits.append(maxTime);
        identifiers.append(identifier);
        items.append(scanItemId);
        // An overrun is simulated without any delay: the block is not run at all and the caller
        // gets its default, as if the limit had passed.
        return overrun ? defaultValue : block();
    }
    bool performWithMaxTime(double, const QString &, const QString &, const std::function<void()> &block) override
    {
        block();
        return true;
    }
    bool overrun = false;
    QList<double> limits;
    QStringList identifiers;
    QStringList items;
};

class ArchitectureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The bridge is shared by the whole process, so the controller has to be in place before a
        // collector reads anything, and `TearDown` takes it out again.
        LimitedTimePerformerBridge::setScanController(m_controller);
    }
    void TearDown() override { LimitedTimePerformerBridge::setScanController(nullptr); }

    // Makes only the folders; a test that needs an "Info.plist" or an executable adds it itself.
    QString bundle(const QString &name)
    {
        const QString path = m_dir.path() + '/' + name;
        QDir().mkpath(path + "/Contents/MacOS");
        return path;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<DirectScanController> m_controller = std::make_shared<DirectScanController>();
};

} // namespace

TEST_F(ArchitectureTest, OnlyThirtyTwoBitIntelOrPowerPC)
{
    using platform::MachO;
    struct Row
    {
        const char *name;
        QList<qint32> types;
        bool expected;
    };
    // i386 or PowerPC makes the answer true unless the 64-bit type of the same family is present
    // too. 64-bit ARM does not cancel i386, and 32-bit ARM alone does not count.
    const Row rows[] = {{"i386 alone", {MachO::CpuTypeI386}, true},
                        {"i386 and x86-64", {MachO::CpuTypeI386, MachO::CpuTypeX86_64}, false},
                        {"PowerPC alone", {MachO::CpuTypePowerPC}, true},
                        {"PowerPC and 64-bit PowerPC", {MachO::CpuTypePowerPC, MachO::CpuTypePowerPC64}, false},
                        {"i386 and 64-bit ARM", {MachO::CpuTypeI386, MachO::CpuTypeArm64}, true},
                        {"64-bit ARM alone", {MachO::CpuTypeArm64}, false},
                        {"32-bit ARM alone", {MachO::CpuTypeArm}, false},
                        {"x86-64 alone", {MachO::CpuTypeX86_64}, false},
                        {"nothing", {}, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Is32bitOnlyExecutableArchitectureCollector::isOnly32bit(row.types), row.expected);
    }
}

TEST_F(ArchitectureTest, ReadsTheExecutableOnceThroughTheWatchdog)
{
    const QString old = bundle("Old.app");
    test::writeFile(old + "/Contents/Info.plist",
                    platform::PropertyList::write(QVariantMap{{"CFBundleExecutable", "old"}}, platform::PropertyList::Format::Xml).value());
    QByteArray header = QByteArray::fromHex("cefaedfe07000000030000000200000000000000000000000000000000000000");
    test::writeFile(old + "/Contents/MacOS/old", header + QByteArray(4000, '\0'));
    const auto collector = Is32bitOnlyExecutableArchitectureCollector::make();
    EXPECT_TRUE(collector->valueFor(old));
    // Comparing the whole list checks the limit and also that the controller was asked exactly
    // once.
    EXPECT_EQ(m_controller->limits, QList<double>{5.0});
    EXPECT_EQ(m_controller->identifiers, QStringList{"notCached(for path:) bundle.executableArchitectures, " + old});
    EXPECT_EQ(m_controller->items, QStringList{old});
    // With the executable gone a second read could not find it, so the next true answer must come
    // from the stored value; the unchanged number of limits confirms that.
    QFile::remove(old + "/Contents/MacOS/old");
    EXPECT_TRUE(collector->valueFor(old)) << "kept for the program's life";
    EXPECT_EQ(m_controller->limits.size(), 1);

    EXPECT_FALSE(collector->valueFor(m_dir.path() + "/Missing.app")) << "no bundle";
    EXPECT_EQ(m_controller->limits.size(), 1) << "no bundle, no read";

    m_controller->overrun = true;
    // The reader would report i386 alone, which means true, so a false answer shows that the
    // controller's default was used.
    const auto overrun = Is32bitOnlyExecutableArchitectureCollector::make([](const QString &) {
        return std::optional<QList<qint32>>(QList<qint32>{platform::MachO::CpuTypeI386});
    });
    EXPECT_FALSE(overrun->valueFor(bundle("Slow.app"))) << "no value within the limit";
}

TEST_F(ArchitectureTest, ReadersNeverWaitForARunningPreload)
{
    // Both start at zero: `entered` tells the test that the preload is inside the reader, and
    // `release` keeps it there until the test lets it go.
    std::binary_semaphore entered(0);
    std::binary_semaphore release(0);
    const auto collector = Is32bitOnlyExecutableArchitectureCollector::make([&](const QString &path) {
        if (path.endsWith("Held.app")) {
            entered.release();
            release.acquire();
        }
        return std::optional<QList<qint32>>(QList<qint32>{platform::MachO::CpuTypeI386});
    });
    const QString held = bundle("Held.app");
    const QString quick = bundle("Quick.app");
    // Has to return before the reader is done: if the reader ran on this thread, it would wait for
    // a release that comes only further down.
    collector->loadFor({held});
    // Without this wait the checks below could run before the preload had reached the reader.
    entered.acquire();
    // The checks up to the release are EXPECT, not ASSERT, because an early return would leave the
    // preload blocked in the reader.
    EXPECT_TRUE(collector->isLoading(held));
    EXPECT_FALSE(collector->valueFor(held)) << "answered at once while the preload runs";
    EXPECT_TRUE(collector->valueFor(quick)) << "another path is not held up";
    release.release();
    // Also makes sure that the reader, which refers to this function's semaphores, has finished
    // before they go out of scope.
    ASSERT_TRUE(collector->waitForPreloads(20000));
    EXPECT_FALSE(collector->isLoading(held));
    // The false given during the preload was provisional: it was not stored, and the same path now
    // gives the value that was read.
    EXPECT_TRUE(collector->valueFor(held));
}
