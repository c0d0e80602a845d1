/*
 * Tests the factory that turns a view type into a scene: the class it picks, the name and key, the
 * palette, the starting offset and the checkbox pictures. A recording scene is registered as the
 * updates scene, so state 4 yields a double that notes what the factory does to it. The maker, the
 * lookups and the record of presented animations belong to the generator as a whole, so the
 * fixture resets them around each test. Whether a view counts as presented is decided by a delayed
 * check, which is why tests run the main queue for a while before they read the record.
 */
#include "toolkit/animations/EmptyViewGenerator.h"

#include "toolkit/animations/ApplicationsView.h"
#include "toolkit/animations/EmptyViewCheckboxImages.h"
#include "toolkit/animations/ExtensionsView.h"
#include "toolkit/animations/OpenWithView.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/animations/StartupProgramsView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <typeinfo>
#include <vector>

using namespace purgo;
using namespace purgo::animations;

namespace {

// A stand-in updates scene: records the offsets of its set-ups and the checkbox pictures it gets.
class RecordingScene final : public BaseEmptyTabAnimationViewImp, public EmptyViewCheckboxImages
{
public:
    RecordingScene() : BaseEmptyTabAnimationViewImp(QSize(588, 592)) {}
    // Runs the base set-up first so the scene is really built, then notes the offset. Set-ups that
    // the base class starts itself, as on a change of parent, arrive here too because the method
    // is virtual.
    void setupScene(double timeOffset) override
    {
        BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
        offsets.push_back(timeOffset);
    }
    void setCheckboxImages(const QHash<int, QImage> &statesImages, const QImage &emphasizedOffImage) override
    {
        images = statesImages;
        emphasized = emphasizedOffImage;
        // The count tells a scene that was never given pictures from one that was given an empty
        // set.
        ++handedOver;
    }

    // One entry per set-up, oldest first: a view made at offset 0 and then placed in a window
    // holds {0, 0}.
    std::vector<double> offsets;
    QHash<int, QImage> images;
    QImage emphasized;
    int handedOver = 0;
};

QImage filled(Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class EmptyViewGeneratorTest : public purgo::test::SceneClockTest
{
protected:
    // The record is emptied before the test as well, so a key marked elsewhere in the process
    // cannot make a first showing start at 6.
    void SetUp() override
    {
        SceneClockTest::SetUp();
        EmptyViewGenerator::forgetPresentedAnimationsForTesting();
        EmptyViewGenerator::registerUpdaterSceneMaker([] { return std::make_unique<RecordingScene>(); });
    }
    void TearDown() override
    {
        // Passing {} clears a callback. The lookups set in these tests capture local variables by
        // reference, so one left in place would refer to destroyed objects when the next test
        // makes a view.
        EmptyViewGenerator::registerUpdaterSceneMaker({});
        EmptyViewGenerator::setPaletteLookup({});
        EmptyViewGenerator::setImageLookup({});
        EmptyViewGenerator::forgetPresentedAnimationsForTesting();
        SceneClockTest::TearDown();
    }

    // An updates view, with the offsets its scene was set up with.
    static std::unique_ptr<RecordingScene> updater()
    {
        auto view = EmptyViewGenerator::generateViewForState(4);
        // The cast comes before release(), so a scene of another class is still owned, and freed,
        // by view on the early return. After release() the new pointer is the sole owner of the
        // same object.
        auto *scene = dynamic_cast<RecordingScene *>(view.get());
        if (!scene) {
            ADD_FAILURE() << "not the registered updates scene";
            return nullptr;
        }
        view.release();
        return std::unique_ptr<RecordingScene>(scene);
    }
};

} // namespace

TEST_F(EmptyViewGeneratorTest, EveryViewTypeHasItsSceneNameAndKey)
{
    // Takes out the recording scene that SetUp() registered, so that state 4 has to fall back.
    EmptyViewGenerator::registerUpdaterSceneMaker({});
    const struct
    {
        EmptyViewGenerator::ViewType type;
        const std::type_info &scene;
        const char *name;
    } rows[] = {
        {EmptyViewGenerator::ViewType::openWith(), typeid(OpenWithView), "OpenWith"},
        {EmptyViewGenerator::ViewType::screenState(0), typeid(ApplicationsView), "Applications"},
        {EmptyViewGenerator::ViewType::screenState(1), typeid(RemainsView), "Remains"},
        {EmptyViewGenerator::ViewType::screenState(2), typeid(ExtensionsView), "Extensions"},
        {EmptyViewGenerator::ViewType::screenState(3), typeid(StartupProgramsView), "StartupPrograms"},
        // No updates scene registered: the applications scene answers, under its own key.
        {EmptyViewGenerator::ViewType::screenState(4), typeid(ApplicationsView), "Updater"},
        {EmptyViewGenerator::ViewType::screenState(5), typeid(ApplicationsView), "Unknown"},
        {EmptyViewGenerator::ViewType::screenState(7), typeid(ApplicationsView), "Unknown"},
    };
    // What the factory uses when no palette lookup is set: a transparent border, then
    // foregroundColor to foregroundColor4 in order. These are the fallback strings of the next
    // test read as red, green, blue and alpha, so 7C90A3FF gives 7C, 90, A3 and full opacity.
    const PaletteAnimationConfig palette{QColor(Qt::transparent), QColor(0x7C, 0x90, 0xA3), QColor(0x7C, 0x90, 0xA3),
                                         QColor(0x40, 0x5D, 0x7A), QColor(0x7C, 0x90, 0xA3), QColor(0x40, 0x5D, 0x7A)};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.type.name(), QLatin1String(row.name));
        EXPECT_EQ(row.type.key(), QStringLiteral("AnimationWasAlreadyPresented") + QLatin1String(row.name));
        const auto view = EmptyViewGenerator::generateView(row.type);
        ASSERT_TRUE(view);
        // Applied to a reference to a polymorphic object, typeid() gives the class of the actual
        // scene, not that of the base.
        const BaseEmptyTabAnimationViewImp &scene = *view;
        EXPECT_EQ(typeid(scene), row.scene);
        // This is 5/7. The scenes multiply their times by it, so something planned for 1.4 s
        // happens at 1 s.
        EXPECT_DOUBLE_EQ(view->speedK(), 0.7142857142857143);
        EXPECT_EQ(view->config(), palette);
        EXPECT_TRUE(view->setupRepetition()) << "the scene is set up";
        view->setLayer();
    }
    EXPECT_EQ(EmptyViewGenerator::ViewType::screenState(4), EmptyViewGenerator::ViewType::screenState(4));
    EXPECT_FALSE(EmptyViewGenerator::ViewType::screenState(0) == EmptyViewGenerator::ViewType::openWith());
}

TEST_F(EmptyViewGeneratorTest, TheFactoryPaletteComesThroughTheLookup)
{
    std::vector<std::pair<QString, QString>> asked;
    // Names ending in 8 come back red and others blue, so the colours below show which name filled
    // which field. The differing dark red also shows that the dark half survives the trip.
    EmptyViewGenerator::setPaletteLookup([&](const QString &name, const QString &fallback) {
        asked.emplace_back(name, fallback);
        return name.endsWith(QLatin1Char('8')) ? DynamicColor(Qt::red, Qt::darkRed) : DynamicColor(Qt::blue);
    });
    const auto view = EmptyViewGenerator::generateView(EmptyViewGenerator::ViewType::openWith());
    const PaletteAnimationConfig &config = view->config();
    EXPECT_EQ(config.borderColor.light().alpha(), 0);
    EXPECT_EQ(config.foregroundColor, DynamicColor(Qt::red, Qt::darkRed));
    EXPECT_EQ(config.foregroundColor1, DynamicColor(Qt::red, Qt::darkRed));
    EXPECT_EQ(config.foregroundColor2, DynamicColor(Qt::blue));
    EXPECT_EQ(config.foregroundColor3, DynamicColor(Qt::red, Qt::darkRed));
    EXPECT_EQ(config.foregroundColor4, DynamicColor(Qt::blue));
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("tq_figma_text_8"), QStringLiteral("7C90A3FF")},
        {QStringLiteral("tq_figma_text_3"), QStringLiteral("405D7AFF")}};
    // Five foreground fields need just two lookups, in this order; a name asked for twice, or a
    // lookup for the border, would lengthen the list.
    EXPECT_EQ(asked, expected);
    // The scene's text layers show it once laid out.
    view->layoutPass();
    const auto title = test::childNamed(view->layer(), OpenWithView::Title);
    EXPECT_EQ(title->value(QStringLiteral("foregroundColor")).value<QColor>(), QColor(Qt::blue));
    view->setLayer();
}

TEST_F(EmptyViewGeneratorTest, ASecondShowingStartsSixSecondsInOnceTheFirstWasInAWindow)
{
    // Declared before the views so that it is destroyed after them. Each view leaves its parent
    // when its unique_ptr deletes it, and the window then has no child left to delete a second
    // time.
    QWidget window;
    auto first = updater();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->offsets, std::vector<double>{0.0});
    first->setParent(&window); // a rebuild with the same offset
    EXPECT_EQ(first->offsets, (std::vector<double>{0.0, 0.0}));
    // Placing the view marks nothing by itself; the mark comes from the check that runs later.
    EXPECT_TRUE(EmptyViewGenerator::presentedAnimations().isEmpty());
    runMainQueueFor(100);
    EXPECT_EQ(EmptyViewGenerator::presentedAnimations(),
              (QHash<QString, bool>{{QStringLiteral("AnimationWasAlreadyPresentedUpdater"), true}}));

    auto second = updater();
    ASSERT_TRUE(second);
    // The key is now marked, so the factory passes 6 instead of 0, and the rebuild on placing the
    // view keeps that offset.
    EXPECT_EQ(second->offsets, std::vector<double>{6.0});
    second->setParent(&window);
    EXPECT_EQ(second->offsets, (std::vector<double>{6.0, 6.0}));
    // Other kinds keep their own keys.
    EXPECT_FALSE(EmptyViewGenerator::presentedAnimations().contains(
        QStringLiteral("AnimationWasAlreadyPresentedApplications")));

    // A real scene started advanced shows its settled picture at once.
    EmptyViewGenerator::markPresented(QPointer<BaseEmptyTabAnimationViewImp>(second.get()),
                                      QStringLiteral("AnimationWasAlreadyPresentedOpenWith"));
    // The mark just made joins a scene that sits in a window with the key of another view type.
    // The key decides what starts advanced, so this first open-with view already begins six
    // seconds in.
    const auto openWith = EmptyViewGenerator::generateView(EmptyViewGenerator::ViewType::openWith());
    const auto title = test::childNamed(openWith->layer(), OpenWithView::Title);
    EXPECT_EQ(test::shown(title, QStringLiteral("opacity"), Start), 1);
    openWith->setLayer();
}

TEST_F(EmptyViewGeneratorTest, ViewsThatWereNotInAWindowMarkNothing)
{
    QWidget window;
    // Two within 0.1 s both play from the start; gone before the check, they mark nothing.
    auto a = updater();
    a->setParent(&window);
    auto b = updater();
    // The first view has a window by now, but its check has not run yet, so the second still finds
    // no mark.
    EXPECT_EQ(b->offsets, std::vector<double>{0.0});
    a.reset();
    b.reset();

    // Never placed, shown as a window of its own, or gone at once: nothing is marked either.
    auto unplaced = updater();
    auto shownAlone = updater();
    shownAlone->show();
    // This one had a window and was deleted before the check. A QPointer to it reads null from
    // then on, so there is no view left to count as presented.
    auto gone = EmptyViewGenerator::generateView(EmptyViewGenerator::ViewType::openWith());
    gone->setParent(&window);
    gone.reset();
    runMainQueueFor(100);
    EXPECT_TRUE(EmptyViewGenerator::presentedAnimations().isEmpty());
    EXPECT_EQ(updater()->offsets, std::vector<double>{0.0});
}

TEST_F(EmptyViewGeneratorTest, CheckboxPicturesReachTheScenesOnlyWhenAllThreeExist)
{
    QHash<QString, QImage> pictures{{QStringLiteral("checkbox0"), filled(Qt::white)},
                                    {QStringLiteral("checkbox1"), filled(Qt::blue)},
                                    {QStringLiteral("checkbox2"), filled(Qt::gray)}};
    // The lambda captures the hash by reference, so the removal further down affects scenes made
    // after it. A name that is not there yields a null image.
    EmptyViewGenerator::setImageLookup([&](const QString &name) { return pictures.value(name); });

    auto scene = updater();
    EXPECT_EQ(scene->handedOver, 1);
    EXPECT_EQ(scene->images.value(0), pictures.value(QStringLiteral("checkbox0")));
    EXPECT_EQ(scene->images.value(1), pictures.value(QStringLiteral("checkbox1")));
    // The third picture goes under -1, not 2, the key for the mixed state. The accent picture has
    // no file of its own: checkbox0 is handed over for it as well.
    EXPECT_EQ(scene->images.value(-1), pictures.value(QStringLiteral("checkbox2")));
    EXPECT_EQ(scene->images.size(), 3);
    EXPECT_EQ(scene->emphasized, pictures.value(QStringLiteral("checkbox0")));

    auto remains = EmptyViewGenerator::generateViewForState(1);
    auto *remainsView = dynamic_cast<RemainsView *>(remains.get());
    ASSERT_TRUE(remainsView);
    ASSERT_TRUE(remainsView->checkboxViewController()->checkboxStatesImages());
    EXPECT_EQ(remainsView->checkboxViewController()->checkboxStatesImages()->value(-1),
              pictures.value(QStringLiteral("checkbox2")));
    remains->setLayer();

    pictures.remove(QStringLiteral("checkbox1"));
    // One picture is gone, and the scene gets none of the other two either, so it never holds a
    // partial set.
    EXPECT_EQ(updater()->handedOver, 0);
    auto without = EmptyViewGenerator::generateViewForState(1);
    EXPECT_FALSE(dynamic_cast<RemainsView *>(without.get())->checkboxViewController()->checkboxStatesImages());
    without->setLayer();
}
