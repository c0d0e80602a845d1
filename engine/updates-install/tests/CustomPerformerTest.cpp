/*
 * Drives CustomUpdatePerformer from download to final event against a local web server and a small
 * Demo.app, then checks the outcome, the installed binary and the installers that were logged. The
 * fixture starts the server on its own thread; serve() publishes an archive there, update() builds
 * an item whose URL leads to it, and run() performs that item and returns its final events. The
 * logger, the event list and the served files are touched by several threads, so a mutex guards
 * each of them. The installer makers and the loopback switch are set through static functions, so
 * TearDown puts them back for the next test.
 */
#include "engine/updates-install/CustomUpdatePerformer.h"

#include "platform/SystemRoot.h"
#include "platform/TempDir.h"
#include "platform/Trash.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "tests/common/ArchiveWriter.h"
#include "tests/common/TestCertificate.h"
#include "tests/common/TestSupport.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <mutex>
#include <thread>

using namespace purgo;
using purgo::test::ArchiveFormat;
using purgo::test::ArchiveMember;

namespace {

// Keeps the statuses in the order they were logged. The mutex is there because the performer may
// log from a thread other than the one that runs the test.
class RecordingLogger final : public UpdateProcessLogger
{
public:
    void logProcessStatus(const UpdateLogStatus &status, const UpdaterItemPtr &) override
    {
        std::lock_guard guard(m_lock);
        m_statuses.push_back(status);
    }
    // Returns a copy, so the caller can go through it without the lock while more statuses arrive.
    std::vector<UpdateLogStatus> statuses()
    {
        std::lock_guard guard(m_lock);
        return m_statuses;
    }
    // Takes the lock through statuses() alone. Locking m_lock here as well would deadlock, since
    // std::mutex is not recursive. The result has one text for each installer that was started, in
    // order, such as "privileged = false" and then "privileged = true".
    QStringList installLines()
    {
        QStringList lines;
        for (const UpdateLogStatus &s : statuses()) {
            if (s.kind == UpdateLogStatus::Kind::startInstalling)
                lines << s.text;
        }
        return lines;
    }

private:
    std::mutex m_lock;
    std::vector<UpdateLogStatus> m_statuses;
};

// Collects what a performer reports. The function from completion() holds a plain pointer to this
// object, so the object has to live until the performer's last call.
class Events
{
public:
    // The event is stored first and the lock released before `also` runs. `also` may therefore
    // stop the performer or ask for finals() without blocking on m_lock.
    UpdatePerformer::Completion completion(std::function<void(const UpdatePerformerEvent &)> also = {})
    {
        return [this, also](const UpdatePerformerEvent &event) {
            {
                std::lock_guard guard(m_lock);
                m_events.push_back(event);
            }
            if (also)
                also(event);
        };
    }
    // Picks out the two kinds that end an update. An empty list means the update is still running,
    // which is what the waits test for; two entries would mean it was reported twice.
    std::vector<UpdatePerformerEvent> finals()
    {
        std::lock_guard guard(m_lock);
        std::vector<UpdatePerformerEvent> out;
        for (const auto &e : m_events) {
            if (e.kind == UpdatePerformerEvent::Kind::failed || e.kind == UpdatePerformerEvent::Kind::successfullyUpdated)
                out.push_back(e);
        }
        return out;
    }

private:
    std::mutex m_lock;
    std::vector<UpdatePerformerEvent> m_events;
};

/// An installer that waits until it is stopped, then fails or (with `succeed`) replaces nothing
/// and reports success.
class StoppableInstaller final : public UpdateInstaller
{
public:
    /// A success leaves the application at `app` stating version 2.0.
    StoppableInstaller(bool succeed, QString app) : m_succeed(succeed), m_app(std::move(app)) {}
    // Blocks the calling thread until stop() is called. After ten seconds it goes on without a
    // stop, so a lost stop() cannot hang the test for good.
    void install(const QString &, const QString &, const std::optional<QString> &, Completion completion, Progress) override
    {
        std::unique_lock guard(m_lock);
        started = true;
        // The predicate looks at m_stopped before waiting, so a stop() that came before this line
        // still ends the wait at once.
        m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_stopped; });
        // Released before the completion, which runs foreign code: a stop() arriving meanwhile
        // must not wait for it.
        guard.unlock();
        if (m_succeed) {
            const QString info = m_app + QStringLiteral("/Contents/Info.plist");
            // The existing values are read first so that the other keys, such as the bundle
            // identifier, survive the rewrite. An unreadable file gives an empty map, and then the
            // two version keys alone are written.
            const auto read = platform::PropertyList::readFile(info);
            QVariantMap values = read.ok() ? read.value().toMap() : QVariantMap();
            // 2.0 is the version update() promises in its item, so the application looks updated
            // although its binary is untouched.
            values.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0"));
            values.insert(QStringLiteral("CFBundleVersion"), QStringLiteral("2.0"));
            (void)platform::PropertyList::writeFile(info, values, platform::PropertyList::Format::Xml);
        }
        completion(m_succeed, m_succeed ? std::nullopt : std::optional(platform::Error(QStringLiteral("test"), 1, QStringLiteral("stopped"))));
    }
    // Sets the flag under the lock and then notifies, so the waiting thread cannot miss the change
    // between testing the predicate and going to sleep.
    void stop() override
    {
        std::lock_guard guard(m_lock);
        m_stopped = true;
        m_changed.notify_all();
    }
    // Atomic because the test polls it without the lock to learn that install() has been entered.
    std::atomic_bool started{false};

private:
    const bool m_succeed;
    const QString m_app;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Nothing sets this back, so one object serves for one installation.
    bool m_stopped = false;
};

// Reports failure from within install() and changes nothing on disk, so an installer that is tried
// next still finds the old application and the update.
class FailingInstaller final : public UpdateInstaller
{
public:
    void install(const QString &, const QString &, const std::optional<QString> &, Completion completion, Progress) override
    {
        completion(false, platform::Error(QStringLiteral("test"), 1, QStringLiteral("refused")));
    }
    void stop() override {}
};

/// The privileged stand-in of the tests: the in-process installer, counted as privileged.
class PrivilegedStandIn final : public UpdateInstaller
{
public:
    void install(const QString &o, const QString &u, const std::optional<QString> &r, Completion c, Progress p) override
    {
        // The temporary lives until the end of this statement. That is enough as long as install()
        // reports its outcome before it returns, which the tests of SimpleUpdaterInstaller count
        // on too.
        SimpleUpdaterInstaller().install(o, u, r, std::move(c), std::move(p));
    }
    void stop() override {}
    [[nodiscard]] bool isPrivileged() const override { return true; }
};

// Sets up version 1.0 of Demo.app whose binary holds just "old". Reading that one file tells a
// test whether the application was replaced.
class CustomPerformerTest : public test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        // HTTPS with a test certificate; where the openssl tool cannot run (it is missing, or a
        // sanitizer runtime cannot fork), plain http to 127.0.0.1 through the test switch, so that
        // the performer's threads are exercised all the same.
        if (const auto cert = test::makeTestCertificate(m_certDir.path())) {
            // Held as a member so that the certificate stays trusted for the whole test, and not
            // just while SetUp runs.
            m_trust = std::make_unique<test::TrustCertificateScope>(cert->certPath);
            m_server = std::make_unique<httplib::SSLServer>(QFile::encodeName(cert->certPath).constData(),
                                                            QFile::encodeName(cert->keyPath).constData());
            m_scheme = QStringLiteral("https");
        } else {
            std::printf("no test certificate: the performer downloads over http from 127.0.0.1\n");
            m_server = std::make_unique<httplib::Server>();
            m_scheme = QStringLiteral("http");
            CustomUpdateDownloader::setAllowLoopbackHttpForTesting(true);
        }
        // An SSLServer that could not load its certificate or key is not valid. Stopping here
        // names the cause, where otherwise the downloads would fail one by one.
        ASSERT_TRUE(m_server->is_valid());
        // Runs on httplib's worker threads, so m_files is read under its lock. The group in the
        // pattern is the file name: /files/Demo.zip gives Demo.zip.
        m_server->Get(R"(/files/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
            const QString name = QString::fromStdString(req.matches[1]);
            if (name == QLatin1String("stall.zip")) {
                // Sends two bytes and then keeps the response open for up to 500 × 10 ms = 5 s, so
                // that a download is still unfinished when the test stops it. m_stopping ends the
                // wait early for TearDown.
                res.set_chunked_content_provider("application/zip", [this](size_t, httplib::DataSink &sink) {
                    sink.write("PK", 2);
                    for (int i = 0; i < 500 && !m_stopping; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    sink.done();
                    return true;
                });
                return;
            }
            std::lock_guard guard(m_filesLock);
            // The "error page" row depends on this answer: nothing is ever served as missing.zip.
            if (!m_files.contains(name)) {
                res.status = 404;
                return;
            }
            res.set_content(m_files.value(name).toStdString(), "application/octet-stream");
        });
        // The system picks a free port, so test processes running side by side do not collide. It
        // is known before the thread starts, and update() puts it into the URL.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // httplib's stop() has an effect on a running server alone. Without this wait a test that
        // ends at once could leave TearDown joining a thread that goes on listening.
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        m_app = makeApp(QStringLiteral("Demo.app"), QStringLiteral("com.example.demo"), QStringLiteral("1.0"), QStringLiteral("1.0"));
        test::writeFile(m_app + QStringLiteral("/Contents/MacOS/Demo"), "old");
    }
    // Resets the static hooks first, whether or not the test got far enough to set them.
    // m_stopping has to be set before the server is stopped and joined, or a stalled response
    // would hold up the join for the rest of its five seconds.
    void TearDown() override
    {
        CustomUpdatePerformer::setInProcessInstallerMakerForTesting({});
        UpdateInstallerFactory::setPrivilegedMaker({});
        CustomUpdateDownloader::setAllowLoopbackHttpForTesting(false);
        if (m_server) {
            m_stopping = true;
            m_server->stop();
            m_thread.join();
        }
        m_trust.reset();
        UpdatesFixture::TearDown();
    }

    /// Serves an archive of `members` as `name`; its SHA-512.
    QByteArray serve(const QString &name, ArchiveFormat format, const QList<ArchiveMember> &members)
    {
        // The certificate's folder doubles as scratch space for the archives. The server answers
        // from the bytes in m_files and not from this file; serving a name again replaces its
        // entry.
        const QString path = m_certDir.path() + QStringLiteral("/") + name;
        EXPECT_TRUE(test::writeArchive(path, format, members));
        const QByteArray bytes = test::readFile(path);
        std::lock_guard guard(m_filesLock);
        m_files.insert(name, bytes);
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha512);
    }
    // Describes an update of the application at m_app from 1.0 to 2.0. m_app and the port are read
    // at the call, so a test that makes the application anew has to do it first. Without `digest`
    // the item carries no digest at all, which is different from an empty one.
    std::shared_ptr<ApplicationUpdate> update(const QString &file, std::optional<QByteArray> digest = std::nullopt,
                                              const QString &algorithm = QStringLiteral("sha512"))
    {
        ApplicationUpdateValues values;
        values.path = m_app;
        values.bundleID = QStringLiteral("com.example.demo");
        values.type = UpdaterItemType::electron;
        values.currentVersion = QStringLiteral("1.0");
        values.updateVersion = QStringLiteral("2.0");
        values.updateDownloadURL = QUrl(QStringLiteral("%1://127.0.0.1:%2/files/%3").arg(m_scheme).arg(m_port).arg(file));
        if (digest)
            values.downloadDigest = DownloadDigest{algorithm, *digest};
        values.canBeUpdated = true;
        return ApplicationUpdate::make(values);
    }
    /// Runs a performer to its final event; `also` sees every event (on the performer's queue).
    std::vector<UpdatePerformerEvent> run(const std::shared_ptr<ApplicationUpdate> &item,
                                          std::function<void(CustomUpdatePerformer &, const UpdatePerformerEvent &)> also = {})
    {
        // The shared pointer keeps the performer alive during the wait. The callback gets a raw
        // pointer instead, because a performer holding a callback that owns the performer could
        // never be freed.
        auto performer = CustomUpdatePerformer::make(item, m_logger);
        Events events;
        performer->update(events.completion([&, raw = performer.get()](const UpdatePerformerEvent &e) {
            if (also)
                also(*raw, e);
        }));
        // A timeout fails the test here but still returns, with an empty list; the caller's check
        // for one final event then ends the test before it reads finals[0].
        EXPECT_TRUE(test::waitUntil([&] { return !events.finals().empty(); }, 20000));
        test::processEventsFor(300); // nothing more arrives
        // Read again after the extra 300 ms, so that a second final event shows up in the count.
        return events.finals();
    }
    [[nodiscard]] QByteArray installedBinary() const { return test::readFile(m_app + QStringLiteral("/Contents/MacOS/Demo")); }
    // An event without an error becomes undefinedError, a kind that no test here expects, so a
    // missing error fails the comparison without a null access.
    [[nodiscard]] static UpdaterError::Kind kindOf(const UpdatePerformerEvent &e)
    {
        return e.error ? e.error->kind() : UpdaterError::Kind::undefinedError;
    }

    QTemporaryDir m_certDir;
    std::unique_ptr<test::TrustCertificateScope> m_trust;
    std::unique_ptr<httplib::Server> m_server;
    QString m_scheme;
    std::thread m_thread;
    std::atomic_bool m_stopping{false};
    std::mutex m_filesLock;
    QMap<QString, QByteArray> m_files;
    int m_port = 0;
    QString m_app;
    // One logger for the whole test, shared by all its runs: install lines add up from one run()
    // to the next.
    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
};

// The defaults match the identifier and the version that update() states, so an archive of these
// members is accepted as the promised update.
QList<ArchiveMember> demo(const QByteArray &id = "com.example.demo", const QByteArray &version = "2.0")
{
    return test::appMembers("", "Demo", id, version);
}

} // namespace

TEST_F(CustomPerformerTest, ADemoApplicationBecomesTheNewVersion)
{
    const QByteArray digest = serve(QStringLiteral("Demo-2.0.zip"), ArchiveFormat::zip, demo());
    const auto finals = run(update(QStringLiteral("Demo-2.0.zip"), digest));
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].kind, UpdatePerformerEvent::Kind::successfullyUpdated);
    EXPECT_EQ(finals[0].text, QStringLiteral("2.0"));
    EXPECT_EQ(installedBinary(), QByteArray("#!/bin/sh\necho 2.0\n"));
    // The replaced application must be in the Trash as it was, recognizable by its "old" binary.
    const auto trash = platform::Trash::trashFolderFor(m_app);
    ASSERT_TRUE(trash);
    EXPECT_EQ(test::readFile(*trash + QStringLiteral("/Demo.app/Contents/MacOS/Demo")), QByteArray("old"));
    EXPECT_EQ(m_logger->installLines(), QStringList{QStringLiteral("privileged = false")});
    const auto temp = platform::TempDir::path();
    ASSERT_TRUE(temp);
    EXPECT_TRUE(QDir(*temp).entryList({QStringLiteral("download-*"), QStringLiteral("unpack-*")}, QDir::Dirs).isEmpty())
        << "temporary folders are removed at the report";
}

TEST_F(CustomPerformerTest, ASha256DigestIsChecked)
{
    serve(QStringLiteral("Demo-2.0.zip"), ArchiveFormat::zip, demo());
    QByteArray sha256;
    {
        // serve() returns the SHA-512, so the other digest is computed from the stored bytes. The
        // lock must end with this block: the server needs the same mutex to answer the download
        // that run() starts.
        std::lock_guard guard(m_filesLock);
        sha256 = QCryptographicHash::hash(m_files.value(QStringLiteral("Demo-2.0.zip")), QCryptographicHash::Sha256);
    }
    const auto finals = run(update(QStringLiteral("Demo-2.0.zip"), sha256, QStringLiteral("sha256")));
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].kind, UpdatePerformerEvent::Kind::successfullyUpdated);
    EXPECT_EQ(installedBinary(), QByteArray("#!/bin/sh\necho 2.0\n"));
}

TEST_F(CustomPerformerTest, RefusedBeforeAnyInstaller)
{
    // The installed application is signed by one team.
    test::writeFile(m_app + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist"),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>TeamIdentifier</key><string>TEAMONE</string></dict></plist>");
    // Same identifier and version as the good archive; the signing team is all that differs from
    // signedBySame.
    QList<ArchiveMember> signedByOther = demo();
    signedByOther << ArchiveMember::file("Demo.app/Contents/_CodeSignature/SigningInfo.plist",
                                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>TeamIdentifier</key><string>TEAMTWO</string></dict></plist>");
    QList<ArchiveMember> signedBySame = demo();
    signedBySame << ArchiveMember::file("Demo.app/Contents/_CodeSignature/SigningInfo.plist",
                                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>TeamIdentifier</key><string>TEAMONE</string></dict></plist>");
    // Starts from the archive signed by the right team, so the system version of 99.0 is the one
    // reason left to refuse it.
    QList<ArchiveMember> tooNew = signedBySame;
    // Replaces Info.plist by position, so this depends on the order in which appMembers() lists
    // its members.
    tooNew[2] = ArchiveMember::file("Demo.app/Contents/Info.plist",
                                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.example.demo</string>"
                                    "<key>CFBundleShortVersionString</key><string>2.0</string><key>LSMinimumSystemVersion</key><string>99.0</string></dict></plist>");
    // This archive is acceptable in itself, so the rows that use it fail because of their digest
    // alone.
    const QByteArray rightSha512 = serve(QStringLiteral("right.zip"), ArchiveFormat::zip, signedBySame);
    serve(QStringLiteral("other-id.zip"), ArchiveFormat::zip, demo("com.example.intruder"));
    serve(QStringLiteral("other-team.zip"), ArchiveFormat::zip, signedByOther);
    serve(QStringLiteral("too-new.tar.gz"), ArchiveFormat::tarGz, tooNew);
    serve(QStringLiteral("Foo.tbz"), ArchiveFormat::tar, demo());

    struct Row
    {
        const char *label;
        std::shared_ptr<ApplicationUpdate> item;
        UpdaterError::Kind kind;
    };
    // The wrong digest is 64 bytes long, the length of a real SHA-512, so it is the content that
    // does not match. The undecodable one is an empty array inside a set optional: the item does
    // carry a digest, but one without bytes.
    const Row rows[] = {
        {"wrong digest", update(QStringLiteral("right.zip"), QByteArray(64, 'x')), UpdaterError::Kind::CIDownloadFailed},
        {"undecodable digest", update(QStringLiteral("right.zip"), QByteArray(), QStringLiteral("sha256")), UpdaterError::Kind::CIDownloadFailed},
        // Only the named digest is computed: for an unknown algorithm none is, and the file is refused.
        {"unknown algorithm", update(QStringLiteral("right.zip"), rightSha512, QStringLiteral("sha384")), UpdaterError::Kind::CIDownloadFailed},
        {"another bundle identifier", update(QStringLiteral("other-id.zip")), UpdaterError::Kind::CIUpdateError},
        {"another team", update(QStringLiteral("other-team.zip")), UpdaterError::Kind::CIUpdateError},
        {"too new for the system", update(QStringLiteral("too-new.tar.gz")), UpdaterError::Kind::oldMacOSVersion},
        {"no type", update(QStringLiteral("Foo.tbz")), UpdaterError::Kind::CIUnsupportedUpdateFileType},
        {"error page", update(QStringLiteral("missing.zip")), UpdaterError::Kind::CIDownloadFailed},
    };
    // The rows share one installed application. The check for "old" after each run also makes sure
    // that the next row starts from the same state.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const auto finals = run(row.item);
        ASSERT_EQ(finals.size(), 1u);
        EXPECT_EQ(finals[0].kind, UpdatePerformerEvent::Kind::failed);
        EXPECT_EQ(kindOf(finals[0]), row.kind);
        EXPECT_EQ(installedBinary(), QByteArray("old"));
    }
    // An install line is logged when an installer starts, so an empty list after all the rows
    // shows that none was reached.
    EXPECT_TRUE(m_logger->installLines().isEmpty());
}

TEST_F(CustomPerformerTest, InProcessFailureIsRetriedWithThePrivilegedInstaller)
{
    serve(QStringLiteral("Demo.zip"), ArchiveFormat::zip, demo());
    CustomUpdatePerformer::setInProcessInstallerMakerForTesting([] { return std::make_shared<FailingInstaller>(); });
    UpdateInstallerFactory::setPrivilegedMaker([] { return std::make_shared<PrivilegedStandIn>(); });
    const auto finals = run(update(QStringLiteral("Demo.zip")));
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].kind, UpdatePerformerEvent::Kind::successfullyUpdated);
    // The order matters: first the in-process attempt, then the privileged one, and no third.
    EXPECT_EQ(m_logger->installLines(), (QStringList{QStringLiteral("privileged = false"), QStringLiteral("privileged = true")}));

    // Without a privileged installer the retry fails as a helper failure.
    m_app = makeApp(QStringLiteral("Demo.app"), QStringLiteral("com.example.demo"), QStringLiteral("1.0"), QStringLiteral("1.0"));
    // The first run left version 2.0 in place, hence the new application above. The failing
    // in-process maker is still set, so this run gets as far as the retry and finds no installer
    // for it.
    UpdateInstallerFactory::setPrivilegedMaker({});
    const auto second = run(update(QStringLiteral("Demo.zip")));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(kindOf(second[0]), UpdaterError::Kind::CIFailedInstallHelper);
}

TEST_F(CustomPerformerTest, StopInEachPhaseGivesOneFinalEvent)
{
    // While downloading.
    auto stopOnFirstProgress = [](CustomUpdatePerformer &p, const UpdatePerformerEvent &e) {
        // stop() is called from within the performer's own callback, and again for any later
        // progress event. It must neither wait for the work that is calling it nor lead to a
        // second final event.
        if (e.kind == UpdatePerformerEvent::Kind::progress)
            p.stop();
    };
    const auto downloading = run(update(QStringLiteral("stall.zip")), stopOnFirstProgress);
    ASSERT_EQ(downloading.size(), 1u);
    EXPECT_EQ(kindOf(downloading[0]), UpdaterError::Kind::cancelled);

    // While unpacking: a large member keeps the unpacking busy.
    ArchiveMember big = ArchiveMember::file("Demo.app/Contents/Resources/big", {});
    // 512 × 1024 × 1024 is 536,870,912 zero bytes. They compress to a small fraction of that, so
    // the download is short and the unpacking long.
    big.zeroBytes = 512ll * 1024 * 1024;
    QList<ArchiveMember> members = demo();
    members << big;
    serve(QStringLiteral("big.tar.gz"), ArchiveFormat::tarGz, members);
    const auto unpacking = run(update(QStringLiteral("big.tar.gz")), [](CustomUpdatePerformer &p, const UpdatePerformerEvent &e) {
        // The window has to lie within the part of the progress that stands for unpacking. The
        // upper bound keeps the stop out of the installation; if no event fell inside, the update
        // would finish and the check for cancelled would fail.
        if (e.kind == UpdatePerformerEvent::Kind::progress && e.progress > 0.34 && e.progress < 0.6)
            p.stop();
    });
    ASSERT_EQ(unpacking.size(), 1u);
    EXPECT_EQ(kindOf(unpacking[0]), UpdaterError::Kind::cancelled);
    EXPECT_EQ(installedBinary(), QByteArray("old"));

    // While installing: the installer's outcome decides, with no retry.
    serve(QStringLiteral("Demo.zip"), ArchiveFormat::zip, demo());
    // The failing round goes first because the succeeding one writes version 2.0 into the
    // application.
    for (const bool succeed : {false, true}) {
        SCOPED_TRACE(succeed ? "installer succeeds" : "installer fails");
        // A new installer for each round, since a stopped one stays stopped. The test keeps a
        // pointer to the same object the performer gets, to see when it has started.
        auto installer = std::make_shared<StoppableInstaller>(succeed, m_app);
        CustomUpdatePerformer::setInProcessInstallerMakerForTesting([installer] { return installer; });
        // A working privileged installer is offered on purpose: an unwanted retry would then
        // succeed and be logged, and so be noticed.
        UpdateInstallerFactory::setPrivilegedMaker([] { return std::make_shared<PrivilegedStandIn>(); });
        std::thread stopper;
        auto performer = CustomUpdatePerformer::make(update(QStringLiteral("Demo.zip")), m_logger);
        Events events;
        performer->update(events.completion());
        // stop() must arrive while install() is waiting, so the test first lets the download and
        // the unpacking pass.
        ASSERT_TRUE(test::waitUntil([&] { return installer->started.load(); }, 20000));
        performer->stop();
        ASSERT_TRUE(test::waitUntil([&] { return !events.finals().empty(); }));
        test::processEventsFor(300);
        const auto finals = events.finals();
        ASSERT_EQ(finals.size(), 1u);
        // A stop does not turn a finished installation into a cancelled one; a failure after a
        // stop counts as cancelled and not as an installer error.
        if (succeed)
            EXPECT_EQ(finals[0].kind, UpdatePerformerEvent::Kind::successfullyUpdated);
        else
            EXPECT_EQ(kindOf(finals[0]), UpdaterError::Kind::cancelled);
    }
    EXPECT_FALSE(m_logger->installLines().contains(QStringLiteral("privileged = true")));
}
