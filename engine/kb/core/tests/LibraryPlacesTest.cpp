// The places of the user's Library as the rule document names them: what is read, what is left
// out, and which places a document without its own is read with.
#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/core/LibraryPlaces.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// Each place as "path holds group: records", records as "id|name" and their suffix.
QStringList described(const LibraryPlaces &places)
{
    // Indexed by the integer value of LibraryPlaceHolds, so the words must stand in the
    // enumerators' order. A new enumerator needs its word here, or the lookup below would read
    // past the array.
    static const char *const kinds[] = {"process-records", "settings", "product-data", "shared"};
    QStringList lines;
    for (const LibraryPlace &place : places.all()) {
        QStringList records;
        for (const LibraryPlaceRecord &record : place.records)
            records << (record.byName ? QStringLiteral("name") : QStringLiteral("id")) + record.suffix;
        // The group is printed as its number, and a place without records ends in a bare "shared
        // 9: " with the blank kept, so expected lines must keep it too.
        lines << QStringLiteral("%1 %2 %3: %4").arg(place.path, QLatin1String(kinds[int(place.holds)])).arg(place.group).arg(records.join(QLatin1Char(' ')));
    }
    return lines;
}

// Each case goes through the XML parser and then LibraryPlaces::read, and the result is compared
// as text. Order counts in that comparison: places and their records must come out in the order
// the document lists them.
TEST(LibraryPlacesTest, ReadsEachPlaceItsKindAndNamesAndLeavesOutWhatIsNoPlaceOfTheLibrary)
{
    // One section body and what reading it must give. The label is printed when a check fails,
    // since all cases share one loop.
    struct Case
    {
        const char *what;
        QByteArray places;
        // Empty when every entry is dropped. That still means a list of no places, not a missing
        // one.
        QStringList expected;
    };
    // Group names come out as numbers: caches 8, containers 9, preferences 10, logs 11, cookies
    // 12, and -1 for a name not known. A record without "by" counts as one by identifier, so a
    // suffix ".plist" alone reads "id.plist". The "~/Library/" in front of a path is required and
    // is cut off the path kept.
    const std::vector<Case> cases = {
        {"every kind, records by identifier and by name",
         R"(<place path="~/Library/Caches" holds="process-records" group="caches"><record/></place>
            <place path="~/Library/HTTPStorages" holds="process-records" group="caches"><record/><record by="identifier" suffix=".binarycookies"/></place>
            <place path="~/Library/Preferences" holds="settings" group="preferences"><record suffix=".plist"/><record by="name"/></place>
            <place path="~/Library/Logs" holds="product-data" group="logs"><record by="name" suffix=".log"/></place>
            <place path="~/Library/Group Containers" holds="shared" group="containers"/>)",
         {QStringLiteral("Caches process-records 8: id"), QStringLiteral("HTTPStorages process-records 8: id id.binarycookies"),
          QStringLiteral("Preferences settings 10: id.plist name"), QStringLiteral("Logs product-data 11: name.log"),
          QStringLiteral("Group Containers shared 9: ")}},
        {"a deeper place keeps its whole path",
         R"(<place path="~/Library/Application Support/com.apple.sharedfilelist/Recent" holds="process-records" group="preferences"><record suffix=".sfl2"/></place>)",
         {QStringLiteral("Application Support/com.apple.sharedfilelist/Recent process-records 10: id.sfl2")}},
        {"paths that are no place of the user's Library",
         R"(<place path="/Library/Caches" holds="process-records"/><place path="~/Caches" holds="process-records"/>
            <place path="~/Library/" holds="process-records"/><place path="~/Library" holds="process-records"/>
            <place path="~/Library/../Documents" holds="product-data"/><place path="~/Library/Caches/./x" holds="product-data"/>
            <place path="~/Library/a//b" holds="product-data"/><place holds="product-data"/>)",
         {}},
        {"a kind that is none of the four, or none",
         R"(<place path="~/Library/Caches" holds="records"/><place path="~/Library/WebKit"/>
            <place path="~/Library/Logs" holds="Product-Data"/>)",
         {}},
        {"a place listed twice is the first",
         R"(<place path="~/Library/Caches" holds="process-records" group="caches"><record/></place>
            <place path="~/Library/Caches" holds="product-data" group="logs"><record by="name"/></place>)",
         {QStringLiteral("Caches process-records 8: id")}},
        {"records of another kind, into another folder, or twice are left out",
         R"(<place path="~/Library/Cookies" holds="process-records" group="cookies">
              <record by="team" suffix=".x"/><record suffix="/../x"/><record suffix=".binarycookies"/><record suffix=".binarycookies"/>
              <other/>
            </place><other path="~/Library/Other" holds="shared"/>)",
         {QStringLiteral("Cookies process-records 12: id.binarycookies")}},
        {"an unknown group is none", R"(<place path="~/Library/WebKit" holds="process-records" group="webdata"><record/></place>)",
         {QStringLiteral("WebKit process-records -1: id")}},
    };
    for (const Case &c : cases) {
        // The cases hold only the inside of the section, so the element is put around it here. The
        // document must outlive the read that follows, which takes it by reference.
        const auto document = KBXMLDocument::make(test::document("<places>" + c.places + "</places>"));
        ASSERT_NE(document, nullptr) << c.what;
        const LibraryPlacesPtr places = LibraryPlaces::read(*document);
        // A section whose entries are all left out still gives an object. Null is kept for a
        // document with no section, as the next test checks.
        ASSERT_NE(places, nullptr) << c.what;
        EXPECT_EQ(described(*places), c.expected) << c.what;
    }
}

// Two layers are told apart: LibraryPlaces::read answers null when there is no section, and
// KnowledgeBaseData turns that into the built-in places.
TEST(LibraryPlacesTest, ADocumentWithoutPlacesIsReadWithTheShippedDocumentsAndOneWithPlacesWithItsOwn)
{
    const auto bare = KBXMLDocument::make(test::document("<rules/>"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(LibraryPlaces::read(*bare), nullptr);
    // Compares the pointers, not the contents: falling back hands out the one built-in object
    // rather than an equal copy.
    EXPECT_EQ(KnowledgeBaseData::initWithDocument(test::document("<rules/>"))->libraryPlaces(), LibraryPlaces::shipped());
    EXPECT_EQ(KnowledgeBaseData::makeEmpty()->libraryPlaces(), LibraryPlaces::shipped());

    // Its own, even when it lists none: the document says so.
    const auto own = KnowledgeBaseData::initWithDocument(
        test::document(R"(<places><place path="~/Library/Quills" holds="product-data" group="logs"><record by="name"/></place></places>)"));
    // Nothing of the built-in places is mixed in. A document that lists one place is read with
    // exactly that one.
    EXPECT_EQ(described(*own->libraryPlaces()), QStringList{QStringLiteral("Quills product-data 11: name")});
    EXPECT_TRUE(KnowledgeBaseData::initWithDocument(test::document("<places/>"))->libraryPlaces()->all().empty());
}

TEST(LibraryPlacesTest, TheBuiltInPlacesAreTheShippedDocumentsAndEachKeepsEntriesByAName)
{
    // The build cuts the section out of the document: a stale copy, or a section the cut loses
    // part of, shows here.
    const KnowledgeBaseDataPtr shipped = KnowledgeBaseData::initWithDocument(test::readFile(QStringLiteral(PURGO_KB_DOCUMENT)));
    ASSERT_TRUE(shipped->isParsed());
    // Different objects prove that the document brought its own section. Had it none, the fallback
    // would make the next line compare the built-in places with themselves and pass.
    ASSERT_NE(shipped->libraryPlaces(), LibraryPlaces::shipped());
    EXPECT_EQ(described(*shipped->libraryPlaces()), described(*LibraryPlaces::shipped()));
    // With an empty list the loop below would check nothing and the comparison above could hold
    // for two empty lists.
    ASSERT_FALSE(LibraryPlaces::shipped()->all().empty());
    for (const LibraryPlace &place : LibraryPlaces::shipped()->all()) {
        // A group name that is not known reads as -1, so a misspelt one in the shipped document
        // fails here.
        EXPECT_GE(place.group, 0) << place.path.toStdString();
        // A place shared by design keeps no product's entries; every other one keeps them by a name.
        EXPECT_EQ(place.records.empty(), place.holds == LibraryPlaceHolds::shared) << place.path.toStdString();
    }
}

// The record by name must not appear in the answer, and the others are ordered by length whatever
// their order in the place: 14 characters, then 4, then none.
TEST(LibraryPlacesTest, AnIdentifiersSuffixesAreTriedLongestFirst)
{
    LibraryPlace place;
    place.records = {{false, QString()}, {true, QStringLiteral(".log")}, {false, QStringLiteral(".binarycookies")}, {false, QStringLiteral(".sfl")}};
    // The empty suffix has to come last because every name ends with it. Tried first, it would
    // match "com.example.a.binarycookies" before the longer suffix could be taken off.
    EXPECT_EQ(place.identifierSuffixes(), (QStringList{QStringLiteral(".binarycookies"), QStringLiteral(".sfl"), QString()}));
}

} // namespace
} // namespace purgo
