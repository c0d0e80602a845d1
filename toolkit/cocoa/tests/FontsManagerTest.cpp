/*
 * Tests run a font manager against an in-memory catalog, so the results do not depend on the fonts
 * installed on the machine. The manager reads families and members into an index keyed by family,
 * weight and slant, and a request is answered from that index, then from fallback keys, then from
 * the system font. The fake catalog stamps the chosen face's PostScript name into the returned
 * font's style name, which is how the tests tell one face from another. Most tests build their own
 * manager; the last one goes through the shared manager and has to put its state back.
 */
#include "toolkit/cocoa/FontsManager.h"

#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

using namespace purgo;

namespace {

// Installed fonts as a table: family → members; fontWithName knows every listed name.
class FakeCatalog final : public FontCatalog
{
public:
    // QHash gives keys() no fixed order, so no expectation may depend on which family is read
    // first.
    QHash<QString, QList<Member>> families;
    // Counts index loads; mutable because the query that raises it is const.
    mutable int familyQueries = 0;

    QStringList availableFontFamilies() const override
    {
        ++familyQueries;
        return families.keys();
    }
    QList<Member> availableMembersOfFontFamily(const QString &family) const override
    {
        return families.value(family);
    }
    std::optional<QFont> fontWithName(const QString &name, double size) const override
    {
        // Searches each family, not just the indexed ones, so Helvetica can be found here. A test
        // that gets the system font for it therefore shows the index at work, not a failed lookup.
        for (const auto &members : families) {
            for (const auto &m : members) {
                if (m.postScriptName == name) {
                    QFont font(QStringLiteral("Fake"));
                    font.setStyleName(name); // lets a test see which face was chosen
                    font.setPointSizeF(size);
                    return font;
                }
            }
        }
        return std::nullopt;
    }
};

// Six SF Pro Text faces, of which four can be indexed: "Thin" and the unspaced "HeavyItalic" are
// no known style names. The last value of a member marks the slant: it is 1 on the italic faces
// and 0 on the others.
std::shared_ptr<FakeCatalog> designFonts()
{
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->families.insert(QStringLiteral("SF Pro Text"),
                             {{QStringLiteral("SFProText-Regular"), QStringLiteral("Regular"), 0},
                              {QStringLiteral("SFProText-Bold"), QStringLiteral("Bold"), 0},
                              {QStringLiteral("SFProText-BoldItalic"), QStringLiteral("Bold Italic"), 1},
                              {QStringLiteral("SFProText-Semibold"), QStringLiteral("Semibold"), 0},
                              {QStringLiteral("SFProText-Thin"), QStringLiteral("Thin"), 0},
                              {QStringLiteral("SFProText-HeavyItalic"), QStringLiteral("HeavyItalic"), 1}});
    catalog->families.insert(QStringLiteral("Monaco"), {{QStringLiteral("Monaco"), QStringLiteral("Regular"), 0}});
    catalog->families.insert(QStringLiteral("Helvetica"), {{QStringLiteral("Helvetica"), QStringLiteral("Regular"), 0}});
    return catalog;
}

QFont::Weight weightOf(const QFont &font)
{
    return font.weight();
}

} // namespace

TEST(FontsManager, DesignWeightsMapToSystemAndQtWeights)
{
    struct Row
    {
        FigmaFontWeight weight;
        double system;
        QFont::Weight qt;
        bool italic;
    };
    const Row rows[] = {
        {FigmaFontWeight::medium, SystemFontWeight::Medium, QFont::Medium, false},
        {FigmaFontWeight::bold, SystemFontWeight::Bold, QFont::Bold, false},
        {FigmaFontWeight::regular, SystemFontWeight::Regular, QFont::Normal, false},
        {FigmaFontWeight::light, SystemFontWeight::Light, QFont::Light, false},
        {FigmaFontWeight::semibold, SystemFontWeight::Semibold, QFont::DemiBold, false},
        {FigmaFontWeight::heavy, SystemFontWeight::Heavy, QFont::ExtraBold, false},
        {FigmaFontWeight::mediumItalic, SystemFontWeight::Medium, QFont::Medium, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.weight));
        EXPECT_DOUBLE_EQ(systemWeight(row.weight), row.system);
        // Feeds the table's own value, not the result of systemWeight, so a wrong first step does
        // not disturb the check of the second.
        EXPECT_EQ(SystemFontWeight::toQtWeight(row.system), row.qt);
        EXPECT_EQ(isItalic(row.weight), row.italic);
    }
    // The two ends of the scale, which no row above reaches. Heavy maps to ExtraBold, which leaves
    // Black for the heaviest weight.
    EXPECT_EQ(SystemFontWeight::toQtWeight(SystemFontWeight::UltraLight), QFont::Thin);
    EXPECT_EQ(SystemFontWeight::toQtWeight(SystemFontWeight::Black), QFont::Black);
}

TEST(FontsManager, StyleNamesGiveWeights)
{
    EXPECT_EQ(TQFontsManager::weightForStyleName(QStringLiteral("Bold")), SystemFontWeight::Bold);
    // The slant word does not change the weight; it has to be a separate word, as the "BoldItalic"
    // case below shows.
    EXPECT_EQ(TQFontsManager::weightForStyleName(QStringLiteral("Bold Italic")), SystemFontWeight::Bold);
    EXPECT_EQ(TQFontsManager::weightForStyleName(QStringLiteral("Semibold")), SystemFontWeight::Semibold);
    EXPECT_FALSE(TQFontsManager::weightForStyleName(QStringLiteral("BoldItalic")));
    EXPECT_FALSE(TQFontsManager::weightForStyleName(QStringLiteral("Thin")));
    // A slant alone names no weight, and it is not read as Regular.
    EXPECT_FALSE(TQFontsManager::weightForStyleName(QStringLiteral("Italic")));
}

TEST(FontsManager, IndexHoldsOnlyTheDesignFamiliesAndKnownStyles)
{
    TQFontsManager manager(designFonts());
    manager.loadAvailableFonts();
    const auto &dict = manager.dict();
    // value() gives an empty string for a missing key, so an absent face fails the comparison like
    // a wrong one.
    EXPECT_EQ(dict.value({QStringLiteral("SF Pro Text"), SystemFontWeight::Bold, true}), QStringLiteral("SFProText-BoldItalic"));
    EXPECT_EQ(dict.value({QStringLiteral("SF Pro Text"), SystemFontWeight::Semibold, false}), QStringLiteral("SFProText-Semibold"));
    EXPECT_EQ(dict.size(), 5); // 4 SF Pro Text faces + Monaco; no Thin, no HeavyItalic, no Helvetica
}

TEST(FontsManager, ResolutionPrefersTheNamedFaceUnlessForced)
{
    TQFontsManager manager(designFonts());
    // loadAvailableFonts was not called: the first request has to fill the index itself.
    auto bold = manager.font(QStringLiteral("SF Pro Text"), false, false, SystemFontWeight::Bold, 16);
    EXPECT_FALSE(bold.usesSystemFont);
    EXPECT_EQ(bold.font.styleName(), QStringLiteral("SFProText-Bold"));
    EXPECT_DOUBLE_EQ(bold.font.pointSizeF(), 16);

    auto helvetica = manager.font(QStringLiteral("Helvetica"), false, false, SystemFontWeight::Regular, 13);
    EXPECT_TRUE(helvetica.usesSystemFont); // never indexed

    // Monaco has no Bold face. The request falls back to the Regular key and so keeps the family,
    // at the cost of the weight.
    auto monacoBold = manager.font(QStringLiteral("Monaco"), false, false, SystemFontWeight::Bold, 12);
    EXPECT_FALSE(monacoBold.usesSystemFont);
    EXPECT_EQ(monacoBold.font.styleName(), QStringLiteral("Monaco"));

    // The catalog has no Medium face in either slant, so dropping the italic would not help. The
    // system font then takes over the slant and weight that were asked for.
    auto mediumItalic = manager.font(QStringLiteral("SF Pro Text"), true, false, SystemFontWeight::Medium, 13);
    EXPECT_TRUE(mediumItalic.usesSystemFont);
    EXPECT_TRUE(mediumItalic.font.italic());
    EXPECT_EQ(weightOf(mediumItalic.font), QFont::Medium);

    manager.setForceSystem(true);
    // Semibold is in the index, so without the forcing this request would return the named face.
    auto forced = manager.font(QStringLiteral("SF Pro Text"), false, false, SystemFontWeight::Semibold, 14);
    EXPECT_TRUE(forced.usesSystemFont);
    // The system family differs between platforms, so it is asked for at run time instead of being
    // written out.
    EXPECT_EQ(forced.font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(weightOf(forced.font), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(forced.font.pointSizeF(), 14);
    // Even when forced, the family name counts: a monospaced family gets the fixed system font,
    // not the general one.
    auto mono = manager.font(QStringLiteral("SF Mono"), false, false, SystemFontWeight::Regular, 12);
    EXPECT_EQ(mono.font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

TEST(FontsManager, WithoutDesignFamiliesTheIndexStaysEmptyAndIsAskedAgain)
{
    auto catalog = std::make_shared<FakeCatalog>();
    // The catalog is not empty; it merely lacks the families that are indexed.
    catalog->families.insert(QStringLiteral("DejaVu Sans"), {{QStringLiteral("DejaVuSans"), QStringLiteral("Regular"), 0}});
    TQFontsManager manager(catalog);
    (void)manager.font(QStringLiteral("SF Pro Text"), false, false, 0.0, 12);
    (void)manager.font(QStringLiteral("SF Pro Text"), false, false, 0.0, 12);
    EXPECT_TRUE(manager.dict().isEmpty());
    // An empty index counts as not loaded, so each of the two requests asks the catalog again: 2
    // requests, 2 queries.
    EXPECT_EQ(catalog->familyQueries, 2);
}

TEST(FontsManager, KeysAndFallbacks)
{
    // 0.0 and -0.0 compare equal but differ in their bits. Keys that are equal must hash alike, or
    // a QHash lookup with the other zero would miss the entry.
    const FontBaseData a{QStringLiteral("SF Pro"), 0.0, false};
    const FontBaseData b{QStringLiteral("SF Pro"), -0.0, false};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Monaco drops to Regular, and Regular has no further fallback, which ends the chain.
    EXPECT_EQ((FontBaseData{QStringLiteral("Monaco"), SystemFontWeight::Bold, false}).fallback(),
              (FontBaseData{QStringLiteral("Monaco"), SystemFontWeight::Regular, false}));
    EXPECT_FALSE((FontBaseData{QStringLiteral("Monaco"), SystemFontWeight::Regular, false}).fallback());
    // Here the fallback gives up the italic and keeps the weight, the opposite choice from
    // Monaco's.
    EXPECT_EQ((FontBaseData{QStringLiteral("SF Pro Rounded"), SystemFontWeight::Bold, true}).fallback(),
              (FontBaseData{QStringLiteral("SF Pro Rounded"), SystemFontWeight::Bold, false}));
    EXPECT_FALSE((FontBaseData{QStringLiteral("SF Pro Rounded"), SystemFontWeight::Bold, false}).fallback());
}

TEST(FontsManager, TextStyleDataThroughTheSharedManager)
{
    // The catalog and the force flag are shared by the whole process, so both are set here rather
    // than taken as some earlier test left them.
    TQFontsManager::setSharedCatalog(designFonts());
    TQFontsManager_ObjC::setForceSystem(false);
    // Roboto is not in the catalog, so an equal style name means that the request was led to the
    // SF Pro Text face.
    const TextStyleData roboto{QStringLiteral("Roboto"), FigmaFontWeight::regular, 13, {}, 0, {}, {}};
    const TextStyleData sfText{QStringLiteral("SF Pro Text"), FigmaFontWeight::regular, 13, {}, 0, {}, {}};
    EXPECT_EQ(roboto.makeFont().font.styleName(), sfText.makeFont().font.styleName());
    // Without this check two system fonts with the same style name would also satisfy the
    // comparison above.
    EXPECT_FALSE(roboto.makeFont().usesSystemFont);

    TQFontsManager_ObjC::setForceSystem(true);
    EXPECT_TRUE(TQFontsManager_ObjC::forceSystem());
    // The same object as before gives another font, so makeFont reads the flag on each call.
    EXPECT_TRUE(sfText.makeFont().usesSystemFont);
    const TextStyleData italic{QStringLiteral("SF Pro Text"), FigmaFontWeight::mediumItalic, 12, {}, 0, {}, {}};
    EXPECT_TRUE(italic.makeMonospacedFont().italic());
    EXPECT_EQ(italic.makeMonospacedFont().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // Puts the shared state back; otherwise later tests would resolve fonts from this fake
    // catalog.
    TQFontsManager_ObjC::setForceSystem(false);
    TQFontsManager::setSharedCatalog(nullptr);

    EXPECT_EQ(TextStyleData::boilerplateText().size(), 151);
    EXPECT_EQ(TextStyleData::boilerplateText(TextStyleData::TextCase::upper).left(11), QStringLiteral("LOREM IPSUM"));
    // Title case is what the call without an argument returns.
    EXPECT_EQ(TextStyleData::boilerplateText(TextStyleData::TextCase::title), TextStyleData::boilerplateText());
}
