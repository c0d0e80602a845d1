// The rate manager: what it records, when the display script lets the rating sequence start, and
// the chain of windows the pages' answers drive.

#include "platform/Clock.h"
#include "engine/promotion/rating/RateManager.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "engine/kb/store/DataDecompressor.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

namespace purgo {
namespace {

/// A loader over fixed files.
class FakeLoader final : public RateUniversalHTMLLoader
{
public:
    // The paths are stored as given and the files are not opened here. Passing nullopt makes a
    // loader that has no page or script.
    FakeLoader(QString type, std::optional<QString> html, std::optional<QString> js)
        : m_type(std::move(type)), m_html(std::move(html)), m_js(std::move(js))
    {
    }
    std::optional<QString> pathToHTML() override { return m_html; }
    QSizeF htmlSize() override { return {760, 361}; }
    std::optional<QString> pathToJS() override { return m_js; }
    QString typeIdentifier() const override { return m_type; }
    void setTypeIdentifier(const QString &type) override { m_type = type; }
    bool isActive() override { return active; }
    // Public so that a test can switch off a loader the manager already holds.
    bool active = true;

private:
    QString m_type;
    std::optional<QString> m_html;
    std::optional<QString> m_js;
};

/// Records what the manager asks; accepts while nothing is up.
class FakePresenter final : public RateHTMLPresenter
{
public:
    WeakDelegates<RateHTMLPresenterListener> &listeners() override { return m_listeners; }
    // The request is recorded before the busy check, so a refused request also appears in calls. A
    // test that wants to know whether a window really opened has to look at the counts as well.
    // The suffix shows whether a parent object was passed.
    bool present(const RateUniversalHTMLLoaderPtr &loader, QObject *parent) override
    {
        calls.append(QStringLiteral("present ") + loader->typeIdentifier() + (parent ? QStringLiteral(" on parent") : QString()));
        if (up)
            return false;
        up = true;
        return true;
    }
    void dismiss() override
    {
        calls.append(QStringLiteral("dismiss"));
        up = false;
    }
    QStringList calls;
    bool up = false;

private:
    WeakDelegates<RateHTMLPresenterListener> m_listeners;
};

// Gives the manager its fakes and keeps hold of them, so a test can inspect the presenter and
// change the loaders after the manager was created.
class FakeFactory final : public RateManagerFactory
{
public:
    explicit FakeFactory(QString folder) : m_folder(std::move(folder)) {}
    WindowIdentifier initialWindowIdentifier() const override { return WindowIdentifier::likeDislike; }
    QList<WindowIdentifier> windowIdentifiers() const override { return allWindowIdentifiers(); }
    std::shared_ptr<RateDataDecompressor> dataDecompressor() const override { return std::make_shared<RateDataDecompressorImp>(); }
    QUrl analyticsDirectory() const override { return QUrl::fromLocalFile(m_folder + QStringLiteral("/Usage")); }
    // Hands out the one shared presenter, the same object the tests read and drive.
    RateHTMLPresenterPtr makePresenter() override { return presenter; }
    RateUniversalHTMLLoaderPtr makeLoader(const QString &type, const QString &variant) override
    {
        made.append(type + QStringLiteral("::") + variant);
        // Each type gets its own page path, but all share one rate.cer. Writing that single file
        // therefore sets the display script for whichever window is asked.
        auto loader = std::make_shared<FakeLoader>(type, m_folder + QStringLiteral("/") + type + QStringLiteral("/rate.html"),
                                                   m_folder + QStringLiteral("/rate.cer"));
        // Keyed by type alone, so a second loader of the same type with another variant would
        // replace the first in this map.
        loaders.insert(type, loader);
        return loader;
    }
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
    QStringList made;
    QHash<QString, std::shared_ptr<FakeLoader>> loaders;

private:
    QString m_folder;
};

// Builds a fresh manager over the fakes for each test, with its files in the fixture's temporary
// folder and a clock that the test controls.
class RateManagerTest : public test::PromotionFixture
{
protected:
    void SetUp() override
    {
        // The base class must be set up first, since the steps below build on its folder.
        PromotionFixture::SetUp();
        m_factory = std::make_shared<FakeFactory>(m_dir.filePath(QStringLiteral("rate")));
        // The fraction .25 has an exact binary form, so the display script can compare the time
        // with strict equality and no rounding gets in the way.
        m_clock = std::make_shared<ManualTimeSource>(1714644672.25);
        m_manager = RateManager::make(m_factory, m_clock);
        m_window = std::make_unique<QObject>();
    }

    /// Writes the display script, compressed and signed with the bundle's test key.
    void writeScript(const QByteArray &script, bool signedWithTestKey = true)
    {
        const std::optional<QByteArray> encoded = DataCompressor::compressData(script);
        ASSERT_TRUE(encoded);
        const QString path = m_dir.filePath(QStringLiteral("rate/rate.cer"));
        test::writeFile(path, *encoded);
        // When the test key is not to be used, the signature file still exists and holds 64 zero
        // bytes. This exercises a signature that does not match, as opposed to one that is
        // missing.
        test::writeFile(path + QStringLiteral(".sig"), signedWithTestKey ? m_key.sign(*encoded) : QByteArray(64, '\0'));
    }

    // Reads one counter from the rate part of the snapshot. A key that was never counted gives an
    // empty map and so 0, which lets callers compare before and after without checking for
    // presence.
    [[nodiscard]] qint64 countOf(const QString &key) const
    {
        const QVariantMap rate = m_manager->analyticsManager().actionsSnapshot().value(QStringLiteral("rate")).toMap();
        return rate.value(key).toMap().value(QStringLiteral("count")).toLongLong();
    }

    void reportRemoval(bool canAutoShow = true)
    {
        m_manager->onRemoveCompleted(true, false, true, m_window.get(), canAutoShow);
        // The decision is made asynchronously after the removal is reported. Without this wait the
        // presenter's calls could be read before the script has run.
        ASSERT_TRUE(m_manager->waitForDecisions(10000));
    }

    std::shared_ptr<FakeFactory> m_factory;
    std::shared_ptr<ManualTimeSource> m_clock;
    std::shared_ptr<RateManager> m_manager;
    std::unique_ptr<QObject> m_window;
};

TEST_F(RateManagerTest, TheFourLoadersAreMadeAtCreationWithTheVariantPro)
{
    // The list fixes the order as well as the contents. Loaders are made once at creation, so the
    // manager keeps using the objects stored in the factory's map.
    EXPECT_EQ(m_factory->made, (QStringList{QStringLiteral("in::pro"), QStringLiteral("cm::pro"), QStringLiteral("rt::pro"),
                                            QStringLiteral("rt_four::pro")}));
    EXPECT_EQ(m_factory->presenter->listeners().entryCount(), 1) << "the manager listens to its presenter";
}

// The script gets the statistics snapshot, the variant and the current time. Falsy results, a
// thrown error, a script without a callable function and a script whose signature does not match
// all keep the window closed.
TEST_F(RateManagerTest, TheDisplayScriptDecidesWithTheSnapshotTheVariantAndTheTime)
{
    struct Row
    {
        const char *what;
        QByteArray script;
        bool signedWithTestKey;
        bool opens;
    };
    const Row rows[] = {
        {"true with the three arguments",
         "function shouldDisplay(s, v, t) { return s.remove !== undefined && s.launch !== undefined && s.recovery !== undefined"
         " && s.rate !== undefined && v === 'pro' && t === 1714644672.25; }",
         true, true},
        {"false", "function shouldDisplay() { return false; }", true, false},
        {"0", "function shouldDisplay() { return 0; }", true, false},
        {"an empty text", "function shouldDisplay() { return ''; }", true, false},
        {"null", "function shouldDisplay() { return null; }", true, false},
        {"undefined", "function shouldDisplay() {}", true, false},
        {"a throw", "function shouldDisplay() { throw new Error('no'); }", true, false},
        {"no function", "var shouldDisplay = 1;", true, false},
        {"a script without the test key's signature", "function shouldDisplay() { return true; }", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The fake presenter is shared by all rows, so its record and its busy state must be
        // cleared, or the window opened by the first row would carry over.
        m_factory->presenter->calls.clear();
        m_factory->presenter->up = false;
        // The file is replaced before each removal while the manager stays the same, so the
        // manager must read the script anew for every decision.
        writeScript(row.script, row.signedWithTestKey);
        reportRemoval();
        EXPECT_EQ(m_factory->presenter->calls, row.opens ? QStringList{QStringLiteral("present in on parent")} : QStringList());
    }
    // All nine rows report a removal, but only the first opens the window, so the count ends at 1.
    EXPECT_EQ(countOf(QStringLiteral("in")), 1) << "counted only when the sequence started";
}

TEST_F(RateManagerTest, ARemovalIsRecordedAndOpensNothingWhenItMayNotShowOrTheLoaderIsInactive)
{
    // The script agrees to every request, so only the two conditions tested here can hold the
    // window back.
    writeScript("function shouldDisplay() { return true; }");
    reportRemoval(false);
    // The map holds the very loader the manager was given at creation, so the change takes effect
    // without a new manager.
    m_factory->loaders.value(QStringLiteral("in"))->active = false;
    reportRemoval(true);
    EXPECT_TRUE(m_factory->presenter->calls.isEmpty());
    const QVariantMap remove = m_manager->analyticsManager().removeActionsDictionary();
    EXPECT_EQ(remove.value(QStringLiteral("count")).toLongLong(), 2) << "both removals are recorded";

    m_manager->onDidFinishLaunch();
    m_manager->onRecoveryUsed();
    const QVariantMap snapshot = m_manager->analyticsManager().actionsSnapshot();
    EXPECT_EQ(snapshot.value(QStringLiteral("launch")).toMap().value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_EQ(snapshot.value(QStringLiteral("recovery")).toMap().value(QStringLiteral("count")).toLongLong(), 1);
}

TEST_F(RateManagerTest, WhileAWindowIsUpTheNextRemovalOpensAndCountsNothing)
{
    writeScript("function shouldDisplay() { return true; }");
    reportRemoval();
    reportRemoval();
    // Both removals reach the presenter, which accepts the first and refuses the second. The count
    // of 1 shows that the manager counts a start only when present returned true.
    EXPECT_EQ(m_factory->presenter->calls,
              (QStringList{QStringLiteral("present in on parent"), QStringLiteral("present in on parent")}));
    EXPECT_EQ(countOf(QStringLiteral("in")), 1);
}

// The type of the answering window selects the reaction, and the action text is then matched
// within that type. Thus action_rt_rate from rt_four only closes the window, and a known action
// from the unknown type zz does not even dismiss. The calls also fix the order: the old window is
// dismissed before the next is presented, as the presenter refuses a second one.
TEST_F(RateManagerTest, EveryAnswerOfThePagesIsCountedAndDrivesTheWindows)
{
    int contacted = 0;
    struct Row
    {
        const char *type;
        const char *action;
        QStringList calls;
        int contacts;
    };
    // Follow-up windows are recorded without the parent suffix, because the manager presents them
    // with no parent object.
    const Row rows[] = {
        {"in", "action_in_dislike", {"dismiss", "present cm"}, 0},
        {"in", "action_in_like", {"dismiss", "present rt"}, 0},
        {"in", "action_in_likeFour", {"dismiss", "present rt_four"}, 0},
        {"in", "action_in_remindLater", {"dismiss"}, 0},
        {"in", "action_in_other", {"dismiss"}, 0},
        {"cm", "action_cm_contactus", {"dismiss"}, 1},
        {"cm", "action_cm_close", {"dismiss"}, 0},
        {"cm", "action_cm_unknown", {"dismiss"}, 0},
        {"rt", "action_rt_close", {"dismiss"}, 0},
        {"rt", "action_rt_rate", {"dismiss"}, 0},
        {"rt", "action_rt_remindLater", {"dismiss"}, 0},
        {"rt_four", "action_rt_four_close", {"dismiss"}, 0},
        {"rt_four", "action_rt_four_rate", {"dismiss"}, 0},
        {"rt_four", "action_rt_four_remindLater", {"dismiss"}, 0},
        {"rt_four", "action_rt_rate", {"dismiss"}, 0},
        {"zz", "action_in_like", {}, 0},
    };
    // The second pass sets an empty function as the contact block. The answers must still be
    // counted and the window dismissed, with nothing called.
    for (const bool withContactUs : {true, false}) {
        m_manager->setContactUsPresenter(withContactUs ? std::function<void()>([&] { ++contacted; }) : std::function<void()>());
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.type) + " " + row.action + (withContactUs ? "" : " (no contact-us block)"));
            m_factory->presenter->calls.clear();
            // An answer can only come from a visible page, so each row starts with the window up.
            m_factory->presenter->up = true;
            contacted = 0;
            const auto loader = std::make_shared<FakeLoader>(QString::fromLatin1(row.type), std::nullopt, std::nullopt);
            // Counters persist across both passes, so the check is on the increase and not on a
            // fixed total. The key joins type and action, for example in-action_in_like.
            const qint64 before = countOf(QString::fromLatin1(row.type) + QLatin1Char('-') + QString::fromLatin1(row.action));
            // Plays the page's part by notifying the listeners directly, which is how an answer
            // reaches the manager.
            m_factory->presenter->listeners().invoke(
                [&](RateHTMLPresenterListener &listener) { listener.handlePageAction(QString::fromLatin1(row.action), loader); });
            QStringList expected;
            for (const QString &call : row.calls)
                expected.append(call);
            EXPECT_EQ(m_factory->presenter->calls, expected);
            EXPECT_EQ(contacted, withContactUs ? row.contacts : 0);
            EXPECT_EQ(countOf(QString::fromLatin1(row.type) + QLatin1Char('-') + QString::fromLatin1(row.action)), before + 1)
                << "every answer is counted, also from an unknown window";
        }
    }
}

TEST_F(RateManagerTest, TheManagerLeavesItsPresentersListenersWhenItGoes)
{
    // This reference keeps the presenter at hand after the manager is gone, so its listener list
    // can still be examined.
    const std::shared_ptr<FakePresenter> presenter = m_factory->presenter;
    m_manager.reset();
    int heard = 0;
    presenter->listeners().invoke([&](RateHTMLPresenterListener &) { ++heard; });
    EXPECT_EQ(heard, 0);
    // Beyond nobody being called, the entry itself must be gone, so a long-lived presenter does
    // not gather dead entries.
    EXPECT_EQ(presenter->listeners().entryCount(), 0);
}

} // namespace
} // namespace purgo
