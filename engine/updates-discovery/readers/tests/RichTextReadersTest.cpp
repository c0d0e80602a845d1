// The small readers of RTF and flattened RTFD that give release notes as plain text: what the
// converter keeps and leaves out, the code page, the bounds, and the flattened form's members.
#include "engine/updates-discovery/readers/RichTextReaders.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

TEST(RichTextReadersTest, RtfBecomesPlainText)
{
    struct Row
    {
        QByteArray rtf;
        QString text;
    };
    const QList<Row> rows = {
        {"{\\rtf1\\ansi Hello\\par World}", QStringLiteral("Hello\nWorld")},
        {"{\\rtf1 one\\line two\\tab three}", QStringLiteral("one\ntwo\tthree")},
        // Font, colour, picture and "\*" destinations are left out; source line breaks too.
        {"{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;}{\\colortbl;\\red0\\green0\\blue0;}{\\*\\expandedcolortbl;;}\n"
         "{\\pict\\pngblip 89504e47}\\f0\\b Bold\\b0\n text}",
         QStringLiteral("Bold text")},
        // Windows-1252 by default, and the code page the document names.
        {"{\\rtf1\\ansi\\ansicpg1252 Caf\\'e9 \\'93q\\'94}", QStringLiteral("Caf\u00E9 \u201Cq\u201D")},
        // "\u" with its fallback skipped, also under "\uc2" and for negative numbers.
        {"{\\rtf1 \\u8364?\\uc2\\u8226\\'95\\'95 x\\u-3913?}", QStringLiteral("\u20AC\u2022 x\uF0B7")},
        // Escaped braces and backslashes stay; a group's skip ends with the group.
        {"{\\rtf1 a\\{b\\}c\\\\d{\\*\\unknown hidden} e}", QStringLiteral("a{b}c\\d e")},
        {"{\\rtf1\\ansi{\\info{\\title T}}{{\\NeXTGraphic shot.png \\width20}\xac}Notes}", QStringLiteral("Notes")},
    };
    for (const Row &row : rows) {
        const auto text = RichText::plainTextFromRTF(row.rtf);
        ASSERT_TRUE(text.ok()) << row.rtf.constData();
        EXPECT_EQ(*text, row.text) << row.rtf.constData();
    }
}

TEST(RichTextReadersTest, RtfReadingIsBounded)
{
    EXPECT_FALSE(RichText::plainTextFromRTF("plain text").ok());
    EXPECT_FALSE(RichText::plainTextFromRTF(QByteArray()).ok());
    const QByteArray deep = "{\\rtf1 " + QByteArray(RichText::kMaxGroupDepth + 5, '{') + "x" + QByteArray(RichText::kMaxGroupDepth + 5, '}') + "}";
    EXPECT_FALSE(RichText::plainTextFromRTF(deep).ok());
    const QByteArray shallow = "{\\rtf1 " + QByteArray(50, '{') + "x" + QByteArray(50, '}') + "}";
    EXPECT_EQ(RichText::plainTextFromRTF(shallow).value(), QStringLiteral("x"));
    QByteArray huge = "{\\rtf1 ";
    huge.append(QByteArray(RichText::kMaxInputBytes, 'a'));
    EXPECT_FALSE(RichText::plainTextFromRTF(huge).ok());
    // Unclosed groups and a trailing backslash end the text without harm.
    EXPECT_EQ(RichText::plainTextFromRTF("{\\rtf1 open {group").value(), QStringLiteral("open group"));
    EXPECT_EQ(RichText::plainTextFromRTF("{\\rtf1 end\\").value(), QStringLiteral("end"));
    EXPECT_EQ(RichText::plainTextFromRTF("{\\rtf1 bad\\'zz hex}").value(), QStringLiteral("badzz hex"));
}

TEST(RichTextReadersTest, FlattenedRtfdGivesItsTextMember)
{
    const QByteArray rtf = "{\\rtf1 Release notes}";
    const QByteArray flattened = RichText::flattenedRTFD({{"shot.png", "\x89PNG\r\n"}, {"TXT.rtf", rtf}});
    EXPECT_EQ(RichText::rtfFromRTFD(flattened).value(), rtf);
    EXPECT_EQ(RichText::plainTextFromRTFD(flattened).value(), QStringLiteral("Release notes"));
    EXPECT_EQ(RichText::plainTextFromRTFD(rtf).value(), QStringLiteral("Release notes")) << "RTF is read directly";

    EXPECT_FALSE(RichText::rtfFromRTFD(RichText::flattenedRTFD({{"shot.png", "x"}})).ok()) << "no text member";
    EXPECT_FALSE(RichText::rtfFromRTFD("garbage").ok());
    // Lengths beyond the data, at every cut of a valid document.
    for (qsizetype cut = 0; cut < flattened.size(); ++cut)
        EXPECT_FALSE(RichText::rtfFromRTFD(flattened.left(cut)).ok()) << cut;
    QByteArray lying = flattened;
    lying[12] = '\xff'; // the member count
    lying[13] = '\xff';
    EXPECT_FALSE(RichText::rtfFromRTFD(lying).ok());
}

} // namespace
} // namespace purgo
