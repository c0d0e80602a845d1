/*
 * Checks how a divider turns items into section titles and lists those titles. The base class is
 * used directly to show the default behaviour, and a small subclass supplies keys and a reversed
 * order. Both work on the same three-title dictionary, whose default title is not one of its
 * entries.
 */
#include "foundation/utilities/BaseSectionsDivider.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

using namespace purgo;

namespace sections_divider_test {

using Titles = OrderedDictionaryWithDefaultValue<int, QString>;

Titles abc()
{
    // "Other" is given apart from the entries, so lookups can answer it while the enumeration
    // lists just A, B and C.
    return Titles({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")}},
                  Titles::Default::value(QStringLiteral("Other")));
}

QStringList titlesOf(const BaseSectionsDivider<int, QString> &divider)
{
    QStringList titles;
    divider.enumerateSectionTitles([&](const QString &title) { titles.append(title); });
    return titles;
}

// Items are texts; their key is their length; order reversed on demand.
class LengthDivider final : public BaseSectionsDivider<int, QString>
{
public:
    LengthDivider(Titles titles, bool reversed) : BaseSectionsDivider(std::move(titles)), m_reversed(reversed) {}
    // The length serves as the key without a range check: "ab" gives 2 and finds "B", while
    // "abcdef" gives 6, which has no entry and ends at "Other".
    std::optional<int> sectionKey(const QString &item) const override { return int(item.size()); }
    bool isReversed() const override { return m_reversed; }

private:
    bool m_reversed;
};

TEST(BaseSectionsDividerTest, TheBasePutsEveryItemInTheDefaultSection)
{
    const BaseSectionsDivider<int, QString> divider(abc());
    EXPECT_EQ(divider.sectionTitleFor(QStringLiteral("x")), QStringLiteral("Other"));
    EXPECT_EQ(divider.sectionTitle(std::nullopt), QStringLiteral("Other"));
    EXPECT_EQ(divider.sectionTitle(2), QStringLiteral("B"));
    // An unknown key is treated like no key at all.
    EXPECT_EQ(divider.sectionTitle(9), QStringLiteral("Other"));
    EXPECT_EQ(titlesOf(divider), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // With no entries there is no last title to use, so the fallback "-" answers instead.
    const BaseSectionsDivider<int, QString> empty(Titles({}, Titles::Default::useLast(QStringLiteral("-"))));
    EXPECT_TRUE(titlesOf(empty).isEmpty());
    EXPECT_EQ(empty.sectionTitleFor(QStringLiteral("x")), QStringLiteral("-"));
}

TEST(BaseSectionsDividerTest, SubclassesChooseKeysAndOrder)
{
    const LengthDivider forward(abc(), false);
    const LengthDivider reversed(abc(), true);
    EXPECT_EQ(forward.sectionTitleFor(QStringLiteral("ab")), QStringLiteral("B"));
    EXPECT_EQ(forward.sectionTitleFor(QStringLiteral("abcdef")), QStringLiteral("Other"));
    EXPECT_EQ(titlesOf(reversed), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(titlesOf(forward), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

} // namespace sections_divider_test
