/*
 * Checks the calibration at each level: the bisection, a single pass, both passes together and the
 * real text measurement. Apart from the last test, a linear width function stands in for text
 * layout, so the expected corrections can be worked out by hand as (1000 − target) / 20. A fake
 * font catalogue decides whether the named face is found, which the named-face pass depends on.
 */
#include "toolkit/cocoa/figma-styles/BoilerplateCalibration.h"
#include "toolkit/cocoa/figma-styles/tests/FigmaStylesTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QTextStream>

#include <cmath>

using namespace purgo;
using namespace purgo::TQFigmaStyles;
using namespace purgo::test;

namespace {

// The sentence narrows by 20 points per point of correction: 1000 points wide at 0.
double linearWidth(const FigmaTextStyle &, float correction)
{
    return 1000.0 - 20.0 * double(correction);
}

// `target` is the width the bisection must hit; the two table values are what the system pass and
// the named-face pass compare their result with.
std::shared_ptr<TestTextStyle> style(const QString &name, double target, float systemTable, float faceTable)
{
    auto s = std::make_shared<TestTextStyle>(QStringLiteral("SF Pro Text"), 13, 0.0f, std::nullopt, name);
    s->data.boilerplateWidth = target;
    s->systemCorrection = systemTable;
    s->faceCorrection = faceTable;
    return s;
}

// Installed fonts with the regular face of "SF Pro Text" (or nothing).
class FaceCatalog final : public FontCatalog
{
public:
    // Controls the family list alone; the other two methods answer the same either way. An empty
    // list is enough to make a style fall back to the system font.
    bool installed = true;
    QStringList availableFontFamilies() const override
    {
        return installed ? QStringList{QStringLiteral("SF Pro Text")} : QStringList{};
    }
    QList<Member> availableMembersOfFontFamily(const QString &) const override
    {
        return {{QStringLiteral("SFProText-Regular"), QStringLiteral("Regular"), 0}};
    }
    // Answers for whatever name is asked, at the size asked, so the face lookup succeeds without
    // the font being on the machine.
    std::optional<QFont> fontWithName(const QString &, double size) const override
    {
        QFont font(QStringLiteral("Fake"));
        font.setPointSizeF(size);
        return font;
    }
};

struct ScopedCatalog
{
    explicit ScopedCatalog(std::shared_ptr<FontCatalog> catalog) { TQFontsManager::setSharedCatalog(std::move(catalog)); }
    // Hands over null, not the catalogue that was set before, so scopes should follow one another
    // and not nest.
    ~ScopedCatalog() { TQFontsManager::setSharedCatalog(nullptr); }
};

} // namespace

TEST(KernCalibration, BisectionFindsReachableTargetsAndStopsAtTheBounds)
{
    struct Row
    {
        const char *name;
        double target;
        double expected;
        double tolerance;
    };
    // The expected values solve 1000 − 20c = target, such as 1031 giving −1.55. At 2000 each
    // midpoint is too narrow, so the lower bound never moves and −5 comes back exactly; at 100 the
    // lower bound climbs to within 0.000001 of 5.
    const Row rows[] = {
        {"inside the interval", 980, 1.0, 1e-6},
        {"a negative correction", 1031, -1.55, 1e-6},
        {"exactly the lower bound", 1100, -5.0, 0},
        {"wider than any correction gives", 2000, -5.0, 0},
        {"narrower than any correction gives", 100, 5.0, 1e-6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto s = style(QStringLiteral("s"), row.target, 0, 0);
        int measurements = 0;
        const float found = FigmaTextStyleBoilerplateString::calibrate(*s, [&](const FigmaTextStyle &t, float c) {
            ++measurements;
            return linearWidth(t, c);
        });
        EXPECT_NEAR(found, row.expected, row.tolerance + 1e-6);
        // The longest search takes one measurement for the lower bound and two for each of 24
        // halvings, 49 in all. The row that sits on the lower bound needs just one.
        EXPECT_LT(measurements, 60) << "bisection, not a scan";
    }
}

TEST(KernCalibration, PassesPrintTheirTableOnlyWhenAValueMoved)
{
    ForcedSystemFonts forced;
    // Measured corrections: 1.0 and 2.0.
    const auto first = style(QStringLiteral("title_1"), 980, 1.0f, 1.0f);
    // The table value 2.0005 is 0.0005 away from the measured 2.0, inside the threshold of 0.001,
    // so it must not count as moved.
    const auto second = style(QStringLiteral("footnote_2"), 960, 2.0005f, 2.0f);
    FigmaTextStyleBoilerplateString::Styles styles{first, second};

    EXPECT_TRUE(FigmaTextStyleBoilerplateString::runPass(styles, true, linearWidth).isEmpty())
        << "every value within 0.001 of its table";
    EXPECT_TRUE(FigmaTextStyleBoilerplateString::runPass({}, true, linearWidth).isEmpty());

    // Now 0.5 away from the measured value. The line for `title_1` is expected too, although its
    // value still matches: one moved style prints the whole table.
    second->systemCorrection = 2.5f;
    EXPECT_EQ(FigmaTextStyleBoilerplateString::runPass(styles, true, linearWidth),
              (QStringList{QStringLiteral("case .title_1: return 1.0000"),
                           QStringLiteral("case .footnote_2: return 2.0000")}));
    // A single pass leaves the switch at its own setting; putting it back is left to `generate`.
    EXPECT_TRUE(TQFontsManager::shared().forceSystem());

    // The named-face pass: a moved value counts only where the named face is installed.
    second->faceCorrection = -3.0f;
    {
        // The face value −3.0 is 5 away from the measured 2.0, yet nothing is printed, because the
        // style resolves to the system font in this pass.
        auto catalog = std::make_shared<FaceCatalog>();
        catalog->installed = false;
        ScopedCatalog scoped(catalog);
        EXPECT_TRUE(FigmaTextStyleBoilerplateString::runPass(styles, false, linearWidth).isEmpty());
        EXPECT_FALSE(TQFontsManager::shared().forceSystem());
    }
    {
        // With the face found, the same difference counts, and both styles are printed even though
        // only the second one moved.
        ScopedCatalog scoped(std::make_shared<FaceCatalog>());
        EXPECT_EQ(FigmaTextStyleBoilerplateString::runPass(styles, false, linearWidth).size(), 2);
    }
}

TEST(KernCalibration, GeneratePrintsBothPassesAndRestoresTheSwitch)
{
    ScopedCatalog scoped(std::make_shared<FaceCatalog>());
    TQFontsManager::shared().setForceSystem(false);
    const auto moved = style(QStringLiteral("title_1"), 959.054, 0.0f, 0.0f); // measures 2.0473
    QString printed;
    QTextStream out(&printed);
    FigmaTextStyleBoilerplateString::generate({moved}, out, linearWidth);
    // The line appears twice because both tables hold 0 and the linear width ignores the font, so
    // the two passes measure the same correction.
    EXPECT_EQ(printed, QStringLiteral("case .title_1: return 2.0473\ncase .title_1: return 2.0473\n"));
    EXPECT_FALSE(TQFontsManager::shared().forceSystem());
}

TEST(KernCalibration, MeasuresTheBoilerplateSentenceNarrowerForLargerCorrections)
{
    ForcedSystemFonts forced;
    // The target width of 0 plays no part here, as `measureWidth` does not read it.
    const auto s = style(QStringLiteral("s"), 0, 0, 0);
    const double wide = FigmaTextStyleBoilerplateString::measureWidth(*s, -1.0f);
    const double plain = FigmaTextStyleBoilerplateString::measureWidth(*s, 0.0f);
    const double narrow = FigmaTextStyleBoilerplateString::measureWidth(*s, 1.0f);
    EXPECT_GT(plain, 100);
    EXPECT_GT(wide, plain);
    EXPECT_LT(narrow, plain);
    // One point of correction per character of the sentence, give or take rounding.
    const double characters = TextStyleData::boilerplateText().size();
    // A correction of −1 adds one point of kern per character compared with 0. A tracking
    // correction of the system font would be the same in both measurements and drops out of the
    // difference.
    EXPECT_NEAR(wide - plain, characters, characters * 0.1);
}
