// The vendor readers of property lists and JSON documents against the local server standing in
// for every vendor host: the requests they send, the results' fields, the document cache, and
// the decode steps' edge cases as tables.
#include "engine/updates-discovery/readers/CarbonCopyClonerUpdaterReader.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/TinkerToolUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-discovery/readers/VendorJsonReaders.h"
#include "engine/updates-discovery/readers/VendorPropertyListReaders.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;
using DataSourceType = UpdateInfoCacheManager::DataSourceType;

// Sets every vendor endpoint used here to the one local server, so requests are told apart by path
// alone. The running system is not fixed for the whole class; tests that depend on it set it
// themselves.
class VendorDocumentReadersTest : public test::ReaderFixture
{
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        for (const QString &name : {VendorEndpoints::tinkerTool, VendorEndpoints::carbonCopyCloner, VendorEndpoints::cCommand,
                                    VendorEndpoints::videoProc, VendorEndpoints::videoProcDownload, VendorEndpoints::warp,
                                    VendorEndpoints::warpDownload, VendorEndpoints::iStatMenus, VendorEndpoints::streamDeck})
            setHost(name, m_server.origin());
    }

    /// A fixture with the placeholders pointing at the server.
    QByteArray served(const QString &name) const
    {
        QByteArray bytes = fixture(name);
        // An address written as DOWNLOAD/x.zip becomes /download/x.zip on the local server, where
        // setSize can answer for it. Tests that only decode use the plain fixture, since they
        // never follow an address.
        bytes.replace("DOWNLOAD/", (m_server.origin() + QStringLiteral("/download/")).toUtf8());
        bytes.replace("NOTES/", (m_server.origin() + QStringLiteral("/notes/")).toUtf8());
        return bytes;
    }

    // Runs a complete read for a made-up application: write the bundle, let the reader's own make
    // accept it, then read. The reader type has to be named by the caller, because no argument
    // reveals it.
    template <typename Reader>
    platform::Result<UpdaterItemPtr> read(const QString &identifier, const QString &version, const QString &build,
                                          QVariantMap extraInfo = {})
    {
        // The three identity keys go in last, so they replace the same keys in extraInfo.
        extraInfo.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        extraInfo.insert(QStringLiteral("CFBundleShortVersionString"), version);
        extraInfo.insert(QStringLiteral("CFBundleVersion"), build);
        // The bundle is named after its identifier, which lets a test find it again by path.
        const QString app = makeBundle(identifier + QStringLiteral(".app"), extraInfo);
        auto reader = Reader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        return (*reader)->read();
    }

    // Gives null both for a failure, which it reports, and for a success without an update. Tests
    // that expect no update therefore look at the result itself.
    static std::shared_ptr<ApplicationUpdate> updateOf(const platform::Result<UpdaterItemPtr> &result)
    {
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().toString().toStdString());
        return result.ok() ? std::dynamic_pointer_cast<ApplicationUpdate>(result.value()) : nullptr;
    }

    /// The document the reader of class `reader` keeps for the application `identifier`.
    static std::optional<QVariantMap> cached(const QString &identifier, const char *reader)
    {
        // Reader class and application together make the key, for example
        // com.bombich.ccc.CarbonCopyClonerUpdaterReader, so two readers of one application do not
        // share an entry.
        const auto bytes = UpdateInfoCacheManager().cachedData(identifier + QLatin1Char('.') + QLatin1String(reader), DataSourceType::other);
        // No entry is kept apart from an empty document, because some tests assert that nothing
        // was stored at all.
        if (!bytes)
            return std::nullopt;
        return QJsonDocument::fromJson(*bytes).object().toVariantMap();
    }

    // Forces the next read to ask its vendor again. Without it a document stored by an earlier
    // read in the same test would answer instead.
    static void clearCache()
    {
        if (const auto folder = UpdateInfoCacheManager::cacheFolderURL())
            QDir(*folder).removeRecursively();
    }

    // The content type matters as much as the length: at least one reader treats a size answered
    // as JSON as an error.
    void setSize(const QString &path, const QByteArray &length)
    {
        m_server.setHeadFields(path, {{"Content-Type", "application/octet-stream"}, {"Content-Length", length}});
    }
};

// ---------------------------------------------------------------------------------------------
// Product repository

TEST_F(VendorDocumentReadersTest, RepositoryHelpersConvertAsTheVendorWrites)
{
    // The number holds the major version in its hundreds and the minor in the rest: 1015 gives
    // 10.15, 1005 gives 10.5 and 905 gives 9.5, without padding. A plus sign is accepted. Zero,
    // negative numbers, a dotted version, a leading space and an empty text give no minimum.
    const QList<QPair<QString, std::optional<QString>>> minimums = {
        {QStringLiteral("1015"), QStringLiteral("10.15")}, {QStringLiteral("1100"), QStringLiteral("11.0")},
        {QStringLiteral("1005"), QStringLiteral("10.5")},  {QStringLiteral("905"), QStringLiteral("9.5")},
        {QStringLiteral("+1400"), QStringLiteral("14.0")}, {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-1400"), std::nullopt},          {QStringLiteral("10.15"), std::nullopt},
        {QStringLiteral(" 1400"), std::nullopt},          {QString(), std::nullopt},
    };
    for (const auto &[text, expected] : minimums)
        EXPECT_EQ(TinkerToolUpdateReader::minimumOSText(text), expected) << text.toStdString();
    // A version of two parts with a single digit after the dot gets a zero, so 9.5 becomes 9.50. A
    // version with one part or three, or with two digits already, stays as it is.
    const QList<QPair<QString, QString>> versions = {{QStringLiteral("9.5"), QStringLiteral("9.50")},
                                                     {QStringLiteral("9.50"), QStringLiteral("9.50")},
                                                     {QStringLiteral("9"), QStringLiteral("9")},
                                                     {QStringLiteral("9.5.1"), QStringLiteral("9.5.1")}};
    for (const auto &[text, expected] : versions)
        EXPECT_EQ(TinkerToolUpdateReader::displayVersion(text), expected);
    // The identifier ending in 8 leads to the product ending in 9, so the installed application is
    // offered the release of its successor's list. An identifier without a product gives nothing.
    EXPECT_EQ(TinkerToolUpdateReader::productName(QStringLiteral("com.bresink.system.tinkertoolsystem8")), QStringLiteral("TinkerToolSystem9"));
    EXPECT_FALSE(TinkerToolUpdateReader::productName(QStringLiteral("com.bresink.system.TinkerTool")));
}

TEST_F(VendorDocumentReadersTest, RepositoryListsChooseTheReleaseForTheRunningSystem)
{
    const QVariantMap repository = platform::PropertyList::read(fixture(QStringLiteral("tinkertool-repository.plist")))->toMap();
    struct Row
    {
        const char *system;
        const char *legacyFirstMinimum; ///< replaces the first legacy entry's minimum when set
        const char *installedBuild;
        std::optional<QString> build;
    };
    // On 14.4.1 the main entry fits, and only its build is compared. Systems 13.6 and 11.7 are too
    // old for it, so the choice moves to the legacy entries with builds 6.20 and 5.90.
    const QList<Row> rows = {
        {"14.4.1", nullptr, "7.9", QStringLiteral("7.10")}, // numeric components: 7.10 is newer than 7.9
        {"14.4.1", nullptr, "7.10", std::nullopt},
        {"13.6", nullptr, "1.0", QStringLiteral("6.20")},  // the first legacy entry fits 13
        {"13.6", "1400", "1.0", QStringLiteral("5.90")},   // it needs 14.0: the second, unchecked
        {"11.7", nullptr, "1.0", QStringLiteral("5.90")},  // the second entry's own minimum is not checked
    };
    for (const Row &row : rows) {
        // decode takes no system argument and looks at the running system itself, so the version
        // has to be set before the call.
        setSystemVersion(QString::fromLatin1(row.system));
        QVariantMap list = repository;
        // Values taken out of a QVariantMap are copies. The changed entry is therefore written
        // back into the list and the list into the document, and repository stays untouched for
        // the later rows.
        if (row.legacyFirstMinimum) {
            QVariantList legacy = list.value(QStringLiteral("MBSLegacyOSList")).toList();
            QVariantMap first = legacy.first().toMap();
            first.insert(QStringLiteral("MBSMinimumOSVersion"), QString::fromLatin1(row.legacyFirstMinimum));
            legacy[0] = first;
            list.insert(QStringLiteral("MBSLegacyOSList"), legacy);
        }
        const auto release = TinkerToolUpdateReader::decode(list, QString::fromLatin1(row.installedBuild));
        ASSERT_TRUE(release.ok()) << row.system;
        // A missing release is turned into an empty optional, so one comparison covers both kinds
        // of row.
        EXPECT_EQ(release.value() ? std::optional<QString>(release.value()->build) : std::nullopt, row.build) << row.system;
    }

    // No legacy list on too old a system: nothing. A minimum that is no whole number: no check.
    setSystemVersion(QStringLiteral("13.6"));
    QVariantMap withoutLegacy = repository;
    withoutLegacy.remove(QStringLiteral("MBSLegacyOSList"));
    EXPECT_FALSE(TinkerToolUpdateReader::decode(withoutLegacy, QStringLiteral("1.0")).value());
    // The text 10.15 is no whole number, so it sets no limit, and the release refused a line
    // earlier is now offered on the same 13.6.
    withoutLegacy.insert(QStringLiteral("MBSMinimumOSVersion"), QStringLiteral("10.15"));
    EXPECT_TRUE(TinkerToolUpdateReader::decode(withoutLegacy, QStringLiteral("1.0")).value());

    // Unusable version data fails.
    for (const char *key : {"MBSVersionNumber", "MBSBuildNumber"}) {
        // Starts from the document that has just produced an offer, so the one key changed here is
        // the only possible reason for the failure.
        QVariantMap broken = withoutLegacy;
        broken.insert(QString::fromLatin1(key), QString());
        EXPECT_EQ(kindOf(TinkerToolUpdateReader::decode(broken, QStringLiteral("1.0")).error()), Kind::failedReadData);
        // A number in place of a text is as unusable as an empty text; it is not converted.
        broken.insert(QString::fromLatin1(key), 7);
        EXPECT_EQ(kindOf(TinkerToolUpdateReader::decode(broken, QStringLiteral("1.0")).error()), Kind::failedReadData);
    }
    // A document without any keys is an error and not the same as being up to date.
    EXPECT_EQ(kindOf(TinkerToolUpdateReader::decode({}, QStringLiteral("1.0")).error()), Kind::failedReadData);
}

TEST_F(VendorDocumentReadersTest, RepositoryReaderOffersAnUpdateItCannotInstall)
{
    // Both fixtures must lead to the same update, field by field, so the form in which the
    // property list was saved makes no difference.
    for (const char *fixtureName : {"tinkertool-repository.plist", "tinkertool-repository-binary.plist"}) {
        // The path carries the mapped product name TinkerToolSystem9, not the 8 of the installed
        // identifier.
        m_server.put(QStringLiteral("/ProductRepository/TinkerToolSystem9.plist"), fixture(QString::fromLatin1(fixtureName)));
        const auto update = updateOf(read<TinkerToolUpdateReader>(QStringLiteral("com.bresink.system.tinkertoolsystem8"),
                                                                  QStringLiteral("9.5"), QStringLiteral("7.9")));
        ASSERT_TRUE(update) << fixtureName;
        // The installed version is shown as 9.50 although the bundle says 9.5, so that it reads in
        // the same form as the offered 9.51.
        EXPECT_EQ(update->currentVersion(), QStringLiteral("9.50"));
        EXPECT_EQ(update->updateVersion(), QStringLiteral("9.51"));
        EXPECT_EQ(update->updateBuild(), QStringLiteral("7.10"));
        EXPECT_EQ(update->updateDate(), QDateTime(QDate(2024, 10, 2), QTime(8, 0), Qt::UTC));
        // The list gives no download address for this update. It is still reported, but marked as
        // one that cannot be installed from here.
        EXPECT_FALSE(update->canBeUpdated());
        EXPECT_FALSE(update->updateDownloadURL());
        EXPECT_EQ(update->type(), UpdaterItemType::custom);
    }
    // The new body must take effect right after two successful reads without the cache being
    // cleared, so this reader does not answer from a stored copy. Its kind, failedLoadData, also
    // differs from the failedReadData that decode gives.
    m_server.put(QStringLiteral("/ProductRepository/TinkerToolSystem9.plist"), "not a property list");
    const auto broken = read<TinkerToolUpdateReader>(QStringLiteral("com.bresink.system.tinkertoolsystem8"), QStringLiteral("9.5"),
                                                     QStringLiteral("7.9"));
    EXPECT_EQ(kindOf(broken.error()), Kind::failedLoadData);
}

// ---------------------------------------------------------------------------------------------
// Backup endpoint

TEST_F(VendorDocumentReadersTest, BackupEndpointRequestNamesSystemBuildAndLanguage)
{
    // The third component is 1, yet the query below carries os_bugfix=0: only the major and minor
    // parts of the system are passed on.
    setSystemVersion(QStringLiteral("14.5.1"));
    m_server.put(QStringLiteral("/updates/ccc"), served(QStringLiteral("ccc-updates.json")));
    (void)read<CarbonCopyClonerUpdaterReader>(QStringLiteral("com.bombich.ccc"), QStringLiteral("7.0.3"), QStringLiteral("7712"));
    // The parameter ccc carries the installed build 7712 and not the version 7.0.3. Comparing the
    // raw query also fixes the order of the parameters.
    EXPECT_EQ(m_server.lastRequest(QStringLiteral("/updates/ccc"))->rawQuery,
              QStringLiteral("os_major=14&os_minor=5&os_bugfix=0&ccc=7712&beta=0&locale=en"));

    // A locale without a language sends "en"; a hostile build stays one value.
    setReaderLanguageCodeForTesting(QString());
    // The C locale names no language. The default locale belongs to the whole process, so it is
    // put back below, as is the language code set for testing.
    QLocale::setDefault(QLocale::c());
    // The first read has stored its document. Left in place, it would answer the second read, and
    // lastRequest would still show the first query.
    clearCache();
    (void)read<CarbonCopyClonerUpdaterReader>(QStringLiteral("com.bombich.ccc"), QStringLiteral("7.0.3"), QStringLiteral("1&beta=1"));
    const auto request = m_server.lastRequest(QStringLiteral("/updates/ccc"));
    QLocale::setDefault(QLocale::system());
    setReaderLanguageCodeForTesting(QStringLiteral("en"));
    // The ampersand and equals signs inside the build are encoded, so beta=1 cannot appear as a
    // parameter of its own.
    EXPECT_EQ(request->rawQuery, QStringLiteral("os_major=14&os_minor=5&os_bugfix=0&ccc=1%26beta%3D1&beta=0&locale=en"));
    const QList<QPair<QString, QString>> expected = {{QStringLiteral("os_major"), QStringLiteral("14")},
                                                     {QStringLiteral("os_minor"), QStringLiteral("5")},
                                                     {QStringLiteral("os_bugfix"), QStringLiteral("0")},
                                                     {QStringLiteral("ccc"), QStringLiteral("1&beta=1")},
                                                     {QStringLiteral("beta"), QStringLiteral("0")},
                                                     {QStringLiteral("locale"), QStringLiteral("en")}};
    // The decoded view confirms it: there are still six pairs, the build is back in its literal
    // form, and beta occurs once with the value 0.
    EXPECT_EQ(request->query, expected);
}

TEST_F(VendorDocumentReadersTest, BackupDocumentsAreJudgedByVersionAndSystem)
{
    const QVariantMap document = BaseLatestUpdateFetcher::decodeJsonDictionary(fixture(QStringLiteral("ccc-updates.json")), false).value();
    using Verdict = CarbonCopyClonerUpdaterReader::Verdict;
    // Returns a copy of the document with one key of its stable part changed. An invalid QVariant
    // removes the key instead of setting it, which is how the missing address further down is
    // made.
    auto withStable = [&](const QString &key, const QVariant &value) {
        QVariantMap changed = document;
        QVariantMap stable = changed.value(QStringLiteral("stable")).toMap();
        if (value.isValid())
            stable.insert(key, value);
        else
            stable.remove(key);
        changed.insert(QStringLiteral("stable"), stable);
        return changed;
    };
    // The arguments are the installed version and the major number of the system; the running
    // system plays no part in this decision.
    const auto fresh = CarbonCopyClonerUpdaterReader::decode(document, QStringLiteral("7.0.2"), 14);
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh->verdict, Verdict::newer);
    EXPECT_EQ(fresh->build, QStringLiteral("7712"));
    // The document handed back for caching has lost its other channels, while the build was read
    // from the part that remains.
    EXPECT_FALSE(fresh->document.contains(QStringLiteral("beta")));
    EXPECT_FALSE(fresh->document.contains(QStringLiteral("stable_array")));
    // The same document gives three verdicts. An equal version is notNewer, and an older one on
    // system 12 is notForThisSystem, which the reader can tell apart from a failure.
    EXPECT_EQ(CarbonCopyClonerUpdaterReader::decode(document, QStringLiteral("7.0.3"), 14)->verdict, Verdict::notNewer);
    EXPECT_EQ(CarbonCopyClonerUpdaterReader::decode(document, QStringLiteral("7.0.2"), 12)->verdict, Verdict::notForThisSystem);
    // Systems as texts restrict nothing.
    const QVariantList texts = {QStringLiteral("13"), QStringLiteral("15")};
    // System 12 was refused above with the fixture's own list. With the entries given as texts the
    // list is ignored, so the update counts as newer there.
    EXPECT_EQ(CarbonCopyClonerUpdaterReader::decode(withStable(QStringLiteral("supportedOSes"), texts), QStringLiteral("7.0.2"), 12)->verdict,
              Verdict::newer);
    // A build as text, or a missing address, makes the document unusable.
    EXPECT_EQ(kindOf(CarbonCopyClonerUpdaterReader::decode(withStable(QStringLiteral("build"), QStringLiteral("7712")),
                                                           QStringLiteral("7.0.2"), 14)
                         .error()),
              Kind::failedReadData);
    // The invalid QVariant takes downloadURL out of the stable part.
    EXPECT_EQ(kindOf(CarbonCopyClonerUpdaterReader::decode(withStable(QStringLiteral("downloadURL"), QVariant()), QStringLiteral("7.0.2"), 14)
                         .error()),
              Kind::failedReadData);

    // Dates: decimal seconds in a text only, and only the ones a date can hold.
    const QList<QPair<QVariant, std::optional<qint64>>> dates = {
        {QStringLiteral("90.5"), 90500},  {QStringLiteral("1727856000"), 1727856000000},
        {90.5, std::nullopt},             {QStringLiteral(" 90"), std::nullopt},
        {QStringLiteral("1e300"), std::nullopt}, {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},   {QStringLiteral("-1e20"), std::nullopt},
    };
    for (const auto &[value, milliseconds] : dates) {
        // Both sides are compared as optional milliseconds, so a refused date and a wrong one fail
        // in the same way.
        const auto date = CarbonCopyClonerUpdaterReader::releaseDate({{QStringLiteral("pubDate"), value}});
        EXPECT_EQ(date ? std::optional<qint64>(date->toMSecsSinceEpoch()) : std::nullopt, milliseconds) << value.toString().toStdString();
    }
}

TEST_F(VendorDocumentReadersTest, BackupReaderCachesTheDocumentWithTheSizeItLearnt)
{
    const QString id = QStringLiteral("com.bombich.ccc");
    // The placeholders have to be replaced here, because a complete read also fetches the notes
    // and asks for the size of the download.
    m_server.put(QStringLiteral("/updates/ccc"), served(QStringLiteral("ccc-updates.json")));
    m_server.put(QStringLiteral("/notes/ccc-notes.html"), "<html><body><p>Faster backups</p></body></html>", 200, "text/html");
    setSize(QStringLiteral("/download/ccc-7.0.3.7712.zip"), "5000");

    // Not newer: stored pruned, without a size.
    ASSERT_FALSE(read<CarbonCopyClonerUpdaterReader>(id, QStringLiteral("7.0.3"), QStringLiteral("7712")).value());
    auto stored = cached(id, "CarbonCopyClonerUpdaterReader");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QStringLiteral("beta")));
    // Without an offer there is no reason to ask for the size, so the stored copy has no
    // payloadSize yet.
    EXPECT_FALSE(stored->value(QStringLiteral("stable")).toMap().contains(QStringLiteral("payloadSize")));

    // Newer, fresh: the size is asked once and stored in "stable".
    clearCache();
    // Starts with an empty cache, so the document is fetched anew and the size is learnt during
    // this read.
    const auto update = updateOf(read<CarbonCopyClonerUpdaterReader>(id, QStringLiteral("7.0.2"), QStringLiteral("7700")));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("7.0.3"));
    EXPECT_EQ(update->updateBuild(), QStringLiteral("7712"));
    EXPECT_EQ(update->updateSize(), 5000u);
    EXPECT_EQ(update->currentBuild(), QStringLiteral("7700"));
    EXPECT_EQ(update->description(), QStringLiteral("Faster backups"));
    // The half second in the date's text survives as the last 500 milliseconds.
    EXPECT_EQ(update->updateDate()->toMSecsSinceEpoch(), 1727856000500);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/download/ccc-7.0.3.7712.zip"))));
    EXPECT_TRUE(update->canBeUpdated());
    stored = cached(id, "CarbonCopyClonerUpdaterReader");
    ASSERT_TRUE(stored);
    // The size is stored inside the stable part, under the name that a later read looks for.
    EXPECT_EQ(stored->value(QStringLiteral("stable")).toMap().value(QStringLiteral("payloadSize")).toLongLong(), 5000);
    EXPECT_EQ(m_server.requests(QStringLiteral("/download/ccc-7.0.3.7712.zip")), 1);

    // From the cache: no document request, no size request, and the stored copy stays as it is.
    const int documents = m_server.requests(QStringLiteral("/updates/ccc"));
    const auto storedBytes = UpdateInfoCacheManager().cachedData(id, DataSourceType::other);
    const auto again = updateOf(read<CarbonCopyClonerUpdaterReader>(id, QStringLiteral("7.0.2"), QStringLiteral("7700")));
    ASSERT_TRUE(again);
    // The size is still 5000 although the file is not asked again below, so it comes from the
    // payloadSize stored by the read before.
    EXPECT_EQ(again->updateSize(), 5000u);
    // The count is compared with the one taken just before this read, so the earlier fetches do
    // not matter.
    EXPECT_EQ(m_server.requests(QStringLiteral("/updates/ccc")), documents);
    EXPECT_EQ(m_server.requests(QStringLiteral("/download/ccc-7.0.3.7712.zip")), 1);
    EXPECT_EQ(UpdateInfoCacheManager().cachedData(id, DataSourceType::other), storedBytes);
}

// ---------------------------------------------------------------------------------------------
// Versions lists

TEST_F(VendorDocumentReadersTest, VersionsListOffersTheEntryOfTheApplication)
{
    // One list serves several applications; the bundle identifier selects the entry.
    m_server.put(QStringLiteral("/versions.plist"), served(QStringLiteral("ccommand-versions.plist")));
    setSize(QStringLiteral("/download/SpamSieve-3.0.4.dmg"), "777");
    const auto update = updateOf(read<CCommandAppsUpdateReader>(QStringLiteral("com.c-command.SpamSieve"), QStringLiteral("3.0.3"),
                                                                QStringLiteral("1")));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("3.0.4"));
    // This vendor's entry gives only a version. The build stays missing and is not filled with the
    // version.
    EXPECT_FALSE(update->updateBuild());
    EXPECT_EQ(update->updateSize(), 777u);
    EXPECT_EQ(update->description(), QStringLiteral("Better filtering of new spam."));
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/download/SpamSieve-3.0.4.dmg"))));

    // A newer version for a newer system: nothing; without the key: offered.
    const QVariantMap versions = platform::PropertyList::read(fixture(QStringLiteral("ccommand-versions.plist")))->toMap();
    const QString eagle = QStringLiteral("com.c-command.EagleFiler");
    // Version 1.9 is older than the listed one, so only the required system can be the reason that
    // nothing is offered.
    EXPECT_FALSE(CCommandAppsUpdateReader::decode(versions, eagle, QStringLiteral("1.9")).value());
    QVariantMap identifiers = versions.value(QStringLiteral("Identifiers")).toMap();
    QVariantMap entry = identifiers.value(eagle).toMap();
    entry.remove(QStringLiteral("MinimumSystemVersion"));
    // The shortened entry is a copy and has to be put back among the identifiers before the next
    // decode can see it.
    identifiers.insert(eagle, entry);
    // A document holding nothing but Identifiers is enough. With the requirement removed, the same
    // version 1.9 now gets an offer.
    EXPECT_TRUE(CCommandAppsUpdateReader::decode({{QStringLiteral("Identifiers"), identifiers}}, eagle, QStringLiteral("1.9")).value());
    // An application missing from the list fails; a current one is nothing.
    EXPECT_EQ(kindOf(CCommandAppsUpdateReader::decode(versions, QStringLiteral("com.c-command.Other"), QStringLiteral("1")).error()),
              Kind::failedReadData);
    // Being current is a success without an offer. The missing entry just above is an error, since
    // nothing can be said about that application.
    EXPECT_FALSE(CCommandAppsUpdateReader::decode(versions, eagle, QStringLiteral("2.0")).value());
}

TEST_F(VendorDocumentReadersTest, UpgradeListReadsItsOwnKeyAndComesFromTheCache)
{
    EXPECT_EQ(VideoProcConverterUpdateReader::latestVersion(fixture(QStringLiteral("videoproc-upgrade.plist"))).value(), QStringLiteral("7.5"));
    // This fixture is a readable property list without the key this product uses, so the format is
    // at fault and not the parsing.
    EXPECT_EQ(kindOf(VideoProcConverterUpdateReader::latestVersion(fixture(QStringLiteral("videoproc-upgrade-latest.plist"))).error()),
              Kind::wrongDataFormat);
    const auto garbage = VideoProcConverterUpdateReader::latestVersion("<html>no list</html>");
    ASSERT_FALSE(garbage.ok());
    // kindOf gives no value for an error that is not one of the readers' own.
    EXPECT_FALSE(kindOf(garbage.error())) << "the decoder's own error is passed on";

    const QString id = QStringLiteral("com.digiarty.VideoProc");
    // The list is served with no placeholder replaced. The download address expected below
    // therefore comes from the endpoint settings and not from the document.
    m_server.put(QStringLiteral("/upgrade/xml/videoproc-mac.xml"), fixture(QStringLiteral("videoproc-upgrade.plist")));
    setSize(QStringLiteral("/download/videoproc.dmg"), "123456");
    const auto update = updateOf(read<VideoProcConverterUpdateReader>(id, QStringLiteral("7.4"), QStringLiteral("1")));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateSize(), 123456u);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/download/videoproc.dmg"))));
    const auto request = m_server.lastRequest(QStringLiteral("/upgrade/xml/videoproc-mac.xml"));
    // read() names the bundle after its identifier, which is why the path can be written down
    // here.
    const auto app = platform::Bundle::atPath(m_root + QStringLiteral("/Applications/com.digiarty.VideoProc.app"));
    // The expected text is made by the same function the product uses, so this only shows that the
    // header carries its result for version 7.4. The next line checks a literal part of it.
    EXPECT_EQ(request->headers.value("user-agent"), makeUpdateCheckUserAgent(*app, QStringLiteral("7.4")).toUtf8());
    EXPECT_TRUE(request->headers.value("user-agent").contains("/7.4 CFNetwork/"));

    // Within the cache's period the document is not asked again.
    ASSERT_TRUE(updateOf(read<VideoProcConverterUpdateReader>(id, QStringLiteral("7.4"), QStringLiteral("1"))));
    EXPECT_EQ(m_server.requests(QStringLiteral("/upgrade/xml/videoproc-mac.xml")), 1);

    // A size answered as JSON fails the read here.
    m_server.setHeadFields(QStringLiteral("/download/videoproc.dmg"), {{"Content-Type", "application/json"}});
    // The document still comes from the cache, yet the new size answer takes effect, so the size
    // is not kept with the document. An answer of type JSON ends this read as an error and does
    // not give an offer of unknown size.
    EXPECT_EQ(kindOf(read<VideoProcConverterUpdateReader>(id, QStringLiteral("7.4"), QStringLiteral("1")).error()),
              Kind::attemptToGetJsonInfoSize);
}

// ---------------------------------------------------------------------------------------------
// Terminal changelog

TEST_F(VendorDocumentReadersTest, TerminalVersionIsCleanedAndTheDocumentPruned)
{
    const QVariantMap document =
        BaseLatestUpdateFetcher::decodeJsonDictionary(fixture(QStringLiteral("warp-client-version.json")), false).value();
    // The tag v0.2024.10.29.08.02.stable_01 becomes 0.2024.10.29.08.02.01 by losing its v and the
    // word stable_. It is then comparable with the installed 0.2024.10.22.08.02.00, and the
    // difference lies in the part 29 against 22.
    const auto decoded = WarpUpdaterReader::decode(document, QStringLiteral("0.2024.10.22.08.02.00"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->version, QStringLiteral("0.2024.10.29.08.02.01"));
    // The tag is kept in its raw form next to the cleaned version, because the changelog keys and
    // the download address use it.
    EXPECT_EQ(decoded->tag, QStringLiteral("v0.2024.10.29.08.02.stable_01"));
    EXPECT_TRUE(decoded->newer);
    // The other channels occur twice in the document, at its top and under changelogs, and must be
    // gone from both places.
    for (const char *channel : {"preview", "beta", "canary", "dev"}) {
        EXPECT_FALSE(decoded->document.contains(QString::fromLatin1(channel)));
        EXPECT_FALSE(decoded->document.value(QStringLiteral("changelogs")).toMap().contains(QString::fromLatin1(channel)));
    }
    // Each small v is removed, wherever it stands, so vv1.v2 gives 1.2. A capital V is left alone.
    const QList<QPair<QString, QString>> tags = {{QStringLiteral("v1.2"), QStringLiteral("1.2")},
                                                 {QStringLiteral("vv1.v2"), QStringLiteral("1.2")},
                                                 {QStringLiteral("V1.2"), QStringLiteral("V1.2")}};
    for (const auto &[tag, version] : tags)
        EXPECT_EQ(WarpUpdaterReader::decode({{QStringLiteral("stable"), QVariantMap{{QStringLiteral("version"), tag}}}}, QStringLiteral("1"))
                      ->version,
                  version);
    // No changelogs: an empty object is added. A number in "stable": unusable.
    EXPECT_TRUE(WarpUpdaterReader::decode({{QStringLiteral("stable"), QVariantMap{{QStringLiteral("version"), QStringLiteral("v1")}}}},
                                          QStringLiteral("1"))
                    ->document.value(QStringLiteral("changelogs"))
                    .typeId()
                == QMetaType::QVariantMap);
    // The version itself is usable here. The additional number alone spoils the document, since
    // the values in stable have to be texts.
    const QVariantMap numbered = {{QStringLiteral("stable"), QVariantMap{{QStringLiteral("version"), QStringLiteral("v2")}, {QStringLiteral("n"), 1}}}};
    EXPECT_EQ(kindOf(WarpUpdaterReader::decode(numbered, QStringLiteral("1")).error()), Kind::failedReadData);
}

TEST_F(VendorDocumentReadersTest, TerminalNotesFollowTheInstalledChangelogKey)
{
    // The notes are read from the document that decode returns, so this also shows that pruning
    // keeps the changelog of the stable channel.
    const QVariantMap document =
        WarpUpdaterReader::decode(BaseLatestUpdateFetcher::decodeJsonDictionary(fixture(QStringLiteral("warp-client-version.json")), false).value(),
                                  QStringLiteral("1"))
            ->document;
    const QString newest = QStringLiteral("v0.2024.10.29.08.02.stable_01");
    const QString middle = QStringLiteral("v0.2024.10.22.08.02.stable_00");
    // The newest entry comes first. An entry is its key on a line, then for each section the
    // title, the text and an empty line.
    const QString all = newest + QStringLiteral("\nNew features\n* Tabs remember their folder\n\nBug fixes\n* Fixed a crash on start\n\n")
        + middle + QStringLiteral("\nImprovements\n* Faster search\n\n");
    auto [notes, date] = WarpUpdaterReader::releaseNotesFor(document, std::nullopt);
    EXPECT_EQ(notes, all) << "an entry without sections adds nothing, not even its key";
    // Without an installed key the notes reach back through the complete list, and the date is
    // that of the newest entry.
    EXPECT_EQ(date, QDateTime(QDate(2024, 10, 29), QTime(8, 2), Qt::UTC));
    // The installed entry marks the end and is not included, so only what is newer than it
    // remains.
    std::tie(notes, date) = WarpUpdaterReader::releaseNotesFor(document, middle);
    EXPECT_EQ(notes, newest + QStringLiteral("\nNew features\n* Tabs remember their folder\n\nBug fixes\n* Fixed a crash on start\n\n"));
    // With the newest entry installed nothing lies above it: the notes are empty and there is no
    // date either.
    std::tie(notes, date) = WarpUpdaterReader::releaseNotesFor(document, newest);
    EXPECT_EQ(notes, QString());
    EXPECT_FALSE(date);

    // Keys sort as text; a section without title and markdown gives its line feeds.
    const QVariantMap ordered = {
        {QStringLiteral("changelogs"),
         QVariantMap{{QStringLiteral("stable"),
                      QVariantMap{{QStringLiteral("0.2024.9"), QVariantMap{{QStringLiteral("markdown_sections"), QVariantList{QVariantMap{}}}}},
                                  {QStringLiteral("0.2025.1"), QVariantMap{{QStringLiteral("markdown_sections"), QVariantList{QVariantMap{}}}}}}}}}};
    // The later key comes first. A key is followed by four line feeds: one after the key, one
    // after the empty title and two after the empty text.
    EXPECT_EQ(WarpUpdaterReader::releaseNotesFor(ordered, std::nullopt).first, QStringLiteral("0.2025.1\n\n\n\n0.2024.9\n\n\n\n"));
    // A changelog value that is no object: no notes at all.
    const QVariantMap broken = {
        {QStringLiteral("changelogs"), QVariantMap{{QStringLiteral("stable"), QVariantMap{{QStringLiteral("a"), QStringLiteral("text")}}}}}};
    // One entry of the wrong type gives up the notes altogether, but as an empty text and not as
    // an error, so an update could still be offered.
    EXPECT_EQ(WarpUpdaterReader::releaseNotesFor(broken, std::nullopt).first, QString());
}

TEST_F(VendorDocumentReadersTest, TerminalReaderCachesPrunedDocumentsWithTheirSize)
{
    const QString id = QStringLiteral("dev.warp.Warp-Stable");
    m_server.put(QStringLiteral("/client_version"), fixture(QStringLiteral("warp-client-version.json")), 200, "application/json");
    // The size is registered for the path alone, because the release is named in the query of the
    // download address.
    setSize(QStringLiteral("/download/"), "88000000");
    // The bundle's own key holds the raw tag, which matches the changelog keys; the cleaned short
    // version would not.
    const QVariantMap info = {{QStringLiteral("WarpVersion"), QStringLiteral("v0.2024.10.22.08.02.stable_00")}};

    // The installed version equals the cleaned newest one, so there is no offer, but the document
    // is stored all the same.
    ASSERT_FALSE(read<WarpUpdaterReader>(id, QStringLiteral("0.2024.10.29.08.02.01"), QStringLiteral("1"), info).value());
    EXPECT_EQ(m_server.lastRequest(QStringLiteral("/client_version"))->rawQuery, QStringLiteral("include_changelogs=true"));
    auto stored = cached(id, "WarpUpdaterReader");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QStringLiteral("preview")));
    // No offer means no size request, hence no size in the stored copy.
    EXPECT_FALSE(stored->contains(QStringLiteral("size")));

    clearCache();
    const auto update = updateOf(read<WarpUpdaterReader>(id, QStringLiteral("0.2024.10.22.08.02.00"), QStringLiteral("1"), info));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("0.2024.10.29.08.02.01"));
    // The vendor gives no separate build, so the cleaned version serves as both.
    EXPECT_EQ(update->updateBuild(), QStringLiteral("0.2024.10.29.08.02.01"));
    EXPECT_EQ(update->updateSize(), 88000000u);
    EXPECT_TRUE(update->description()->startsWith(QStringLiteral("v0.2024.10.29.08.02.stable_01\nNew features\n")));
    // This sentence belongs to the entry the bundle names as installed, so it must not be among
    // the news.
    EXPECT_FALSE(update->description()->contains(QStringLiteral("Faster search")));
    // The query carries the raw tag, not the cleaned version.
    EXPECT_EQ(update->updateDownloadURL()->toString(QUrl::FullyEncoded),
              m_server.url(QStringLiteral("/download/?version=v0.2024.10.29.08.02.stable_01")));
    stored = cached(id, "WarpUpdaterReader");
    ASSERT_TRUE(stored);
    // The size is stored at the top of the document. Inside stable it would be a number among the
    // texts, which decode refuses.
    EXPECT_EQ(stored->value(QStringLiteral("size")).toLongLong(), 88000000);

    // The cached copy answers without any request and is not written again.
    const int total = m_server.totalRequests();
    const auto storedBytes = UpdateInfoCacheManager().cachedData(id, DataSourceType::other);
    ASSERT_TRUE(updateOf(read<WarpUpdaterReader>(id, QStringLiteral("0.2024.10.22.08.02.00"), QStringLiteral("1"), info)));
    // The total covers the document and the size together, so neither was asked for again.
    EXPECT_EQ(m_server.totalRequests(), total);
    EXPECT_EQ(UpdateInfoCacheManager().cachedData(id, DataSourceType::other), storedBytes);

    // A hostile tag stays one query value.
    clearCache();
    m_server.put(QStringLiteral("/client_version"), R"({"stable": {"version": "9.0&x=1 #"}})");
    // No extra keys are passed, so the bundle has no installed changelog key. The document has no
    // changelogs either, and the read must still give an offer.
    const auto hostile = updateOf(read<WarpUpdaterReader>(id, QStringLiteral("1.0"), QStringLiteral("1")));
    ASSERT_TRUE(hostile);
    // Decoded, the value is exactly the tag from the document. The encoded form below shows why it
    // stays one value: the ampersand, equals sign, space and hash are written as %26, %3D, %20 and
    // %23.
    EXPECT_EQ(hostile->updateDownloadURL()->query(QUrl::FullyDecoded), QStringLiteral("version=9.0&x=1 #"));
    EXPECT_EQ(hostile->updateDownloadURL()->toString(QUrl::FullyEncoded), m_server.url(QStringLiteral("/download/?version=9.0%26x%3D1%20%23")));
    // The description is present but empty, which an optional keeps apart from a missing one.
    EXPECT_EQ(hostile->description(), QString());
}

// ---------------------------------------------------------------------------------------------
// System monitor and device application

TEST_F(VendorDocumentReadersTest, MonitorHelpersReadTheDocument)
{
    struct Row
    {
        const char *offered;
        const char *installed;
        const char *expected;
    };
    // Offered 7.1 with 7.10 or 7.100 installed gives the installed spelling, since only zeros were
    // added to the same number. With 7.1.2 installed the offered 7.1 stays, and 7.12 is no such
    // variant of 7.1.
    for (const Row &row : {Row{"7.1", "7.10", "7.10"}, Row{"7.1", "7.1.2", "7.1"}, Row{"7.12", "7.1", "7.12"}, Row{"7.1", "7.100", "7.100"}})
        EXPECT_EQ(iStatMenusUpdateReader::offeredVersion({{QStringLiteral("version"), QString::fromLatin1(row.offered)}},
                                                         QString::fromLatin1(row.installed)),
                  QString::fromLatin1(row.expected));
    EXPECT_FALSE(iStatMenusUpdateReader::offeredVersion({}, QStringLiteral("7.1")));

    // The text 90.5 is one minute, thirty seconds and 500 milliseconds after the start of 1970.
    EXPECT_EQ(iStatMenusUpdateReader::releaseDate({{QStringLiteral("time"), QStringLiteral("90.5")}}),
              QDateTime(QDate(1970, 1, 1), QTime(0, 1, 30, 500), Qt::UTC));
    EXPECT_FALSE(iStatMenusUpdateReader::releaseDate({{QStringLiteral("time"), 90.5}}));
    EXPECT_FALSE(iStatMenusUpdateReader::releaseDate({{QStringLiteral("time"), QStringLiteral(" 90")}}));
    // 1e400 is too large for a double, so no date can be made from it.
    EXPECT_FALSE(iStatMenusUpdateReader::releaseDate({{QStringLiteral("time"), QStringLiteral("1e400")}}));

    // Major and minor are separate texts and are joined with a dot. If one is missing, as below,
    // there is no minimum and none is assumed.
    EXPECT_EQ(iStatMenusUpdateReader::minimumSystemVersion(
                  {{QStringLiteral("platform"), QVariantMap{{QStringLiteral("major"), QStringLiteral("11")}, {QStringLiteral("minor"), QStringLiteral("0")}}}}),
              QStringLiteral("11.0"));
    EXPECT_FALSE(iStatMenusUpdateReader::minimumSystemVersion({{QStringLiteral("platform"), QVariantMap{{QStringLiteral("major"), QStringLiteral("11")}}}}));

    // Decided by build; a newer build for a newer system is nothing.
    const QVariantMap document = BaseLatestUpdateFetcher::decodeJsonDictionary(fixture(QStringLiteral("istatmenus-version.json")), false).value();
    using Verdict = iStatMenusUpdateReader::Verdict;
    // The build alone decides: 1235 is offered to 1234, and an equal build is not newer.
    EXPECT_EQ(iStatMenusUpdateReader::decode(document, QStringLiteral("1234"))->verdict, Verdict::newer);
    EXPECT_EQ(iStatMenusUpdateReader::decode(document, QStringLiteral("1235"))->verdict, Verdict::notNewer);
    setSystemVersion(QStringLiteral("10.15.7"));
    EXPECT_EQ(iStatMenusUpdateReader::decode(document, QStringLiteral("1234"))->verdict, Verdict::notForThisSystem);
    // The patches are removed whatever the verdict is; on the system set above this build is not
    // even offered.
    EXPECT_FALSE(iStatMenusUpdateReader::decode(document, QStringLiteral("1"))->document.contains(QStringLiteral("patches")));
    // A build alone is not enough. The document fails even though nothing newer than build 1 is in
    // it.
    EXPECT_EQ(kindOf(iStatMenusUpdateReader::decode({{QStringLiteral("build"), QStringLiteral("1")}}, QStringLiteral("1")).error()),
              Kind::failedReadData);
}

TEST_F(VendorDocumentReadersTest, MonitorReaderOffersTheBuildAndCachesItsSize)
{
    const QString id = QStringLiteral("com.bjango.istatmenus");
    m_server.put(QStringLiteral("/istatmenus7/updates/version/"), served(QStringLiteral("istatmenus-version.json")));
    m_server.put(QStringLiteral("/notes/istat-history.html"), "<p>Sensors</p>", 200, "text/html");
    setSize(QStringLiteral("/download/istatmenus7.12.zip"), "42");
    const auto update = updateOf(read<iStatMenusUpdateReader>(id, QStringLiteral("7.10"), QStringLiteral("1234")));
    ASSERT_TRUE(update);
    // Installed and offered version both read 7.10, yet there is an update, because 1235 is higher
    // than 1234.
    EXPECT_EQ(update->updateVersion(), QStringLiteral("7.10"));
    EXPECT_EQ(update->updateBuild(), QStringLiteral("1235"));
    EXPECT_EQ(update->updateSize(), 42u);
    EXPECT_EQ(update->description(), QStringLiteral("Sensors"));
    // The same text date as in the helper test, 90.5 seconds, now carried through a complete read.
    EXPECT_EQ(update->updateDate()->toMSecsSinceEpoch(), 90500);
    auto stored = cached(id, "iStatMenusUpdateReader");
    ASSERT_TRUE(stored);
    // Here the size is a top-level key, not a part of a nested object as in the backup document.
    EXPECT_EQ(stored->value(QStringLiteral("size")).toLongLong(), 42);
    EXPECT_FALSE(stored->contains(QStringLiteral("patches")));

    // Requests for the notes page are left out of the count, since that page may be fetched again
    // on a cached read while the document and the size may not.
    const int total = m_server.totalRequests() - m_server.requests(QStringLiteral("/notes/istat-history.html"));
    const auto storedBytes = UpdateInfoCacheManager().cachedData(id, DataSourceType::other);
    ASSERT_TRUE(updateOf(read<iStatMenusUpdateReader>(id, QStringLiteral("7.10"), QStringLiteral("1234"))));
    EXPECT_EQ(UpdateInfoCacheManager().cachedData(id, DataSourceType::other), storedBytes);
    EXPECT_EQ(m_server.totalRequests() - m_server.requests(QStringLiteral("/notes/istat-history.html")), total)
        << "neither the document nor the size is asked again";

    // Not for this system: nothing, and nothing cached.
    clearCache();
    setSystemVersion(QStringLiteral("10.15.7"));
    ASSERT_FALSE(read<iStatMenusUpdateReader>(id, QStringLiteral("7.10"), QStringLiteral("1234")).value());
    // A document that is merely not newer was stored by other readers above. For a system that is
    // too old, this one leaves the cache empty.
    EXPECT_FALSE(cached(id, "iStatMenusUpdateReader"));
}

TEST_F(VendorDocumentReadersTest, DeviceApplicationComparesVersionAndBuildTogether)
{
    const QVariantMap document = BaseLatestUpdateFetcher::decodeJsonDictionary(fixture(QStringLiteral("streamdeck-version.json")), false).value();
    // Builds the smallest document that decode accepts: a version and some file address, so that
    // only the version decides.
    auto manual = [](const QString &version) {
        return QVariantMap{{QStringLiteral("Manual"), QVariantMap{{QStringLiteral("Version"), version}, {QStringLiteral("fileURL"), QStringLiteral("x")}}}};
    };
    // The installed version and build are passed as a pair. The offer splits the vendor's single
    // number in the same way, into 6.6 and 20100.
    const auto offer = ElgatoStreamDeckUpdateReader::decode(document, {QStringLiteral("6.5"), QStringLiteral("19983")});
    ASSERT_TRUE(offer.ok() && offer.value());
    EXPECT_EQ(offer.value()->version, QStringLiteral("6.6"));
    EXPECT_EQ(offer.value()->build, QStringLiteral("20100"));
    // The offered number has four pieces, while 6.5 with 19983 makes three. A different number of
    // pieces gives no offer, although 6.5.1 would be higher than 6.5.
    EXPECT_FALSE(ElgatoStreamDeckUpdateReader::decode(manual(QStringLiteral("6.5.1.19999")), {QStringLiteral("6.5"), QStringLiteral("19983")})
                     .value());
    // An empty installed build counts one more, empty, piece.
    EXPECT_TRUE(ElgatoStreamDeckUpdateReader::decode(manual(QStringLiteral("6.6.1")), {QStringLiteral("6.5"), QString()}).value());
    // The offered 6.6 has two pieces against the three of 6.5 with its empty build, so it is
    // passed over. With 6.6.1 above the pieces match and the offer is made.
    EXPECT_FALSE(ElgatoStreamDeckUpdateReader::decode(manual(QStringLiteral("6.6")), {QStringLiteral("6.5"), QString()}).value());
    // The version is high enough, so the missing file address is the reason for the failure.
    const QVariantMap noFile = {{QStringLiteral("Manual"), QVariantMap{{QStringLiteral("Version"), QStringLiteral("9.9.9")}}}};
    EXPECT_EQ(kindOf(ElgatoStreamDeckUpdateReader::decode(noFile, {QStringLiteral("6.5"), QStringLiteral("1")}).error()), Kind::failedReadData);

    m_server.put(QStringLiteral("/mac/sd-update/final/app-version-check.json"), served(QStringLiteral("streamdeck-version.json")));
    m_server.put(QStringLiteral("/notes/streamdeck-notes.html"), "<p>New plugins</p>", 200, "text/html");
    setSize(QStringLiteral("/download/Stream_Deck_6.6.20100.dmg"), "1000");
    // Follows the same rule through a complete read: 6.5 and 19983 are installed, and 6.6 with
    // 20100 is offered.
    const auto update = updateOf(read<ElgatoStreamDeckUpdateReader>(QStringLiteral("com.elgato.StreamDeck"), QStringLiteral("6.5"),
                                                                    QStringLiteral("19983")));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("6.6"));
    EXPECT_EQ(update->updateBuild(), QStringLiteral("20100"));
    EXPECT_EQ(update->description(), QStringLiteral("New plugins"));
    EXPECT_EQ(update->updateSize(), 1000u);
    // The measured size must not appear as a key of the stored document. No stored document at all
    // passes as well, and the second lookup runs only when the first found one.
    EXPECT_FALSE(cached(QStringLiteral("com.elgato.StreamDeck"), "ElgatoStreamDeckUpdateReader") && cached(QStringLiteral("com.elgato.StreamDeck"), "ElgatoStreamDeckUpdateReader")->contains(QStringLiteral("size")));
}

} // namespace
} // namespace purgo
