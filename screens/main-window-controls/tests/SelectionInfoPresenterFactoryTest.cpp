// The main window's selection summary: its look, its size text and the hand-over of the model.
#include "screens/main-window-controls/SelectionInfoPresenterFactory.h"
#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "foundation/utilities/StringExtensions.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// A selection with fixed answers. The test below only checks which presenter holds it, by pointer,
// so its numbers and labels are plain filler that satisfies the interface.
class FixedSelection final : public SelectionInfo
{
public:
    TQWeakObjects<SelectionInfoListener> &listeners() override { return m_listeners; }
    SelectionInfoMode mode() const override { return SelectionInfoMode::sizeAndCount; }
    qint64 selectedCount() const override { return 3; }
    QString countLabel() const override { return QStringLiteral("apps"); }
    std::optional<QString> stateLabel() const override { return QStringLiteral("selected"); }
    qint64 selectedSize() const override { return 2500000; }
    bool showsDashForZeroSize() const override { return false; }

private:
    TQWeakObjects<SelectionInfoListener> m_listeners;
};

TEST(SelectionInfoPresenterFactoryTest, LookAndLayoutValues)
{
    const TQSelectionInfoUIConfigurator c = SelectionInfoPresenterFactory::configurator();
    // The styles are dereferenced further down, so a missing one must end the test here.
    ASSERT_TRUE(c.valueStyle && c.metrixStyle && c.stateStyle);
    EXPECT_FALSE(c.alternativeValueStyle);
    EXPECT_EQ(c.borderWidth, 0);
    EXPECT_EQ(c.cornerRadius, 14);
    // Fill, stroke and border are checked by alpha alone: at 0 they are invisible, whatever their
    // other channels hold.
    EXPECT_EQ(c.fillColor.resolved().alpha(), 0);
    ASSERT_TRUE(c.strokeColors);
    // The size is asserted before first() is called, since first() on an empty list is not
    // allowed.
    ASSERT_EQ(c.strokeColors->size(), 1);
    EXPECT_EQ(c.strokeColors->first().resolved().alpha(), 0);
    EXPECT_EQ(c.borderColor.resolved().alpha(), 0);
    ASSERT_TRUE(c.separatorConfigurator);
    EXPECT_EQ(c.separatorConfigurator->leadingDistance, 3);
    EXPECT_EQ(c.separatorConfigurator->topDistance, 0);
    ASSERT_TRUE(c.separatorConfigurator->color);
    // Both sides are resolved at the time of the check, so they are compared as the concrete
    // colours of the same moment.
    EXPECT_EQ(c.separatorConfigurator->color->resolved(), color(FigmaColor::stroke_1).resolved());

    const TQSelectionInfoUILayoutConfigurator &l = c.layoutConfigurator;
    // The two arrays are matched by position, so a value added or moved here needs the same change
    // in expected. Index 4, for example, is rightContainerMinWidth and has to be 65; indexes 10
    // and 11 put the unit 7 to one side of the centre and the state 7 to the other.
    const double values[] = {l.distanceBetweenViews,        l.leftCounterMinWidth,          l.rightCounterMinWidth,
                             l.leftContainerMinWidth,       l.rightContainerMinWidth,       l.leftCounterTrailingDistance,
                             l.rightCounterTrailingDistance, l.leftContainerInfoDistance,    l.rightContainerInfoDistance,
                             l.valueCenterPosition,         l.metrixCenterPosition,         l.stateCenterPosition,
                             l.leftCounterLeading,          l.rightCounterLeading};
    const double expected[] = {-1, 0, 0, 0, 65, 1, 11, 5, 5, -1, -7, 7, 0, 8};
    // The loop runs over the length of values, so expected must have at least as many entries. The
    // index printed on failure tells which field is off.
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(values[i], expected[i]) << i;

    // Values large and centred, units and states small and left-aligned.
    const AttributedString value = c.valueStyle->attributedString(QStringLiteral("12"));
    const AttributedString unit = c.metrixStyle->attributedString(QStringLiteral("MB"));
    // Both strings need at least one run, because the fonts and the colour are read from the
    // first.
    ASSERT_FALSE(value.runs.isEmpty());
    ASSERT_FALSE(unit.runs.isEmpty());
    // The attributes are looked up by their key text. A key that is absent yields a default QFont
    // and no error, so a renamed key shows up only as a failed comparison below.
    const QFont valueFont = value.runs.first().attributes.value(QStringLiteral("font")).value<QFont>();
    const QFont unitFont = unit.runs.first().attributes.value(QStringLiteral("font")).value<QFont>();
    EXPECT_GT(valueFont.pointSizeF(), unitFont.pointSizeF());
    EXPECT_EQ(value.runs.first().attributes.value(QStringLiteral("foregroundColor")).value<QColor>(),
              color(FigmaColor::text_3).resolved());
}

TEST(SelectionInfoPresenterFactoryTest, SizeTextsPresentersAndHandOver)
{
    // A negative size is written as zero and not with a minus sign.
    EXPECT_EQ(SelectionInfoPresenterFactory::sizeText(-5), SelectionInfoPresenterFactory::sizeText(0));
    // One space, between the value and its unit. Only the spaces are counted, since this test does
    // not fix the locale and the digits may be written differently.
    EXPECT_EQ(SelectionInfoPresenterFactory::sizeText(2500000).count(QLatin1Char(' ')), 1);

    const auto first = SelectionInfoPresenterFactory::generateSelectionInfoPresenter();
    const auto second = SelectionInfoPresenterFactory::generateSelectionInfoPresenter();
    ASSERT_TRUE(first && second);
    // Each call makes a new presenter, so two screens do not share a selection.
    EXPECT_NE(first, second);
    ASSERT_TRUE(first->sizeConverter());
    // The converters come from different presenters, yet -1 and 0 must give the same text: both
    // follow the clamping checked above.
    EXPECT_EQ(first->sizeConverter()(-1), second->sizeConverter()(0));

    const auto selection = std::make_shared<FixedSelection>();
    showWithSelectionDisplayInfo(*first, selection);
    EXPECT_EQ(first->selectionInfo(), selection);
    // The hand-over touches only the presenter it is given; the other still has no model.
    EXPECT_EQ(second->selectionInfo(), nullptr);
}

TEST(SelectionInfoPresenterFactoryTest, TheFooterWritesASizeAsTheRowsAboveItDo)
{
    // A row shows its size in the file style; the footer under the list sums the selected rows.
    // With one row selected both must read alike, in every unit and at every rounding edge.
    const struct
    {
        // Units step by 1000, and the decimals grow with them: none for KB (4600 gives 5 KB), one
        // for MB (2'345'678 gives 2.3 MB), two for GB (2.35 GB). Zeros at the end are dropped, so
        // 1'500'000 is 1.5 MB but 1'000'000'000'000 is 1 TB. 999'499 still rounds down to 999 KB,
        // while 999'500 would round to 1000 KB and so becomes 1 MB.
        qint64 bytes;
        const char *row; // what the row shows (English locale)
    } sizes[] = {
        {1, "1 byte"},         {512, "512 bytes"},       {999, "999 bytes"},
        {1000, "1 KB"},       {4100, "4 KB"},        {4600, "5 KB"},           {999'499, "999 KB"},
        {999'500, "1 MB"},    {1'500'000, "1.5 MB"}, {2'345'678, "2.3 MB"},    {45'678'000, "45.7 MB"},
        {2'345'678'901, "2.35 GB"}, {1'000'000'000'000, "1 TB"},
    };
    // A default-constructed QLocale is a copy of the current default, kept so that it can be put
    // back at the end.
    const QLocale previous;
    // The decimal sign and the unit names depend on the default locale, so it is fixed before any
    // text is made.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto presenter = SelectionInfoPresenterFactory::generateSelectionInfoPresenter();
    ASSERT_TRUE(presenter && presenter->sizeConverter());
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.bytes);
        const QString row = StringFileSize::convertToStringFromFileSize(std::uint64_t(size.bytes));
        // The row text is checked against the table first, so a failure below points to the footer
        // and not to the shared expectation.
        EXPECT_EQ(row, QString::fromUtf8(size.row));
        // The footer gets its text in two parts, value and unit. Joined by one plain space they
        // must equal the row exactly, so another kind of space between number and unit would fail
        // too.
        const auto footer = TQSelectionInfoPresenterImpl::sizeTexts(presenter->sizeConverter(), size.bytes, false);
        EXPECT_EQ(footer.value + u' ' + footer.unit, row);
        EXPECT_FALSE(footer.unit.isEmpty()) << "the footer shows a value and its unit";
    }
    // Nothing selected: the footer's own short zero.
    const auto none = TQSelectionInfoPresenterImpl::sizeTexts(presenter->sizeConverter(), 0, false);
    // Trimmed because only the digit matters here; the value may carry padding.
    EXPECT_EQ(none.value.trimmed(), QStringLiteral("0"));
    EXPECT_EQ(none.unit, QStringLiteral("KB"));
    QLocale::setDefault(previous);
}

} // namespace
} // namespace purgo
