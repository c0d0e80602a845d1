// The custom reader's dispatch: which vendor row a bundle identifier picks, and the order in
// which candidates are tried, with fake readers recording every creation and read.
#include "engine/updates-discovery/readers/CustomUpdateReader.h"
#include "engine/updates-discovery/readers/InstallUpdateReaders.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// ---------------------------------------------------------------------------------------------
// Vendor table

TEST(CustomVendorTable, PicksTheRowOfTheIdentifier)
{
    // The table is copied into a local, which outlives every row pointer used in the loop below.
    const auto rows = CustomUpdateReader::builtInMakers().vendorRows;
    // Matching is case-sensitive. A row without the prefix flag needs the whole identifier, so
    // "com.qnap.qsync.helper" finds nothing although "com.qnap.qsync" is a row. The text of a
    // prefix row ends in a dot, and the dot has to be there: "com.omnigroup." matches with nothing
    // after it, "com.omnigroup" does not.
    struct Case
    {
        const char *identifier;
        const char *row; // the matching row's text; null for none
    };
    const Case cases[] = {
        {"org.mozilla.firefox", "org.mozilla.firefox"},
        {"org.mozilla.thunderbird", "org.mozilla.thunderbird"},
        {"com.barebones.bbedit", "com.barebones.bbedit"},
        {"com.rogueamoeba.Loopback", "com.rogueamoeba.Loopback"},
        {"com.rogueamoeba.loopback", nullptr},
        {"dev.warp.Warp-Stable", "dev.warp.Warp-Stable"},
        {"com.Snipaste", "com.Snipaste"},
        {"com.snipaste", nullptr},
        {"com.bombich.ccc", "com.bombich.ccc"},
        {"com.koingosw.MacCleanse", "com.koingosw."},
        {"com.koingosw", nullptr},
        {"com.omnigroup.OmniFocus3", "com.omnigroup."},
        {"com.omnigroup.", "com.omnigroup."},
        {"com.omnigroup", nullptr},
        {"com.OmniGroup.OmniFocus3", nullptr},
        {"com.qnap.qsync", "com.qnap.qsync"},
        {"com.qnap.qsync.helper", nullptr},
        {"com.cisdem.pdfconverter", "com.cisdem."},
        {"com.cisdem", nullptr},
        {"com.bresink.system.syncchecker", "com.bresink.system.syncchecker"},
        {"fr.Toroco.SyncTwoFolders", "fr.Toroco.SyncTwoFolders"},
        {"com.example.plain", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const auto *row = CustomUpdateReader::vendorRowFor(rows, QString::fromLatin1(c.identifier));
        // A case that expects no row ends here, since its null text must not reach the comparison
        // below.
        if (!c.row) {
            EXPECT_EQ(row, nullptr) << c.identifier << " matched " << (row ? row->text.toStdString() : "");
            continue;
        }
        // An ASSERT, because the next line dereferences the row; a missing row ends the test and
        // the later cases are not tried.
        ASSERT_NE(row, nullptr) << c.identifier;
        EXPECT_EQ(row->text, QString::fromLatin1(c.row)) << c.identifier;
    }
}

TEST(CustomVendorTable, HoldsEveryRowOnceWithItsMatchKind)
{
    const auto rows = CustomUpdateReader::builtInMakers().vendorRows;
    // The count pins the table: adding or removing a row means changing this number, and for a
    // prefix row the list further down as well.
    ASSERT_EQ(rows.size(), 40u);
    QStringList prefixes;
    QSet<QString> texts;
    for (const auto &row : rows) {
        // Looked up before the insert, otherwise every row would count as its own duplicate.
        EXPECT_FALSE(texts.contains(row.text)) << row.text.toStdString();
        texts.insert(row.text);
        if (row.prefix)
            prefixes << row.text;
    }
    // Comparing lists fixes the order of the prefix rows in the table too. With 40 rows and these
    // three prefixes, the other 37 must match whole identifiers.
    EXPECT_EQ(prefixes, (QStringList{QStringLiteral("com.koingosw."), QStringLiteral("com.omnigroup."), QStringLiteral("com.cisdem.")}));
    // Every row whose reader this library has carries its maker.
    for (const char *text : {"com.barebones.bbedit", "com.rogueamoeba.Fission", "dev.warp.Warp-Stable", "com.wondershare.mobiletrans",
                             "com.Snipaste", "com.bjango.istatmenus", "com.c-command.SpamSieve", "com.bombich.ccc", "com.koingosw.",
                             "com.elgato.StreamDeck", "fr.Toroco.SyncTwoFolders", "com.digiarty.VideoProc", "com.bresink.system.prefedit",
                             "us.sitesucker.mac.sitesucker-pro", "org.mozilla.firefox", "org.mozilla.thunderbird", "com.omnigroup.",
                             "qnap.com.qfinder", "com.qnap.QVRProClient", "com.cisdem."})
        EXPECT_TRUE(bool(CustomUpdateReader::vendorRowFor(rows, QString::fromLatin1(text))->maker)) << text;
    // The Homebrew maker is held apart from the vendor rows, so the loop above does not cover it.
    EXPECT_TRUE(bool(CustomUpdateReader::builtInMakers().homebrew));
}

// ---------------------------------------------------------------------------------------------
// Candidate order

/// What a fake candidate does: fail to be created, fail to read, find nothing, or find an update.
enum class Outcome { notCreated, readFails, nothing, update };

// Runs the real dispatch with fake makers in place of the built-in ones. Makers and readers append
// to one log, m_calls, and an update carries the name of the reader that gave it, so a test can
// compare both who answered and who was asked, in order.
class CustomDispatchTest : public test::ReaderFixture
{
protected:
    /// A maker of a fake reader named `name` that behaves as `outcome` and logs into `m_calls`.
    UpdateReaderMaker fake(const QString &name, Outcome outcome, Kind failure = Kind::failedReadData)
    {
        // The maker captures the fixture by pointer and the rest by value, so it may be copied
        // freely but must not be called after the fixture is gone. The bundle it is given is
        // ignored.
        return [this, name, outcome, failure](const platform::BundlePtr &) -> platform::Result<std::unique_ptr<UpdateReader>> {
            // Logged before the outcome is looked at, so a reader that cannot be created still
            // leaves "make x", with no "read x" after it.
            m_calls << QStringLiteral("make ") + name;
            if (outcome == Outcome::notCreated)
                return readerFailure(failure);
            // Converted to a pointer to the base class first, so that the Result is built from
            // exactly the type it holds.
            return std::unique_ptr<UpdateReader>(std::make_unique<Fake>(this, name, outcome, failure));
        };
    }

    platform::Result<UpdaterItemPtr> read(const QString &identifier, CustomUpdateReader::Makers makers)
    {
        // The bundle gets a version and a build number because a reader is not made for a bundle
        // without them; only the identifier matters to the dispatch.
        const QString app = makeApp(QStringLiteral("Some.app"), identifier, QStringLiteral("1.0"), QStringLiteral("1"));
        auto reader = CustomUpdateReader::makerWith(std::move(makers))(platform::Bundle::atPath(app));
        // An EXPECT, since a GoogleTest ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(reader.ok());
        return reader.value()->read();
    }

    CustomUpdateReader::Makers makers(Outcome gitHub, Outcome simpleJson, Outcome vendor, Outcome homebrew)
    {
        CustomUpdateReader::Makers m;
        m.gitHub = fake(QStringLiteral("github"), gitHub);
        m.simpleJson = fake(QStringLiteral("json"), simpleJson);
        // One exact row and one prefix row. "com.vendor.app.helper" fits neither, "com.other.tool"
        // fits the second, whose reader finds an update whatever the arguments say.
        m.vendorRows = {{QStringLiteral("com.vendor.app"), false, fake(QStringLiteral("vendor"), vendor)},
                        {QStringLiteral("com.other."), true, fake(QStringLiteral("other"), Outcome::update)}};
        // Homebrew fails with its own kind, while the other fakes keep failedReadData, so a test
        // can tell whose failure came out of the dispatch.
        m.homebrew = fake(QStringLiteral("brew"), homebrew, Kind::urlNotFound);
        return m;
    }

    /// The reader that answered, from the update's version, or "none".
    static QString answeredBy(const platform::Result<UpdaterItemPtr> &result)
    {
        // A failed result and a successful one that holds a null item are different answers: the
        // first is "error", the second means no newer version and is "none".
        if (!result.ok())
            return QStringLiteral("error");
        return result.value() ? result.value()->updateVersion() : QStringLiteral("none");
    }

    // The log of "make x" and "read x" entries in the order they happened. A test that reads
    // several times clears it between reads if it compares the whole log.
    QStringList m_calls;

private:
    // The reader that the fake makers hand out. It does not own the fixture it points to and
    // writes to its log, so it must be destroyed or left unused once the test ends.
    class Fake : public UpdateReader
    {
    public:
        Fake(CustomDispatchTest *test, QString name, Outcome outcome, Kind failure)
            : m_test(test), m_name(std::move(name)), m_outcome(outcome), m_failure(failure)
        {
        }
        platform::Result<UpdaterItemPtr> read() override
        {
            m_test->m_calls << QStringLiteral("read ") + m_name;
            if (m_outcome == Outcome::readFails)
                return readerFailure(m_failure);
            // Success with a null item, which the dispatch must take as an answer and not as a
            // reason to try the next candidate.
            if (m_outcome == Outcome::nothing)
                return UpdaterItemPtr();
            ApplicationUpdateValues values;
            values.bundleID = QStringLiteral("com.vendor.app");
            values.type = UpdaterItemType::custom;
            values.currentVersion = QStringLiteral("1.0");
            // The reader's name travels as the version, which is where answeredBy picks it up.
            values.updateVersion = m_name;
            return UpdaterItemPtr(ApplicationUpdate::make(values));
        }

    private:
        CustomDispatchTest *m_test;
        QString m_name;
        Outcome m_outcome;
        Kind m_failure;
    };
};

TEST_F(CustomDispatchTest, TriesCandidatesInOrderAndStopsAtTheFirstAnswer)
{
    using O = Outcome;
    struct Case
    {
        const char *identifier;
        O gitHub, simpleJson, vendor;
        const char *answeredBy;
        QStringList calls;
    };
    // The start of the log whenever GitHub and simple JSON are both created and both fail to read.
    const QStringList ghJsonFail{"make github", "read github", "make json", "read json"};
    const Case cases[] = {
        // A GitHub entry that reads successfully: no other reader is created.
        {"com.vendor.app", O::update, O::update, O::update, "github", {"make github", "read github"}},
        // "No newer version" ends the search as an update does.
        {"com.vendor.app", O::nothing, O::update, O::update, "none", {"make github", "read github"}},
        {"com.vendor.app", O::notCreated, O::nothing, O::update, "none", {"make github", "make json", "read json"}},
        {"com.vendor.app", O::readFails, O::readFails, O::update, "vendor", ghJsonFail + QStringList{"make vendor", "read vendor"}},
        {"com.vendor.app", O::readFails, O::notCreated, O::nothing, "none", {"make github", "read github", "make json", "make vendor", "read vendor"}},
        // Every candidate failing ends at Homebrew.
        {"com.vendor.app", O::readFails, O::readFails, O::readFails, "brew",
         ghJsonFail + QStringList{"make vendor", "read vendor", "make brew", "read brew"}},
        {"com.vendor.app", O::readFails, O::readFails, O::notCreated, "brew", ghJsonFail + QStringList{"make vendor", "make brew", "read brew"}},
        // No row: GitHub, simple JSON, then Homebrew; the vendor reader is never made.
        {"com.vendor.app.helper", O::readFails, O::readFails, O::update, "brew", ghJsonFail + QStringList{"make brew", "read brew"}},
        {"com.vendor", O::readFails, O::readFails, O::update, "brew", ghJsonFail + QStringList{"make brew", "read brew"}},
        // A prefix row.
        {"com.other.tool", O::readFails, O::readFails, O::readFails, "other", ghJsonFail + QStringList{"make other", "read other"}},
    };
    for (const Case &c : cases) {
        // Without this the log of one case would run on into the next and the comparison of whole
        // lists would fail.
        m_calls.clear();
        // Homebrew finds an update in every case, so "brew" as the answer means that the search
        // got past all the other candidates.
        const auto result = read(QString::fromLatin1(c.identifier), makers(c.gitHub, c.simpleJson, c.vendor, Outcome::update));
        EXPECT_EQ(answeredBy(result), QString::fromLatin1(c.answeredBy)) << c.identifier;
        EXPECT_EQ(m_calls, c.calls) << c.identifier << ": " << m_calls.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(CustomDispatchTest, HomebrewFailureIsTheFailureOfTheRead)
{
    for (const Outcome brew : {Outcome::notCreated, Outcome::readFails}) {
        m_calls.clear();
        const auto result = read(QStringLiteral("com.vendor.app"), makers(Outcome::readFails, Outcome::readFails, Outcome::readFails, brew));
        ASSERT_FALSE(result.ok());
        // The candidates fail with failedReadData; only the Homebrew reader's urlNotFound remains.
        EXPECT_EQ(kindOf(result.error()), Kind::urlNotFound);
        // The last entry shows how far Homebrew got: a reader that was not created stops at "make
        // brew".
        EXPECT_EQ(m_calls.last(), brew == Outcome::notCreated ? QStringLiteral("make brew") : QStringLiteral("read brew"));
    }
}

TEST_F(CustomDispatchTest, ACandidateOutOfReachIsTheFailureWhenNothingElseAnswers)
{
    // Offline, the GitHub source cannot be loaded: a Homebrew reader that knows no cask (or no
    // Homebrew reader at all) made that "no source", so the scan could not tell it was offline.
    struct Case
    {
        Outcome brew;
        bool withHomebrew;
        const char *answeredBy;
    };
    for (const Case c : {Case{Outcome::readFails, true, "error"}, Case{Outcome::notCreated, true, "error"},
                         Case{Outcome::readFails, false, "error"}, Case{Outcome::nothing, true, "none"}}) {
        // No vendor rows here: the candidates are GitHub, which fails with failedLoadData, simple
        // JSON, which fails with failedReadData, and Homebrew where the case has it.
        CustomUpdateReader::Makers m;
        m.gitHub = fake(QStringLiteral("github"), Outcome::readFails, Kind::failedLoadData);
        m.simpleJson = fake(QStringLiteral("json"), Outcome::readFails);
        if (c.withHomebrew)
            m.homebrew = fake(QStringLiteral("brew"), c.brew, Kind::urlNotFound);
        const auto result = read(QStringLiteral("com.vendor.app"), m);
        EXPECT_EQ(answeredBy(result), QString::fromLatin1(c.answeredBy));
        // The load failure of the first candidate must outlast the later failedReadData and
        // urlNotFound. In the last case Homebrew answers "nothing", which is a success, and the
        // earlier failure is dropped.
        if (!result.ok())
            EXPECT_EQ(kindOf(result.error()), Kind::failedLoadData);
    }
}

TEST_F(CustomDispatchTest, MissingMakersAreSkippedAndNoHomebrewReaderIsUnsupported)
{
    CustomUpdateReader::Makers m;
    // The row matches the identifier but its maker is empty, and GitHub and simple JSON have no
    // maker either, so nothing can be tried at all.
    m.vendorRows = {{QStringLiteral("com.vendor.app"), false, UpdateReaderMaker()}};
    const auto result = read(QStringLiteral("com.vendor.app"), m);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(kindOf(result.error()), Kind::notSupportedAppType);

    m.homebrew = fake(QStringLiteral("brew"), Outcome::nothing);
    EXPECT_EQ(answeredBy(read(QStringLiteral("com.vendor.app"), m)), QStringLiteral("none"));
    // The first read had no maker to call and logged nothing, so the log needs no clearing and
    // holds the second read alone.
    EXPECT_EQ(m_calls, (QStringList{"make brew", "read brew"}));
}

TEST_F(CustomDispatchTest, BundleWithoutVersionIsBroken)
{
    // Only an identifier is written. The failure has to come from make itself, before there is a
    // reader to read with.
    const QString app = makeBundle(QStringLiteral("Bare.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.vendor.app")}});
    const auto reader = CustomUpdateReader::make(platform::Bundle::atPath(app));
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(kindOf(reader.error()), Kind::brokenBundle);
}

TEST(InstallUpdateReaders, RegistersTheReadersOfThisLibrary)
{
    UpdateReaderMakers makers;
    installUpdateReaders(makers);
    // Makers are registered under the integer value of the item type, and a null pointer from find
    // means that the type has no reader.
    for (const UpdaterItemType type : {UpdaterItemType::sparkle, UpdaterItemType::electron, UpdaterItemType::squirrel, UpdaterItemType::appStore,
                                         UpdaterItemType::iOS, UpdaterItemType::homebrew, UpdaterItemType::custom})
        EXPECT_NE(makers.find(int(type)), nullptr) << int(type);
}

} // namespace
} // namespace purgo
