// The vendor readers of XML answers, the editor's property-list feed and the plain-text version
// page against the local server standing in for every vendor host: requests, results, and the
// decode steps' edge cases as tables.
#include "engine/updates-discovery/readers/BBEditUpdateReader.h"
#include "engine/updates-discovery/readers/RichTextReaders.h"
#include "engine/updates-discovery/readers/SyncTwoFoldersUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-discovery/readers/VendorXmlReaders.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"
#include "tests/common/HostileXml.h"

#include "platform/PropertyList.h"
#include "platform/XmlDocument.h"
#include "platform/UserDefaults.h"
#include "foundation/utilities/SystemUtilities.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// Common ground for the tests below. Set-up points the vendor host settings at the local server, a
// test puts its answers there, and read() then builds a bundle and runs one reader against them.
// Each reader's static decode step is also called directly with fixture bytes, which needs no
// server.
class VendorFeedReadersTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        // The base step goes first because the loop reads the server's origin and changes settings
        // through the base fixture.
        ReaderFixture::SetUp();
        // All five settings get the same origin, so tests tell the hosts apart by path alone. The
        // editor's reader is not listed because its tests give the feed address in the bundle's
        // SUFeedURL.
        for (const QString &name : {VendorEndpoints::wondershare, VendorEndpoints::snipaste, VendorEndpoints::snipasteDownload,
                                    VendorEndpoints::koingo, VendorEndpoints::syncTwoFolders})
            setHost(name, m_server.origin());
    }

    // Gives a fixture whose placeholder links lead to the local server: "DOWNLOAD/x.dmg" becomes
    // the server's origin followed by "/download/x.dmg". Tests that decode fixture() bytes
    // directly keep the placeholder and so expect "DOWNLOAD/" in the result.
    QByteArray served(const QString &name) const
    {
        QByteArray bytes = fixture(name);
        bytes.replace("DOWNLOAD/", (m_server.origin() + QStringLiteral("/download/")).toUtf8());
        return bytes;
    }

    // The identifier and both versions are inserted last, so they replace entries of the same key
    // in info. The bundle is named after the identifier, which lets a test find it again under
    // Applications after read() has returned.
    QString app(const QString &identifier, const QString &version, const QString &build, QVariantMap info = {})
    {
        info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        info.insert(QStringLiteral("CFBundleShortVersionString"), version);
        info.insert(QStringLiteral("CFBundleVersion"), build);
        return makeBundle(identifier + QStringLiteral(".app"), info);
    }

    // Runs one reader from bundle to result. Reader needs a static make() that takes the bundle
    // and yields something with read(). Only the making is expected to succeed here; the result of
    // the reading goes back unjudged, since many tests want its error.
    template <typename Reader>
    platform::Result<UpdaterItemPtr> read(const QString &identifier, const QString &version, const QString &build, QVariantMap info = {})
    {
        auto reader = Reader::make(platform::Bundle::atPath(app(identifier, version, build, std::move(info))));
        EXPECT_TRUE(reader.ok());
        return (*reader)->read();
    }

    // Gives null for a failed result, for a success that offers nothing and for an item of another
    // type, so callers assert the pointer before using it. Just the failed result records a test
    // failure here, together with the error's text.
    static std::shared_ptr<ApplicationUpdate> updateOf(const platform::Result<UpdaterItemPtr> &result)
    {
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().toString().toStdString());
        return result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
    }

    // Parses through the platform's own reader rather than pugixml directly, so decode steps that
    // take a document see what that reader would accept. Refused bytes record a failure and are
    // printed.
    static pugi::xml_document xml(const QByteArray &bytes)
    {
        pugi::xml_document document;
        EXPECT_TRUE(platform::readXmlDocument(bytes, document).ok()) << bytes.constData();
        return document;
    }
};

// ---------------------------------------------------------------------------------------------
// Upgrade information

TEST_F(VendorFeedReadersTest, UpgradeInformationIsAskedWithEncodedProductAndVersion)
{
    const QString path = QStringLiteral("/go.php");
    m_server.put(path, served(QStringLiteral("wondershare-upgrade.xml")), 200, "text/xml");
    struct Row
    {
        // The info entries supply the product identifier: PID in three rows, ProductID in the
        // other one.
        const char *identifier;
        QVariantMap info;
        const char *query;
    };
    // The bundle always has short version 11.0 and build "1&beta=1". The first row sends the short
    // version, the others the build, with "&" as %26 and "=" as %3D. The second row has no PID, so
    // ProductID "a b" is sent as a%20b. A PID of "#" is not sent as it stands: 5817 goes out
    // instead.
    const QList<Row> rows = {
        {"com.wondershare.PDFelement", {{QStringLiteral("PID"), QStringLiteral("5239")}}, "m=upgrade_info&pid=5239&version=11.0"},
        {"com.wondershare.AllMyTube", {{QStringLiteral("ProductID"), QStringLiteral("a b")}}, "m=upgrade_info&pid=a%20b&version=1%26beta%3D1"},
        {"com.wondershare.mobiletrans", {{QStringLiteral("PID"), QStringLiteral("#")}}, "m=upgrade_info&pid=5817&version=1%26beta%3D1"},
        {"com.wondershare.recoverit.videorepair", {{QStringLiteral("PID"), QStringLiteral("1&beta=1")}},
         "m=upgrade_info&pid=1%26beta%3D1&version=1%26beta%3D1"},
    };
    for (const Row &row : rows) {
        (void)read<WondershareUpdateReader>(QString::fromLatin1(row.identifier), QStringLiteral("11.0"), QStringLiteral("1&beta=1"), row.info);
        // The query is compared in its raw, still encoded form. Without the encoding, the build
        // "1&beta=1" would end the version at "1" and add a parameter of its own.
        EXPECT_EQ(m_server.lastRequest(path)->rawQuery, QString::fromLatin1(row.query)) << row.identifier;
    }
    // A product identifier that is a number fails, even with a text under the other key.
    const auto numeric = read<WondershareUpdateReader>(QStringLiteral("com.wondershare.AllMyTube"), QStringLiteral("1"), QStringLiteral("1"),
                                                       {{QStringLiteral("PID"), 42}, {QStringLiteral("ProductID"), QStringLiteral("7")}});
    EXPECT_EQ(kindOf(numeric.error()), Kind::failedReadData);
}

TEST_F(VendorFeedReadersTest, UpgradeInformationIsReadPerProcessor)
{
    // Raw fixture bytes, without served(), because decode passes the installer text through and no
    // download is made in this half of the test.
    const QByteArray full = fixture(QStringLiteral("wondershare-upgrade.xml"));
    const QByteArray intelOnly = fixture(QStringLiteral("wondershare-intel-only.xml"));
    // The last argument picks the processor: true takes the arm64 installer, false the x64 one.
    // The installed 11.0 is older than 11.2.1, so there is an offer.
    const auto arm = WondershareUpdateReader::decode(full, QStringLiteral("11.0"), true);
    ASSERT_TRUE(arm.ok() && arm.value());
    EXPECT_EQ(arm.value()->installer, QStringLiteral("DOWNLOAD/pdfelement_arm64.dmg"));
    EXPECT_EQ(arm.value()->version, QStringLiteral("11.2.1"));
    // The notes join the versions in order, each as a version line, its text and an empty line.
    // The ampersand is expected as a plain character, not as an XML entity.
    EXPECT_EQ(arm.value()->notes, QStringLiteral("11.2.1\nFaster OCR.\n\n11.2.0\nFixes & improvements.\n\n"));
    EXPECT_EQ(WondershareUpdateReader::decode(full, QStringLiteral("11.0"), false).value()->installer,
              QStringLiteral("DOWNLOAD/pdfelement_x64.dmg"));
    // Being up to date is a success without a value, not an error, so value() itself is tested.
    // The offered and the installed version are both 11.2.1 here.
    EXPECT_FALSE(WondershareUpdateReader::decode(full, QStringLiteral("11.2.1"), true).value());
    // An item without a version is passed over.
    EXPECT_EQ(WondershareUpdateReader::decode(intelOnly, QStringLiteral("1.0"), false).value()->version, QStringLiteral("3.1"));

    struct Row
    {
        QByteArray body;
        bool appleSilicon;
        Kind kind;
    };
    // The first six bodies parse but lack something the decode step needs, such as a link for the
    // asked processor or the notes; the last does not parse and gives the other kind. In the
    // second row both tags are renamed, so the document stays well-formed and just the x64 link is
    // gone. The copy is needed because replace() changes the array in place.
    const QList<Row> rows = {
        {intelOnly, true, Kind::wrongDataFormat},
        {QByteArray(full).replace("<ExeUrl_x64>", "<Other>").replace("</ExeUrl_x64>", "</Other>"), false, Kind::wrongDataFormat},
        {"<Respone><ExeUrl_x64>x</ExeUrl_x64></Respone>", false, Kind::wrongDataFormat},
        {"<Respone><ExeUrl_x64>x</ExeUrl_x64><WhatNews/></Respone>", false, Kind::wrongDataFormat},
        {"<Response><ExeUrl>x</ExeUrl></Response>", true, Kind::wrongDataFormat},
        {"<Respone><ExeUrl></ExeUrl></Respone>", true, Kind::wrongDataFormat},
        {"not xml at all", true, Kind::failedReadData},
    };
    for (const Row &row : rows)
        EXPECT_EQ(kindOf(WondershareUpdateReader::decode(row.body, QStringLiteral("1.0"), row.appleSilicon).error()), row.kind) << row.body.constData();

    // From here the whole path is run: request, decode, then a look at the installer's headers.
    // The x64 installer is expected although the processor is not set, so this relies on the
    // fixture starting as a machine without Apple silicon.
    m_server.put(QStringLiteral("/go.php"), served(QStringLiteral("wondershare-upgrade.xml")), 200, "text/xml");
    m_server.setHeadFields(QStringLiteral("/download/pdfelement_x64.dmg"), {{"Content-Type", "application/x-apple-diskimage"}, {"Content-Length", "999"}});
    const auto update = updateOf(read<WondershareUpdateReader>(QStringLiteral("com.wondershare.PDFelement"), QStringLiteral("11.0"),
                                                               QStringLiteral("1"), {{QStringLiteral("PID"), QStringLiteral("5239")}}));
    ASSERT_TRUE(update);
    // The size is the Content-Length the server was told to give for the installer.
    EXPECT_EQ(update->updateSize(), 999u);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/download/pdfelement_x64.dmg"))));
    // This vendor's answer leads to no build at all, which differs from the empty build expected
    // of the version check further down.
    EXPECT_FALSE(update->updateBuild());
}

// ---------------------------------------------------------------------------------------------
// Editor feed

class EditorFeedTest : public VendorFeedReadersTest
{
protected:
    // The named arguments are inserted after more and win over equal keys in it. An invalid
    // QVariant as download leaves the key out altogether, which is how a test gets an entry
    // without a download.
    static QVariantMap entry(const QString &build, const QString &version, const QVariant &download, const QVariantMap &more = {})
    {
        QVariantMap entry = more;
        entry.insert(QStringLiteral("SUFeedEntryVersion"), build);
        entry.insert(QStringLiteral("SUFeedEntryShortVersionString"), version);
        if (download.isValid())
            entry.insert(QStringLiteral("SUFeedEntryDownloadURL"), download);
        return entry;
    }
    // Wraps the entries in the dictionary the reader expects. The selection tests use the XML
    // form, the reading tests the binary one, so both forms pass through the reader.
    static QByteArray feed(const QVariantList &entries, platform::PropertyList::Format format = platform::PropertyList::Format::Xml)
    {
        return *platform::PropertyList::write(QVariantMap{{QStringLiteral("SUFeedEntries"), entries}}, format);
    }
    // The text is put into the RTF as it is, so callers may use control words such as \par and
    // must escape what RTF treats specially. The second file is a mere stub of an image: the notes
    // have to come out without a usable picture.
    static QByteArray notesRTFD(const QByteArray &text)
    {
        return RichText::flattenedRTFD({{"TXT.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 " + text + "}"}, {"shot.png", "\x89PNG"}});
    }
};

TEST_F(EditorFeedTest, TheNewestFittingEntryIsChosen)
{
    // The .invalid domain is reserved and never resolves. The address just has to be present, as
    // these cases check the choice and not the download.
    const QString url = QStringLiteral("https://example.invalid/a.dmg");
    struct Row
    {
        QVariantList entries;
        // No value means the choice succeeded but no entry fits.
        std::optional<QString> build;
    };
    // The installed build is 110. In the first row 120, 130 and 125 all fit and 130 wins from the
    // middle, so position in the feed does not decide. A null minimum system version counts as no
    // limit. Build 100 is older than 110 and is not offered, and an empty list is a success with
    // nothing to offer.
    const QList<Row> rows = {
        {{entry("120", "15.0", url), entry("130", "15.1", url), entry("125", "15.0.5", url)}, QStringLiteral("130")},
        {{entry("130", "15.1", url), entry("125", "15.0.5", url)}, QStringLiteral("130")},
        // Above the running 14.4.1: passed over for an older fitting entry.
        {{entry("130", "15.1", url, {{QStringLiteral("SUFeedEntryMinimumSystemVersion"), QStringLiteral("15.0")}}), entry("125", "15.0.5", url)},
         QStringLiteral("125")},
        {{entry("130", "15.1", url, {{QStringLiteral("SUFeedEntryMinimumSystemVersion"), QString()}})}, QStringLiteral("130")},
        {{entry("130", "15.1", url, {{QStringLiteral("SUFeedEntryMinimumSystemVersion"), QStringLiteral("15.0")}})}, std::nullopt},
        {{entry("100", "14.0", url)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Row &row : rows) {
        const auto choice = BBEditUpdateReader::chooseEntry(feed(row.entries), QStringLiteral("110"));
        ASSERT_TRUE(choice.ok());
        // Reduces the choice to its build, so that a missing offer and a wrong one are both caught
        // by one comparison.
        EXPECT_EQ(choice.value() ? std::optional<QString>(choice.value()->build) : std::nullopt, row.build);
    }
    // The chosen entry without a download fails even when an older one has one.
    const auto noDownload = BBEditUpdateReader::chooseEntry(feed({entry("130", "15.1", QVariant()), entry("120", "15.0", url)}), QStringLiteral("110"));
    // The download is looked at after the choice: 130 wins over 120 by its build and then fails,
    // with no step back to 120.
    EXPECT_EQ(kindOf(noDownload.error()), Kind::failedReadData);
    // A property list without the SUFeedEntries key is an error, whereas the empty list in the
    // last row above is not.
    EXPECT_EQ(kindOf(BBEditUpdateReader::chooseEntry(*platform::PropertyList::write(QVariantMap{}, platform::PropertyList::Format::Xml),
                                                     QStringLiteral("1"))
                         .error()),
              Kind::failedReadData);
    const auto notAList = BBEditUpdateReader::chooseEntry("<html/>", QStringLiteral("1"));
    ASSERT_FALSE(notAList.ok());
    // kindOf() gives nothing for an error that is not a reader error, which shows that the
    // parser's error is passed on and not turned into one of the reader's kinds.
    EXPECT_FALSE(kindOf(notAList.error())) << "the parser's own error";
}

TEST_F(EditorFeedTest, NotesComeFromTheRTFDOrTheUpgradePage)
{
    const QString id = QStringLiteral("com.barebones.bbedit");
    m_server.put(QStringLiteral("/upgrade.html"), "<p>Paid upgrade</p>", 200, "text/html");
    m_server.setHeadFields(QStringLiteral("/download/BBEdit_15.1.dmg"), {{"Content-Type", "application/octet-stream"}, {"Content-Length", "31337"}});
    const QString download = m_server.url(QStringLiteral("/download/BBEdit_15.1.dmg"));
    // The address stands in the middle of a sentence, so the reader has to pick the link out of
    // the text. The SUFeedURL below has words in front of it for the same reason.
    const QString upgrade = QStringLiteral("see ") + m_server.url(QStringLiteral("/upgrade.html")) + QStringLiteral(" for details");
    const QVariantMap info = {{QStringLiteral("SUFeedURL"), QStringLiteral("Feed: ") + m_server.url(QStringLiteral("/feed.plist"))}};

    struct Row
    {
        QVariantMap more;
        std::optional<QString> description;
    };
    // In the first row \'93 and \'94 are the curly quotes of the Windows code page that \ansi
    // selects, and the paragraph break becomes a single space. In the second the page's tags are
    // dropped. An entry with neither key still gives an update, just without a description.
    const QList<Row> rows = {
        {{{QStringLiteral("SUFeedEntryDescriptionRTFD"), notesRTFD("Fixed \\'93soft wrap\\'94\\par Faster")}}, QStringLiteral("Fixed \u201Csoft wrap\u201D Faster")},
        {{{QStringLiteral("SUFeedEntryPaidUpgradeDescriptionLink"), upgrade}}, QStringLiteral("Paid upgrade")},
        // Unreadable RTFD: no notes, and the link is not tried.
        {{{QStringLiteral("SUFeedEntryDescriptionRTFD"), QByteArray("garbage")}, {QStringLiteral("SUFeedEntryPaidUpgradeDescriptionLink"), upgrade}},
         std::nullopt},
        {{}, std::nullopt},
    };
    for (const Row &row : rows) {
        // The feed changes with each row while the bundle stays the same, so an answer kept from
        // the row before would give the wrong description.
        m_server.put(QStringLiteral("/feed.plist"), feed({entry("130", "15.1", download, row.more)}, platform::PropertyList::Format::Binary));
        // The server's count runs on across rows, and the second row does fetch the page. The
        // number is therefore taken before the read and compared afterwards, not checked against
        // zero.
        const int pages = m_server.requests(QStringLiteral("/upgrade.html"));
        const auto update = updateOf(read<BBEditUpdateReader>(id, QStringLiteral("15.0"), QStringLiteral("120"), info));
        ASSERT_TRUE(update);
        EXPECT_EQ(update->description(), row.description);
        EXPECT_EQ(update->updateVersion(), QStringLiteral("15.1"));
        EXPECT_EQ(update->updateBuild(), QStringLiteral("130"));
        EXPECT_EQ(update->updateSize(), 31337u);
        EXPECT_EQ(update->updateDownloadURL(), QUrl(download));
        // An entry that carries RTFD must not cause a request for the upgrade page, whether or not
        // the RTFD can be read.
        if (row.more.contains(QStringLiteral("SUFeedEntryDescriptionRTFD")))
            EXPECT_EQ(m_server.requests(QStringLiteral("/upgrade.html")), pages);
    }

    // No usable feed address; no data.
    EXPECT_EQ(kindOf(read<BBEditUpdateReader>(id, QStringLiteral("15.0"), QStringLiteral("120"), {{QStringLiteral("SUFeedURL"), 3}}).error()),
              Kind::invalidSUFeedURL);
    // Nothing is expected to answer at this address. The feed address itself is usable, so the
    // failure is one of loading, unlike the number in the case before.
    EXPECT_EQ(kindOf(read<BBEditUpdateReader>(id, QStringLiteral("15.0"), QStringLiteral("120"),
                                              {{QStringLiteral("SUFeedURL"), QStringLiteral("http://127.0.0.1:9/feed.plist")}})
                         .error()),
              Kind::failedLoadData);
}

// ---------------------------------------------------------------------------------------------
// Screenshot feed and version check

TEST_F(VendorFeedReadersTest, ScreenshotFeedTakesTheFirstItemsMacEnclosure)
{
    const auto document = xml(fixture(QStringLiteral("snipaste-feed.xml")));
    // Versions are compared by their numeric parts: 2.10.2 is newer than 2.9 because 10 is greater
    // than 9, although as plain text it would sort before it.
    const auto offer = SnipasteUpdaterReader::decode(document, QStringLiteral("2.9"));
    ASSERT_TRUE(offer.ok() && offer.value());
    EXPECT_EQ(offer.value()->version, QStringLiteral("2.10.2"));
    EXPECT_EQ(offer.value()->dateText, QStringLiteral("2024-09-18")) << "a later pubDate is not seen";
    EXPECT_FALSE(SnipasteUpdaterReader::decode(document, QStringLiteral("2.10.2")).value());
    // The first item has just a Windows enclosure, so nothing is offered, and version 9 for the
    // Mac in the second item is not reached. This is a success without a value, not an error.
    EXPECT_FALSE(SnipasteUpdaterReader::decode(xml("<snipaste><item><enclosure platform=\"Q_OS_WIN\" version=\"3\"/></item>"
                                                   "<item><enclosure platform=\"Q_OS_MAC\" version=\"9\"/></item></snipaste>"),
                                               QStringLiteral("1"))
                     .value());
    EXPECT_EQ(kindOf(SnipasteUpdaterReader::decode(xml("<other><item/></other>"), QStringLiteral("1")).error()), Kind::wrongDataFormat);
    // The right root without any item is a wrong structure, in contrast to an item without a Mac
    // enclosure above.
    EXPECT_EQ(kindOf(SnipasteUpdaterReader::decode(xml("<snipaste/>"), QStringLiteral("1")).error()), Kind::wrongDataFormat);

    // The version goes into the download as one component, or gives no link.
    const QList<QPair<QString, std::optional<QString>>> links = {
        {QStringLiteral("2.10.2"), QStringLiteral("/archives/Snipaste-2.10.2.dmg")},
        {QStringLiteral("1 #?"), QStringLiteral("/archives/Snipaste-1%20%23%3F.dmg")},
        {QStringLiteral("../x"), std::nullopt},
        {QStringLiteral(".."), std::nullopt},
    };
    for (const auto &[version, path] : links) {
        // The path is compared fully encoded, because the decoded form would not show whether "#"
        // and "?" were escaped. Left bare, "#" would start the fragment and "?" the query, and the
        // file name would end at "1 ". The slash in "../x" would add a component, and ".." is a
        // step upwards rather than a name.
        const auto link = SnipasteUpdaterReader::downloadURL(version);
        EXPECT_EQ(link ? std::optional<QString>(link->path(QUrl::FullyEncoded)) : std::nullopt, path) << version.toStdString();
    }

    m_server.put(QStringLiteral("/updateFeed.xml"), fixture(QStringLiteral("snipaste-feed.xml")), 200, "text/xml");
    // The headers are set for the path that downloadURL() builds from version 2.10.2; the size of
    // 64 below shows that this very path was asked.
    m_server.setHeadFields(QStringLiteral("/archives/Snipaste-2.10.2.dmg"), {{"Content-Type", "application/octet-stream"}, {"Content-Length", "64"}});
    const auto update = updateOf(read<SnipasteUpdaterReader>(QStringLiteral("com.Snipaste"), QStringLiteral("2.9"), QStringLiteral("1")));
    ASSERT_TRUE(update);
    // The date stays the text the feed gave; no parsed date is offered next to it.
    EXPECT_EQ(update->updateDateString(), QStringLiteral("2024-09-18"));
    EXPECT_FALSE(update->updateDate());
    EXPECT_FALSE(update->updateBuild());
    EXPECT_EQ(update->updateSize(), 64u);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/archives/Snipaste-2.10.2.dmg"))));
}

TEST_F(VendorFeedReadersTest, VersionCheckSendsItsItemsInOrder)
{
    // Set before the reads because the system version is part of the query, as "macOS%2014.5.0".
    setSystemVersion(QStringLiteral("14.5.0"));
    const QString path = QStringLiteral("/postback/versioncheck.php");
    m_server.put(path, served(QStringLiteral("koingo-answer.xml")), 200, "text/xml");
    struct Row
    {
        const char *identifier;
        const char *version;
        const char *query;
    };
    // The name sent is not simply the end of the identifier: the first and third rows add a major
    // version, the third also a space, and the second adds nothing. The rnam item is sent even
    // though it is empty, and the order of the items is part of what is compared.
    const QList<Row> rows = {
        {"com.koingosw.AirRadar", "7.1.2", "fullappname=AirRadar%207&appversion=7.1.2&sysplatform=macOS&sysversion=macOS%2014.5.0&rnam=&type=normal"},
        {"com.koingosw.MacMagic", "2.3", "fullappname=MacMagic&appversion=2.3&sysplatform=macOS&sysversion=macOS%2014.5.0&rnam=&type=normal"},
        {"com.koingosw.DisplayMaestro", "4.0", "fullappname=Display%20Maestro%204&appversion=4.0&sysplatform=macOS&sysversion=macOS%2014.5.0&rnam=&type=normal"},
    };
    for (const Row &row : rows) {
        (void)read<KoingoAppsUpdateReader>(QString::fromLatin1(row.identifier), QString::fromLatin1(row.version), QStringLiteral("1"));
        // Each row has an identifier of its own. An answer is reused within the cache period, so a
        // repeated row could send nothing and this would still show the earlier request.
        const auto request = m_server.lastRequest(path);
        EXPECT_EQ(request->rawQuery, QString::fromLatin1(row.query)) << row.identifier;
        EXPECT_EQ(request->method, QByteArray("GET"));
        // read() keeps the bundle it made to itself, so the same bundle is opened again by its
        // path to work out the expected user agent.
        const auto bundle = platform::Bundle::atPath(m_root + QStringLiteral("/Applications/") + QString::fromLatin1(row.identifier)
                                                     + QStringLiteral(".app"));
        // This reader's agent carries the short version; the one for the version page carries the
        // build.
        EXPECT_EQ(request->headers.value("user-agent"), makeUpdateCheckUserAgent(*bundle, QString::fromLatin1(row.version)).toUtf8());
    }
    // Exact identifiers only.
    EXPECT_EQ(kindOf(read<KoingoAppsUpdateReader>(QStringLiteral("com.koingosw.MacCleanse"), QStringLiteral("1.0"), QStringLiteral("1")).error()),
              Kind::invalidSUFeedURL);
    // A reader is still made for such an identifier, as read() expects; the failure comes from the
    // reading itself.
    EXPECT_EQ(kindOf(read<KoingoAppsUpdateReader>(QStringLiteral("com.koingosw.Unknown"), QStringLiteral("1.0"), QStringLiteral("1")).error()),
              Kind::invalidSUFeedURL);
}

TEST_F(VendorFeedReadersTest, VersionCheckAnswersAreReadPerProduct)
{
    const auto document = xml(fixture(QStringLiteral("koingo-answer.xml")));
    // One answer holds several products, and the name selects the entry. The installed 7.1.2 is
    // older than 7.2, so there is an offer; with 7.2 installed, two lines down, there is none.
    const auto offer = KoingoAppsUpdateReader::decode(document, QStringLiteral("AirRadar"), QStringLiteral("7.1.2"));
    ASSERT_TRUE(offer.ok() && offer.value());
    EXPECT_EQ(offer.value()->version, QStringLiteral("7.2"));
    EXPECT_EQ(offer.value()->downloadText, QStringLiteral("DOWNLOAD/AirRadar.dmg"));
    EXPECT_FALSE(KoingoAppsUpdateReader::decode(document, QStringLiteral("AirRadar"), QStringLiteral("7.2")).value());
    // "displaymaestro" needs macOS 15: nothing on 14.
    EXPECT_FALSE(KoingoAppsUpdateReader::decode(document, QStringLiteral("Display Maestro"), QStringLiteral("4.0")).value());
    // Nothing but the system version changes between these two checks, so the requirement alone
    // decides. The reads further down also run as 15.1.
    setSystemVersion(QStringLiteral("15.1"));
    EXPECT_TRUE(KoingoAppsUpdateReader::decode(document, QStringLiteral("Display Maestro"), QStringLiteral("4.0")).value());
    // No "macpath": a wrong structure even for a newer version.
    EXPECT_EQ(kindOf(KoingoAppsUpdateReader::decode(document, QStringLiteral("MacPilot"), QStringLiteral("1")).error()), Kind::wrongDataFormat);
    // An answer without an entry for the product is a wrong structure, not a sign that the
    // application is up to date.
    EXPECT_EQ(kindOf(KoingoAppsUpdateReader::decode(xml("<answer/>"), QStringLiteral("AirRadar"), QStringLiteral("1")).error()),
              Kind::wrongDataFormat);

    const QString id = QStringLiteral("com.koingosw.AirRadar");
    m_server.put(QStringLiteral("/postback/versioncheck.php"), served(QStringLiteral("koingo-answer.xml")), 200, "text/xml");
    m_server.setHeadFields(QStringLiteral("/download/AirRadar.dmg"), {{"Content-Type", "application/octet-stream"}, {"Content-Length", "5"}});
    const auto update = updateOf(read<KoingoAppsUpdateReader>(id, QStringLiteral("7.1.2"), QStringLiteral("1")));
    ASSERT_TRUE(update);
    // The build is present but empty here, whereas the upgrade information and the screenshot feed
    // give no build at all.
    EXPECT_EQ(update->updateBuild(), QString());
    EXPECT_EQ(update->description(), QStringLiteral("Faster scans"));
    EXPECT_EQ(update->updateSize(), 5u);
    // Within the cache period: no second request.
    ASSERT_TRUE(updateOf(read<KoingoAppsUpdateReader>(id, QStringLiteral("7.1.2"), QStringLiteral("1"))));
    // The direct decode calls make no requests, so the one counted belongs to the first read, and
    // the second was served from the cache with a complete update.
    EXPECT_EQ(m_server.requests(QStringLiteral("/postback/versioncheck.php")), 1);
}

// ---------------------------------------------------------------------------------------------
// Every one of these documents is read by the one strict XML reader: one it refuses offers nothing.

TEST_F(VendorFeedReadersTest, DocumentsThatAreNotStrictlyWellFormedOfferNothing)
{
    {
        SCOPED_TRACE("upgrade information");
        // The mark goes into the release notes, while the check below looks at the installer link.
        // Whatever stands in the mark's place therefore does not change the answer as long as the
        // document is read.
        const QByteArray valid = fixture(QStringLiteral("wondershare-upgrade.xml")).replace("Faster OCR.", "@TEXT@");
        // The callback tells whether the given bytes still lead to the expected offer. Here decode
        // takes the bytes directly; the two blocks below go through a whole read, because their
        // decode steps take a document that is already parsed.
        test::expectReadsXmlStrictly(valid, [](const QByteArray &bytes) {
            const auto offer = WondershareUpdateReader::decode(bytes, QStringLiteral("11.0"), false);
            return offer.ok() && offer.value() && offer.value()->installer == QStringLiteral("DOWNLOAD/pdfelement_x64.dmg");
        });
    }
    {
        SCOPED_TRACE("screenshot feed");
        m_server.setHeadFields(QStringLiteral("/archives/Snipaste-2.10.2.dmg"), {{"Content-Type", "application/octet-stream"}, {"Content-Length", "64"}});
        // The attribute mark sits on the Windows enclosure. The callback checks the version of the
        // Mac enclosure, so that one has to stay as it is.
        const QByteArray valid = fixture(QStringLiteral("snipaste-feed.xml"))
                                     .replace("Snipaste 2.10.2", "@TEXT@")
                                     .replace(R"(platform="Q_OS_WIN" version="2.10.2")", R"(platform="Q_OS_WIN" version="@ATTR@")");
        test::expectReadsXmlStrictly(valid, [&](const QByteArray &bytes) {
            m_server.put(QStringLiteral("/updateFeed.xml"), bytes, 200, "text/xml");
            const auto result = read<SnipasteUpdaterReader>(QStringLiteral("com.Snipaste"), QStringLiteral("2.9"), QStringLiteral("1"));
            // The result is unwrapped by hand and not with updateOf(), which would record a test
            // failure for each refused document, although a refusal is a valid outcome here.
            const auto update = result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
            return update && update->updateVersion() == QStringLiteral("2.10.2");
        });
    }
    {
        SCOPED_TRACE("version check answer");
        m_server.setHeadFields(QStringLiteral("/download/AirRadar.dmg"), {{"Content-Type", "application/octet-stream"}, {"Content-Length", "5"}});
        // Starts from served() because the read goes on to the download, which has to lead to the
        // local server.
        const QByteArray valid = served(QStringLiteral("koingo-answer.xml")).replace("Sharper displays", "@TEXT@");
        test::expectReadsXmlStrictly(valid, [&](const QByteArray &bytes) {
            m_server.put(QStringLiteral("/postback/versioncheck.php"), bytes, 200, "text/xml");
            // Without this, a later document would be answered from the cached answer of an
            // earlier one, and a refused document would seem to give an offer.
            QDir(m_home + QStringLiteral("/Library/Caches")).removeRecursively(); // each answer is asked for
            const auto result = read<KoingoAppsUpdateReader>(QStringLiteral("com.koingosw.AirRadar"), QStringLiteral("7.1.2"), QStringLiteral("1"));
            const auto update = result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
            return update && update->updateVersion() == QStringLiteral("7.2");
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Version page

TEST_F(VendorFeedReadersTest, VersionPageSectionsAndExpressions)
{
    struct Row
    {
        QString text;
        // No value means that decode fails. The requirement is then not looked at.
        std::optional<QString> version;
        std::optional<QString> requirement;
    };
    // With the marker present, just the text between it and "Older versions" counts: the fifth row
    // fails although "v 3.3" follows, and "rev3.4" is no version because its v ends a longer word.
    // At most four parts are taken, so 1.2.3.4.5 gives 1.2.3.4. In the last row 12.1 has no v or
    // "version" before it, so 2.0 is the version and 12.1 the requirement.
    const QList<Row> rows = {
        {QString::fromUtf8(fixture(QStringLiteral("synctwofolders-version.txt"))), QStringLiteral("3.4.2"), QStringLiteral("10.13")},
        // Without the marker the whole page is searched: A's "v 3.3.1" under "Older versions" wins over B.
        {QString::fromUtf8(fixture(QStringLiteral("synctwofolders-plain.txt"))), QStringLiteral("3.3.1"), std::nullopt},
        {QStringLiteral("--ActualVers--\nVersion 3.4\nOlder versions\nv 3.3"), QStringLiteral("3.4"), std::nullopt},
        {QStringLiteral("--ActualVers--\nV.1.2.3.4.5 needs 15.0"), QStringLiteral("1.2.3.4"), QStringLiteral("15.0")},
        {QStringLiteral("--ActualVers--\nrev3.4 only\nOlder versions\nv 3.3"), std::nullopt, std::nullopt},
        {QStringLiteral("Release 12.1 of the tool, version 2.0"), QStringLiteral("2.0"), QStringLiteral("12.1")},
    };
    for (const Row &row : rows) {
        const auto page = SyncTwoFoldersUpdateReader::decode(row.text);
        if (!row.version) {
            EXPECT_EQ(kindOf(page.error()), Kind::failedReadData) << row.text.toStdString();
            continue;
        }
        ASSERT_TRUE(page.ok()) << row.text.toStdString();
        EXPECT_EQ(page->version, *row.version) << row.text.toStdString();
        EXPECT_EQ(page->requirement, row.requirement) << row.text.toStdString();
    }
    // The byte E9 at the end starts a UTF-8 sequence that is never completed, so there is no page
    // text at all.
    EXPECT_FALSE(SyncTwoFoldersUpdateReader::pageFromBytes("caf\xe9"));
}

TEST_F(VendorFeedReadersTest, VersionPageOffersTheArchiveOfTheProcessor)
{
    const QString id = QStringLiteral("fr.Toroco.SyncTwoFolders");
    const QString page = QStringLiteral("/Xojo/NtVers/SyncTwoFolders_V.txt");
    m_server.put(page, fixture(QStringLiteral("synctwofolders-version.txt")), 200, "text/plain");
    // Headers are set for the Apple silicon archive alone, which is why the other pass below
    // expects a size of 0 and still an update.
    m_server.setHeadFields(QStringLiteral("/Xojo/Dwnl/SyncTwoFolders_a.zip"), {{"Content-Type", "application/zip"}, {"Content-Length", "300"}});
    for (const bool appleSilicon : {true, false}) {
        // Set before the read, as the archive's ending, _a or _i, depends on it.
        MachineInfo::setAppleSiliconForTesting(appleSilicon);
        const auto update = updateOf(read<SyncTwoFoldersUpdateReader>(id, QStringLiteral("3.4.1"), QStringLiteral("341")));
        ASSERT_TRUE(update);
        EXPECT_TRUE(update->updateDownloadURL()->path().endsWith(appleSilicon ? QStringLiteral("_a.zip") : QStringLiteral("_i.zip")));
        EXPECT_EQ(update->updateSize(), appleSilicon ? 300u : 0u);
        // The description is the current section alone, without the marker line and the older
        // versions.
        EXPECT_EQ(update->description(),
                  QStringLiteral("SyncTwoFolders\nv 3.4.2 - October 2024\nRequires macOS 10.13 or later.\n- Faster comparison of large folders."));
        EXPECT_EQ(update->updateVersion(), QStringLiteral("3.4.2"));
    }
    const auto bundle = platform::Bundle::atPath(m_root + QStringLiteral("/Applications/fr.Toroco.SyncTwoFolders.app"));
    // The user agent is built with the build, 341, and not with the short version 3.4.1.
    EXPECT_EQ(m_server.lastRequest(page)->headers.value("user-agent"), makeUpdateCheckUserAgent(*bundle, QStringLiteral("341")).toUtf8());
    EXPECT_EQ(m_server.requests(page), 2) << "the page is never cached";
}

TEST_F(VendorFeedReadersTest, VersionPageRequirementKeepsTheApplicationUnchecked)
{
    const QString id = QStringLiteral("fr.Toroco.SyncTwoFolders");
    // The page offers 4.0, the very version installed below, and asks for macOS 15.0 while the
    // system is 14.6. So the requirement is noted even though there is no newer version.
    m_server.put(QStringLiteral("/Xojo/NtVers/SyncTwoFolders_V.txt"), "--ActualVers--\nv 4.0\nNeeds macOS 15.0\nOlder versions\n");
    setSystemVersion(QStringLiteral("14.6"));
    const auto result = read<SyncTwoFoldersUpdateReader>(id, QStringLiteral("4.0"), QStringLiteral("1"));
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value()) << "recorded whether or not the version is newer";
    // The requirement is kept in one shared dictionary with the identifier as key, not as a
    // setting of its own.
    EXPECT_EQ(platform::UserDefaults::standard()->dictionary(MinOsVersionChecker::storeKey)->value(id), QStringLiteral("15.0"));
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(id)) << "no setting named after the identifier";
    EXPECT_FALSE(MinOsVersionChecker::isRequirementSatisfied(id));
    setSystemVersion(QStringLiteral("15.0"));
    // This check also changes the store: once the system meets the requirement, the entry is
    // removed, which the next line confirms. While the system was 14.6 the same call left the
    // entry in place.
    EXPECT_TRUE(MinOsVersionChecker::isRequirementSatisfied(id));
    EXPECT_FALSE(platform::UserDefaults::standard()->dictionary(MinOsVersionChecker::storeKey)->contains(id));

    // Not UTF-8: no data.
    m_server.put(QStringLiteral("/Xojo/NtVers/SyncTwoFolders_V.txt"), "v 9.0 caf\xe9");
    // Bytes that are not UTF-8 count as a failure to load, while readable text without a version
    // is a failure to read. The 9.0 on the page is newer than 4.0, so a lenient decoding would
    // have led to an offer.
    EXPECT_EQ(kindOf(read<SyncTwoFoldersUpdateReader>(id, QStringLiteral("4.0"), QStringLiteral("1")).error()), Kind::failedLoadData);
}

} // namespace
} // namespace purgo
