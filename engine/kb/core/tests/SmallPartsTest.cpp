// Extension skip list, the locking separator proxy and the leftover-names table.
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/LeftoversNamesStorage.h"
#include "engine/kb/core/SearchRule.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

// Codes are compared with their case, so "LA" is not "la". Whatever is not recognised, the empty
// code included, falls into group 7.
TEST(ExtensionSkipListTest, GroupCodes)
{
    struct Row
    {
        const char *code;
        ExtGroupType type;
    } rows[] = {{"la", 0}, {"li", 0}, {"si", 0}, {"ip", 1}, {"w", 2}, {"ss", 3}, {"bp", 4},
                {"pp", 5}, {"inst", 6}, {"LA", 7}, {"", 7}, {"x", 7}};
    for (const Row &row : rows)
        EXPECT_EQ(KBExtGroupTypeWrapper::groupTypeForGroupID(QString::fromLatin1(row.code)), row.type) << row.code;
}

// An extension as a search would report it, with each property set by hand. A property left empty
// means that the extension does not have it, which is different from having an empty text.
struct FoundExtension final : KBExtensionsSkipListItemParameters
{
    ExtGroupType type = 0;
    std::optional<QString> name, bundleID, path, mainAppPath, browserID;
    ExtGroupType groupType() const override { return type; }
    std::optional<QString> kbextName() const override { return name; }
    std::optional<QString> kbextBundleID() const override { return bundleID; }
    std::optional<QString> kbextPath() const override { return path; }
    std::optional<QString> kbextMainAppPath() const override { return mainAppPath; }
    std::optional<QString> kbextBrowserExtensionID() const override { return browserID; }
};

// GoogleTest wants one fixture class per suite name. The tests that need the home folder therefore
// have a suite of their own beside the plain one above.
class ExtensionSkipListFixture : public test::RootFixture
{
};

// A rule matches when the group and every property it names agree with the extension. The steps
// below change one property at a time to show that each of them counts.
TEST_F(ExtensionSkipListFixture, ContainsMatchesEveryPropertyOfARule)
{
    // The last code, "zz", is unknown on purpose, so its rule ends up in group 7.
    auto doc = KBXMLDocument::make(test::document(R"(<extensionsSkipList>
        <item group="bp" browserExtID="chromeid"/>
        <item group="pp" name="Pane" bundleID="com.example.pane"/>
        <item group="ss" path="~/Library/Screen Savers/A.saver"/>
        <item group="w"/>
        <item group="zz" name="Anything"/>
      </extensionsSkipList>)"));
    ASSERT_NE(doc, nullptr);
    MutableExtensionsSkipList list;
    const auto section = doc->extensionsSkipList();
    ASSERT_TRUE(section.has_value());
    // Each entry is copied into an object of its own, so the list does not depend on the section
    // staying alive.
    for (const auto &item : section->items())
        list.addItem(std::make_shared<const KBExtensionSkipItem>(*item));

    const auto ext = [](ExtGroupType type) {
        FoundExtension e;
        e.type = type;
        return e;
    };
    FoundExtension browser = ext(4);
    browser.browserID = QStringLiteral("chromeid");
    EXPECT_TRUE(list.contains(browser));
    FoundExtension otherGroup = browser;
    otherGroup.type = 1;
    EXPECT_FALSE(list.contains(otherGroup)) << "a rule skips only its own group";

    FoundExtension pane = ext(5);
    pane.name = QStringLiteral("Pane");
    pane.bundleID = QStringLiteral("com.example.pane");
    EXPECT_TRUE(list.contains(pane));
    pane.bundleID = QStringLiteral("com.example.other");
    EXPECT_FALSE(list.contains(pane));
    // A missing property is a mismatch too: the rule names an identifier, and an extension without
    // one must not slip through on its name alone.
    pane.bundleID.reset();
    EXPECT_FALSE(list.contains(pane));

    FoundExtension saver = ext(3);
    saver.path = m_home + QStringLiteral("/Library/Screen Savers/A.saver");
    EXPECT_TRUE(list.contains(saver)) << "a rule's \"~/\" stands for the home folder";

    FoundExtension widget = ext(2);
    widget.name = QStringLiteral("W");
    EXPECT_FALSE(list.contains(widget)) << "a rule with only a group matches nothing";
    FoundExtension seven = ext(7);
    seven.name = QStringLiteral("Anything");
    // The rule with the unknown code is kept under group 7 and not dropped.
    EXPECT_TRUE(list.groups().contains(7));
}

/// A separator that is not safe for concurrent calls: it notices overlapping calls.
class OverlapDetectingSeparator final : public SearchRuleSeparator
{
public:
    // Takes part in the overlap check, so a save running beside an add is noticed as well, but it
    // is not counted in the calls.
    void saveFileItemsTree(const FileItemPtr &) override { enter(); leave(); }
    bool addSystemDepItem(const DepFileItemPtr &item) override { return record(item); }
    bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &) override { return record(item); }
    bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent) override
    {
        if (parent)
            ++parents;
        return record(item);
    }
    // These counters are atomic because they must stay correct in the very case the test looks
    // for, when calls do overlap.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> parents{0};
    int calls = 0; // only changed inside the serialised calls

private:
    void enter()
    {
        // fetch_add returns the value before the addition. Anything but 0 means that another
        // thread is still between enter and leave.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
    }
    void leave() { inside.fetch_sub(1); }
    bool record(const DepFileItemPtr &item)
    {
        enter();
        ++calls;
        // Giving up the processor here, between enter and leave, makes an overlap far more likely
        // to show if the calls are not serialised.
        std::this_thread::yield();
        leave();
        // Accept exactly the items of even group type, so each thread can check its own answers.
        return item->getGroupType() % 2 == 0;
    }
};

// Eight threads call one proxy at the same time. The separator behind it reports overlapping
// calls, and every thread checks that the answer it gets belongs to its own item.
TEST(SearchRuleSeparatorProxyTest, SerialisesCallsAndReturnsEachCallersResult)
{
    auto source = std::make_shared<OverlapDetectingSeparator>();
    SearchRuleSeparatorThreadSafeProxy proxy(source);
    const FileItemPtr file = FileItem::make();
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // At the same step, neighbouring threads ask for groups of opposite parity, so a
                // mixed-up answer shows. Thread 2 at step 3 asks for group 5 and expects a
                // refusal, while thread 3 at step 3 asks for group 6 and expects to be accepted.
                const int group = t + i;
                const DepFileItemPtr item = DepFileItem::make(file, group);
                bool answer = false;
                // The three ways to add an item take turns, so different methods also meet each
                // other under the lock.
                switch (i % 3) {
                case 0: answer = proxy.addSystemDepItem(item); break;
                case 1: answer = proxy.addDepItem(item, DomainBundleIdentifier::make(QStringLiteral("a"))); break;
                default: answer = proxy.addDepItem(item, DepFileItemPtr()); break;
                }
                if (answer != (group % 2 == 0))
                    ++wrongAnswers;
                proxy.saveFileItemsTree(file);
            }
        });
    }
    // All threads must have ended before the plain counter "calls" is read. Joining them also
    // makes their writes visible here.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(source->overlaps.load(), 0);
    EXPECT_EQ(wrongAnswers.load(), 0);
    // Each of the 8 threads adds 500 items, 4000 in all. The saves are not part of this number.
    EXPECT_EQ(source->calls, 8 * 500);
    EXPECT_EQ(source->parents.load(), 0) << "a null parent is forwarded as null";
}

// Shows when the proxy asks an item for its identifier. The file that holds the identifier changes
// during the call, so the value seen inside tells whether the item had been asked before.
TEST(SearchRuleSeparatorProxyTest, AContainersIdentifierIsReadBeforeTheLockWhenTheSeparatorMayAskForIt)
{
    // The separator rewrites the container's metadata inside the serialised call: an item whose
    // identifier the proxy read before taking the lock still answers with the first one.
    class RewritingSeparator final : public SearchRuleSeparator
    {
    public:
        explicit RewritingSeparator(QString metadata) : m_metadata(std::move(metadata)) {}
        void saveFileItemsTree(const FileItemPtr &) override {}
        bool addSystemDepItem(const DepFileItemPtr &) override { return false; }
        bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &) override { return answer(item); }
        bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &) override { return answer(item); }
        // What the item answered after the file was rewritten: "com.acme.first" if the identifier
        // had been read earlier, "com.acme.second" if it was read only now.
        std::optional<QString> seen;

    private:
        bool answer(const DepFileItemPtr &item)
        {
            // An EXPECT is needed here: a failing ASSERT returns without a value, which a function
            // returning bool does not allow.
            EXPECT_TRUE(platform::PropertyList::writeFile(m_metadata, QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), QStringLiteral("com.acme.second")}},
                                                          platform::PropertyList::Format::Binary)
                            .ok());
            seen = item->assosiatedBundleIdentifier();
            return true;
        }
        QString m_metadata;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString container = dir.filePath(QStringLiteral("Containers/0F1E2D3C"));
    const QString metadata = container + QStringLiteral("/.com.apple.containermanagerd.metadata.plist");
    ASSERT_TRUE(QDir().mkpath(container));
    struct Row
    {
        const char *name;
        int call; // 0: with a domain, 1: without one, 2: with a parent
        QString expected;
    };
    // A given domain makes the early read unnecessary, so only in that row is the file first read
    // after the rewrite.
    const Row rows[] = {
        {"with a domain the separator never asks", 0, QStringLiteral("com.acme.second")},
        {"without a domain", 1, QStringLiteral("com.acme.first")},
        {"below a parent", 2, QStringLiteral("com.acme.first")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The separator of the row before left the second identifier in the file, so each row puts
        // the first one back.
        ASSERT_TRUE(platform::PropertyList::writeFile(metadata, QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), QStringLiteral("com.acme.first")}},
                                                      platform::PropertyList::Format::Binary)
                        .ok());
        auto source = std::make_shared<RewritingSeparator>(metadata);
        SearchRuleSeparatorThreadSafeProxy proxy(source);
        // The item and its file tree are new in each row, because an item keeps the identifier it
        // has once read.
        const DepFileItemPtr item = DepFileItem::make(FileItem::createTreeForPath(container, 0, nullptr), 9);
        switch (row.call) {
        case 0: EXPECT_TRUE(proxy.addDepItem(item, DomainBundleIdentifier::make(QStringLiteral("a")))); break;
        case 1: EXPECT_TRUE(proxy.addDepItem(item, DomainIdentifierPtr())); break;
        default: EXPECT_TRUE(proxy.addDepItem(item, DepFileItem::make(FileItem::make(), 9))); break;
        }
        // The separator is also new in each row, so a call that never reached it leaves "seen"
        // empty and fails here.
        EXPECT_EQ(source->seen, row.expected);
    }
}

// Each line of the sample is one edge case: a comma inside the name, blanks and a carriage return
// around the fields, an empty line, a third field, no comma, an empty name, and one identifier in
// two spellings.
TEST(LeftoversNamesStorageTest, ParsesLinesAtTheLastComma)
{
    const auto table = LeftoversNamesStorage::parse(
        "Name,Identifier\n"
        "\"Example, Deluxe\" , com.Example.Deluxe\r\n"
        "\n"
        "Quoted,\"com.example.quoted\",extra\n"
        "No comma here\n"
        " ,com.example.emptyname\n"
        "First,COM.EXAMPLE.TWICE\n"
        "Second,com.example.twice\n");
    ASSERT_TRUE(table.has_value());
    // The line is cut at its last comma, so the one inside the name survives. Blanks and quotes
    // are removed and the identifier is stored in lower case.
    EXPECT_EQ(table->value(QStringLiteral("com.example.deluxe")), QStringLiteral("Example, Deluxe"));
    EXPECT_EQ(table->value(QStringLiteral("identifier")), QStringLiteral("Name")) << "the first line is an entry too";
    EXPECT_FALSE(table->contains(QStringLiteral("extra")));
    EXPECT_FALSE(table->contains(QStringLiteral("com.example.emptyname")));
    // The two spellings become the same key, and the earlier line wins.
    EXPECT_EQ(table->value(QStringLiteral("com.example.twice")), QStringLiteral("First"));
    // The three entries are "identifier", "com.example.deluxe" and "com.example.twice". The line
    // with a third field therefore adds nothing, neither under "extra" nor under its quoted
    // identifier.
    EXPECT_EQ(table->size(), 3);
    // A text with a single entry gives no table at all, not a table of one.
    EXPECT_FALSE(LeftoversNamesStorage::parse("Only,one.line\n\n").has_value());
    // The bytes FF and FE never occur in UTF-8, and one bad line is enough to refuse the whole
    // text, the good first line included. The comma after them also ends the hex escape, which
    // would otherwise swallow a following hex digit.
    EXPECT_FALSE(LeftoversNamesStorage::parse("A,b\n\xff\xfe,c\n").has_value());
}

// One storage is given four files in a row under the same path: two that cannot be used, a good
// one, and a changed one. Failed attempts leave it empty and ready for another try, while a
// successful one is final.
TEST(LeftoversNamesStorageTest, LoadsOnceFromTheEncipheredResource)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("remN.cer"));
    LeftoversNamesStorage storage;

    // The file can be deciphered, but its single entry is too little for a table.
    test::writeFile(path, test::packed("Just one line,com.example.one\n"));
    storage.prepareForUseWithPath(path);
    EXPECT_TRUE(storage.isEmpty());
    EXPECT_EQ(storage.nameForBundleId(QStringLiteral("com.example.one")), std::nullopt);

    test::writeFile(path, "not enciphered");
    storage.prepareForUseWithPath(path);
    EXPECT_TRUE(storage.isEmpty());

    test::writeFile(path, test::packed("Example One,com.example.one\nExample Two,com.example.two\n"));
    storage.prepareForUseWithPath(path);
    // The lookup ignores case, as the table's keys are in lower case.
    EXPECT_EQ(storage.nameForBundleId(QStringLiteral("COM.Example.One")), QStringLiteral("Example One"));

    test::writeFile(path, test::packed("Changed,com.example.one\nOther,com.example.three\n"));
    storage.prepareForUseWithPath(path);
    EXPECT_EQ(storage.nameForBundleId(QStringLiteral("com.example.one")), QStringLiteral("Example One")) << "loaded once";
}

// Checks the resource produced by the build instead of one written by the test.
// PURGO_KB_BUNDLE_DIR is a string literal defined outside this code and is joined to the rest of
// the path at compile time.
TEST(LeftoversNamesStorageTest, BundleCarriesTheBuiltTable)
{
    const QString resource = QStringLiteral(PURGO_KB_BUNDLE_DIR "/Contents/Resources/remN.cer");
    ASSERT_TRUE(QFile::exists(resource));
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_KB_BUNDLE_DIR));
    // This storage is shared by the whole process, so the check for emptiness holds only while
    // nothing has loaded it before. The tests above use storages of their own for that reason to
    // hold.
    LeftoversNamesStorage &storage = LeftoversNamesStorage::shared();
    EXPECT_EQ(storage.nameForBundleId(QStringLiteral("com.example.photoeditor")), std::nullopt) << "empty until loaded";
    storage.prepareForUse();
    EXPECT_EQ(storage.nameForBundleId(QStringLiteral("com.example.photoeditor")), QStringLiteral("Example Photo Editor"));
    // Only the bundle path is put back. The shared storage keeps its table for the rest of the
    // process.
    platform::Bundle::setMainBundlePath({});
}

} // namespace
} // namespace purgo
