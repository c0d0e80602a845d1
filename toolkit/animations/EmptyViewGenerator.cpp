/*
 * Turns a kind of empty screen into a finished scene view and decides how far into its motion it
 * starts. generateView() makes the scene object, gives it colours, checkbox pictures and speed,
 * and only then calls setupScene(), which builds the animation from those settings. One registry
 * holds the hooks and the kinds already presented. The hooks are consulted while a view is being
 * made, so they have to be set before that. A delayed check writes the presented mark that later
 * calls read.
 */
#include "toolkit/animations/EmptyViewGenerator.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/ApplicationsView.h"
#include "toolkit/animations/EmptyViewCheckboxImages.h"
#include "toolkit/animations/ExtensionsView.h"
#include "toolkit/animations/OpenWithView.h"
#include "toolkit/animations/RemainsView.h"
#include "toolkit/animations/StartupProgramsView.h"
#include "toolkit/cocoa/ColorGenerator.h"
#include "toolkit/cocoa/PackageBundle.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <type_traits>

namespace purgo::animations {

namespace {

// The screen states the factory knows by number.
enum ScreenNumber : quint32 { Applications = 0, Remains = 1, Extensions = 2, StartupPrograms = 3, Updater = 4 };

// The factory's state: used on the main thread only.
struct Registry
{
    QHash<QString, bool> presented;
    EmptyViewGenerator::PaletteLookup palette;
    EmptyViewGenerator::ImageLookup images;
    EmptyViewGenerator::SceneMaker updaterScene;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

DynamicColor paletteColor(const QString &name, const QString &hexFallback)
{
    if (const auto &lookup = registry().palette)
        return lookup(name, hexFallback);
    // Text that cannot be read as a colour gives transparent instead of failing. "7C90A3FF" is red
    // 7C, green 90, blue A3, fully opaque.
    return DynamicColor(tq_colorWithHexString(hexFallback).value_or(QColor(Qt::transparent)));
}

QImage programImage(const QString &name)
{
    // A look-up that is set has the last word: when it returns a null picture, the main bundle is
    // not tried.
    if (const auto &lookup = registry().images)
        return lookup(name);
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    return bundle ? PackageResources::image(*bundle, name) : QImage();
}

PaletteAnimationConfig factoryPalette()
{
    const DynamicColor text8 = paletteColor(QStringLiteral("tq_figma_text_8"), QStringLiteral("7C90A3FF"));
    const DynamicColor text3 = paletteColor(QStringLiteral("tq_figma_text_3"), QStringLiteral("405D7AFF"));
    return PaletteAnimationConfig{QColor(Qt::transparent), text8, text8, text3, text8, text3};
}

// Hands `use` the scene class that a view of `type` shows, as a type tag: the updates view
// shows the applications scene unless its own maker gives one (see makeScene).
template<typename Use>
auto withSceneClass(const EmptyViewGenerator::ViewType &type, Use use)
{
    // The callback gets an empty tag, so no scene is built just to learn its class. The return
    // type is deduced once for the whole function, so the callback must return the same type for
    // every tag; both callers therefore spell out their lambda's return type.
    const std::optional<quint32> state = type.state();
    if (!state)
        return use(std::type_identity<OpenWithView>{});
    switch (*state) {
    case Remains:
        return use(std::type_identity<RemainsView>{});
    case Extensions:
        return use(std::type_identity<ExtensionsView>{});
    case StartupPrograms:
        return use(std::type_identity<StartupProgramsView>{});
    // Applications, Updater and unknown numbers such as 7 all end here.
    default:
        return use(std::type_identity<ApplicationsView>{});
    }
}

EmptyViewGenerator::ViewPtr makeScene(const EmptyViewGenerator::ViewType &type)
{
    if (type.state() == Updater) {
        if (const auto &maker = registry().updaterScene) {
            // A maker may return null; the applications scene then takes over, so the caller still
            // gets a view.
            if (auto scene = maker())
                return scene;
        }
    }
    return withSceneClass(type, [](auto scene) -> EmptyViewGenerator::ViewPtr {
        return std::make_unique<typename decltype(scene)::type>();
    });
}

// The checkbox pictures reach the remains and updates scenes only when all three exist.
void handOverCheckboxImages(BaseEmptyTabAnimationViewImp &view)
{
    // A scene opts in by inheriting the interface; one that does not is left as it is.
    auto *receiver = dynamic_cast<EmptyViewCheckboxImages *>(&view);
    if (!receiver)
        return;
    const QImage off = programImage(QStringLiteral("checkbox0"));
    const QImage on = programImage(QStringLiteral("checkbox1"));
    const QImage mixed = programImage(QStringLiteral("checkbox2"));
    if (off.isNull() || on.isNull() || mixed.isNull())
        return;
    receiver->setCheckboxImages({{0, off}, {1, on}, {-1, mixed}}, off);
}

} // namespace

QString EmptyViewGenerator::ViewType::name() const
{
    if (!m_state)
        return QStringLiteral("OpenWith");
    switch (*m_state) {
    case Applications:
        return QStringLiteral("Applications");
    case Remains:
        return QStringLiteral("Remains");
    case Extensions:
        return QStringLiteral("Extensions");
    case StartupPrograms:
        return QStringLiteral("StartupPrograms");
    case Updater:
        return QStringLiteral("Updater");
    default:
        // Unlisted numbers share this name and therefore one key: once a view for state 7 is
        // marked as shown, a view for state 9 starts as a repeated one.
        return QStringLiteral("Unknown");
    }
}

QString EmptyViewGenerator::ViewType::key() const
{
    return QStringLiteral("AnimationWasAlreadyPresented") + name();
}

EmptyViewGenerator::ViewPtr EmptyViewGenerator::generateView(const ViewType &type)
{
    const PaletteAnimationConfig palette = factoryPalette();
    ViewPtr view = makeScene(type);
    view->setConfig(palette);
    if (type.state() == Remains || type.state() == Updater)
        handOverCheckboxImages(*view);
    // Has to precede setupScene(), where the timelines are fed with the speed; a later change
    // would miss the rows already fed.
    view->setSpeedK(SpeedK);

    const QString key = type.key();
    if (registry().presented.value(key)) {
        view->setupScene(RepeatedShowingOffset);
        return view;
    }
    // The caller has not placed the view yet, so whether it is in a window can only be asked
    // later. Until that check runs the kind counts as new, and a second view made within those 100
    // ms also plays from the start.
    view->setupScene(0.0);
    // Held weakly: a view gone by then marks nothing.
    platform::DispatchQueue::main().asyncAfter(PresentedCheckDelayMs,
                                               [weak = QPointer<BaseEmptyTabAnimationViewImp>(view.get()), key] {
                                                   markPresented(weak, key);
                                               });
    return view;
}

void EmptyViewGenerator::preparePicturesAhead(const ViewType &type)
{
    // The updates scene comes from its maker; the remains scene draws the program's own pictures.
    if (type.state() == Updater)
        return;
    // The tag lets the static imageNames() be asked without creating a widget; a scene class
    // without that function yields an empty list.
    const QStringList names = withSceneClass(type, [](auto scene) -> QStringList {
        using Scene = typename decltype(scene)::type;
        if constexpr (requires { Scene::imageNames(); })
            return Scene::imageNames();
        else
            return {};
    });
    if (names.isEmpty())
        return;
    // Only the copied names cross to the worker, while the registry stays on the main thread. The
    // pictures returned there are dropped, since the call is made for the reading itself.
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([names] {
        for (const QString &name : names)
            static_cast<void>(PurgoAnimationsBundle::image(name));
    });
}

EmptyViewGenerator::ViewPtr EmptyViewGenerator::generateViewForState(quint32 screenState)
{
    return generateView(ViewType::screenState(screenState));
}

QHash<QString, bool> EmptyViewGenerator::presentedAnimations()
{
    return registry().presented;
}

void EmptyViewGenerator::markPresented(const QPointer<BaseEmptyTabAnimationViewImp> &view, const QString &key)
{
    // In a window: a top-level window other than the view itself.
    if (view && view->parentWindow() && view->parentWindow() != view.data())
        registry().presented.insert(key, true);
}

void EmptyViewGenerator::setPaletteLookup(PaletteLookup lookup)
{
    // Moving in an empty function switches the hook off, because paletteColor() tests it before
    // use.
    registry().palette = std::move(lookup);
}

bool EmptyViewGenerator::hasPaletteLookup()
{
    return bool(registry().palette);
}

void EmptyViewGenerator::setImageLookup(ImageLookup lookup)
{
    registry().images = std::move(lookup);
}

bool EmptyViewGenerator::hasImageLookup()
{
    return bool(registry().images);
}

void EmptyViewGenerator::registerUpdaterSceneMaker(SceneMaker maker)
{
    registry().updaterScene = std::move(maker);
}

bool EmptyViewGenerator::hasUpdaterSceneMaker()
{
    return bool(registry().updaterScene);
}

void EmptyViewGenerator::forgetPresentedAnimationsForTesting()
{
    // The hooks stay set. A delayed check still waiting in the main queue can add its key again
    // after this.
    registry().presented.clear();
}

} // namespace purgo::animations
