/*
 * Checks what is gathered about an application for display: the file types it supports, the data
 * merged from its copies, the version shown and the size band. The file type tests hand a property
 * list and a bundle straight to CreateListOfAllSupportedFileTypesForBundle, while the collector
 * tests write bundles to disk and feed them in as dependency items. The collector keeps state from
 * one item to the next, so the order of the updates is part of what is tested.
 */
#include "engine/apps-list/AppItemInfo.h"

#include "engine/apps-list/SingleAppItem.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UniformTypes.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Keeps the order of the types, because the tests compare the order of the declarations as well.
QStringList namesOf(const QList<AppItemSupportedFileTypePtr> &types)
{
    QStringList names;
    for (const auto &type : types)
        names.append(type->getDescription());
    return names;
}

class AppItemInfoTest : public test::ModelFixture
{
protected:
    // A failed read is reported with the sample's name and gives an invalid QVariant, so the test
    // goes on without a property list instead of stopping here.
    QVariant readSample(const QString &name)
    {
        auto read = platform::PropertyList::readFile(test::samplesDir() + QStringLiteral("/info-plists/") + name);
        EXPECT_TRUE(read.ok()) << name.toStdString();
        return read.ok() ? read.value() : QVariant();
    }
    // Only the Resources folder is made here and no Info.plist, so the types have to come from the
    // property list passed beside the bundle.
    platform::BundlePtr emptyBundle(const QString &name)
    {
        folder(name + QStringLiteral("/Contents/Resources"));
        return platform::Bundle::atPath(path(name));
    }
};

TEST_F(AppItemInfoTest, CotEditorDocumentTypes)
{
    PURGO_REQUIRE_SAMPLES();
    const QVariant info = readSample(QStringLiteral("coteditor-Info.plist"));
    const auto types = AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(emptyBundle(QStringLiteral("CotEditor.app")), info);
    // The document types named only by content type take the extensions of the system's
    // declaration; the exported types follow, each extension in the first declaration naming it.
    QStringList expected;
    // The system's own declaration decides whether the first type is expected, because it may
    // differ from one system to another. Only a non-empty list of extensions makes the type
    // appear.
    const std::optional<QVariantMap> text = platform::UniformTypes::declaration(QStringLiteral("public.plain-text"));
    const QVariant textExtensions =
        text ? text->value(platform::UniformTypes::TagSpecificationKey).toMap().value(platform::UniformTypes::FilenameExtensionTag) : QVariant();
    if (textExtensions.typeId() == QMetaType::QVariantList && !textExtensions.toList().isEmpty())
        expected.append(QStringLiteral("Text document"));
    expected += QStringList{QStringLiteral("CotEditor Settings Archive"), QStringLiteral("CotEditor Theme"),
                            QStringLiteral("CotEditor Syntax"),          QStringLiteral("CotEditor Replace Definition"),
                            QStringLiteral("AWK script"),                QStringLiteral("Configuration"),
                            QStringLiteral("Lisp script"),               QStringLiteral("Mojo script"),
                            QStringLiteral("Scheme script"),             QStringLiteral("Verilog source"),
                            QStringLiteral("VHDL source")};
    EXPECT_EQ(namesOf(types), expected) << "the exported type without extensions (UUID) gives none";
    for (const auto &type : types) {
        EXPECT_EQ(type->appName(), QStringLiteral("CotEditor.app"));
        // Only the type from the document types can be opened; the exported declarations give
        // types whose open() is false.
        EXPECT_EQ(type->open(), type->getDescription() == QStringLiteral("Text document"));
        EXPECT_FALSE(type->getExtensions().isEmpty());
    }
    // The names were compared above, so an index in expected is also the index in types. One
    // extension lies outside ASCII and is given as UTF-8 bytes.
    const auto mojo = types.at(expected.indexOf(QStringLiteral("Mojo script")));
    EXPECT_EQ(mojo->getExtensions(), (QStringList{QStringLiteral("mojo"), QString::fromUtf8("\xF0\x9F\x94\xA5")}));
}

TEST_F(AppItemInfoTest, PhotoBoothDocumentType)
{
    PURGO_REQUIRE_SAMPLES();
    const QVariant info = readSample(QStringLiteral("osquery-test_info.PhotoBooth.Info.plist"));
    const QString app = folder(QStringLiteral("Photo Booth.app/Contents/Resources"));
    // The test compares only the path of the icon, so four bytes of text do for its content.
    test::writeFile(app + QStringLiteral("/PBLibraryIcon.icns"), "icns");
    const auto types = AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(
        platform::Bundle::atPath(path(QStringLiteral("Photo Booth.app"))), info);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0]->getDescription(), QStringLiteral("Photo Booth Library"));
    EXPECT_EQ(types[0]->getExtensions(), QStringList{QStringLiteral("Photo Booth")});
    EXPECT_EQ(types[0]->iconPath(), app + QStringLiteral("/PBLibraryIcon.icns"));
    EXPECT_TRUE(types[0]->open());
}

TEST_F(AppItemInfoTest, ExtensionsBelongToTheFirstDeclaration)
{
    const auto bundle = emptyBundle(QStringLiteral("Dup.app"));
    const auto doc = [](const QString &name, const QVariantList &extensions) {
        return QVariantMap{{QStringLiteral("CFBundleTypeName"), name}, {QStringLiteral("CFBundleTypeExtensions"), extensions}};
    };
    // First takes "dup" and "one"; Second is left with "two"; Third has nothing left and gives no
    // type. Blank stays, though without extensions, and the entry that is no dictionary is passed
    // over. The exported type states its extension as a plain string instead of a list.
    const QVariantMap info{
        {QStringLiteral("CFBundleDocumentTypes"),
         QVariantList{doc(QStringLiteral("First"), {QStringLiteral("dup"), QStringLiteral("one")}),
                      doc(QStringLiteral("Second"), {QStringLiteral("dup"), QStringLiteral("two")}),
                      doc(QStringLiteral("Third"), {QStringLiteral("dup")}),
                      doc(QStringLiteral("Blank"), {QString()}),
                      QStringLiteral("not a dictionary")}},
        {QStringLiteral("UTExportedTypeDeclarations"),
         QVariantList{QVariantMap{{QStringLiteral("UTTypeDescription"), QStringLiteral("Single")},
                                  {QStringLiteral("UTTypeTagSpecification"),
                                   QVariantMap{{QStringLiteral("public.filename-extension"), QStringLiteral("single")}}}}}}};
    const auto types = AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(bundle, info);
    EXPECT_EQ(namesOf(types), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Blank"),
                                           QStringLiteral("Single")}));
    EXPECT_EQ(types[1]->getExtensions(), QStringList{QStringLiteral("two")});
    EXPECT_TRUE(types[2]->getExtensions().isEmpty()) << "an empty extension is never stored";
    EXPECT_EQ(types[3]->getExtensions(), QStringList{QStringLiteral("single")});
    EXPECT_FALSE(types[3]->open());
    // Without a bundle, or with a property list that is no dictionary, the result is an empty
    // list.
    EXPECT_TRUE(AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(nullptr, info).isEmpty());
    EXPECT_TRUE(AppItemSupportedFileType::CreateListOfAllSupportedFileTypesForBundle(bundle, QVariant(QStringLiteral("x"))).isEmpty());
}

// The collector merges two bundles with the same identifier. The version, the display name and the
// icon path come from the second one, while the bundle name stays that of the first.
TEST_F(AppItemInfoTest, TwoCopiesOfAnApplication)
{
    // Version 1.2 in the home folder first, 2.0 in /Applications second.
    const QString home = bundle(QStringLiteral("Home/Editor.app"), QStringLiteral("com.acme.editor"));
    // The process number keeps test runs at the same time from sharing a bundle. It lies in the
    // Applications folder and not under path(), so the test removes it itself, before and after
    // use.
    QString system = platform::SystemRoot::resolve(QStringLiteral("/Applications")) + QStringLiteral("/EditorTwo-") +
                     QString::number(::getpid()) + QStringLiteral(".app");
    QDir(system).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/Contents")));
    ASSERT_TRUE(platform::PropertyList::writeFile(system + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.editor")},
                                                              {QStringLiteral("CFBundleName"), QStringLiteral("Editor Two")},
                                                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    const auto first = AppDependencyItem::make(bundleItem(home, 0));
    const auto second = AppDependencyItem::make(bundleItem(system, 0));
    AppItemInfoCollector collector;
    // A null item is accepted and leaves bHasPath false.
    collector.updateUsingAppDepItem(nullptr);
    EXPECT_FALSE(collector.bHasPath);
    collector.updateUsingAppDepItem(first);
    collector.updateUsingAppDepItem(second);
    EXPECT_TRUE(collector.bHasPath);
    EXPECT_EQ(collector.version, QStringLiteral("2.0"));
    // The display name comes from the file name without .app, not from CFBundleName, which is
    // "Editor Two" here.
    EXPECT_EQ(collector.sDisplayName, QStringLiteral("EditorTwo-") + QString::number(::getpid()));
    EXPECT_EQ(collector.pathToIcon(), second->getPath());
    EXPECT_EQ(collector.sBundleName, QStringLiteral("Editor")) << "the bundle name of the first copy";
    EXPECT_EQ(collector.mainBundleDepItem(), second) << "the copy in /Applications";
    EXPECT_EQ(collector.sRealBinaryName, QStringLiteral("Editor"));
    QDir(system).removeRecursively();
}

// CFBundleShortVersionString wins over CFBundleVersion, which is used only when it is text that is
// not blank. With neither there is no version at all, which differs from an empty one.
TEST_F(AppItemInfoTest, TheVersionShownFallsBackToTheBuild)
{
    struct Row
    {
        const char *what;
        QVariantMap versions;
        std::optional<QString> shown;
    };
    const Row rows[] = {
        {"both stated", {{"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "2031"}}, QStringLiteral("2.0")},
        {"only the build", {{"CFBundleVersion", "1.5"}}, QStringLiteral("1.5")},
        {"a blank build", {{"CFBundleVersion", " "}}, std::nullopt},
        {"a build that is no text", {{"CFBundleVersion", 15}}, std::nullopt},
        {"neither", {}, std::nullopt},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a bundle and an identifier of its own, and below a fresh collector, so no
        // row sees what an earlier one left.
        const QString app = folder(QStringLiteral("Only%1.app/Contents").arg(++n));
        QVariantMap info = row.versions;
        info.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.acme.only%1").arg(n));
        ASSERT_TRUE(platform::PropertyList::writeFile(app + QStringLiteral("/Info.plist"), info, platform::PropertyList::Format::Xml).ok());
        AppItemInfoCollector collector;
        collector.updateUsingAppDepItem(AppDependencyItem::make(bundleItem(path(QStringLiteral("Only%1.app").arg(n)), 0)));
        EXPECT_EQ(collector.version, row.shown);
    }
}

// The bands count in decimal units, and each limit belongs to the band above it: 99999 bytes is
// still below 100 KB, 100000 is already in the next band.
TEST_F(AppItemInfoTest, SizeBands)
{
    struct Row
    {
        std::uint64_t size;
        SizeCategory band;
    };
    const Row rows[] = {{0, SizeCategory::lessThan100KB},        {99999, SizeCategory::lessThan100KB},
                        {100000, SizeCategory::lessThan1MB},     {999999, SizeCategory::lessThan1MB},
                        {1000000, SizeCategory::from1mbTo10MB},  {10000000, SizeCategory::from10mbTo100MB},
                        {100000000, SizeCategory::from100mbTo1GB}, {999999999, SizeCategory::from100mbTo1GB},
                        {1000000000, SizeCategory::over1gb}};
    for (const Row &row : rows)
        EXPECT_EQ(sizeCategoryForSize(row.size), row.band) << row.size;
    // This entry was given no files, so by size it falls into the smallest band. The second
    // argument decides whether being newest goes before the size.
    const auto entry = SingleAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.acme.band")));
    entry->setIsNewest(true);
    EXPECT_EQ(sizeCategoryOfEntry(*entry, true), SizeCategory::newest);
    EXPECT_EQ(sizeCategoryOfEntry(*entry, false), SizeCategory::lessThan100KB);
    EXPECT_EQ(FileSizeManager::fileSizeGBMultiplier, 1000000000u);
}

} // namespace
} // namespace purgo
