/*
 * Checks which picture a checkbox shows, and which it holds as its alternate, for combinations of
 * state, emphasis and delegate answers. One-colour swatches stand for the pictures, so comparing
 * two images tells which one was chosen. A delegate double counts the questions put to it, so the
 * table tests both the choice and how often the box asked. Further tests cover a state outside the
 * three known ones, a real mouse click and the images present after awakeFromNib().
 */
#include "toolkit/animations/CheckboxWithAccentBackground.h"

#include "toolkit/animations/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtTest/QTest>

using namespace purgo;
using namespace purgo::animations;

namespace {

QImage swatch(Qt::GlobalColor colour)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// One image per state, told apart by colour.
const QImage Off = swatch(Qt::white);
const QImage On = swatch(Qt::blue);
const QImage Mixed = swatch(Qt::gray);
const QImage Accent = swatch(Qt::yellow);

class Answers final : public QObject, public CheckboxWithAccentBackgroundDelegate
{
public:
    bool hasMoreElementsToSelect() override
    {
        ++asked;
        return more;
    }
    bool hasInvisibleNotSelectedElements() override
    {
        ++asked;
        return invisible;
    }
    bool more = false;
    bool invisible = false;
    // One counter serves both questions, so an expected value of 1 also rules out that the box
    // asked both of them.
    int asked = 0;
};

// With none, setDelegate() is not called at all; no and yes attach a delegate that gives that
// answer to both questions.
enum class Delegate { none, no, yes };

} // namespace

TEST(CheckboxWithAccentBackground, ImagesPerStateEmphasisAndAnswers)
{
    // The alternate follows from state and answer. An off box holds On, or Mixed when unselected
    // elements are hidden; a mixed box holds On while more can be selected, otherwise Off. Without
    // a delegate the result is the same as for the answer no.
    const struct
    {
        const char *name;
        int state;
        Delegate delegate;
        bool emphasized;
        bool hasAccentImage;
        bool checked;
        QImage image;
        QImage alternate;
    } rows[] = {
        {"on", ControlState::On, Delegate::yes, false, true, true, Off, On},
        {"off, nothing hidden", ControlState::Off, Delegate::no, false, true, false, Off, On},
        {"off, hidden unselected", ControlState::Off, Delegate::yes, false, true, false, Off, Mixed},
        {"off, no delegate", ControlState::Off, Delegate::none, false, true, false, Off, On},
        {"off on an accent", ControlState::Off, Delegate::no, true, true, false, Accent, On},
        {"off on an accent without its image", ControlState::Off, Delegate::no, true, false, false, Off, On},
        {"mixed, more to select", ControlState::Mixed, Delegate::yes, false, true, false, Mixed, On},
        {"mixed, nothing more", ControlState::Mixed, Delegate::no, false, true, false, Mixed, Off},
        {"mixed, no delegate", ControlState::Mixed, Delegate::none, false, true, false, Mixed, Off},
        {"mixed ignores the emphasis", ControlState::Mixed, Delegate::no, true, true, false, Mixed, Off},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CheckboxWithAccentBackground box;
        Answers answers;
        // Both answers are set alike, so a row need not say which of the two questions its state
        // raises.
        answers.more = answers.invisible = row.delegate == Delegate::yes;
        if (row.delegate != Delegate::none)
            box.setDelegate(&answers);
        box.setImages({{ControlState::Off, Off}, {ControlState::On, On}, {ControlState::Mixed, Mixed}},
                      row.hasAccentImage ? Accent : QImage());
        box.updateWithEmphasizeState(row.emphasized); // the box is off: it shows off at once
        // Refreshing an off box may already ask the delegate, so the counter restarts here and
        // covers setNewState() alone.
        answers.asked = 0;
        box.setNewState(row.state);
        EXPECT_EQ(box.savedState(), row.state);
        EXPECT_EQ(box.isChecked(), row.checked);
        // In the "on" row image() stays Off while the On picture sits in alternateImage(), and the
        // box counts as checked.
        EXPECT_EQ(box.image(), row.image);
        EXPECT_EQ(box.alternateImage(), row.alternate);
        // Only the question the state needs is asked, once.
        EXPECT_EQ(answers.asked, row.delegate == Delegate::none || row.state == ControlState::On ? 0 : 1);
    }
}

TEST(CheckboxWithAccentBackground, EmphasisAndUnknownStates)
{
    CheckboxWithAccentBackground box;
    box.setImages({{ControlState::Off, Off}, {ControlState::On, On}, {ControlState::Mixed, Mixed}}, Accent);

    box.setNewState(ControlState::On);
    box.updateWithEmphasizeState(true); // nothing visible changes while on
    EXPECT_EQ(box.image(), Off);
    box.setNewState(ControlState::Off); // the stored emphasis shows now
    EXPECT_EQ(box.image(), Accent);
    box.updateWithEmphasizeState(false); // an off box follows at once
    EXPECT_EQ(box.image(), Off);

    // The value 2 has no picture of its own, so the one from the last known state stays.
    box.setNewState(2); // only remembered
    EXPECT_EQ(box.savedState(), 2);
    EXPECT_EQ(box.image(), Off);
    EXPECT_FALSE(box.isChecked());
    box.updateWithEmphasizeState(true); // not off: nothing visible
    EXPECT_EQ(box.image(), Off);
    EXPECT_TRUE(box.savedEmphasizeState());

    // Setting images never removes the others, and an empty image is ignored.
    box.setImage(QImage(), ControlState::On, false);
    // This call names one state and no accent: On is replaced, while Off and the accent picture
    // stay as set above.
    box.setImages({{ControlState::On, Mixed}});
    EXPECT_EQ(box.images().value(ControlState::Off), Off);
    EXPECT_EQ(box.images().value(ControlState::On), Mixed);
    EXPECT_EQ(box.emphasizedImages().value(ControlState::Off), Accent);
}

TEST(CheckboxWithAccentBackground, AClickShowsTheAlternateImageAtOnce)
{
    CheckboxWithAccentBackground box;
    // The fixed size puts the click, which lands in the centre by default, and the pixel read at
    // (8, 8) in the middle of the box.
    box.resize(16, 16);
    box.setImages({{ControlState::Off, Off}, {ControlState::On, On}, {ControlState::Mixed, Mixed}});
    box.setNewState(ControlState::Off);
    int clicks = 0;
    QObject::connect(&box, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(box.grab().toImage().pixelColor(8, 8), QColor(Qt::blue));
}

TEST(CheckboxWithAccentBackground, ThePackageImagesAreTakenWhenMade)
{
    CheckboxWithAccentBackground box;
    box.awakeFromNib();
    EXPECT_EQ(box.images().size(), 3);
    EXPECT_TRUE(box.emphasizedImages().contains(ControlState::Off));
    EXPECT_TRUE(box.image().isNull()); // nothing shows before the first state
}
