// The GitHub release reader against the local server standing in for the GitHub web site: tags
// from the latest-release redirect, the built-in entry and the exception.
#include "engine/updates-discovery/readers/GitHubBasedUpdateReader.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

class GitHubReaderTest : public test::ReaderFixture
{
protected:
    // Owner and repository are the same for each entry made here, so these apps share one
    // latest-release address and differ in file name, prefix and minimum system. The name is a
    // template whose placeholders are filled from the release's version.
    void addEntry(const QString &identifier, const QString &name, bool useVPrefix, const QString &minOS = QString())
    {
        KBGitHubBasedItem entry;
        entry.bundleID = identifier;
        entry.owner = QStringLiteral("example-org");
        entry.repo = QStringLiteral("tool");
        entry.name = name;
        entry.useVPrefix = useVPrefix;
        entry.minOS = minOS;
        m_kb->githubBasedItems.insert(identifier, entry);
    }
    // The outcome has three forms: an error when no release could be determined, success with a
    // null item when nothing newer exists, and success with an update. The version and build given
    // here are those of the installed app, which the release is compared with.
    platform::Result<UpdaterItemPtr> read(const QString &identifier, const QString &version, const QString &build = QStringLiteral("1"))
    {
        const QString app = makeApp(identifier + QStringLiteral(".app"), identifier, version, build);
        auto reader = GitHubBasedUpdateReader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        return (*reader)->read();
    }
    // This mimics a repository that has a release: the latest-release address redirects to the
    // tag's page, and the page itself answers, so following the redirect ends in a success.
    void redirectTo(const QString &repository, const QString &tagPath)
    {
        m_server.redirect(repository + QStringLiteral("/releases/latest"), repository + tagPath);
        m_server.put(repository + tagPath, "<html>release</html>", 200, "text/html");
    }
};

TEST_F(GitHubReaderTest, TagsComeFromTheRedirect)
{
    struct Row
    {
        const char *address;
        std::optional<QString> tag;
        QString version;
    };
    // A leading "v" is dropped without looking at what follows, so "version-2" becomes "ersion-2";
    // the version is still 2, because the text before the first digit is skipped. A tag without
    // digits is its own version. "a%2Fb" decodes to a name with a slash and "v.." to "..", and
    // neither may become a path segment. An address without a tag yields nothing.
    const QList<Row> rows = {
        {"https://github.example/o/r/releases/tag/v2.4.1", QStringLiteral("2.4.1"), QStringLiteral("2.4.1")},
        {"https://github.example/o/r/releases/tag/release-7", QStringLiteral("release-7"), QStringLiteral("7")},
        {"https://github.example/o/r/releases/tag/version-2", QStringLiteral("ersion-2"), QStringLiteral("2")},
        {"https://github.example/o/r/releases/tag/nightly", QStringLiteral("nightly"), QStringLiteral("nightly")},
        // The address carries the tag encoded; the tag itself is decoded once.
        {"https://github.example/o/r/releases/tag/jdk-10.0.2%2B13", QStringLiteral("jdk-10.0.2+13"), QStringLiteral("10.0.2")},
        {"https://github.example/o/r/releases/tag/a%2Fb", std::nullopt, {}},
        {"https://github.example/o/r/releases/tag/v..", std::nullopt, {}},
        {"https://github.example/o/r/releases/tag/..", std::nullopt, {}},
        {"https://github.example/o/r/releases/latest", std::nullopt, {}},
        {"https://github.example/o/r/releases/tag/", std::nullopt, {}},
    };
    for (const Row &row : rows) {
        const auto tag = GitHubBasedUpdateReader::tagFromAddress(QString::fromLatin1(row.address));
        EXPECT_EQ(tag, row.tag) << row.address;
        // The version is derived from the decoded tag, so it can be checked only for rows that
        // yield one.
        if (tag)
            EXPECT_EQ(GitHubBasedUpdateReader::versionFromTag(*tag), row.version) << row.address;
    }
}

TEST_F(GitHubReaderTest, TheReleaseAssetIsOfferedWithItsSize)
{
    redirectTo(QStringLiteral("/example-org/tool"), QStringLiteral("/releases/tag/v2.4.1"));
    m_server.setHeadFields(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip"),
                           {{"Content-Type", "application/zip"}, {"Content-Length", "4242"}});
    // The tag is stored without its "v", so the prefix flag has to put it back for the path:
    // "2.4.1" leads to "/download/v2.4.1/", while the file name gets the bare version,
    // "Tool-2.4.1.zip".
    addEntry(QStringLiteral("com.example.tool"), QStringLiteral("Tool-{version}.zip"), true);
    const auto result = read(QStringLiteral("com.example.tool"), QStringLiteral("2.0"));
    ASSERT_TRUE(result.ok());
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("2.4.1"));
    EXPECT_EQ(update->updateSize(), 4242u);
    EXPECT_EQ(update->type(), UpdaterItemType::custom);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip"))));
    EXPECT_FALSE(update->downloadDigest()) << "releases carry no digest";
    // The tag is taken from where the redirect leads, so the headers are enough and no page body
    // needs to be fetched.
    EXPECT_EQ(m_server.lastRequest(QStringLiteral("/example-org/tool/releases/latest"))->method, QByteArray("HEAD"));

    // Without the "v" prefix, and with the version placeholder.
    addEntry(QStringLiteral("com.example.plain"), QStringLiteral("Tool {f_version}.zip"), false);
    // The same release is read with the flag off, so the path has "2.4.1" without "v". The space
    // in the file name becomes "%20", which the fully encoded form makes visible.
    const auto plain = std::dynamic_pointer_cast<ApplicationUpdate>(read(QStringLiteral("com.example.plain"), QStringLiteral("2.0")).value());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->updateDownloadURL()->toString(QUrl::FullyEncoded),
              m_server.url(QStringLiteral("/example-org/tool/releases/download/2.4.1/Tool%202.4.1.zip")));
    // A size that cannot be learned is reported as 0 and does not stop the update from being
    // offered.
    EXPECT_EQ(plain->updateSize(), 0u) << "no HEAD answer for this asset";

    // A tag with "+": encoded once in the download address, so the asset and its size are found.
    m_server.redirect(QStringLiteral("/example-org/jdk/releases/latest"), QStringLiteral("/example-org/jdk/releases/tag/jdk-10.0.2%2B13"));
    // The path is registered with a plain "+", while the redirect above carries "%2B" for the same
    // character.
    m_server.setHeadFields(QStringLiteral("/example-org/jdk/releases/download/jdk-10.0.2+13/Jdk-10.0.2.zip"),
                           {{"Content-Type", "application/zip"}, {"Content-Length", "777"}});
    {
        // The entry is filled in by hand because addEntry always uses the repository "tool".
        KBGitHubBasedItem entry;
        entry.bundleID = QStringLiteral("com.example.jdk");
        entry.owner = QStringLiteral("example-org");
        entry.repo = QStringLiteral("jdk");
        entry.name = QStringLiteral("Jdk-{f_version}.zip");
        entry.useVPrefix = false;
        m_kb->githubBasedItems.insert(entry.bundleID, entry);
    }
    // Tag and version part ways here: the path keeps the whole tag "jdk-10.0.2+13", while the file
    // name takes only "10.0.2", giving "Jdk-10.0.2.zip".
    const auto jdk = std::dynamic_pointer_cast<ApplicationUpdate>(read(QStringLiteral("com.example.jdk"), QStringLiteral("10.0.1")).value());
    ASSERT_TRUE(jdk);
    // Encoding the tag as it stood in the redirect would turn "%2B" into "%252B", so it has to be
    // decoded first and encoded once.
    EXPECT_EQ(jdk->updateDownloadURL()->toString(QUrl::FullyEncoded),
              m_server.url(QStringLiteral("/example-org/jdk/releases/download/jdk-10.0.2%2B13/Jdk-10.0.2.zip")));
    EXPECT_EQ(jdk->updateSize(), 777u);

    // Not newer: nothing, and no size query.
    const int heads = m_server.requests(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip"));
    // The installed 2.4.1 equals the release. Being up to date is a success with a null item, so
    // callers must check the pointer as well as the result.
    const auto current = read(QStringLiteral("com.example.tool"), QStringLiteral("2.4.1"));
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(current.value(), nullptr);
    EXPECT_EQ(m_server.requests(QStringLiteral("/example-org/tool/releases/download/v2.4.1/Tool-2.4.1.zip")), heads);
}

// Callers see one error kind whether the repository has no release, the system is too old, the app
// has no entry or the server cannot be reached.
TEST_F(GitHubReaderTest, EveryWayOfFindingNoReleaseIsUrlNotFound)
{
    // The latest-release address answers by itself instead of redirecting, so there is no tag to
    // read although the request succeeds.
    m_server.put(QStringLiteral("/example-org/tool/releases/latest"), "<html>no releases yet</html>", 200, "text/html");
    addEntry(QStringLiteral("com.example.norelease"), QStringLiteral("T.zip"), true);
    addEntry(QStringLiteral("com.example.newsystem"), QStringLiteral("T.zip"), true, QStringLiteral("15.0"));
    for (const char *identifier : {"com.example.norelease", "com.example.newsystem", "com.example.noentry"}) {
        const auto result = read(QString::fromLatin1(identifier), QStringLiteral("1.0"));
        ASSERT_FALSE(result.ok()) << identifier;
        EXPECT_EQ(kindOf(result.error()), Kind::urlNotFound) << identifier;
    }
    // Three reads lead to one request, that of the app without a release. The app asking for
    // system 15.0 and the one without an entry are turned away earlier.
    EXPECT_EQ(m_server.requests(QStringLiteral("/example-org/tool/releases/latest")), 1) << "the system check comes before the request";

    // The host is replaced by a local port where no answer is expected, which makes the request
    // itself fail.
    setHost(QStringLiteral("GitHub"), QStringLiteral("http://127.0.0.1:9"));
    const auto offline = read(QStringLiteral("com.example.norelease"), QStringLiteral("1.0"));
    ASSERT_FALSE(offline.ok());
    EXPECT_EQ(kindOf(offline.error()), Kind::urlNotFound);
}

// No entry is added for the first app, so the reader has to supply its own. The second app does
// have an entry, but its version comparison is special.
TEST_F(GitHubReaderTest, TheBuiltInEntryAndTheException)
{
    redirectTo(QStringLiteral("/amnezia-vpn/amnezia-client"), QStringLiteral("/releases/tag/4.8.2.3"));
    // Compared as version.build: 4.8.2.2 is older than 4.8.2.3.
    const auto built = read(QStringLiteral("com.yourcompany.AmneziaVPN"), QStringLiteral("4.8.2"), QStringLiteral("2"));
    ASSERT_TRUE(built.ok());
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(built.value());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateDownloadURL(),
              QUrl(m_server.url(QStringLiteral("/amnezia-vpn/amnezia-client/releases/download/4.8.2.3/AmneziaVPN_4.8.2.3_macos.zip"))));
    const auto same = read(QStringLiteral("com.yourcompany.AmneziaVPN"), QStringLiteral("4.8.2"), QStringLiteral("3"));
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.value(), nullptr);

    redirectTo(QStringLiteral("/example-org/tool"), QStringLiteral("/releases/tag/release-5.1.3.10"));
    addEntry(QStringLiteral("org.qbittorrent.qBittorrent"), QStringLiteral("q.dmg"), false);
    const auto excepted = read(QStringLiteral("org.qbittorrent.qBittorrent"), QStringLiteral("5.1.3"));
    ASSERT_TRUE(excepted.ok());
    EXPECT_EQ(excepted.value(), nullptr);
    // The exception is limited to that match: an installed 5.1.2 is still offered the release.
    const auto older = read(QStringLiteral("org.qbittorrent.qBittorrent"), QStringLiteral("5.1.2"));
    ASSERT_TRUE(older.ok());
    EXPECT_TRUE(older.value());
}

} // namespace
} // namespace purgo
