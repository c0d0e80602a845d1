// Reading document types from an Info.plist (identifier rules, extensions from the document type
// or the system's declaration, descriptions, icon files) and merging applications into one
// container per document type (one type identifier, or types sharing an extension).
#include "engine/default-apps/DefaultApplicationsCollector.h"

#include "engine/default-apps/tests/DefaultAppsFixture.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>

namespace purgo {
namespace {

using platform::UniformTypes;

// The reading tests build an Info.plist as a dictionary in memory, pass it to the collector and
// compare the items it returns. The merging tests skip the reading and give a collector items made
// by the fixture's helper. Type declarations registered inside a test last until the base class
// resets them in TearDown, so they cannot change the result of another test.
class DocumentTypeCollectionTest : public test::DefaultAppsFixture
{
protected:
    // Every item gets the same fixed identifier and name, so differences between results come from
    // the dictionary alone. The bundle matters for the icon test; the other tests pass null, which
    // reading has to accept.
    static QList<DefaultApplicationItemPtr> read(const QVariantMap &info, const platform::BundlePtr &bundle = nullptr)
    {
        return DefaultApplicationsCollector::createExtensionsItemsWithBundle(bundle, info, QStringLiteral("com.example.app"),
                                                                             QStringLiteral("App"));
    }
    // `more` holds keys that stand beside the document types at the top level. The document types
    // are inserted last, so they replace an entry of that name in `more`.
    static QVariantMap withTypes(const QVariantList &documentTypes, const QVariantMap &more = {})
    {
        QVariantMap info = more;
        info.insert(QStringLiteral("CFBundleDocumentTypes"), documentTypes);
        return info;
    }
};

// Flattens a whole result to text such as "public.jpeg[jpg,png]:Image", with " | " between items,
// so one comparison covers count, order, extensions and description. No items give an empty
// string, while an item without extensions still shows its brackets, as in
// "com.example.bare[]:Bare".
QString describe(const QList<DefaultApplicationItemPtr> &items)
{
    QStringList parts;
    for (const auto &item : items)
        parts.append(item->utiType() + QLatin1Char('[') + item->extensions().join(QLatin1Char(',')) + QStringLiteral("]:")
                     + item->readableDescription());
    return parts.join(QStringLiteral(" | "));
}

// Type identifiers come from the content types if there are some, otherwise they are mapped from
// MIME types, extensions or OSTypes. Extensions given by the document type beat the declared ones:
// "txt" alone gives [txt], but the OSType "TEXT", given without extensions, takes [txt,text] from
// the declaration. The description is CFBundleTypeName or else the declared one.
TEST_F(DocumentTypeCollectionTest, IdentifierExtensionAndDescriptionRules)
{
    // A declaration whose tag table holds one MIME type as a single string.
    UniformTypes::registerDeclaration({{UniformTypes::IdentifierKey, QStringLiteral("com.example.odd")},
                                       {UniformTypes::DescriptionKey, QStringLiteral("Odd file")},
                                       {UniformTypes::TagSpecificationKey,
                                        QVariantMap{{UniformTypes::FilenameExtensionTag, QStringList{QStringLiteral("odd")}},
                                                    {UniformTypes::MIMETypeTag, QStringLiteral("application/x-odd")}}}});
    // Declared with an empty extension list and no description. Two rows use it and differ only in
    // CFBundleTypeName: with a name the item is made with no extensions, without one there is no
    // description to be found and the item is left out.
    UniformTypes::registerDeclaration({{UniformTypes::IdentifierKey, QStringLiteral("com.example.bare")},
                                       {UniformTypes::TagSpecificationKey,
                                        QVariantMap{{UniformTypes::FilenameExtensionTag, QStringList()}}}});
    // Not the same as an empty list: it has two entries, but no usable extension is left once the
    // empty ones are dropped. A plain check for an empty list would miss this, and the
    // declaration's html, htm and shtml would not be used.
    const QStringList twoEmpty{QString(), QString()};
    struct Row { const char *name; QVariantMap documentType; const char *expected; };
    // An expected empty string means that the document type gives no item at all, not an item with
    // empty fields.
    const Row rows[] = {
        {"content types share the type's extensions",
         {{"LSItemContentTypes", QStringList{"public.jpeg", "public.png"}}, {"CFBundleTypeExtensions", QStringList{"jpg", "png"}},
          {"CFBundleTypeName", "Image"}},
         "public.jpeg[jpg,png]:Image | public.png[jpg,png]:Image"},
        {"extensions mapped when nothing else is given",
         {{"LSItemContentTypes", QStringList()}, {"CFBundleTypeExtensions", QStringList{"txt"}}},
         "public.plain-text[txt]:plain text document"},
        {"MIME types before extensions",
         {{"CFBundleTypeMIMETypes", QStringList{"application/pdf", "x/unknown"}}, {"CFBundleTypeExtensions", QStringList{"txt"}}},
         "com.adobe.pdf[txt]:PDF document"},
        {"OSTypes, ???? skipped", {{"CFBundleTypeOSTypes", QStringList{"????", "TEXT"}}}, "public.plain-text[txt,text]:plain text document"},
        {"only ????", {{"CFBundleTypeOSTypes", QStringList{"????"}}}, ""},
        {"unknown extension", {{"CFBundleTypeExtensions", QStringList{"nosuchext"}}}, ""},
        {"empty extensions fall back to the declaration",
         {{"LSItemContentTypes", QStringList{"public.html"}}, {"CFBundleTypeExtensions", twoEmpty}},
         "public.html[html,htm,shtml]:HTML document"},
        {"a declaration with a MIME string is unusable",
         {{"LSItemContentTypes", QStringList{"com.example.odd"}}, {"CFBundleTypeExtensions", twoEmpty}}, ""},
        {"an empty extension list is taken as it is",
         {{"LSItemContentTypes", QStringList{"com.example.bare"}}, {"CFBundleTypeName", "Bare"}}, "com.example.bare[]:Bare"},
        {"no description anywhere", {{"LSItemContentTypes", QStringList{"com.example.bare"}}}, ""},
        {"undeclared identifier without extensions", {{"LSItemContentTypes", QStringList{"com.example.none"}}}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(describe(read(withTypes({row.documentType}))), QString::fromLatin1(row.expected));
    }
}

TEST_F(DocumentTypeCollectionTest, ShapesThatContributeNothing)
{
    EXPECT_TRUE(read({}).isEmpty());
    // The key is present but holds a string where a list belongs, which has to read as no document
    // types.
    EXPECT_TRUE(read({{QStringLiteral("CFBundleDocumentTypes"), QStringLiteral("text")}}).isEmpty());
    const QVariantMap good{{QStringLiteral("LSItemContentTypes"), QStringList{QStringLiteral("public.html")}}};
    // One entry of the wrong kind discards the whole list, including the valid entry that stands
    // before it.
    EXPECT_TRUE(read(withTypes({good, QStringLiteral("not a dictionary")})).isEmpty());
    // Reading does not remove duplicates. That happens later, when the items are added to a
    // container, which keeps one application per identifier.
    EXPECT_EQ(read(withTypes({good, good})).size(), 2) << "each document type gives its own items";
}

TEST_F(DocumentTypeCollectionTest, DeclaredDescriptionsWin)
{
    // The document type brings a name of its own, so "Type name" in a result shows that no
    // declared description was used.
    const QVariantMap documentType{{QStringLiteral("LSItemContentTypes"), QStringList{QStringLiteral("public.html")}},
                                   {QStringLiteral("CFBundleTypeName"), QStringLiteral("Type name")}};
    // Both parameters are variants so that a row can pass a value of the wrong kind, such as the
    // number 5 as a description.
    const auto declaration = [](const QVariant &id, const QVariant &description) {
        return QVariantMap{{QStringLiteral("UTTypeIdentifier"), id}, {QStringLiteral("UTTypeDescription"), description}};
    };
    struct Row { const char *name; QVariantMap more; const char *description; };
    // When both tables declare the type, the imported description replaces the exported one. In
    // the third row a valid declaration comes before the number 3, yet it is ignored too: a table
    // is taken whole or not at all.
    const Row rows[] = {
        {"exported", {{"UTExportedTypeDeclarations", QVariantList{declaration("public.html", "Exported")}}}, "Exported"},
        {"imported wins",
         {{"UTExportedTypeDeclarations", QVariantList{declaration("public.html", "Exported")}},
          {"UTImportedTypeDeclarations", QVariantList{declaration("public.html", "Imported")}}},
         "Imported"},
        {"a table with a non-dictionary is skipped",
         {{"UTExportedTypeDeclarations", QVariantList{declaration("public.html", "Exported"), 3}}}, "Type name"},
        {"a description that is no string is skipped",
         {{"UTExportedTypeDeclarations", QVariantList{declaration("public.html", 5)}}}, "Type name"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto items = read(withTypes({documentType}, row.more));
        // Has to stop the test, because first() below must not be called on an empty list.
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first()->readableDescription(), QString::fromLatin1(row.description));
    }
}

TEST_F(DocumentTypeCollectionTest, IconFilesFromTheBundle)
{
    const QString app = m_dir.filePath(QStringLiteral("Tool.app"));
    QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
    test::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                    QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                               "<string>com.example.tool</string></dict></plist>"));
    test::writeFile(app + QStringLiteral("/Contents/Resources/doc.icns"), QByteArray("icns"));
    test::writeFile(app + QStringLiteral("/Contents/Resources/page.png"), QByteArray("png"));
    // Written last but first by name, so the final check, which gives no icon name, expects this
    // file and not doc.icns, which was written earlier.
    test::writeFile(app + QStringLiteral("/Contents/Resources/app.icns"), QByteArray("icns"));
    const platform::BundlePtr bundle = platform::Bundle::atPath(app);
    ASSERT_NE(bundle, nullptr);
    // An invalid variant leaves the icon key out, which is a different case from a name that is
    // not found: without the key the first icon file is taken, while "missing" gives no path.
    // Calling first() works because public.html has declared extensions and a description, so an
    // item is made even though the document type gives neither.
    const auto iconOf = [&](const QVariant &name) {
        QVariantMap documentType{{QStringLiteral("LSItemContentTypes"), QStringList{QStringLiteral("public.html")}}};
        if (name.isValid())
            documentType.insert(QStringLiteral("CFBundleTypeIconFile"), name);
        return read(withTypes({documentType}), bundle).first()->iconPath();
    };
    EXPECT_EQ(iconOf(QStringLiteral("doc")), app + QStringLiteral("/Contents/Resources/doc.icns"));
    EXPECT_EQ(iconOf(QStringLiteral("page.png")), app + QStringLiteral("/Contents/Resources/page.png"));
    EXPECT_EQ(iconOf(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(iconOf(QStringLiteral("../../Info.plist")), std::nullopt) << "names never leave the resources";
    EXPECT_EQ(iconOf(QVariant()), app + QStringLiteral("/Contents/Resources/app.icns")) << "without a name: the first icon file";
}

// Counts the updates, so the test can tell that each configuration and the reset report exactly
// once. The test keeps its own pointer to read the count.
class CountingCollectorListener final : public DefaultApplicationsCollectorListener
{
public:
    void defaultApplicationsCollectorDidUpdate() override { ++calls; }
    int calls = 0;
};

TEST_F(DocumentTypeCollectionTest, MergingApplications)
{
    setHandler(QStringLiteral("public.html"), QStringLiteral("com.example.browser"));
    const auto browser = QList<DefaultApplicationItemPtr>{
        item(QStringLiteral("com.example.browser"), QStringLiteral("Browser"), QStringLiteral("public.html"), {QStringLiteral("html")}),
        item(QStringLiteral("com.example.browser"), QStringLiteral("Browser"), QStringLiteral("public.png"), {QStringLiteral("png")})};
    // The first item joins the browser's container through the equal type identifier, although htm
    // and html differ. The second has no extensions that could link it and differs in letter case,
    // so it gets a container of its own. That makes three: public.html, public.png and
    // PUBLIC.HTML.
    const auto editor = QList<DefaultApplicationItemPtr>{
        item(QStringLiteral("com.example.editor"), QStringLiteral("Editor"), QStringLiteral("public.html"), {QStringLiteral("htm")}),
        item(QStringLiteral("com.example.editor"), QStringLiteral("Editor"), QStringLiteral("PUBLIC.HTML"))};
    DefaultApplicationsCollector collector;
    const auto listener = std::make_shared<CountingCollectorListener>();
    collector.setListener(listener);
    collector.configureWithApps(QList<QList<DefaultApplicationItemPtr>>{browser, editor});
    ASSERT_EQ(collector.containers().size(), 3) << "type identifiers compare exactly";
    EXPECT_EQ(collector.containers().first()->apps().size(), 2);
    // Only public.html was given a handler, so the group shows one of the three containers.
    EXPECT_EQ(collector.group().itemsCount(), 1) << "only the type with a default is listed";
    EXPECT_EQ(listener->calls, 1);

    // The same applications once more, with no reset in between: neither the containers nor their
    // applications may add up.
    collector.configureWithApps(QList<QList<DefaultApplicationItemPtr>>{browser, editor});
    EXPECT_EQ(collector.containers().size(), 3);
    EXPECT_EQ(collector.containers().first()->apps().size(), 2) << "each application once";

    // Empties the containers and the group together and reports it as an update, so the count
    // reaches 3: two configurations and this reset.
    collector.prepareForRescan();
    EXPECT_TRUE(collector.containers().isEmpty());
    EXPECT_TRUE(collector.group().filteredItems().isEmpty());
    EXPECT_EQ(collector.group().appsCount(), 0);
    EXPECT_EQ(listener->calls, 3);
}

TEST_F(DocumentTypeCollectionTest, EachExtensionIsListedOnceWhateverTypeIdentifiersItsApplicationsGive)
{
    // Each application names the extension with a type identifier of its own, as the demo
    // tree's applications do; one also names a second extension that a third application shares.
    setHandler(QStringLiteral("com.emberly.md"), QStringLiteral("com.emberly.writer"));
    const auto writer = item(QStringLiteral("com.emberly.writer"), QStringLiteral("Writer"), QStringLiteral("com.emberly.md"),
                             {QStringLiteral("md")});
    // The link between the other two: "MD" matches the writer's "md" when letter case is ignored,
    // and "markdown" matches the viewer's. Writer and viewer have no extension or type identifier
    // in common, so they meet only through this item.
    const auto notes = item(QStringLiteral("com.quarry.notes"), QStringLiteral("Notes"), QStringLiteral("com.quarry.md"),
                            {QStringLiteral("MD"), QStringLiteral("markdown")});
    const auto viewer = item(QStringLiteral("com.acme.viewer"), QStringLiteral("Viewer"), QStringLiteral("net.daring.markdown"),
                             {QStringLiteral("markdown")});
    // From the same application as the viewer item, but nothing else opens txt. It has to stay in
    // a container of its own, which shows that sharing an application does not join types.
    const auto text = item(QStringLiteral("com.acme.viewer"), QStringLiteral("Viewer"), QStringLiteral("public.plain-text"),
                           {QStringLiteral("txt")});
    // The second order brings the linking application last. Until then nothing connects viewer and
    // writer, so the result must not depend on the link being known early.
    for (const QList<QList<DefaultApplicationItemPtr>> &order :
         {QList<QList<DefaultApplicationItemPtr>>{{writer}, {notes}, {viewer, text}},
          QList<QList<DefaultApplicationItemPtr>>{{viewer, text}, {writer}, {notes}}}) {
        DefaultApplicationsCollector collector;
        collector.configureWithApps(order);
        // Extensions are put in lower case, so MD and md count as one. The list equals its copy
        // without duplicates only if no extension repeats, either within a container or across
        // two.
        QStringList listed;
        for (const DefaultApplicationsContainerPtr &container : collector.containers())
            for (const QString &extension : container->extensions())
                listed.append(extension.toLower());
        QStringList once = listed;
        once.removeDuplicates();
        EXPECT_EQ(listed, once) << "an extension listed twice: " << listed.join(u',').toStdString();
        ASSERT_EQ(collector.containers().size(), 2);
        // The position of the containers may change with the order of the applications, so the
        // markdown one is recognised by not holding txt.
        const DefaultApplicationsContainerPtr markdown =
            collector.containers().first()->extensions().contains(QStringLiteral("txt")) ? collector.containers().last()
                                                                                         : collector.containers().first();
        EXPECT_EQ(markdown->apps().size(), 3) << "no application is the only one that opens these files";
        EXPECT_EQ(markdown->utiTypes().size(), 3);
    }

    // The default changes for every type the extensions are known by.
    DefaultApplicationsCollector collector;
    // The txt item is left out here, so a single container remains.
    collector.configureWithApps(QList<QList<DefaultApplicationItemPtr>>{{writer}, {notes}, {viewer}});
    ASSERT_EQ(collector.containers().size(), 1);
    const DefaultApplicationsContainerPtr markdown = collector.containers().first();
    // Only com.emberly.md has a handler, yet that is enough to give the default to a container of
    // three type identifiers.
    EXPECT_EQ(markdown->defaultItem(), writer);
    // Has to write the handler for all three identifiers, not just the one that the notes item
    // carries. Otherwise files known by another identifier would still open in the old
    // application.
    ASSERT_TRUE(markdown->setDefaultApplication(notes).ok());
    for (const QString &type : {QStringLiteral("com.emberly.md"), QStringLiteral("com.quarry.md"), QStringLiteral("net.daring.markdown")})
        EXPECT_EQ(platform::LaunchServices::copyDefaultRoleHandlerForContentType(type), QStringLiteral("com.quarry.notes")) << type.toStdString();
}

TEST_F(DocumentTypeCollectionTest, SampleInfoPlists)
{
    PURGO_REQUIRE_SAMPLES();
    int withTypesCount = 0;
    QDirIterator it(test::samplesDir() + QStringLiteral("/info-plists"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const auto info = platform::PropertyList::readDictionaryFile(path);
        // A file that cannot be read as a dictionary is passed over, so the test judges the
        // reading of document types and not the parsing.
        if (!info.ok())
            continue;
        const auto items = read(*info);
        // Without this count the test would also pass if no sample gave an item, since the checks
        // in the loop below would never run.
        if (info->contains(QStringLiteral("CFBundleDocumentTypes")) && !items.isEmpty())
            ++withTypesCount;
        for (const auto &made : items) {
            EXPECT_FALSE(made->utiType().isEmpty()) << path.toStdString();
            EXPECT_FALSE(made->readableDescription().isEmpty()) << path.toStdString();
        }
    }
    EXPECT_GT(withTypesCount, 0) << "some sample declares document types that the table knows";
}

} // namespace
} // namespace purgo
