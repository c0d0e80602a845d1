/*
 * Checks two ways of ordering version texts. versionComponents and compareVersionStrings are
 * lenient and pick digits out of whatever they are given, while compareReleaseVersions understands
 * pre-release markers and returns no answer when a text cannot be read well enough. Both
 * comparisons share one sign rule: 1 when the second text is later, -1 when the first is, 0 when
 * they are equal, so swapping the arguments must flip the sign. Tables fix the single rules, and a
 * seeded generator then compares many spellings with the numbers they were made from.
 */
#include "foundation/base/VersionStrings.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

#include <tuple>

namespace purgo {
namespace {

TEST(VersionStringsTest, ComponentsKeepOnlyDecimalPiecesBeforeTheFirstSpace)
{
    struct Row
    {
        const char *text; // UTF-8
        QStringList expected;
    };
    // The text is cut at the first space and split at the dots, then each piece drops its
    // non-digits and vanishes if nothing is left. So "2.1-rc3" gives 2 and 13, and "build 5" gives
    // nothing. A tab does not cut, which turns "2\t3" into 23. The limit applies to the value, not
    // to the number of digits: 23 digits that amount to 9 are kept with their zeros, while
    // 9223372036854775808 is dropped as one above the largest signed 64-bit number.
    const Row rows[] = {
        {"2.1-rc3", {"2", "13"}},
        {"1.0 (45)", {"1", "0"}},
        {"rev2.1", {"2", "1"}},
        {"build 5", {}},
        {"", {}},
        {"1..2", {"1", "2"}},
        {"1.99999999999999999999", {"1"}},
        {"007.01", {"007", "01"}},
        {"9223372036854775807.9223372036854775808", {"9223372036854775807"}},
        {"00000000000000000000009.1", {"00000000000000000000009", "1"}},
        // Numeric characters of other scripts (Arabic-Indic three, a fraction, a Roman twelve, a
        // mathematical bold two outside the basic plane) make their whole piece unreadable.
        {"1.\u0663.2", {"1", "2"}},
        {"4\u00BD.1", {"1"}},
        {"\u216B.3", {"3"}},
        {"2.\U0001D7D0", {"2"}},
        {"\u0661\u0662.5", {"5"}},
        {"1.2\t3", {"1", "23"}},
        {"...", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(versionComponents(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(VersionStringsTest, ComparisonOrdersTheSecondTextAgainstTheFirst)
{
    struct Row
    {
        const char *first;
        const char *second;
        int expected;
    };
    // Components compare as numbers, so 2.10 is later than 2.9 and "01" equals "1". Missing
    // components count as zero, which makes "1.0.0" equal to "1.0" but "1.0.0.0.1" later. A text
    // without any component, such as "abc", comes before "1".
    const Row rows[] = {
        {"1.0", "1.0.1", 1},
        {"1.0.0", "1.0", 0},
        {"1.10", "1.9", -1},
        {"abc", "1", 1},
        {"", "", 0},
        {"2.0 beta", "2.0", 0},
        {"01", "1", 0},
        {"1.01", "1.1", 0},
        {"2.9", "2.10", 1},
        {"1.0", "1.0.0.0.1", 1},
        {"1.0.0.0.1", "1.0", -1},
        {"9223372036854775806", "9223372036854775807", 1},
        {"9223372036854775807", "9223372036854775808", -1}, // the second has no component left
        {"1.\u0663", "1", 0},
        {"1.2.3", "1.2.3 (456)", 0},
        {"10.0", "9.9.9", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        EXPECT_EQ(compareVersionStrings(QString::fromUtf8(row.first), QString::fromUtf8(row.second)), row.expected);
        // Runs each row the other way round too, so the table needs each pair only once.
        EXPECT_EQ(compareVersionStrings(QString::fromUtf8(row.second), QString::fromUtf8(row.first)), -row.expected)
            << "the comparison is antisymmetric";
    }
}

TEST(VersionStringsTest, ReleaseOrderPutsPreReleasesBelowTheirReleaseAndReadsOnlyWholeTexts)
{
    struct Row
    {
        const char *first;
        const char *second;
        // Empty when the two texts cannot be ordered, which is a different answer from 0, equal.
        std::optional<int> expected;
    };
    // Equal numbers are decided by the marker, in the order d, a, b, rc, release, and then by the
    // marker's number, so rc2 comes before rc10 whatever separator is used. A marker without a
    // number counts as 0: "1.0b" equals "1.0b0". Unreadable text after the numbers matters only
    // when the numbers tie: "1.0 (45)" is ordered against "1.1" but not against "1.0 (46)". If
    // that text is the same on both sides, as in the two esr rows, the result is 0.
    const Row rows[] = {
        {"1.5", "1.0b7", -1}, // digits alone would read 1.7
        {"1.0b7", "1.0", 1},
        {"1.0", "1.5", 1},
        {"1.4", "1.4-rc9", -1}, // digits alone would read 1.49
        {"1.4-rc9", "1.5", 1},
        {"1.4rc2", "1.4-rc10", 1},
        {"2.0a3", "2.0b1", 1},
        {"2.0d9", "2.0a1", 1},
        {"2.0.0-beta.2", "2.0.0-rc.1", 1},
        {"2.0.0-RC.1", "2.0.0", 1},
        {"2.0 Beta", "2.0 beta", std::nullopt},
        {"1.0b", "1.0b0", 0},
        {"1.0", "1.0.0", 0},
        {"007.01", "7.1", 0},
        {" 3.1 ", "3.1", 0},
        {"1.10", "1.9", -1},
        {"45", "46", 1},
        {"1.0 (45)", "1.0", std::nullopt},
        {"V2", "1", std::nullopt},
        {"1.2+build.5", "1.2", std::nullopt},
        {"1.0pre", "1.0", std::nullopt},
        {"1.0-", "1.0", std::nullopt},
        {"1..2", "1.2", std::nullopt},
        {"1.0b7x", "1.0", std::nullopt},
        // Digits alone would take the marker's number for one more component of the version.
        {"2.0", "2.0b1", -1},
        {"1.0.0-rc.1", "1.0.0", 1},
        // An annotation orders nothing beside equal numbers, but leaves the numbers deciding.
        {"128.5.0esr", "128.6.0esr", 1},
        {"128.5.0esr", "128.5.00esr", 0},
        {"128.5.0esr", "128.5.0", std::nullopt},
        {"1.0 (45)", "1.1", 1},
        {"1.0 (45)", "1.0 (46)", std::nullopt},
        {"1.0pre", "0.9", -1},
        {"1.0b7x", "1.5", 1},
        {"1.2+build.5", "1.2.1", 1},
        {"2.0 Beta", "2.0b1", std::nullopt},
        // A digit right after the numbers might be one of them, written another way.
        {"1..2", "1.1", std::nullopt},
        {"1.2-3", "1.2.4", std::nullopt},
        {"1.2 3", "1.1", std::nullopt},
        {"1.-2", "1.1", std::nullopt},
        {"1.0 \u0663", "1.1", std::nullopt},
        {"1.0&b=c", "2.0", 1},
        {"6.5.", "6.5", 0}, // a version and an empty build
        {"", "1", 1}, // no version stated is earlier than any
        {" ", "", 0},
        {"", "V2", std::nullopt},
        {"1.\u0663", "1.3", std::nullopt},
        {"1234567890123456789", "1", std::nullopt}, // more digits than a number may hold
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        const QString first = QString::fromUtf8(row.first);
        const QString second = QString::fromUtf8(row.second);
        EXPECT_EQ(compareReleaseVersions(first, second), row.expected);
        const std::optional<int> backward = compareReleaseVersions(second, first);
        // A pair without an order must have none in either direction; otherwise the sign flips and
        // 0 stays 0.
        EXPECT_EQ(backward, row.expected ? std::optional<int>(-*row.expected) : std::nullopt);
    }
}

TEST(VersionStringsTest, ReleaseOrderReadsOneLowerCaseVBeforeAVersionAndNothingElse)
{
    struct Row
    {
        const char *text;
        const char *sameAs; // the version it reads as, or nullptr when it does not read
    };
    // Spaces around the whole text are ignored, but one between the v and the number makes it
    // unreadable. The capital V is refused as well, and so is a second v.
    const Row rows[] = {
        {"v1.0.15", "1.0.15"},
        {"v2", "2"},
        {" v2.0.0-beta.2 ", "2.0.0-beta.2"},
        {"v128.5.0esr", "128.5.0esr"},
        {"V2.0", nullptr},
        {"V2.0.0", nullptr},
        {"v", nullptr},
        {"vv1", nullptr},
        {"v.1", nullptr},
        {"v 1.0", nullptr},
        {"ver1.0", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const QString text = QString::fromUtf8(row.text);
        if (row.sameAs) {
            EXPECT_EQ(compareReleaseVersions(text, QString::fromUtf8(row.sameAs)), 0);
            // The bounds are chosen to lie outside the readable rows: the highest starts with 128,
            // below 999, and the lowest is 1.0.15, above 0.1.
            EXPECT_EQ(compareReleaseVersions(text, QStringLiteral("999")), 1);
            EXPECT_EQ(compareReleaseVersions(QStringLiteral("0.1"), text), 1);
            EXPECT_EQ(compareReleaseVersions(QString(), text), 1);
        } else {
            EXPECT_EQ(compareReleaseVersions(text, QStringLiteral("1.0")), std::nullopt);
            // Empty text comes before a version that can be read, but it gets no order against one
            // that cannot.
            EXPECT_EQ(compareReleaseVersions(QString(), text), std::nullopt);
        }
    }
    // Asks whether the second argument is later than the first. Equal versions give false, even
    // when only one of them is written with a v.
    EXPECT_TRUE(isLaterRelease(QStringLiteral("1.0.14"), QStringLiteral("v1.0.15")));
    EXPECT_FALSE(isLaterRelease(QStringLiteral("v1.0.15"), QStringLiteral("1.0.15")));
}

TEST(VersionStringsTest, ReleaseOrderFollowsTheVersionsAsTheyWereMadeForManySeeds)
{
    // Versions made from numbers and a marker, written in the spellings a vendor may use; the
    // order must be the order of what they were made from, whichever spelling each took.
    struct Made
    {
        QList<int> numbers; // without trailing zeros
        // Below 4 the rank is also the index into the names table in spell: 0 for d, 1 for a, 2
        // for b, 3 for rc. The order of that table must therefore match the order of the releases.
        int rank = 4;       // 4: a release
        int markerNumber = 0;
    };
    // Writes a version in one of its equivalent spellings. Numbers 1 and 2 with rank 2 and marker
    // number 7 may come out as "1.2b7" or as "1.02.0-beta.7".
    const auto spell = [](QRandomGenerator &random, const Made &made) {
        QStringList parts;
        for (const int number : made.numbers)
            parts << QString(int(random.bounded(2)), QLatin1Char('0')) + QString::number(number);
        // Adds up to two zero components, which must not change the order.
        for (int pad = int(random.bounded(3)); pad > 0; --pad)
            parts << QStringLiteral("0");
        QString text = parts.join(QLatin1Char('.'));
        if (made.rank == 4)
            return text;
        static const QStringList names[] = {{QStringLiteral("d"), QStringLiteral("dev")},
                                            {QStringLiteral("a"), QStringLiteral("alpha")},
                                            {QStringLiteral("b"), QStringLiteral("beta")},
                                            {QStringLiteral("rc"), QStringLiteral("RC")}};
        static const QStringList separators{QString(), QStringLiteral("-"), QStringLiteral("_"), QStringLiteral(".")};
        text += separators.at(int(random.bounded(4))) + names[made.rank].at(int(random.bounded(2)));
        // A marker number of 0 may be left out, since a bare marker reads as 0. Any other number
        // has to be written, or the text would stand for a different version.
        if (made.markerNumber != 0 || random.bounded(2))
            text += separators.at(int(random.bounded(4))) + QString::number(made.markerNumber);
        return text;
    };
    // The expected answer, worked out from the made values without reading any text. The tuple
    // compares the numbers first, then the rank, then the marker number.
    const auto order = [](const Made &a, const Made &b) {
        const auto key = [](const Made &m) {
            QList<int> numbers = m.numbers;
            // Fills up with zeros to a common length, so that a missing component counts as zero.
            // Six is enough, as make creates at most four numbers.
            numbers.resize(6);
            return std::tuple(numbers, m.rank, m.markerNumber);
        };
        return key(a) == key(b) ? 0 : (key(b) > key(a) ? 1 : -1);
    };
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        const auto make = [&random] {
            Made made;
            // One to four numbers from 0 to 11. Going past 9 matters, because there comparing as
            // text and comparing as numbers give different results.
            for (int n = 1 + int(random.bounded(4)); n > 0; --n)
                made.numbers << int(random.bounded(12));
            // Keeps at least one number, so 0.0 becomes a single 0 and the spelled text is never
            // empty.
            while (made.numbers.size() > 1 && made.numbers.last() == 0)
                made.numbers.removeLast();
            if (random.bounded(2)) {
                made.rank = int(random.bounded(4));
                made.markerNumber = int(random.bounded(12));
            }
            return made;
        };
        const Made a = make();
        // Two independent versions would seldom be equal, so in about one round of four b repeats
        // a. It is still spelled separately, which tests equality across different spellings.
        const Made b = random.bounded(4) == 0 ? a : make();
        const QString first = spell(random, a);
        const QString second = spell(random, b);
        SCOPED_TRACE(QStringLiteral("seed %1: %2 / %3").arg(seed).arg(first, second).toStdString());
        EXPECT_EQ(compareReleaseVersions(first, second), order(a, b));
        EXPECT_EQ(compareReleaseVersions(second, first), -order(a, b));
        EXPECT_EQ(compareReleaseVersions(first, first), 0);
        // Text that follows one of them leaves only its numbers to order it, and orders nothing
        // beside equal numbers.
        QList<int> numbersA = a.numbers;
        QList<int> numbersB = b.numbers;
        numbersA.resize(6);
        numbersB.resize(6);
        // The markers are left out on purpose: "1.2rc3" comes before "1.2", but "1.2rc3 (1.2)" has
        // no order against it, because the trailing text leaves only the equal numbers 1.2 to go
        // by.
        const std::optional<int> byNumbers =
            numbersA == numbersB ? std::nullopt : std::optional<int>(numbersB > numbersA ? 1 : -1);
        EXPECT_EQ(compareReleaseVersions(first + QStringLiteral(" (") + second + QLatin1Char(')'), second), byNumbers);
    }
}

} // namespace
} // namespace purgo
