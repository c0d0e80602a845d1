// The shipped type table: tags of each class to preferred identifiers (letter case ignored,
// unknown tags give nothing), declarations and descriptions, and registered declarations that
// come before the shipped ones.
#include "platform/UniformTypes.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo::platform {
namespace {

class UniformTypesTest : public ::testing::Test
{
protected:
    void TearDown() override { UniformTypes::resetRegistrations(); }
};

TEST_F(UniformTypesTest, TagsGivePreferredIdentifiers)
{
    // A null identifier marks a tag that must give no type.
    struct Row { TypeTagClass tagClass; const char *tag; const char *identifier; };
    // Extensions and MIME types match in any letter case ("HTM", "Text/HTML"), but an OSType must
    // match exactly: "TEXT" is found and "text" is not. Tags also stay within their class, so the
    // extension "pdf" means nothing as a MIME type.
    const Row rows[] = {
        {TypeTagClass::FilenameExtension, "txt", "public.plain-text"},
        {TypeTagClass::FilenameExtension, "HTM", "public.html"},
        {TypeTagClass::FilenameExtension, "jpeg", "public.jpeg"},
        {TypeTagClass::MIMEType, "application/pdf", "com.adobe.pdf"},
        {TypeTagClass::MIMEType, "Text/HTML", "public.html"},
        {TypeTagClass::OSType, "TEXT", "public.plain-text"},
        {TypeTagClass::OSType, "text", nullptr},
        {TypeTagClass::OSType, "????", nullptr},
        {TypeTagClass::FilenameExtension, "no-such-extension", nullptr},
        {TypeTagClass::FilenameExtension, "", nullptr},
        {TypeTagClass::MIMEType, "pdf", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tag);
        const auto identifier = UniformTypes::preferredIdentifierForTag(row.tagClass, QString::fromLatin1(row.tag));
        // The two cases are kept apart because fromLatin1 of a null pointer gives a null string,
        // and an optional holding one is not equal to nullopt.
        if (row.identifier) {
            EXPECT_EQ(identifier, QString::fromLatin1(row.identifier));
        } else {
            EXPECT_EQ(identifier, std::nullopt);
        }
    }
}

TEST_F(UniformTypesTest, DeclarationsAndDescriptions)
{
    // Identifiers are found in any letter case as well.
    const auto html = UniformTypes::declaration(QStringLiteral("PUBLIC.HTML"));
    ASSERT_TRUE(html.has_value());
    const QVariantMap tags = html->value(UniformTypes::TagSpecificationKey).toMap();
    EXPECT_EQ(tags.value(UniformTypes::FilenameExtensionTag).toStringList(),
              QStringList({QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("shtml")}));
    EXPECT_EQ(UniformTypes::description(QStringLiteral("com.adobe.pdf")), QStringLiteral("PDF document"));
    EXPECT_EQ(UniformTypes::description(QStringLiteral("com.example.unknown")), std::nullopt);
    EXPECT_EQ(UniformTypes::declaration(QStringLiteral("com.example.unknown")), std::nullopt);

    // The extension is given as a list and the MIME type as a single string; the lookups below
    // must find both. There is no description, which must come back as nullopt and not as an empty
    // string.
    UniformTypes::registerDeclaration({{UniformTypes::IdentifierKey, QStringLiteral("com.example.doc")},
                                       {UniformTypes::TagSpecificationKey,
                                        QVariantMap{{UniformTypes::FilenameExtensionTag, QStringList{QStringLiteral("exd")}},
                                                    {UniformTypes::MIMETypeTag, QStringLiteral("application/x-exd")}}}});
    // Reuses a shipped identifier, so its description has to win over "HTML document" until the
    // registrations are reset.
    UniformTypes::registerDeclaration({{UniformTypes::IdentifierKey, QStringLiteral("public.html")},
                                       {UniformTypes::DescriptionKey, QStringLiteral("Our page")}});
    EXPECT_EQ(UniformTypes::preferredIdentifierForTag(TypeTagClass::FilenameExtension, QStringLiteral("exd")),
              QStringLiteral("com.example.doc"));
    EXPECT_EQ(UniformTypes::preferredIdentifierForTag(TypeTagClass::MIMEType, QStringLiteral("application/x-exd")),
              QStringLiteral("com.example.doc"));
    EXPECT_EQ(UniformTypes::description(QStringLiteral("com.example.doc")), std::nullopt);
    EXPECT_EQ(UniformTypes::description(QStringLiteral("public.html")), QStringLiteral("Our page"));
    EXPECT_EQ(UniformTypes::declaration(QStringLiteral("com.example.doc"))->value(UniformTypes::TagSpecificationKey)
                  .toMap().value(UniformTypes::MIMETypeTag).typeId(),
              QMetaType::QString) << "a registered tag table keeps its shape";
    // Called here, ahead of TearDown, to show that the shipped entry was only covered and not
    // changed.
    UniformTypes::resetRegistrations();
    EXPECT_EQ(UniformTypes::description(QStringLiteral("public.html")), QStringLiteral("HTML document"));
}

} // namespace
} // namespace purgo::platform
