/*
 * Runs the downloader against a local file server and checks what ends up in its cache folder. A
 * description names a version and a content address; the content is fetched with its signature,
 * checked, and installed in a folder named after the version, from which buildContentData answers.
 * Tests publish files first, then start a downloader and wait for its checks, since the results
 * are ready after that. The clock, the locale provider and the notification centre are shared by
 * the whole process, so the fixture undoes its changes to them. The later tests call the
 * description parser and the archive code directly, without a server.
 */
#include "engine/promotion/HTMLDownloader.h"
#include "engine/promotion/internal/HTMLDescription.h"
#include "engine/promotion/internal/PageArchive.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "engine/kb/store/RuleFileSignature.h"
#include "platform/ArchiveExtractor.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

namespace purgo {
namespace {

using test::ZipMember;

// Writes a full description. The url goes in without escaping, so it must hold no XML markup
// characters. The size of 640 by 480.5 differs from the built-in 760 by 361, which shows a test
// where a size came from, and the fraction shows that sizes are not cut to whole numbers.
QByteArray description(int version, const QString &url, const QByteArray &extra = {})
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<rate><version>") + QByteArray::number(version)
        + QByteArrayLiteral("</version><majorVersion>1</majorVersion><url>") + url.toUtf8()
        + QByteArrayLiteral("</url><width>640</width><height>480.5</height>"
                            "<data><isActive>false</isActive><autoShow>1</autoShow></data>")
        + extra + QByteArrayLiteral("</rate>");
}

// Adds a file server, a set of downloader settings and a record of posted notifications to the
// common promotion fixture.
class HTMLDownloaderTest : public test::PromotionFixture
{
protected:
    // The observers are in place before a test creates its downloader, so notifications posted
    // during its first check are recorded too.
    void SetUp() override
    {
        PromotionFixture::SetUp();
        for (const QString &name : {m_endOfInit, m_changed, m_major}) {
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, {}, [this](const platform::Notification &n) {
                    // The lock lets a notification arrive on another thread while the test reads
                    // the record.
                    QMutexLocker lock(&m_mutex);
                    // Name and object are joined into one string, so comparing lists checks the
                    // order, the number and the sender's prefix at once.
                    m_posted.append(n.name + QLatin1Char('@') + n.object.toString());
                }));
        }
    }
    void TearDown() override
    {
        // The observers capture `this`. Members are destroyed in reverse order of declaration,
        // which would take m_posted and m_mutex away before the tokens, so the tokens are dropped
        // here while both still exist.
        m_tokens.clear();
        // The provider and the clock are set by single tests but hold for the whole process; left
        // in place, they would change the tests that follow.
        HTMLDownloader::setLocaleIdentifiersProvider({});
        platform::Clock::setDefaultClock(nullptr);
        PromotionFixture::TearDown();
    }

    [[nodiscard]] QString cache() const { return applicationSupportFolder(); }

    // Describes a downloader whose embedded page counts as version 0, so a described version from
    // 1 upwards is newer. Tests that need a variation change the returned copy.
    [[nodiscard]] HTMLDownloaderInitData settings() const
    {
        HTMLDownloaderInitData data;
        // The prefix leads the keys in the user defaults, as in the stored version number, and is
        // also the object of the posted notifications.
        data.configureKeysWithPrefix(QStringLiteral("PROMO_MANAGER:kovalain-pro:"));
        data.setEndOfInitNotificationName(m_endOfInit);
        data.setHtmlChangedNotificationName(m_changed);
        data.setMajorVersionUpdatedNotificationName(m_major);
        data.version().setEmbeddedIntValue(0);
        data.majorVersion().setEmbeddedIntValue(0);
        data.width().setEmbeddedIntValue(760);
        data.height().setEmbeddedIntValue(361);
        data.setEmbedded_file_name(QStringLiteral("rate.html"));
        data.setEmbedded_file_bundle(platform::Bundle::mainBundle());
        data.setSeconds_between_update(1);
        data.setXml_url(QUrl(m_server.url(QStringLiteral("/rate/in-pro-info.xml"))));
        data.setXml_root_tag(QStringLiteral("rate"));
        data.version().setXmlTag(QStringLiteral("version"));
        data.majorVersion().setXmlTag(QStringLiteral("majorVersion"));
        data.setXml_content_url_tag(QStringLiteral("url"));
        data.width().setXmlTag(QStringLiteral("width"));
        data.height().setXmlTag(QStringLiteral("height"));
        data.customData().setXmlTag(QStringLiteral("data"));
        // Names the page to look for inside an archive. Content that is a single page is stored
        // under this name too, whatever it was called on the server.
        data.setFile_name_to_load(QStringLiteral("rate.html"));
        data.setCache_folder_path(cache());
        // The version number is appended, so version 3 is installed in Rate_in-pro_v3.
        data.setHtml_folder_prefix(QStringLiteral("Rate_in-pro_v"));
        // The test server speaks plain http, which the downloader refuses without this switch.
        data.setAllowLoopbackHttp(true);
        return data;
    }

    /// Publishes `content` under `path` with its signature (or `signature` when given).
    void publish(const QString &path, const QByteArray &content, std::optional<QByteArray> signature = std::nullopt)
    {
        m_server.put(path, content);
        // The signature covers the exact bytes of the content and is served beside it with ".sig"
        // added to the path. Passing another signature publishes content that must fail the check.
        m_server.put(path + QStringLiteral(".sig"), signature.value_or(m_key.sign(content)));
    }

    // Packs the page with a script, an image and a folder entry. The script carries a signature of
    // its own, apart from the one over the whole archive, so it can be verified again after
    // unpacking.
    [[nodiscard]] QByteArray pageArchive(const QByteArray &page) const
    {
        const QByteArray script = "function shouldDisplay(s) { return true; }";
        return test::zipArchive({{"rate.html", page},
                                 {"rate.cer", script},
                                 {"rate.cer.sig", m_key.sign(script)},
                                 {"img/", {}, ZipMember::Folder},
                                 {"img/logo.svg", "<svg/>"}});
    }

    // Returns once the checks have ended, so a test can look at the result at once. It takes the
    // data by value, which leaves the caller's copy usable for a second start. EXPECT_TRUE is used
    // because the fatal ASSERT forms do not work in a function that returns a value.
    std::shared_ptr<HTMLDownloader> start(HTMLDownloaderInitData data)
    {
        auto downloader = HTMLDownloader::initUsingData(std::move(data));
        EXPECT_TRUE(downloader->waitForChecks(20000));
        return downloader;
    }

    // Returns a copy made under the lock, so the caller can compare it while observers go on
    // adding.
    [[nodiscard]] QStringList posted()
    {
        QMutexLocker lock(&m_mutex);
        return m_posted;
    }

    // Lists hidden and nested entries as well, so a leftover temporary file or folder would make a
    // comparison fail. The iterator promises no order, hence the sort.
    [[nodiscard]] QStringList cacheEntries() const
    {
        QStringList entries;
        QDirIterator it(cache(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(QDir(cache()).relativeFilePath(it.next()));
        entries.sort();
        return entries;
    }

    test::FileServer m_server;
    const QString m_endOfInit = QStringLiteral("Test.endOfInit");
    const QString m_changed = QStringLiteral("Test.htmlChanged");
    const QString m_major = QStringLiteral("Test.majorVersionUpdated");
    std::vector<platform::ObserverToken> m_tokens;
    QMutex m_mutex;
    QStringList m_posted;
};

TEST_F(HTMLDownloaderTest, WithoutDescriptionOrEmbeddedPageThereIsNoContent)
{
    const auto downloader = start(settings());
    EXPECT_FALSE(downloader->buildContentData().has_value());
    // The end of the first check is announced even when it found nothing, and no change is
    // reported.
    EXPECT_EQ(posted(), QStringList{m_endOfInit + QStringLiteral("@PROMO_MANAGER:kovalain-pro:")});
}

TEST_F(HTMLDownloaderTest, TheEmbeddedPageStandsInUntilContentIsInstalled)
{
    // The page has to be in the bundle before the downloader starts, as this test offers no other
    // content.
    test::writeFile(m_bundle + QStringLiteral("/Contents/Resources/rate.html"), "<html>shipped</html>");
    const auto downloader = start(settings());
    const auto content = downloader->buildContentData();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->version, 0);
    EXPECT_EQ(content->htmlURL, QUrl::fromLocalFile(m_bundle + QStringLiteral("/Contents/Resources/rate.html")));
    EXPECT_EQ(content->contentSize, QSizeF(760, 361));
    // The custom data is present but empty: the embedded page has no description to take values
    // from.
    ASSERT_TRUE(content->customData.has_value());
    EXPECT_TRUE(content->customData->customData.isEmpty());
}

TEST_F(HTMLDownloaderTest, SignedArchiveIsInstalledDescribedAndKeptForTheNextRun)
{
    // The content is published before the check starts, and the address in the description is
    // relative to the description's own place on the server.
    publish(QStringLiteral("/rate/rate-3.zip"), pageArchive("<html>three</html>"));
    m_server.put(QStringLiteral("/rate/in-pro-info.xml"), description(3, QStringLiteral("rate-3.zip")));

    auto downloader = start(settings());
    const auto content = downloader->buildContentData();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->version, 3);
    EXPECT_EQ(content->majorVersion, 1);
    const QString page = cache() + QStringLiteral("/Rate_in-pro_v3/rate.html");
    EXPECT_EQ(content->htmlURL, QUrl::fromLocalFile(page));
    EXPECT_EQ(test::readFile(page), QByteArray("<html>three</html>"));
    EXPECT_EQ(content->contentSize, QSizeF(640, 480.5));
    ASSERT_TRUE(content->customData.has_value());
    // Values under the data tag stay strings: "false" and "1" are not turned into a boolean or a
    // number.
    EXPECT_EQ(content->customData->customData,
              (QVariantMap{{QStringLiteral("isActive"), QStringLiteral("false")}, {QStringLiteral("autoShow"), QStringLiteral("1")}}));
    EXPECT_EQ(cacheEntries(), (QStringList{QStringLiteral("Rate_in-pro_v3"), QStringLiteral("Rate_in-pro_v3/img"),
                                           QStringLiteral("Rate_in-pro_v3/img/logo.svg"), QStringLiteral("Rate_in-pro_v3/rate.cer"),
                                           QStringLiteral("Rate_in-pro_v3/rate.cer.sig"), QStringLiteral("Rate_in-pro_v3/rate.html")}));
    // The script beside the page still verifies on its own.
    EXPECT_TRUE(RuleFileSignature::readVerifiedRuleFile(cache() + QStringLiteral("/Rate_in-pro_v3/rate.cer")).has_value());
    const QString object = QStringLiteral("@PROMO_MANAGER:kovalain-pro:");
    // The order matters: both changes are announced before the end of the first check. The major
    // version is reported because it went from the built-in 0 to 1.
    EXPECT_EQ(posted(), (QStringList{m_changed + object, m_major + object, m_endOfInit + object}));
    EXPECT_EQ(platform::UserDefaults::standard()->integer(QStringLiteral("PROMO_MANAGER:kovalain-pro:version")), 3);
    // The first downloader is gone before the next is made, so the second can know the content
    // only from the user defaults and the cache folder.
    downloader.reset();

    // The next run offers the installed content at once and fetches nothing new for it.
    auto next = HTMLDownloader::initUsingData(settings());
    // Read before waiting for the checks, which shows that installed content does not depend on a
    // new download.
    const auto again = next->buildContentData();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->version, 3);
    EXPECT_EQ(again->htmlURL, QUrl::fromLocalFile(page));
    ASSERT_TRUE(next->waitForChecks(20000));
    // The count is still 1 after the second run's checks: a version already installed is not
    // fetched again.
    EXPECT_EQ(m_server.requests(QStringLiteral("/rate/rate-3.zip")), 1);
}

TEST_F(HTMLDownloaderTest, ANewerVersionReplacesTheOlderFolder)
{
    publish(QStringLiteral("/rate/rate-3.zip"), pageArchive("<html>three</html>"));
    m_server.put(QStringLiteral("/rate/in-pro-info.xml"), description(3, QStringLiteral("rate-3.zip")));
    // The manual clock is installed before the downloader starts, so the time of the first check
    // is taken from it and passes only when the test says so.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(clock);
    const auto downloader = start(settings());

    publish(QStringLiteral("/rate/single.html"), "<html>four</html>");
    m_server.put(QStringLiteral("/rate/in-pro-info.xml"), description(4, QStringLiteral("single.html")));
    // Within the update interval a read starts no check.
    ASSERT_TRUE(downloader->buildContentData().has_value());
    ASSERT_TRUE(downloader->waitForChecks(20000));
    // Version 4 is already on the server, yet the answer stays 3 and the description was requested
    // once, because no time has passed since the first check.
    EXPECT_EQ(downloader->buildContentData()->version, 3);
    EXPECT_EQ(m_server.requests(QStringLiteral("/rate/in-pro-info.xml")), 1);

    // Moves the time past the update interval. The next read still answers with version 3, since
    // it starts the check without waiting for it; version 4 appears after waitForChecks.
    clock->advance(1000);
    EXPECT_EQ(downloader->buildContentData()->version, 3); // this read starts the check
    ASSERT_TRUE(downloader->waitForChecks(20000));
    const auto content = downloader->buildContentData();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->version, 4);
    // The folder of version 3 is gone. The single page was published as single.html but is stored
    // as rate.html, and its signature is renamed with it so that the pair can still be verified.
    EXPECT_EQ(cacheEntries(), (QStringList{QStringLiteral("Rate_in-pro_v4"), QStringLiteral("Rate_in-pro_v4/rate.html"),
                                           QStringLiteral("Rate_in-pro_v4/rate.html.sig")}));
    EXPECT_TRUE(RuleFileSignature::readVerifiedRuleFile(cache() + QStringLiteral("/Rate_in-pro_v4/rate.html")).has_value());
}

TEST_F(HTMLDownloaderTest, UnsignedOrUnsafeContentIsNeverInstalled)
{
    const QByteArray page = "<html>x</html>";
    // A valid key pair that the downloader does not accept, so a well-made signature from it must
    // fail as well.
    const auto other = test::makeSigningKey(m_dir.filePath(QStringLiteral("other-key")));
    const struct
    {
        const char *name;
        QByteArray content;
        // Three states: no value means a correct signature by the accepted key, an empty value
        // means no signature file at all, and anything else is served as it stands. The archive
        // rows are correctly signed, so they can fail only for their contents.
        std::optional<QByteArray> signature;
    } cases[] = {
        {"no signature", page, QByteArray()},
        {"signed by another key", page, other.sign(page)},
        {"signature of other bytes", page, m_key.sign("<html>y</html>")},
        {"parent folder member", test::zipArchive({{"rate.html", page}, {"../escaped.txt", "x"}}), std::nullopt},
        {"absolute member", test::zipArchive({{"rate.html", page}, {"/tmp/escaped.txt", "x"}}), std::nullopt},
        {"symbolic link", test::zipArchive({{"rate.html", page}, {"link", "/etc/passwd", ZipMember::SymbolicLink}}), std::nullopt},
        {"repeated member", test::zipArchive({{"rate.html", page}, {"rate.html", "again"}}), std::nullopt},
        {"no page", test::zipArchive({{"index.html", page}}), std::nullopt},
        {"page is a folder", test::zipArchive({{"rate.html/", {}, ZipMember::Folder}}), std::nullopt},
        {"truncated archive", test::zipArchive({{"rate.html", page}, {"b", "c"}}).left(40), std::nullopt},
    };
    // The number rises with each row and serves as both version and file name, so no row meets a
    // version or an address used by an earlier one.
    int version = 1;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = QStringLiteral("/rate/c%1.bin").arg(version);
        m_server.put(path, row.content);
        if (!row.signature || !row.signature->isEmpty())
            m_server.put(path + QStringLiteral(".sig"), row.signature.value_or(m_key.sign(row.content)));
        m_server.put(QStringLiteral("/rate/in-pro-info.xml"), description(version, QStringLiteral("c%1.bin").arg(version)));
        const auto downloader = start(settings());
        EXPECT_FALSE(downloader->buildContentData().has_value());
        // Refused content must leave nothing behind, not even a partly unpacked folder.
        EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(QLatin1Char(' ')).toStdString();
        ++version;
    }
    // The cache listing cannot see files outside its folder, so the two places the archive members
    // aim at are checked directly.
    EXPECT_FALSE(QFileInfo::exists(cache() + QStringLiteral("/../escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped.txt")));
}

TEST_F(HTMLDownloaderTest, PlainHttpIsRefusedWithoutTheTestSwitch)
{
    // The page is properly signed, so the scheme of the address is the one reason left to refuse
    // it.
    publish(QStringLiteral("/rate/single.html"), "<html/>");
    m_server.put(QStringLiteral("/rate/in-pro-info.xml"), description(2, QStringLiteral("single.html")));
    HTMLDownloaderInitData data = settings();
    data.setAllowLoopbackHttp(false);
    const auto downloader = start(data);
    EXPECT_FALSE(downloader->buildContentData().has_value());
    // No request at all reached the server: the address is turned down before anything is sent.
    EXPECT_EQ(m_server.requests(QStringLiteral("/rate/in-pro-info.xml")), 0);

    // Nor may a description point the content at plain http elsewhere.
    m_server.put(QStringLiteral("/rate/in-pro-info.xml"), description(2, QStringLiteral("http://example.org/x.html")));
    data.setAllowLoopbackHttp(true);
    const auto second = start(data);
    EXPECT_FALSE(second->buildContentData().has_value());
}

TEST_F(HTMLDownloaderTest, LocalisedContentFollowsTheLocaleList)
{
    publish(QStringLiteral("/rate/en.html"), "<html>en</html>");
    publish(QStringLiteral("/rate/pt.html"), "<html>pt</html>");
    publish(QStringLiteral("/rate/de.html"), "<html>de</html>");
    m_server.put(QStringLiteral("/rate/in-pro-info.xml"),
                 QByteArrayLiteral("<rate><version>5</version><url locale=\"de\">de.html</url><url>en.html</url>"
                                   "<url locale=\"pt-BR\">pt.html</url></rate>"));
    // The order of this list decides, not the order in the description: German is listed first
    // there and an entry without a locale second, yet the Portuguese page is chosen. The two sides
    // also spell the locale differently, pt_BR here and pt-BR there.
    HTMLDownloader::setLocaleIdentifiersProvider([] { return QStringList{QStringLiteral("pt_BR"), QStringLiteral("pt"), QStringLiteral("de")}; });
    const auto downloader = start(settings());
    const auto content = downloader->buildContentData();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(test::readFile(content->htmlURL->toLocalFile()), QByteArray("<html>pt</html>"));
    EXPECT_EQ(content->contentSize, QSizeF(760, 361)); // sizes missing from the description keep the built-in ones
}

// The description is read by the one strict XML reader: one it refuses describes no page.
TEST(HTMLDescriptionTest, ADescriptionThatIsNotStrictlyWellFormedDescribesNoPage)
{
    const internal::HTMLDescriptionTags tags{QStringLiteral("rate"), QStringLiteral("version"), QStringLiteral("majorVersion"),
                                             QStringLiteral("url"), QStringLiteral("width"), QStringLiteral("height"),
                                             QStringLiteral("data")};
    // The helper fills in the two marked places to build its variants. The check below expects an
    // address ending in x.zip, so a readable variant has to yield exactly "x" for the text.
    const QByteArray valid = "<?xml version=\"1.0\"?><rate><version>7</version><url locale=\"@ATTR@\">https://h.example/@TEXT@.zip</url></rate>";
    test::expectReadsXmlStrictly(valid, [&tags](const QByteArray &bytes) {
        const auto parsed = internal::parseHTMLDescription(bytes, tags);
        return parsed && parsed->version == 7 && parsed->contents.size() == 1
               && parsed->contents.first().url == QStringLiteral("https://h.example/x.zip");
    });
}

TEST(HTMLDescriptionTest, ReadsOnlyWellFormedDescriptionsOfItsRoot)
{
    const internal::HTMLDescriptionTags tags{QStringLiteral("rate"), QStringLiteral("version"), QStringLiteral("majorVersion"),
                                             QStringLiteral("url"), QStringLiteral("width"), QStringLiteral("height"),
                                             QStringLiteral("data")};
    // A root, a whole version number and an address that is not blank are required; the major
    // version, the sizes and the data may be missing, as in the minimal row. The oversized row is
    // well-formed, with 300 KiB of spaces inside the root, so its size alone gets it refused.
    const struct
    {
        const char *name;
        QByteArray xml;
        bool readable;
    } cases[] = {
        {"complete", description(7, QStringLiteral("a.zip")), true},
        {"minimal", "<rate><version>1</version><url>a</url></rate>", true},
        {"other root", "<news><version>1</version><url>a</url></news>", false},
        {"no version", "<rate><url>a</url></rate>", false},
        {"version no number", "<rate><version>seven</version><url>a</url></rate>", false},
        {"no url", "<rate><version>1</version></rate>", false},
        {"empty url", "<rate><version>1</version><url> </url></rate>", false},
        {"not closed", "<rate><version>1</version><url>a</url>", false},
        {"empty", "", false},
        {"not xml", "\x89PNG\r\n", false},
        {"too large", "<rate><version>1</version><url>a</url>" + QByteArray(300 * 1024, ' ') + "</rate>", false},
        {"entity definitions refuse the description",
         "<!DOCTYPE rate [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<rate><version>1</version><url>&b;</url></rate>",
         false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const auto parsed = internal::parseHTMLDescription(row.xml, tags);
        EXPECT_EQ(parsed.has_value(), row.readable);
        if (parsed) {
            // Expanding &b; would give 8 times 10, or 80, characters, so the bound of 16 would
            // expose an expanded entity if such a description were ever accepted.
            EXPECT_LT(parsed->contents.first().url.size(), 16);
        }
    }
    // The table tells readable from unreadable; here the values are compared one by one.
    const auto complete = internal::parseHTMLDescription(description(7, QStringLiteral("a.zip")), tags);
    ASSERT_TRUE(complete.has_value());
    EXPECT_EQ(complete->version, 7);
    EXPECT_EQ(complete->majorVersion, 1);
    EXPECT_EQ(complete->width, 640.0);
    EXPECT_EQ(complete->customData.value(QStringLiteral("isActive")), QVariant(QStringLiteral("false")));
}

TEST(PageArchiveTest, MemberNamesMustStayInsideTheirFolder)
{
    // The last name has 17 parts, one more than the 16 passed below. A trailing slash is fine
    // after a folder name, but empty, "." and ".." parts, backslashes, control characters and
    // bytes that are not UTF-8 are refused. The literal "a\x01" "b" is split because the b would
    // otherwise be read as part of the hex number.
    const struct
    {
        QByteArray name;
        bool safe;
    } cases[] = {
        {"rate.html", true},     {"img/logo.svg", true}, {"img/", true},         {"a/b/c/d.txt", true},
        {"", false},             {"/etc/passwd", false}, {"../x", false},        {"a/../../x", false},
        {"a/./b", false},        {"a//b", false},        {"a\\..\\b", false},    {"a\x01" "b", false},
        {"\xff\xfe", false},     {"..", false},          {"./", false},          {"a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q", false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(platform::isSafeArchiveMemberName(row.name, 16), row.safe) << row.name.toStdString();
}

TEST(PageArchiveTest, NamesBeyondAsciiUnpackInAnyLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The bytes C3 9C are the letter Ü in UTF-8. The literal is split after them, since the
    // following "be" would count as further hex digits.
    const QByteArray archive = test::zipArchive({{"rate.html", "<p/>"}, {"img/\xc3\x9c" "berblick.svg", "<svg/>"}});
    // Holds the C locale until the end of the test, so unpacking cannot lean on a UTF-8 locale to
    // make sense of the member name.
    const test::CLocaleScope cLocale;
    ASSERT_TRUE(internal::extractPageArchive(archive, dir.path()));
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("img/Überblick.svg"))), QByteArray("<svg/>"));
}

TEST(PageArchiveTest, LimitsRefuseTheWholeArchive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One archive serves all three attempts, so the different outcomes come from the limits and
    // not from the data.
    const QByteArray archive = test::zipArchive({{"a.txt", QByteArray(5000, 'a')}, {"b.txt", "b"}});
    internal::PageArchiveLimits small;
    // The first member has 5000 bytes, over the 4096 allowed here, and that refuses the archive
    // although the second member would fit.
    small.maxEntryBytes = 4096;
    EXPECT_FALSE(internal::extractPageArchive(archive, dir.filePath(QStringLiteral("one")), small));
    internal::PageArchiveLimits few;
    // Two members against a limit of one: the archive is refused as a whole rather than cut down
    // to its first member.
    few.maxEntries = 1;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("two"))));
    EXPECT_FALSE(internal::extractPageArchive(archive, dir.filePath(QStringLiteral("two")), few));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("three"))));
    // With the default limits the same archive unpacks, and the large member arrives complete.
    EXPECT_TRUE(internal::extractPageArchive(archive, dir.filePath(QStringLiteral("three"))));
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("three/a.txt"))), QByteArray(5000, 'a'));
}

} // namespace
} // namespace purgo
