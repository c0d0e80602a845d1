/*
 * Checks which font FontsFactory picks when faces are missing, by giving it a catalogue that knows
 * only the listed names. Found faces carry their name as style name, so the tests can tell which
 * step of a fallback chain answered; otherwise the system family and its weight are compared. The
 * catalogue is process-wide, so the fixture removes it after each test.
 */
#include "toolkit/ui-kit/style/FontsFactory.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtGui/QFontDatabase>

using namespace purgo;
using FontName = FontsFactory::FontName;

namespace {

// Knows exactly the faces it was given; a found face carries its name as style name.
class NamedFaces final : public FontCatalog
{
public:
    explicit NamedFaces(QSet<QString> faces) : m_faces(std::move(faces)) {}
    QStringList availableFontFamilies() const override { return {}; }
    QList<Member> availableMembersOfFontFamily(const QString &) const override { return {}; }
    std::optional<QFont> fontWithName(const QString &name, double size) const override
    {
        // The match is exact and includes the style suffix: a set with only "Helvetica" has no
        // "Helvetica-Bold".
        if (!m_faces.contains(name))
            return std::nullopt;
        QFont font(QStringLiteral("Fake"));
        // The family is the same for all fake faces, so the style name is the only mark of which
        // one was found.
        font.setStyleName(name);
        font.setPointSizeF(size);
        return font;
    }

private:
    QSet<QString> m_faces;
};

// Holds the shared setup. Tests install a catalogue themselves, and TearDown restores the default
// even when a test stops early.
class FontsFactoryFixture : public ::testing::Test
{
protected:
    void TearDown() override { FontsFactory::setCatalog(nullptr); }
    static void install(QSet<QString> faces) { FontsFactory::setCatalog(std::make_shared<NamedFaces>(std::move(faces))); }
    // Asked from Qt at run time, because the system family differs between machines.
    static QString systemFamily() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }
};

} // namespace

TEST_F(FontsFactoryFixture, ChainsEndInTheSystemFont)
{
    struct Row
    {
        const char *name;
        QSet<QString> installed;
        FontName kind;
        QString face;          // expected face; empty: a system font
        QFont::Weight weight;  // of the system font
    };
    const QSet<QString> helvetica{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")};
    // The semibold kind shows the chain best: without its own face it takes Helvetica-Bold, and
    // without that the system font in Medium, not Bold. The two system kinds ignore the installed
    // faces from the start.
    const Row rows[] = {
        {"bold without Neue", helvetica, FontName::helveticaNeueBold, QStringLiteral("Helvetica-Bold"), QFont::Normal},
        {"bold without any", {}, FontName::helveticaNeueBold, QString(), QFont::Bold},
        {"semibold without Neue", helvetica, FontName::helveticaNeueMedium, QStringLiteral("Helvetica-Bold"), QFont::Normal},
        {"semibold without any", {}, FontName::helveticaNeueMedium, QString(), QFont::Medium},
        {"light falls to Neue", {QStringLiteral("HelveticaNeue")}, FontName::helveticaNeueLight, QStringLiteral("HelveticaNeue"), QFont::Normal},
        {"light falls to Helvetica", helvetica, FontName::helveticaNeueLight, QStringLiteral("Helvetica"), QFont::Normal},
        {"light falls to system", {}, FontName::helveticaNeueLight, QString(), QFont::Normal},
        {"lucida falls to Helvetica", helvetica, FontName::lucidaGrande, QStringLiteral("Helvetica"), QFont::Normal},
        {"preferred face", {QStringLiteral("LucidaGrande")}, FontName::lucidaGrande, QStringLiteral("LucidaGrande"), QFont::Normal},
        {"system medium", helvetica, FontName::systemMedium, QString(), QFont::Medium},
        {"system bold", helvetica, FontName::systemBold, QString(), QFont::Bold},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Replaces the previous row's catalogue, so no face carries over from one row to the next.
        install(row.installed);
        const QFont font = FontsFactory::fontWithName(row.kind, 13);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 13);
        if (row.face.isEmpty()) {
            EXPECT_EQ(font.family(), systemFamily());
            // The weight is compared only here, since the fake faces express theirs through the
            // name and leave the font's weight unset.
            EXPECT_EQ(font.weight(), row.weight);
        } else {
            EXPECT_EQ(font.styleName(), row.face);
        }
    }
}

TEST_F(FontsFactoryFixture, ShortcutsAndRawValues)
{
    install({QStringLiteral("HelveticaNeue"), QStringLiteral("HelveticaNeue-Bold"), QStringLiteral("HelveticaNeue-Medium")});
    EXPECT_EQ(FontsFactory::regularFontWithSize(12).styleName(), QStringLiteral("HelveticaNeue"));
    EXPECT_EQ(FontsFactory::semiBoldFontWithSize(12).styleName(), QStringLiteral("HelveticaNeue-Medium"));
    EXPECT_EQ(FontsFactory::boldFontWithSize(12).styleName(), QStringLiteral("HelveticaNeue-Bold"));
    // The raw value 4 stands for the bold face; the numbers are part of the interface, so
    // reordering the enum would break callers that pass them.
    EXPECT_EQ(FontsFactory::fontWithName(qint64(4), 12).styleName(), QStringLiteral("HelveticaNeue-Bold"));
    // An unknown raw value gives no name, yet asking for a font with one, as with 42 below, still
    // returns a usable system font.
    EXPECT_FALSE(FontsFactory::fontNameFromRawValue(10));
    EXPECT_EQ(FontsFactory::fontWithName(qint64(42), 12).family(), systemFamily());
}

TEST_F(FontsFactoryFixture, HelveticaNeueShortcutsPickTheirFaces)
{
    // All three faces are present, so no fallback can hide a shortcut that asks for the wrong one.
    install({QStringLiteral("HelveticaNeue"), QStringLiteral("HelveticaNeue-Light"), QStringLiteral("HelveticaNeue-Medium")});
    EXPECT_EQ(helveticaNeueOfSize(13).styleName(), QStringLiteral("HelveticaNeue"));
    EXPECT_EQ(helveticaNeueLightOfSize(13).styleName(), QStringLiteral("HelveticaNeue-Light"));
    EXPECT_EQ(helveticaNeueMediumOfSize(11).styleName(), QStringLiteral("HelveticaNeue-Medium"));
    EXPECT_DOUBLE_EQ(helveticaNeueMediumOfSize(11).pointSizeF(), 11.0);
}
