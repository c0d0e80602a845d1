/*
 * Runs the knowledge base updater against a real HTTP server on the loopback address and checks
 * what it installs, records and reports. The fixture redirects the system root and the preferences
 * into a temporary folder, makes a fresh key pair and publishes version 290; a test then changes
 * what is served, makes an updater and waits for its result in the Qt event loop. The server
 * answers on threads of its own, so its fields are shared with the test thread and guarded by one
 * mutex. The tests at the end need no server: they cover the settings that form the address and
 * the parsing of the information document.
 */
#include "engine/kb/store/KnowledgeBaseUpdater.h"

#include "engine/kb/store/RuleFileSignature.h"
#include "platform/SystemRoot.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <thread>

namespace purgo {
namespace {

using platform::SystemRoot;
using Result = KnowledgeBaseUpdateResult;
using Source = KnowledgeBaseUpdateSource;

// Keeps the sources in the order they were reported. Tests compare the whole list, so a second
// notification fails them just as a lost one does.
struct RecordingListener final : KnowledgeBaseUpdaterListener
{
    void onKnowledgeBaseUpdated(KnowledgeBaseUpdateSource source) override { sources.push_back(source); }
    std::vector<KnowledgeBaseUpdateSource> sources;
};

/// The update server: the information document at "/authv.xml", the rule file at "/auth.cer";
/// either can be made to hold back its answer until released.
class UpdateServer
{
public:
    // Both handlers are registered before the server thread starts. They run on the server's
    // threads and take the mutex, since the test thread changes the same fields.
    UpdateServer()
    {
        m_server.Get("/authv.xml", [this](const httplib::Request &, httplib::Response &res) {
            std::unique_lock lock(m_mutex);
            // Counted before any holding, so a test can see that a request has arrived while its
            // answer is still held back.
            ++infoRequests;
            // The status and the text are read after the wait, so a held request is answered with
            // whatever has been set by then.
            holdIfAsked(lock, holdInfo);
            res.status = infoStatus;
            res.set_content(info, "text/xml");
        });
        m_server.Get("/auth.cer", [this](const httplib::Request &, httplib::Response &res) {
            std::unique_lock lock(m_mutex);
            ++fileRequests;
            holdIfAsked(lock, holdFile);
            res.set_content(file, "application/octet-stream");
        });
        // The system picks a free port, so test processes running side by side do not collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Without this wait a test could send its request, or the destructor could call stop(),
        // before the server is listening.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UpdateServer()
    {
        // Comes first because a handler that is still held would delay the join by up to ten
        // seconds.
        release();
        m_server.stop();
        m_thread.join();
    }

    [[nodiscard]] QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }
    // Runs the change with the mutex held, so several fields switch together as seen by the
    // handlers. The change must not call set(), requests() or release(): the mutex is not
    // recursive.
    void set(std::function<void(UpdateServer &)> change)
    {
        std::lock_guard lock(m_mutex);
        change(*this);
    }
    // Returns the information document count first and the rule file count second, both read under
    // one lock.
    [[nodiscard]] std::pair<int, int> requests()
    {
        std::lock_guard lock(m_mutex);
        return {infoRequests, fileRequests};
    }
    // Lets go of every held answer for good: the flag is not set back, so a later request passes
    // straight through even while holdInfo or holdFile is still true.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

    // Guarded by the server's mutex: change them through set().
    std::string info;
    std::string file;
    int infoStatus = 200;
    bool holdInfo = false;
    bool holdFile = false;
    int infoRequests = 0;
    int fileRequests = 0;

private:
    // Waiting gives up the mutex, so set() and requests() keep working meanwhile. The hold flag
    // arrives by value: clearing holdInfo or holdFile does not free a request that is already
    // waiting, only release() or the ten-second limit does. After the limit the answer goes out
    // anyway, so a forgotten release() cannot hang the run.
    void holdIfAsked(std::unique_lock<std::mutex> &lock, bool hold)
    {
        if (hold)
            m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
};

class KnowledgeBaseUpdaterTest : public testing::Test
{
protected:
    // The order matters: the paths and the private key must be in place before publish(), which
    // signs with that key.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString root = m_dir.filePath(QStringLiteral("root"));
        const QString home = root + QStringLiteral("/Users/ann");
        QDir().mkpath(home);
        // This setting is global to the process, so TearDown() resets it; otherwise later tests
        // would keep looking inside a deleted temporary folder.
        SystemRoot::set(root, home);
        m_support = home + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri");
        m_userDefaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("prefs.plist")));
        m_defaults = std::make_shared<KnowledgeBaseDefaults>(m_userDefaults, m_support, nullptr);

        // The private half stays in memory for signing, while the public half goes to a file
        // because the updater is given its key by path.
        auto pair = RuleFileSignature::generateKeyPair();
        ASSERT_TRUE(pair.ok());
        m_privateKey = pair->privateKeyPem;
        m_publicKeyPath = m_dir.filePath(QStringLiteral("kb-signing-public.pem"));
        test::writeFile(m_publicKeyPath, RuleFileSignature::publicKeyPem(pair->publicKey));

        m_listener = std::make_shared<RecordingListener>();
        publish(290, m_ruleFile);
    }
    void TearDown() override { SystemRoot::reset(); }

    /// Serves `bytes` as the rule file of `version`, signed with the maker's key unless another
    /// signature text is given.
    void publish(int version, const QByteArray &bytes, const std::optional<QByteArray> &signatureText = std::nullopt)
    {
        // The argument of value_or() is evaluated even when a signature text is given, so the
        // private key must be usable in either case. An empty byte array counts as given and is
        // served as an empty signature element.
        const QByteArray signature = signatureText.value_or(RuleFileSignature::sign(bytes, m_privateKey)->toBase64());
        const QString document = QStringLiteral("<?xml version=\"1.0\"?>\n<info><version>%1</version>"
                                                "<url>%2</url><signature>%3</signature></info>\n")
                                     .arg(version)
                                     .arg(m_server.url("/auth.cer"), QString::fromLatin1(signature));
        // The document and the file are replaced under one lock, so no request can meet a new
        // document paired with an old file.
        m_server.set([&](UpdateServer &s) {
            s.info = document.toStdString();
            s.file = bytes.toStdString();
        });
    }

    // Builds an updater with options that suit the local server; the tune function runs last, so
    // it can override any of them. The 20-second limits are longer than the server's ten-second
    // hold, so a test about time limits has to shorten them.
    std::shared_ptr<KnowledgeBaseUpdater> makeUpdater(std::function<void(KnowledgeBaseUpdater::Options &)> tune = {})
    {
        KnowledgeBaseUpdater::Options options;
        options.defaults = m_defaults;
        options.publicKeyPath = m_publicKeyPath;
        options.infoUrl = QUrl(m_server.url("/authv.xml"));
        options.allowLoopbackHttp = true;
        options.infoTimeout = std::chrono::seconds(20);
        options.fileTimeout = std::chrono::seconds(20);
        if (tune)
            tune(options);
        return KnowledgeBaseUpdater::make(m_listener, options);
    }

    /// Runs one check and waits for its result.
    std::optional<Result> check(const std::shared_ptr<KnowledgeBaseUpdater> &updater, Source source = Source::user)
    {
        std::optional<Result> result;
        updater->forceUpdateWithCompletion([&](Result r) { result = r; }, source);
        // The wait runs the event loop, through which the result can arrive. If none comes within
        // 30 seconds the returned optional is empty and differs from every Result, so the caller's
        // comparison fails as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        // By the time a result has been seen, the updater must already count as idle.
        EXPECT_FALSE(updater->isCheckingUpdates());
        return result;
    }

    // SetUp() creates the home folder but not this support folder, so an install there also has to
    // cope with a folder that does not exist yet.
    [[nodiscard]] QString installedPath() const { return m_support + QStringLiteral("/auth.cer"); }

    QTemporaryDir m_dir;
    UpdateServer m_server;
    QString m_support;
    platform::UserDefaultsPtr m_userDefaults;
    std::shared_ptr<KnowledgeBaseDefaults> m_defaults;
    QByteArray m_privateKey;
    QString m_publicKeyPath;
    std::shared_ptr<RecordingListener> m_listener;
    const QByteArray m_ruleFile = QByteArray("enciphered rules, version 290");
};

// Follows one good update through all its traces: the file, the stored version and path, the
// notification, and one request for each address.
TEST_F(KnowledgeBaseUpdaterTest, FreshInstall)
{
    auto updater = makeUpdater();
    EXPECT_EQ(check(updater), Result::updated);
    EXPECT_EQ(test::readFile(installedPath()), m_ruleFile);
    EXPECT_EQ(m_defaults->getKnowledgeBaseVersion(), 290);
    EXPECT_EQ(m_userDefaults->string(KnowledgeBaseDefaults::AuthPathKey), installedPath());
    EXPECT_EQ(m_listener->sources, std::vector<Source>{Source::user});
    // Verification reads the signature from a file beside the rule file, so this passes only if
    // the signature was installed too.
    EXPECT_EQ(RuleFileSignature::readVerifiedRuleFile(installedPath(), m_publicKeyPath), std::optional<QByteArray>(m_ruleFile));
    EXPECT_EQ(m_server.requests(), std::make_pair(1, 1));
}

// An update is due only when the offered version is greater than the stored one, with 283 standing
// in when nothing is stored. So 284 against nothing is 284 > 283 and updates, while 290 against a
// stored 300 does not. No rule file is on disk until the last case, so the answer "up to date"
// rests on the numbers alone.
TEST_F(KnowledgeBaseUpdaterTest, UpToDateWhenTheInstalledVersionIsNotOlder)
{
    struct Case
    {
        const char *name;
        std::optional<int> stored;
        QString remote;
        Result expected;
    };
    const Case cases[] = {
        {"same version", 290, QStringLiteral("290"), Result::upToDate},
        {"newer installed", 300, QStringLiteral("290"), Result::upToDate},
        {"text counts as 0", std::nullopt, QStringLiteral("abc"), Result::upToDate},
        {"nothing stored means 283", std::nullopt, QStringLiteral("283"), Result::upToDate},
        {"284 beats the embedded copy", std::nullopt, QStringLiteral("284"), Result::updated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that no case depends on what the one before it stored; an
        // invalid QVariant stands for nothing stored.
        m_userDefaults->set(KnowledgeBaseDefaults::AuthVersionKey, c.stored ? QVariant(*c.stored) : QVariant());
        const QByteArray signature = RuleFileSignature::sign(m_ruleFile, m_privateKey)->toBase64();
        m_server.set([&](UpdateServer &s) {
            s.info = QStringLiteral("<i><version>%1</version><url>%2</url><signature>%3</signature></i>")
                         .arg(c.remote, m_server.url("/auth.cer"), QString::fromLatin1(signature))
                         .toStdString();
            // Only the file count starts again from zero, which is why the check below looks at
            // the second number alone.
            s.fileRequests = 0;
        });
        EXPECT_EQ(check(makeUpdater()), c.expected);
        EXPECT_EQ(m_server.requests().second, c.expected == Result::updated ? 1 : 0);
    }
}

// The first two cases are well-formed signatures that do not match; the others fail as text or by
// length. Cutting the Base64 text to 40 characters leaves 30 bytes, where a signature has 64.
TEST_F(KnowledgeBaseUpdaterTest, BadSignaturesAreRejected)
{
    const QByteArray otherFile("a file the maker never signed");
    const QByteArray signatureOfOther = RuleFileSignature::sign(otherFile, m_privateKey)->toBase64();
    auto stranger = RuleFileSignature::generateKeyPair();
    ASSERT_TRUE(stranger.ok());
    const QByteArray strangersSignature = RuleFileSignature::sign(m_ruleFile, stranger->privateKeyPem)->toBase64();
    struct Case
    {
        const char *name;
        QByteArray signatureText;
    };
    const Case cases[] = {
        {"signature of another file", signatureOfOther},
        {"signed with another key", strangersSignature},
        {"not Base64", "%%%not base64%%%"},
        {"too short", signatureOfOther.left(40)},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The version and the bytes stay the same, so the signature alone decides. As a failed
        // check stores nothing, 290 still beats 283 in the next round and the signature is looked
        // at again instead of the check ending as up to date.
        publish(290, m_ruleFile, c.signatureText);
        EXPECT_EQ(check(makeUpdater()), Result::failed);
        EXPECT_FALSE(QFile::exists(installedPath()));
        EXPECT_FALSE(m_userDefaults->contains(KnowledgeBaseDefaults::AuthPathKey));
        EXPECT_EQ(m_defaults->getKnowledgeBaseVersion(), 283);
    }
    EXPECT_TRUE(m_listener->sources.empty());

    // Without a key to check with, nothing is trusted.
    publish(290, m_ruleFile);
    // The signature served here is a good one, so the key file that does not exist is the only
    // reason left to fail.
    EXPECT_EQ(check(makeUpdater([&](auto &o) { o.publicKeyPath = m_dir.filePath(QStringLiteral("none.pem")); })),
              Result::failed);
    EXPECT_FALSE(QFile::exists(installedPath()));
}

TEST_F(KnowledgeBaseUpdaterTest, FailedWriteIsReportedAndStoresNothing)
{
    // Puts a folder that is not empty where the rule file belongs, so download and signature are
    // fine and just the final write fails. Path and version may therefore be stored only after the
    // file is in place.
    test::writeFile(installedPath() + QStringLiteral("/occupied"), "a folder where the file goes");
    EXPECT_EQ(check(makeUpdater()), Result::failed);
    EXPECT_FALSE(m_userDefaults->contains(KnowledgeBaseDefaults::AuthPathKey));
    EXPECT_FALSE(m_userDefaults->contains(KnowledgeBaseDefaults::AuthVersionKey));
    EXPECT_TRUE(m_listener->sources.empty());
}

TEST_F(KnowledgeBaseUpdaterTest, EveryFetchHasATimeLimit)
{
    // 300 milliseconds is far below the ten seconds for which the server holds an answer, so the
    // updater's own limit must end the wait.
    const auto tight = [](KnowledgeBaseUpdater::Options &o) {
        o.infoTimeout = std::chrono::milliseconds(300);
        o.fileTimeout = std::chrono::milliseconds(300);
    };
    m_server.set([](UpdateServer &s) { s.holdInfo = true; });
    EXPECT_EQ(check(makeUpdater(tight)), Result::failed);
    // The document never arrived, so the address of the file was not known and could not be asked
    // for.
    EXPECT_EQ(m_server.requests().second, 0);

    // The document now comes at once and the file is held, which puts the second limit to the
    // test. The count of 1 below proves that the run got as far as the file.
    m_server.set([](UpdateServer &s) {
        s.holdInfo = false;
        s.holdFile = true;
    });
    EXPECT_EQ(check(makeUpdater(tight)), Result::failed);
    EXPECT_EQ(m_server.requests().second, 1);
    EXPECT_FALSE(QFile::exists(installedPath()));
    m_server.release();
}

TEST_F(KnowledgeBaseUpdaterTest, ConcurrentChecksShareOneRun)
{
    // Holding the document keeps the first run open long enough for the other two calls to join
    // it.
    m_server.set([](UpdateServer &s) { s.holdInfo = true; });
    auto updater = makeUpdater();
    std::vector<Result> results;
    updater->forceUpdateByUserWithCompletion([&](Result r) { results.push_back(r); });
    // Joins the run the user started. All three completions are called, but the listener hears
    // once, with the source of the first call.
    updater->forceUpdateWithCompletion([&](Result r) { results.push_back(r); }, Source::automatic);
    updater->forceUpdateByUserWithCompletion([&](Result r) { results.push_back(r); });
    EXPECT_TRUE(updater->isCheckingUpdates());
    // Releasing only after the request has arrived shows that the run was really under way when
    // the calls were made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requests().first == 1; }, 10000));
    m_server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 3; }, 30000));
    EXPECT_EQ(results, std::vector<Result>(3, Result::updated));
    EXPECT_FALSE(updater->isCheckingUpdates());
    EXPECT_EQ(m_server.requests(), std::make_pair(1, 1));
    EXPECT_EQ(m_listener->sources, std::vector<Source>{Source::user});

    // A check after the run is a run of its own.
    EXPECT_EQ(check(updater), Result::upToDate);
    EXPECT_EQ(m_server.requests().first, 2);
}

TEST_F(KnowledgeBaseUpdaterTest, OnlySecureAddressesAreFetched)
{
    // Plain http is refused without the test switch, before anything is sent.
    EXPECT_EQ(check(makeUpdater([](auto &o) { o.allowLoopbackHttp = false; })), Result::failed);
    // Zero requests for the document show that the address was refused before a connection was
    // made.
    EXPECT_EQ(m_server.requests(), std::make_pair(0, 0));

    const QByteArray signature = RuleFileSignature::sign(m_ruleFile, m_privateKey)->toBase64();
    // The loopback switch is on here, yet it admits neither another host, nor another scheme, nor
    // an address without a scheme. Version 999 and a valid signature make sure the address is what
    // fails the check, not the version comparison.
    for (const QString &address : {QStringLiteral("http://example.com/auth.cer"), QStringLiteral("ftp://127.0.0.1/auth.cer"),
                                   QStringLiteral("file:///etc/passwd"), QStringLiteral("/auth.cer")}) {
        SCOPED_TRACE(address.toStdString());
        m_server.set([&](UpdateServer &s) {
            s.info = QStringLiteral("<i><version>999</version><url>%1</url><signature>%2</signature></i>")
                         .arg(address, QString::fromLatin1(signature))
                         .toStdString();
        });
        EXPECT_EQ(check(makeUpdater()), Result::failed);
    }
    EXPECT_EQ(m_server.requests().second, 0);
}

TEST_F(KnowledgeBaseUpdaterTest, ServerErrorsAndBadDocumentsFail)
{
    // The body is still the good document from SetUp(), so the status alone must make the check
    // fail.
    m_server.set([](UpdateServer &s) { s.infoStatus = 404; });
    EXPECT_EQ(check(makeUpdater()), Result::failed);
    // The status is good again, but the text breaks off inside the url element.
    m_server.set([](UpdateServer &s) {
        s.infoStatus = 200;
        s.info = "<info><version>300</version><url>";
    });
    EXPECT_EQ(check(makeUpdater()), Result::failed);
    EXPECT_EQ(m_server.requests().second, 0);
    // Nothing is expected to listen on port 1, so this covers a server that cannot be reached.
    EXPECT_EQ(check(makeUpdater([](auto &o) { o.infoUrl = QUrl(QStringLiteral("http://127.0.0.1:1/authv.xml")); })),
              Result::failed);
}

TEST_F(KnowledgeBaseUpdaterTest, AutomaticChecksRunOnceADayAndRecordOnlySuccess)
{
    auto updater = makeUpdater();
    m_server.set([](UpdateServer &s) { s.infoStatus = 500; });
    updater->checkForUpdates();
    // checkForUpdates() takes no completion, so the test watches from outside. The count alone
    // would be satisfied while the answer is still being handled, and the idle state alone says
    // nothing about whether a request was sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requests().first == 1 && !updater->isCheckingUpdates(); }, 30000));
    EXPECT_FALSE(m_userDefaults->contains(KnowledgeBaseDefaults::AuthLastUpdateKey)) << "a failed check records no time";

    // The failure recorded no time, so the next automatic check may run at once instead of waiting
    // out the day.
    m_server.set([](UpdateServer &s) { s.infoStatus = 200; });
    updater->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_listener->sources.size() == 1 && !updater->isCheckingUpdates(); }, 30000));
    EXPECT_EQ(m_listener->sources.front(), Source::automatic);
    EXPECT_TRUE(m_userDefaults->contains(KnowledgeBaseDefaults::AuthLastUpdateKey));

    updater->checkForUpdates();
    EXPECT_FALSE(updater->isCheckingUpdates());
    // Gives a request sent by mistake time to reach the server; the count of 2 is the failed check
    // plus the successful one.
    QTest::qWait(50);
    EXPECT_EQ(m_server.requests().first, 2) << "a check within a day of the last one does nothing";
}

TEST(KnowledgeBaseUpdateSettings, AddressComesFromTheSettings)
{
    QTemporaryDir dir;
    auto defaults = platform::UserDefaults::atPath(dir.filePath(QStringLiteral("prefs.plist")));
    EXPECT_EQ(KnowledgeBaseUpdateSettings::infoDocumentUrl(defaults),
              QUrl(QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/authv.xml")));
    EXPECT_FALSE(defaults->persistentValues().contains(KnowledgeBaseUpdateSettings::ServerAddressKey))
        << "defaults are registered, not written";
    // Changing the server address keeps the default path, so a mirror has to offer the same folder
    // layout.
    defaults->set(KnowledgeBaseUpdateSettings::ServerAddressKey, QStringLiteral("https://mirror.example.org"));
    EXPECT_EQ(KnowledgeBaseUpdateSettings::infoDocumentUrl(defaults),
              QUrl(QStringLiteral("https://mirror.example.org/pro-support/v3/purgo/authv.xml")));
    // A complete address in the path setting wins over the server address, which is still set to
    // the mirror here.
    defaults->set(KnowledgeBaseUpdateSettings::InfoPathKey, QStringLiteral("https://other.example.org/kb.xml"));
    EXPECT_EQ(KnowledgeBaseUpdateSettings::infoDocumentUrl(defaults), QUrl(QStringLiteral("https://other.example.org/kb.xml")));
}

// The information document is read by the one strict XML reader: one it refuses names no update.
TEST(KnowledgeBaseUpdaterInfo, ADocumentThatIsNotStrictlyWellFormedNamesNoUpdate)
{
    const QByteArray valid = "<?xml version=\"1.0\"?><info><version>301</version><url>https://h.example/a.cer?k=x</url>"
                             "<notes>@TEXT@</notes><signature>" + QByteArray(64, 'z').toBase64() + "</signature></info>";
    test::expectReadsXmlStrictly(valid, [](const QByteArray &bytes) {
        // The signature is just 64 filler bytes: reading the document decodes it but does not
        // verify it. Version and address must both come through exactly, so a half-read document
        // counts as refused.
        const auto info = KnowledgeBaseUpdater::readInfoDocument(bytes);
        return info && info->version == 301 && info->url == QUrl(QStringLiteral("https://h.example/a.cer?k=x"));
    });
}

TEST(KnowledgeBaseUpdaterInfo, ReadsTheFieldsThatCount)
{
    const QByteArray sig = QByteArray(64, 'z').toBase64();
    const auto doc = [&](const QString &body) {
        return QStringLiteral("<?xml version=\"1.0\"?><anyroot>%1</anyroot>").arg(body).toUtf8();
    };
    const QString good = QStringLiteral("<version>301</version><url>https://h.example/a.cer</url><signature>%1</signature>")
                             .arg(QString::fromLatin1(sig));
    auto info = KnowledgeBaseUpdater::readInfoDocument(doc(good));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, 301);
    EXPECT_EQ(info->url, QUrl(QStringLiteral("https://h.example/a.cer")));
    EXPECT_EQ(info->signature, QByteArray(64, 'z'));

    // The first version is " 12x": the space is skipped, 12 is read and the x ends the number. The
    // later 999 and 301 are ignored, and so is the 5, which is not a direct child of the root.
    info = KnowledgeBaseUpdater::readInfoDocument(doc(QStringLiteral("<version> 12x</version><version>999</version>") + good
                                                      + QStringLiteral("<other><version>5</version></other>")));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, 12) << "only the first child of a name counts, read as a leading number";

    // Each of the three elements is required. The malformed row is cut after 60 bytes, inside the
    // address: the version is complete by then, but the root is never closed, so the document as a
    // whole is refused.
    const struct
    {
        const char *name;
        QByteArray data;
    } broken[] = {
        {"no version", doc(QStringLiteral("<url>https://h/a</url><signature>%1</signature>").arg(QString::fromLatin1(sig)))},
        {"no url", doc(QStringLiteral("<version>1</version><signature>%1</signature>").arg(QString::fromLatin1(sig)))},
        {"no signature", doc(QStringLiteral("<version>1</version><url>https://h/a</url>"))},
        {"malformed", doc(good).left(60)},
        {"no root", QByteArray("<?xml version=\"1.0\"?>")},
        {"empty", QByteArray()},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(KnowledgeBaseUpdater::readInfoDocument(c.data).has_value());
    }
}

} // namespace
} // namespace purgo
