// The readers against what a user or a downloaded application can put in their way: a FIFO
// where a file is read, a huge entry in the document cache, a transfer that breaks off, a cached
// document that does not parse.
#include "engine/updates-discovery/readers/CisdemUpdateReader.h"
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"
#include "engine/updates-discovery/readers/KnownApplicationFeeds.h"
#include "engine/updates-discovery/readers/SquirrelUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-discovery/readers/VendorPropertyListReaders.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "platform/ProcessRunner.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace purgo {
namespace {

using Source = UpdateInfoCacheManager::DataSourceType;

class HostileLocalInputTest : public test::ReaderFixture
{
protected:
    /// "Notes.app" whose publish configuration points at the server's "/notes/".
    QString makeNotes(bool withConfig = true)
    {
        const QString app = makeBundle(QStringLiteral("Notes.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.notes")},
                                                                     {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0.0")},
                                                                     {QStringLiteral("CFBundleVersion"), QStringLiteral("200")},
                                                                     {QStringLiteral("CFBundleName"), QStringLiteral("Notes")}});
        if (withConfig)
            writeInto(app, QStringLiteral("Contents/Resources/app-update.yml"),
                      QStringLiteral("provider: generic\nurl: %1\n").arg(m_server.url(QStringLiteral("/notes/"))).toUtf8());
        return app;
    }
    platform::Result<UpdaterItemPtr> readNotes(const QString &app)
    {
        auto reader = ElectronYmlUpdateReader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        return (*reader)->read();
    }
    static QString cacheFolder() { return *UpdateInfoCacheManager::cacheFolderURL(); }
    static QStringList cacheEntries()
    {
        return QDir(cacheFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    const QString feedPath = QStringLiteral("/notes/latest-mac.yml");
};

TEST_F(HostileLocalInputTest, FifoInPlaceOfAFileIsNeverWaitedOn)
{
    // Each reader meets a FIFO where it reads a file; none waits for a writer.
    const QString support = m_home + QStringLiteral("/Library/Application Support");

    // The application's own publish configuration: no feed address, no wait.
    m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));
    const QString notes = makeNotes(false);
    QDir().mkpath(notes + QStringLiteral("/Contents/Resources"));
    EXPECT_TRUE(test::returnsWithoutWaitingOnFifo(notes + QStringLiteral("/Contents/Resources/app-update.yml"), [&] {
        EXPECT_FALSE(readNotes(notes).ok());
    })) << "app-update.yml";
    EXPECT_EQ(m_server.requests(feedPath), 0);

    // The staging identifier file.
    QDir().mkpath(support + QStringLiteral("/Notes"));
    EXPECT_TRUE(test::returnsWithoutWaitingOnFifo(support + QStringLiteral("/Notes/.updaterId"), [&] {
        EXPECT_FALSE(ElectronYmlUpdateReader::readUpdaterIdFile(QStringLiteral("Notes"), support));
    })) << ".updaterId";

    // Another application's preferences, read for a feed's settings.
    QDir().mkpath(m_home + QStringLiteral("/Library/Preferences"));
    EXPECT_TRUE(test::returnsWithoutWaitingOnFifo(m_home + QStringLiteral("/Library/Preferences/com.unmarked.textsoap9.plist"), [&] {
        EXPECT_FALSE(KnownApplicationFeeds::otherApplicationFlag(QStringLiteral("com.unmarked.textsoap9"), QStringLiteral("ShowBetaReleases")));
    })) << "preferences";

    // The machine id of one Squirrel application: "0" as without the file.
    setHost(VendorEndpoints::cursorUpdates, m_server.origin());
    const QString storage = support + QStringLiteral("/Cursor/User/globalStorage");
    QDir().mkpath(storage);
    EXPECT_TRUE(test::returnsWithoutWaitingOnFifo(storage + QStringLiteral("/storage.json"), [&] {
        const auto request = SquirrelUpdateReader::makeUpdateRequest(QStringLiteral("com.todesktop.230313mzl4w4u92"), std::nullopt,
                                                                     QStringLiteral("0.42"), QStringLiteral("1"));
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->first.path().endsWith(QLatin1String("/0.42/0/stable"))) << request->first.path().toStdString();
    })) << "storage.json";

    // A device identifier file: a new identifier, written as a file in the FIFO's place.
    const QString cisdem = support + QStringLiteral("/com.example.cisdem");
    QDir().mkpath(cisdem);
    const QString deviceFile = cisdem + QLatin1Char('/') + CisdemUpdateReader::deviceFileName;
    QString identifier;
    EXPECT_TRUE(test::returnsWithoutWaitingOnFifo(deviceFile, [&] { identifier = CisdemUpdateReader::deviceIdentifier(cisdem); }))
        << "device identifier";
    EXPECT_EQ(identifier.size(), 10);
    EXPECT_TRUE(QFileInfo(deviceFile).isFile());

    // An entry of the document cache: a miss, and the FIFO goes.
    QDir().mkpath(cacheFolder());
    EXPECT_TRUE(test::returnsWithoutWaitingOnFifo(cacheFolder() + QStringLiteral("/com.example.notes_el"), [&] {
        EXPECT_FALSE(UpdateInfoCacheManager().cachedData(QStringLiteral("com.example.notes"), Source::electron));
    })) << "cache entry";
    EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(HostileLocalInputTest, HugeCacheEntryIsDroppedUnread)
{
    // A sparse gigabyte takes no disk; read whole it would take the memory.
    UpdateInfoCacheManager().save("small", QStringLiteral("com.example.notes"), Source::electron);
    const QString entry = cacheFolder() + QStringLiteral("/com.example.notes_el");
    {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(1ll << 30));
    }
    const int status = test::runWithinAddressSpace(256ll * 1024 * 1024, [] {
        return !UpdateInfoCacheManager().cachedData(QStringLiteral("com.example.notes"), Source::electron).has_value();
    });
    if (status == -1)
        GTEST_SKIP() << "the address space cannot be limited here (sanitizer build)";
    EXPECT_EQ(status, 0) << "2: the entry was read into memory";
    EXPECT_FALSE(QFileInfo::exists(entry));

    // Nor is an answer over the cap ever kept.
    UpdateInfoCacheManager().save(QByteArray(UpdateInfoCacheManager::kMaxEntryBytes + 1, 'x'), QStringLiteral("com.example.notes"), Source::electron);
    EXPECT_TRUE(cacheEntries().isEmpty());
}

TEST_F(HostileLocalInputTest, TransferCutShortIsAFailedCheckAndNothingIsCached)
{
    const QByteArray feed = fixture(QStringLiteral("latest-mac.yml"));
    platform::ProcessOptions options; // the process runner also starts children under ThreadSanitizer
    options.standardInput = feed;
    const platform::ProcessResult gzip =
        platform::ProcessRunner::run(platform::ProcessRunner::findExecutable(QStringLiteral("gzip")), {QStringLiteral("-c")}, options);
    ASSERT_TRUE(gzip.succeeded());
    const QByteArray compressed = gzip.standardOutput;

    using Cut = test::FileServer::Cut;
    struct Row
    {
        const char *label;
        QByteArray sent;
        Cut how;
        QByteArray encoding;
    } rows[] = {
        {"shorter than its length", feed.left(feed.size() / 2), Cut::ShortOfLength, {}},
        // The whole feed in chunks, but the last (zero-size) chunk never comes: read as it is,
        // it would be a complete feed.
        {"chunked without its last chunk", feed, Cut::ChunkedWithoutEnd, {}},
        {"compressed, chunked, without its last chunk", compressed.left(compressed.size() / 2), Cut::ChunkedWithoutEnd, "gzip"},
        {"gzip cut in the middle", compressed.left(compressed.size() / 2), Cut::ShortOfLength, "gzip"},
    };
    const QString notes = makeNotes();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        m_server.putCut(feedPath, row.sent, row.how, row.encoding);
        // A client may send the request again after a close it did not expect (Qt does over
        // https), so the counts only grow.
        int requests = m_server.requests(feedPath);
        const auto cut = readNotes(notes);
        EXPECT_FALSE(cut.ok());
        EXPECT_GT(m_server.requests(feedPath), requests);
        EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(QLatin1Char(' ')).toStdString();
        // The next check asks again.
        requests = m_server.requests(feedPath);
        EXPECT_FALSE(readNotes(notes).ok());
        EXPECT_GT(m_server.requests(feedPath), requests);
    }
    // Whole, the same feed is read and kept.
    m_server.put(feedPath, feed);
    const auto whole = readNotes(notes);
    ASSERT_TRUE(whole.ok()) << whole.error().message().toStdString();
    EXPECT_TRUE(std::dynamic_pointer_cast<ApplicationUpdate>(*whole));
    EXPECT_EQ(cacheEntries(), QStringList{QStringLiteral("com.example.notes.ElectronYmlUpdateReader_el")});

    // The shared document loader of the other readers does the same.
    setHost(VendorEndpoints::videoProc, m_server.origin());
    setHost(VendorEndpoints::videoProcDownload, m_server.origin());
    const QString document = QStringLiteral("/upgrade/xml/videoproc-mac.xml");
    const QByteArray plist = fixture(QStringLiteral("videoproc-upgrade.plist"));
    m_server.putCut(document, plist.left(plist.size() / 2), Cut::ShortOfLength);
    const QString videoProc = makeBundle(QStringLiteral("com.digiarty.VideoProc.app"),
                                         {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.digiarty.VideoProc")},
                                          {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("7.4")},
                                          {QStringLiteral("CFBundleVersion"), QStringLiteral("1")}});
    auto reader = VideoProcConverterUpdateReader::make(platform::Bundle::atPath(videoProc));
    ASSERT_TRUE(reader.ok());
    EXPECT_FALSE((*reader)->read().ok());
    EXPECT_FALSE(UpdateInfoCacheManager().cachedData(QStringLiteral("com.digiarty.VideoProc.VideoProcConverterUpdateReader"), Source::other));
}

TEST_F(HostileLocalInputTest, CachedDocumentThatDoesNotParseIsAskedForAgain)
{
    const QString notes = makeNotes();
    m_server.put(feedPath, fixture(QStringLiteral("latest-mac.yml")));
    // Not a feed, and not text.
    for (const QByteArray &bytes : {QByteArray("<html>busy</html>"), QByteArray("\xff\xfe\x00v", 4)}) {
        UpdateInfoCacheManager().save(bytes, QStringLiteral("com.example.notes.ElectronYmlUpdateReader"), Source::electron);
        const int before = m_server.requests(feedPath);
        EXPECT_FALSE(readNotes(notes).ok());
        EXPECT_EQ(m_server.requests(feedPath), before) << "served from the cache";
        EXPECT_TRUE(cacheEntries().isEmpty()) << "the entry that did not parse is dropped";
        const auto fresh = readNotes(notes);
        ASSERT_TRUE(fresh.ok()) << fresh.error().message().toStdString();
        EXPECT_EQ(m_server.requests(feedPath), before + 1);
    }
}

} // namespace
} // namespace purgo
