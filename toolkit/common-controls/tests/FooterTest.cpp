// The selection footer: the effective-mode matrix, the size split, the count styles, the
// listener moves, the mode-driven placement, the stroke layers and the footer texts. Grabs of
// the three modes go to <build>/artefacts/footer-<mode>.png.

#include "toolkit/common-controls/CommonControlsBundle.h"
#include "toolkit/common-controls/FilesSizeViewControllerLocalizable.h"
#include "toolkit/common-controls/FooterCounter.h"
#include "toolkit/common-controls/SelectionInfoFooter.h"

#include "toolkit/common-controls/TextField.h"
#include "platform/animation/Layer.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace purgo {
namespace {

// A selection whose answers are plain fields. A test writes the fields it needs and then calls
// change(); writing alone tells the listeners nothing, so several fields can change under a single
// notice.
class FakeSelection final : public SelectionInfo
{
public:
    TQWeakObjects<SelectionInfoListener> &listeners() override { return m_listeners; }
    SelectionInfoMode mode() const override { return m; }
    qint64 selectedCount() const override { return count; }
    QString countLabel() const override { return label; }
    std::optional<QString> stateLabel() const override { return state; }
    qint64 selectedSize() const override { return size; }
    bool showsDashForZeroSize() const override { return dash; }

    void change()
    {
        m_listeners.forEach([](SelectionInfoListener &l) { l.onSelectionInfoChanged(); });
    }

    SelectionInfoMode m = SelectionInfoMode::sizeAndCount;
    qint64 count = 0;
    QString label = QStringLiteral("Items");
    // Empty means the model has no word of its own, which the footer treats differently from a new
    // word: it keeps the one it shows.
    std::optional<QString> state;
    qint64 size = 0;
    bool dash = false;

private:
    TQWeakObjects<SelectionInfoListener> m_listeners;
};

// Tags each text with its style's name, so tests can tell which style made it.
class NamedStyle final : public AttributedStringGenerator
{
public:
    explicit NamedStyle(QString name, QColor colour = Qt::black) : m_name(std::move(name)), m_colour(colour) {}
    AttributedString attributedString(const QString &text) const override
    {
        AttributedString out{text, {}};
        // A key of the tests' own, read back by styleOf; it travels with the text through the
        // presenter and so shows which style was picked.
        addAttribute(out, QStringLiteral("style"), m_name);
        addAttribute(out, TextAttribute::foregroundColor, m_colour);
        QFont font;
        // The two styles used for numbers get the larger font, 18 pixels against 12, as the grabs
        // draw the texts for real.
        font.setPixelSize(m_name == QLatin1String("value") || m_name == QLatin1String("alternative") ? 18 : 12);
        addAttribute(out, TextAttribute::font, font);
        return out;
    }
    QString prepare(const QString &text) const override { return text; }

private:
    QString m_name;
    QColor m_colour;
};

// Asks the first character only. A text without the tag gives an empty string, which equals none
// of the style names.
QString styleOf(const AttributedString &text)
{
    return attributeAt(text, 0, QStringLiteral("style")).toString();
}

// Builds a full set of styles and distances. Each left and right pair differs (90 and 70, 100 and
// 80, 12 and 14, 4 and 5, 12 and 13), so a mix-up of the two sides within a pair shows in the
// constraint test. It returns a fresh value, so a test can drop a part from its own copy.
TQSelectionInfoUIConfigurator configurator()
{
    TQSelectionInfoUIConfigurator c;
    c.valueStyle = std::make_shared<NamedStyle>(QStringLiteral("value"));
    c.alternativeValueStyle = std::make_shared<NamedStyle>(QStringLiteral("alternative"), QColor(0x30, 0x60, 0xC0));
    c.metrixStyle = std::make_shared<NamedStyle>(QStringLiteral("metrix"), QColor(0x55, 0x55, 0x55));
    c.stateStyle = std::make_shared<NamedStyle>(QStringLiteral("state"), QColor(0x88, 0x88, 0x88));
    c.borderWidth = 1;
    c.fillColor = QColor(0xF4, 0xF6, 0xFA);
    c.cornerRadius = 8;
    c.strokeColors = QList<DynamicColor>{QColor(0xC8, 0xD0, 0xDC), QColor(0x90, 0xA0, 0xC0)};
    // Optional as a whole. The 150 and 6 come back as the constants of the separator's leading and
    // top constraints.
    c.separatorConfigurator = TQSelectionInfoUISeparatorConfigurator{QColor(0xC0, 0xC0, 0xC0), 150, 6};
    TQSelectionInfoUILayoutConfigurator &l = c.layoutConfigurator;
    l.distanceBetweenViews = 10;
    l.leftCounterMinWidth = 90;
    l.rightCounterMinWidth = 70;
    l.leftContainerMinWidth = 100;
    l.rightContainerMinWidth = 80;
    l.leftCounterTrailingDistance = 12;
    l.rightCounterTrailingDistance = 14;
    l.leftContainerInfoDistance = 4;
    l.rightContainerInfoDistance = 5;
    l.valueCenterPosition = 0;
    l.metrixCenterPosition = 1;
    l.stateCenterPosition = 1;
    l.leftCounterLeading = 12;
    l.rightCounterLeading = 13;
    return c;
}

// Two fixed answers, each with exactly one space, so the presenter can split them into number and
// unit. Every size but 0 reads "1.2 GB", which keeps the expected texts free of rounding and
// locale.
QString twoPartSize(qint64 bytes)
{
    return bytes == 0 ? QStringLiteral("0 KB") : QStringLiteral("1.2 GB");
}

// The mode narrows only when hiding is on, the model asks for both parts and exactly one of them
// is filled. Count 0 with size 5 leaves the size, count 3 with size 0 leaves the count. With both
// at 0 neither wins and the mode stays as asked, and a model that asks for one part gets it even
// when that part is 0.
TEST(SelectionFooterTest, EffectiveModeMatrix)
{
    using M = SelectionInfoMode;
    struct Row
    {
        bool hide;
        M mode;
        qint64 count;
        qint64 size;
        M expected;
    };
    // The last row guards the sign: a count of -1 with size 0 is not a filled count. A test for
    // "not 0" in place of "above 0" would turn it into countOnly.
    const QList<Row> rows{
        {true, M::sizeAndCount, 0, 5, M::sizeOnly},     {true, M::sizeAndCount, 3, 0, M::countOnly},
        {true, M::sizeAndCount, 0, 0, M::sizeAndCount}, {true, M::sizeAndCount, 3, 5, M::sizeAndCount},
        {false, M::sizeAndCount, 0, 5, M::sizeAndCount}, {true, M::countOnly, 0, 5, M::countOnly},
        {true, M::sizeOnly, 3, 0, M::sizeOnly},         {true, M::sizeAndCount, -1, 0, M::sizeAndCount},
    };
    for (const Row &row : rows) {
        // The rows have no names, so the trace prints the inputs to tell which one failed.
        SCOPED_TRACE(testing::Message() << row.hide << ' ' << int(row.mode) << ' ' << row.count << ' ' << row.size);
        EXPECT_EQ(TQSelectionInfoPresenterImpl::effectiveMode(row.hide, row.mode, row.count, row.size), row.expected);
    }
}

// The converted text is split only when one space parts it in two; otherwise it stays whole as the
// value and the unit is empty. The dash replaces the number of a zero size and keeps the unit: "0
// KB" becomes the dash and "KB", while "Zero", which has no unit, is left as it is.
TEST(SelectionFooterTest, SizeSplit)
{
    using Texts = TQSelectionInfoPresenterImpl::SizeTexts;
    // The en dash, given by its code point so that it can't be mistaken for a hyphen.
    const QString dash(QChar(0x2013));
    struct Row
    {
        const char *name;
        QString converted;
        qint64 size;
        bool dash;
        Texts expected;
    };
    const QList<Row> rows{
        {"one space", QStringLiteral("1.2 GB"), 5, false, {QStringLiteral("1.2"), QStringLiteral("GB")}},
        {"two spaces", QStringLiteral("1 2 GB"), 5, false, {QStringLiteral("1 2 GB"), QString()}},
        {"no space", QStringLiteral("12GB"), 5, false, {QStringLiteral("12GB"), QString()}},
        {"zero with dash", QStringLiteral("0 KB"), 0, true, {dash, QStringLiteral("KB")}},
        {"zero without dash", QStringLiteral("0 KB"), 0, false, {QStringLiteral("0"), QStringLiteral("KB")}},
        {"dash needs two parts", QStringLiteral("Zero"), 0, true, {QStringLiteral("Zero"), QString()}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString converted = row.converted;
        // The converter ignores the size it gets and returns the row's text, so the size acts only
        // through the test for zero.
        EXPECT_EQ(TQSelectionInfoPresenterImpl::sizeTexts([&](qint64) { return converted; }, row.size, row.dash),
                  row.expected);
    }
    // With no converter both texts are empty, even for a size above zero with the dash allowed.
    EXPECT_EQ(TQSelectionInfoPresenterImpl::sizeTexts({}, 5, true), Texts());
}

// Visibility and content are separate: a model with nothing selected leaves the view hidden, yet
// the mode and texts are already worked out, ready for the first change.
TEST(SelectionFooterTest, HiddenWithoutModelOrSelectionYetComputed)
{
    auto presenter = TQSelectionInfoPresenterImpl::make(configurator());
    EXPECT_TRUE(presenter->view()->isHidden());
    EXPECT_FALSE(presenter->currentMode());
    // The state words are in place before any model is shown.
    EXPECT_EQ(presenter->sizePresenter().stateAttributedString().string, QStringLiteral("selected"));
    EXPECT_EQ(styleOf(presenter->countPresenter().stateAttributedString()), QStringLiteral("state"));

    auto model = std::make_shared<FakeSelection>();
    // Set before show(), so the first computation already has a converter and the zero size reads
    // "0 KB".
    presenter->setSizeConverter(twoPartSize);
    presenter->show(model);
    EXPECT_TRUE(presenter->view()->isHidden());
    EXPECT_EQ(presenter->currentMode(), SelectionInfoMode::sizeAndCount);
    EXPECT_EQ(presenter->countPresenter().valueAttributedString().string, QStringLiteral("0"));
    EXPECT_EQ(presenter->sizePresenter().metrixAttributedString().string, QStringLiteral("KB"));

    // A count alone is enough to reveal the footer; the size is still 0 here.
    model->count = 2;
    model->change();
    EXPECT_FALSE(presenter->view()->isHidden());
}

// The alternative style starts at 10, so 9 and 10 are the two sides of the limit. 1500 shows that
// the style goes by the count itself and not by the length or first digit of its shortened text,
// "1.5K".
TEST(SelectionFooterTest, CountStylesAtNineAndTen)
{
    auto presenter = TQSelectionInfoPresenterImpl::make(configurator());
    auto model = std::make_shared<FakeSelection>();
    model->size = 10;
    presenter->show(model);
    struct Row
    {
        qint64 count;
        const char *style;
        const char *text;
    };
    for (const Row &row : {Row{9, "value", "9"}, Row{10, "alternative", "10"}, Row{1500, "alternative", "1.5K"}}) {
        model->count = row.count;
        model->change();
        EXPECT_EQ(styleOf(presenter->countPresenter().valueAttributedString()), QLatin1String(row.style));
        EXPECT_EQ(presenter->countPresenter().valueAttributedString().string, QLatin1String(row.text));
    }
    // Without an alternative style every count takes the value style.
    TQSelectionInfoUIConfigurator plain = configurator();
    plain.alternativeValueStyle.reset();
    auto second = TQSelectionInfoPresenterImpl::make(plain);
    // The count is 10, where the alternative style would apply if there were one. It is set before
    // show(), which computes the texts itself, so no change() is needed.
    model->count = 10;
    // Both presenters now listen to the same model; the checks from here on read the second one.
    second->show(model);
    EXPECT_EQ(styleOf(second->countPresenter().valueAttributedString()), QStringLiteral("value"));

    // A state word of the model replaces the count's; none keeps it.
    model->state = QStringLiteral("to remove");
    model->change();
    EXPECT_EQ(second->countPresenter().stateAttributedString().string, QStringLiteral("to remove"));
    // Taking the word away doesn't bring the earlier one back: the presenter writes the count's
    // state text only when the model has a word.
    model->state.reset();
    model->change();
    EXPECT_EQ(second->countPresenter().stateAttributedString().string, QStringLiteral("to remove"));
    // The model's word goes to the count alone, so the size keeps its own.
    EXPECT_EQ(second->sizePresenter().stateAttributedString().string, QStringLiteral("selected"));
}

// A presenter listens to one model at a time. Showing another takes it off the first, showing the
// same one again doesn't register it twice, and destroying it takes it off the last.
TEST(SelectionFooterTest, ListenerMoves)
{
    auto presenter = TQSelectionInfoPresenterImpl::make(configurator());
    auto first = std::make_shared<FakeSelection>();
    auto second = std::make_shared<FakeSelection>();
    first->count = 1;
    second->count = 2;
    presenter->show(first);
    presenter->show(first);
    // Two entries here would make every change run the update twice.
    EXPECT_EQ(first->listeners().count(), 1);
    presenter->show(second);
    EXPECT_EQ(first->listeners().count(), 0);
    EXPECT_EQ(second->listeners().count(), 1);
    // The old model changes and calls out while the presenter shows the new one; the count must
    // stay at 2 and not turn to 7.
    first->count = 7;
    first->change();
    EXPECT_EQ(presenter->countPresenter().valueAttributedString().string, QStringLiteral("2"));
    second->count = 3;
    second->change();
    EXPECT_EQ(presenter->countPresenter().valueAttributedString().string, QStringLiteral("3"));

    // The model outlives its presenter here, so the presenter has to leave the model's list as it
    // goes.
    presenter.reset();
    EXPECT_EQ(second->listeners().count(), 0);
    second->change(); // nothing left to call
}

// Walks one presenter through both parts, count only, size only and both again. The counter views
// are moved between containers when the effective mode changes, and stay where they are when only
// numbers do.
TEST(SelectionFooterTest, PlacementFollowsModeChangesOnly)
{
    auto presenter = TQSelectionInfoPresenterImpl::make(configurator());
    // Without this the mode would stay at sizeAndCount whatever the numbers, and none of the moves
    // below would happen.
    presenter->setHideEmptyComponent(true);
    auto model = std::make_shared<FakeSelection>();
    model->count = 3;
    model->size = 5;
    presenter->show(model);
    TQSelectionInfoViewController &vc = presenter->vc();
    QWidget *sizeView = presenter->sizePresenter().vc().view();
    QWidget *countView = presenter->countPresenter().vc().view();
    EXPECT_EQ(sizeView->parentWidget(), vc.leftContainerView);
    EXPECT_EQ(countView->parentWidget(), vc.rightContainerView);
    EXPECT_FALSE(vc.singleViewMode());
    // Remembered after the first placement, whose own number doesn't matter; only growth from here
    // on would be wrong.
    const int placements = vc.counterPlacements();
    // From 5 to 6 both parts stay filled, so the mode is the same. Setting the hide flag to the
    // value it already has must not place anything either.
    model->size = 6;
    model->change();
    presenter->setHideEmptyComponent(true);
    EXPECT_EQ(vc.counterPlacements(), placements);

    // Count 3 with size 0 gives countOnly. The single view always takes the left container, so the
    // count moves over from the right, and the right background and the separator hide.
    model->size = 0;
    model->change();
    EXPECT_EQ(presenter->currentMode(), SelectionInfoMode::countOnly);
    EXPECT_EQ(countView->parentWidget(), vc.leftContainerView);
    EXPECT_TRUE(vc.singleViewMode());
    EXPECT_TRUE(vc.rightBackground->isHidden());
    EXPECT_TRUE(vc.separator->isHidden());

    // Both fields are written before the one change(), so the mode goes straight from countOnly to
    // sizeOnly. Announcing the size by itself would pass through sizeAndCount, with 5 and 3 both
    // filled.
    model->size = 5;
    model->count = 0;
    model->change();
    EXPECT_EQ(presenter->currentMode(), SelectionInfoMode::sizeOnly);
    EXPECT_EQ(sizeView->parentWidget(), vc.leftContainerView);
    // The count must give up the left container to the size; where it goes meanwhile is left open.
    EXPECT_NE(countView->parentWidget(), vc.leftContainerView.data());

    // Size 5 and count 4 bring back two parts: what the single view hid must show again, and the
    // count must return to the right.
    model->count = 4;
    model->change();
    EXPECT_FALSE(vc.rightBackground->isHidden());
    EXPECT_FALSE(vc.separator->isHidden());
    EXPECT_EQ(countView->parentWidget(), vc.rightContainerView);
}

// Follows the configurator's numbers to the constraints that use them. The size presenter gets the
// left counter's values and the count presenter the right one's, for example the minimum widths 90
// and 70.
TEST(SelectionFooterTest, ConfiguratorReachesTheConstraints)
{
    auto presenter = TQSelectionInfoPresenterImpl::make(configurator());
    const TQSelectionInfoViewController &vc = presenter->vc();
    EXPECT_EQ(vc.stackView->spacing(), 10);
    EXPECT_EQ(vc.leftContainerMinWidth->constant(), 100);
    EXPECT_EQ(vc.rightContainerMinWidth->constant(), 80);
    EXPECT_EQ(vc.leftCounterTrailingConstraint->constant(), 12);
    EXPECT_EQ(vc.rightCounterLeadingConstraint->constant(), 13);
    EXPECT_EQ(vc.separatorLeadingConstraint->constant(), 150);
    EXPECT_EQ(vc.separatorTopDistanceConstraint->constant(), 6);
    EXPECT_EQ(presenter->sizePresenter().vc().minWidthConstraint->constant(), 90);
    EXPECT_EQ(presenter->countPresenter().vc().minWidthConstraint->constant(), 70);
    // The info distance lands on different constraints in the two counters: the left one's 4 leads
    // to the state text, the right one's 5 to the metrix text.
    EXPECT_EQ(presenter->sizePresenter().vc().stateLeadingConstraint->constant(), 4);
    EXPECT_EQ(presenter->countPresenter().vc().metrixLeadingConstraint->constant(), 5);
    EXPECT_EQ(presenter->countPresenter().vc().metrixCenterYPositionConstraint->constant(), 1);
    EXPECT_EQ(vc.callOnAppearanceUpdateBlocks().size(), 2);

    // Without a separator record the separator stays hidden.
    TQSelectionInfoUIConfigurator plain = configurator();
    // No record at all, unlike one with zero distances: there is nothing to draw the separator
    // with, so it is hidden from the start.
    plain.separatorConfigurator.reset();
    auto second = TQSelectionInfoPresenterImpl::make(plain);
    EXPECT_TRUE(second->vc().separator->isHidden());
}

// Each stroke colour gets a layer of its own, stacked in the order of the list. The colours decide
// whether any layers exist, so a fill and a radius set earlier wait until colours arrive.
TEST(MultiStrokeLayerTest, StrokesAndFill)
{
    MultiStrokeLayer layer;
    layer.setBounds(QRectF(0, 0, 100, 30));
    layer.setFillColor(QColor(Qt::white));
    layer.setCornerRadius(6);
    EXPECT_TRUE(layer.strokeLayers().isEmpty()); // no colours: neither strokes nor fill
    layer.setStrokeColors(QList<DynamicColor>{QColor(Qt::red), QColor(Qt::blue)});
    ASSERT_EQ(layer.strokeLayers().size(), 2);
    EXPECT_EQ(layer.layer()->sublayers(), layer.strokeLayers()); // the second above the first
    EXPECT_EQ(layer.strokeLayers()[0]->value(QStringLiteral("fillColor")).value<QColor>(), QColor(Qt::white));
    // The upper layer must have a clear fill; an opaque one would paint over the inner half of the
    // stroke below it.
    EXPECT_EQ(layer.strokeLayers()[1]->value(QStringLiteral("fillColor")).value<QColor>().alpha(), 0);
    EXPECT_EQ(layer.strokeLayers()[1]->value(QStringLiteral("strokeColor")).value<QColor>(), QColor(Qt::blue));
    // Set after the layers were made, so the width has to reach the existing ones too.
    layer.setLineWidth(2);
    EXPECT_EQ(layer.strokeLayers()[0]->value(QStringLiteral("lineWidth")).toDouble(), 2.0);
    // Kept to compare with after the resize: the same layer must still be there, only with a new
    // width of 140.
    const auto first = layer.strokeLayers()[0];
    layer.setBounds(QRectF(0, 0, 140, 30));
    layer.layoutSublayers(); // re-fits without rebuilding
    EXPECT_EQ(layer.strokeLayers()[0], first);
    EXPECT_EQ(first->bounds().width(), 140);
    // Removing the colours takes the fill away as well, since the lowest stroke layer carries it.
    layer.setStrokeColors(std::nullopt);
    EXPECT_TRUE(layer.layer()->sublayers().isEmpty());
}

// The singular is for exactly 1; 0 takes the plural like 2 and 5. Unlike the item and issue
// labels, the task label holds the number itself.
TEST(FooterTextsTest, DefaultsAndCounts)
{
    // A null bundle leaves no resources to look texts up in, so the defaults built into the code
    // are what comes back.
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(platform::BundlePtr());
    EXPECT_EQ(FilesSizeViewControllerLocalizable::selectedLabel(), QStringLiteral("selected"));
    EXPECT_EQ(FilesSizeViewControllerLocalizable::fileLabel(), QStringLiteral("File"));
    EXPECT_EQ(FilesSizeViewControllerLocalizable::itemsCountLabel(1), QStringLiteral("Item"));
    EXPECT_EQ(FilesSizeViewControllerLocalizable::itemsCountLabel(0), QStringLiteral("Items"));
    EXPECT_EQ(FilesSizeViewControllerLocalizable::itemsCountLabel(2), QStringLiteral("Items"));
    EXPECT_EQ(FilesSizeViewControllerLocalizable::issuesCountLabel(1), QStringLiteral("Issue"));
    EXPECT_EQ(FilesSizeViewControllerLocalizable::issuesCountLabel(5), QStringLiteral("Issues"));
    EXPECT_EQ(FilesSizeViewControllerLocalizable::taskLabel(3), QStringLiteral("3 tasks"));
    // The bundle object is shared by the whole process, so the setting is cleared for the tests
    // that follow. The checks above are EXPECTs, which carry on after a failure, so this line is
    // still reached.
    TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(std::nullopt);
}

// Draws the footer once for each effective mode. With hiding on, 12 and 5 give both parts, 0 and 5
// the size only, 3 and 0 the count only; 12 also brings the alternative value style into the first
// picture.
TEST(SelectionFooterGrabTest, ThreeModes)
{
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    // Makes missing parent folders too and succeeds when the folder is already there, so repeated
    // runs work; save() below doesn't create folders.
    QDir().mkpath(folder);
    struct Row
    {
        const char *name;
        qint64 count;
        qint64 size;
    };
    for (const Row &row : {Row{"both", 12, 5}, Row{"size", 0, 5}, Row{"count", 3, 0}}) {
        SCOPED_TRACE(row.name);
        auto presenter = TQSelectionInfoPresenterImpl::make(configurator());
        presenter->setSizeConverter(twoPartSize);
        presenter->setHideEmptyComponent(true);
        auto model = std::make_shared<FakeSelection>();
        model->count = row.count;
        model->size = row.size;
        presenter->show(model);
        QWidget *view = presenter->view();
        view->show();
        // Sized by its own hint, as no window lays it out. Events are then handled and the
        // constraints solved before the grab, so that the picture shows the final places.
        view->resize(view->sizeHint());
        QCoreApplication::processEvents();
        LayoutConstraint::layoutViews(view);
        const QImage image = view->grab().toImage();
        // A failed save ends the whole test, so the modes after it are not drawn.
        ASSERT_TRUE(image.save(folder + QStringLiteral("/footer-%1.png").arg(QLatin1String(row.name))));
        // Only a rough check that the view got a real width; the look itself is for the eye.
        EXPECT_GT(image.width(), 60);
    }
}

} // namespace
} // namespace purgo
