// The list of document types: only types with a default, the four sort orders (stable, plain
// text order), the search over extension, description and default application, and refills
// that keep the sort option and search.
#include "engine/default-apps/DefaultApplicationsGroup.h"

#include "engine/default-apps/tests/DefaultAppsFixture.h"

namespace purgo {
namespace {

// Each test fills a group with containers from the type helper and compares the shown list by
// pointer or by extension. The group is then changed through its sort option, search query or a
// refill, and the tests check that one change does not undo another.
class DocumentTypeGroupTest : public test::DefaultAppsFixture
{
protected:
    // A type with `count` applications, the first being the default.
    DefaultApplicationsContainerPtr type(const QString &uti, const QString &ext, const QString &description,
                                         const QString &defaultName, int count, const QString &defaultID = {})
    {
        // Without an explicit identifier it is derived from the name, so "Reader" gives
        // com.example.reader, and two types with the same default name share one default
        // application.
        const QString id = defaultID.isEmpty() ? QStringLiteral("com.example.") + defaultName.toLower() : defaultID;
        // Has to come before the container is made, because that is when the container takes its
        // default identifier from the system.
        setHandler(uti, id);
        QList<DefaultApplicationItemPtr> items{item(id, defaultName, uti, {ext}, description)};
        // Starts at 1 because the default is already in the list: a count of 3 adds other1 and
        // other2. The numbers are needed since a container keeps one application per identifier;
        // with equal ones, a count of 3 would give only two.
        for (int i = 1; i < count; ++i)
            items.append(item(QStringLiteral("com.example.other%1").arg(i), QStringLiteral("Other"), uti, {ext}, description));
        return container(items);
    }

    // Each container here has a single extension, so ext() is that extension and a failed
    // comparison shows readable names in display order.
    static QStringList exts(const QList<DefaultApplicationsContainerPtr> &containers)
    {
        QStringList list;
        for (const auto &c : containers)
            list.append(c->ext());
        return list;
    }
};

TEST_F(DocumentTypeGroupTest, ListsTypesWithADefaultSortedByApplicationCount)
{
    const auto pdf = type(QStringLiteral("com.adobe.pdf"), QStringLiteral("pdf"), QStringLiteral("PDF document"),
                          QStringLiteral("Reader"), 2);
    // The explicit identifier equals the one derived for pdf, so both types have the same default
    // and appsCount is 1.
    const auto txt = type(QStringLiteral("public.plain-text"), QStringLiteral("txt"), QStringLiteral("Text"),
                          QStringLiteral("Reader"), 3, QStringLiteral("com.example.reader"));
    // No handler is set for public.png, so this container has no default and must not be listed.
    const auto orphan = container({item(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("public.png"), {QStringLiteral("png")})});
    DefaultApplicationsGroup group;
    EXPECT_EQ(group.sortOption(), DefaultApplicationsGroupSortOption::applicationsCount);
    group.updateWithContainers({pdf, orphan, txt});
    EXPECT_EQ(group.itemsCount(), 2);
    EXPECT_EQ(exts(group.filteredItems()), QStringList({QStringLiteral("txt"), QStringLiteral("pdf")}));
    EXPECT_EQ(group.appsCount(), 1) << "one application is the default of both";

    // The query matches txt, so a result is showing when the empty refill arrives. Neither that
    // result nor the application count may survive it.
    group.setSearchQuery(QStringLiteral("x"));
    group.updateWithContainers({});
    EXPECT_TRUE(group.filteredItems().isEmpty());
    EXPECT_EQ(group.appsCount(), 0);
}

TEST_F(DocumentTypeGroupTest, SortOrders)
{
    const auto a = type(QStringLiteral("t.a"), QStringLiteral("zip"), QStringLiteral("b kind"), QStringLiteral("beta"), 1);
    const auto b = type(QStringLiteral("t.b"), QStringLiteral("Zip"), QStringLiteral("a kind"), QStringLiteral("Alpha"), 3);
    const auto c = type(QStringLiteral("t.c"), QStringLiteral("archive"), QStringLiteral("B kind"), QStringLiteral("\u00c9mile"), 3);
    // The accents here are separate combining characters, while c uses the composed É. Composed,
    // "éx" starts with U+00E9 and sorts after "zip"; compared as written, its plain e would put it
    // before.
    const auto d = type(QStringLiteral("t.d"), QStringLiteral("e\u0301x"), QStringLiteral("b kind"), QStringLiteral("E\u0301mile"), 2);
    DefaultApplicationsGroup group;
    group.updateWithContainers({a, b, c, d});
    struct Row { DefaultApplicationsGroupSortOption option; QList<DefaultApplicationsContainerPtr> order; };
    // Types b and c both have three applications and keep the order in which they were passed in.
    // By extension, "Zip" comes before "archive" because upper-case Z has a lower value than
    // lower-case a.
    const Row rows[] = {
        {DefaultApplicationsGroupSortOption::applicationsCount, {b, c, d, a}},
        // Upper case before lower case, and composed forms compared by their scalar values.
        {DefaultApplicationsGroupSortOption::ext, {b, c, a, d}},
        // Equal keys keep their previous order (a before d).
        {DefaultApplicationsGroupSortOption::kind, {c, b, a, d}},
        // Composed and decomposed É compare equal, so c and d keep their previous order.
        {DefaultApplicationsGroupSortOption::defaultApplication, {b, a, c, d}},
    };
    // One group runs through all rows. The first row sets the option that the group already has,
    // which must leave the order right.
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.option));
        group.setSortOption(row.option);
        EXPECT_EQ(group.filteredItems(), row.order);
    }
}

TEST_F(DocumentTypeGroupTest, SearchAcrossExtensionDescriptionAndDefaultApplication)
{
    // The first three types each match "pdf" in a different place: this one in its extension, book
    // in its description and tool in the name of its default application. The application counts
    // run from 1 to 4, so the default order has no ties.
    const auto pdf = type(QStringLiteral("com.adobe.pdf"), QStringLiteral("pdf"), QStringLiteral("Document"),
                          QStringLiteral("Reader"), 1);
    const auto book = type(QStringLiteral("t.book"), QStringLiteral("book"), QStringLiteral("PDF-like book"),
                           QStringLiteral("Shelf"), 2);
    const auto tool = type(QStringLiteral("t.tool"), QStringLiteral("tl"), QStringLiteral("Tool file"),
                           QStringLiteral("Pdf Tool"), 3);
    const auto spaced = type(QStringLiteral("t.sp"), QStringLiteral("sp"), QStringLiteral("Caf\u00e9"),
                             QStringLiteral("Nothing"), 4);
    DefaultApplicationsGroup group;
    group.updateWithContainers({pdf, book, tool, spaced});
    struct Row { std::optional<QString> query; QList<DefaultApplicationsContainerPtr> shown; };
    // A null and an empty query both show everything. A single space is searched for as it stands
    // and not trimmed: it finds "PDF-like book" and "Tool file", while the other two types have no
    // space in their texts. The decomposed "café" finds the composed one.
    const Row rows[] = {
        {QStringLiteral("PDF"), {tool, book, pdf}},
        {QString(), {spaced, tool, book, pdf}},
        {std::nullopt, {spaced, tool, book, pdf}},
        {QStringLiteral(" "), {tool, book}},
        {QStringLiteral("cafe\u0301"), {spaced}},
        {QStringLiteral("nomatch"), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.query.value_or(QStringLiteral("<none>")).toStdString());
        group.setSearchQuery(row.query);
        EXPECT_EQ(group.filteredItems(), row.shown);
    }
    // Changing the order keeps the search.
    group.setSearchQuery(QStringLiteral("pdf"));
    group.setSortOption(DefaultApplicationsGroupSortOption::ext);
    EXPECT_EQ(group.filteredItems(), (QList<DefaultApplicationsContainerPtr>{book, pdf, tool}));
    // Counts every listed type, including the one that the search hides.
    EXPECT_EQ(group.itemsCount(), 4);
}

} // namespace
} // namespace purgo
