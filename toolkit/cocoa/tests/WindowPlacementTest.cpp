/*
 * Checks window placement, presentation through a window controller, and the opening of
 * application bundles. The placement tests use a fixed two-screen layout written in bottom-up
 * coordinates, place borderless windows, and convert the resulting frames back to bottom-up
 * origins for comparison. The launch test writes bundles into a temporary folder and replaces the
 * static lookup and launcher of `TQWorkspace` with fakes, so that a launch is recorded as a
 * program path and arguments; it resets both at its end.
 */
#include "toolkit/cocoa/Window.h"
#include "toolkit/cocoa/WindowPlacement.h"
#include "toolkit/cocoa/Workspace.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/PropertyList.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace purgo;
using namespace purgo::test;

namespace {

// Screens described bottom-up as the platform gives them, turned into Qt's coordinates.
ScreenInfo screenBottomUp(const QString &name, const QRect &frame, const QRect &visible, int primaryHeight)
{
    // The vertical axis is mirrored about the primary screen's height, and the rectangle's upper
    // edge becomes its new y. The right screen, 1080 high at y 0, gives 900 - 1080 = -180 in Qt's
    // coordinates, so it reaches above the main screen.
    auto flip = [primaryHeight](const QRect &r) {
        return QRect(r.x(), primaryHeight - (r.y() + r.height()), r.width(), r.height());
    };
    return {name, flip(frame), flip(visible), 1.0};
}

const QList<ScreenInfo> TwoScreens{
    screenBottomUp(QStringLiteral("main"), QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 850), 900),
    screenBottomUp(QStringLiteral("right"), QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080), 900),
};

// Starts at (3, 3), a spot that no placement row expects, so a window that was not moved cannot
// pass. Without a border the frame and the content have the same size.
std::unique_ptr<Window> frameless(const QSize &size)
{
    auto window = std::make_unique<Window>(QRect(QPoint(3, 3), size), WindowStyleMask::borderless);
    return window;
}

// In bottom-up coordinates the smallest y is the lower edge, so `topLeft()` of the converted
// rectangle is the window's lower left corner.
QPointF bottomUpOrigin(const QWidget &window)
{
    return toBottomUp(QRectF(window.frameGeometry())).topLeft();
}

} // namespace

TEST(WindowPlacement, CentreAndCustomPositionsOnTheVisibleFrame)
{
    ScopedScreens screens(TwoScreens);
    struct Row
    {
        const char *name;
        TQWindowPosition position;
        std::optional<int> screen; // index into TwoScreens; none: the main screen
        QPointF expected;          // bottom-up origin
    };
    // Centre on the main screen: x = (1440 - 400) / 2 = 520 and y = 25 + (850 - 300) / 2 = 300.
    // Custom points count from the visible frame's lower left corner, so (20, 40) on the right
    // screen gives x = 1440 + 20 = 1460, and (0, 0) on the main screen gives y = 25.
    const Row rows[] = {
        {"centre on the main screen", TQWindowPosition::center(), std::nullopt, QPointF(520, 300)},
        {"custom on the right screen", TQWindowPosition::custom(QPointF(20, 40)), 1, QPointF(1460, 40)},
        {"centre on the right screen", TQWindowPosition::center(), 1, QPointF(1440 + 760, 390)},
        {"custom on the main screen", TQWindowPosition::custom(QPointF(0, 0)), 0, QPointF(0, 25)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto window = frameless(QSize(400, 300));
        // The explicit optional type is needed because `ScreenInfo` and `std::nullopt` have no
        // common type for the conditional.
        const std::optional<ScreenInfo> target = row.screen ? std::optional<ScreenInfo>(TwoScreens.at(*row.screen)) : std::nullopt;
        applyPosition(window.get(), row.position, target);
        EXPECT_EQ(bottomUpOrigin(*window), row.expected);
        EXPECT_EQ(window->size(), QSize(400, 300));
    }

    auto window = frameless(QSize(400, 300));
    tqPositionCenterOnScreen(window.get(), std::nullopt);
    EXPECT_EQ(bottomUpOrigin(*window), QPointF(520, 300));
    tqPositionCustomToX(window.get(), 20, 40, TwoScreens.at(1));
    EXPECT_EQ(bottomUpOrigin(*window), QPointF(1460, 40));
}

TEST(WindowPlacement, AVisibleWindowOnTheTargetScreenStays)
{
    ScopedScreens screens(TwoScreens);
    auto window = frameless(QSize(400, 300));
    window->move(100, 100);
    window->show();
    const QPoint before = window->pos();
    // At (100, 100) the window's bottom-up origin is (100, 500), not the centred (520, 300), so an
    // unchanged position shows that the call left it alone.
    tqPositionCenterOnScreen(window.get(), TwoScreens.at(0));
    EXPECT_EQ(window->pos(), before);
    // On another screen it moves.
    tqPositionCenterOnScreen(window.get(), TwoScreens.at(1));
    EXPECT_NE(window->pos(), before);

    // Hidden windows always move.
    auto hidden = frameless(QSize(400, 300));
    hidden->move(100, 100);
    tqPositionCenterOnScreen(hidden.get(), TwoScreens.at(0));
    EXPECT_EQ(bottomUpOrigin(*hidden), QPointF(520, 300));

    // Without any screen nothing moves.
    ScopedScreens none({});
    hidden->move(7, 7);
    tqPositionCenterOnActiveScreen(hidden.get());
    EXPECT_EQ(hidden->pos(), QPoint(7, 7));
}

TEST(WindowControllerPresentation, OpenWindowsComeForwardClosedOnesShowAndCallTheHandler)
{
    auto *window = new Window(QRect(50, 50, 200, 100), WindowStyleMask::titled);
    WindowController controller(window);
    int handled = 0;
    tqPresentWithAlreadyOpenedHandler(controller, [&] { ++handled; });
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(handled, 1);

    QWidget other;
    // Another window takes the activation first; otherwise `window` could still be key and the
    // wait below would prove nothing.
    ASSERT_TRUE(showAndActivate(&other));
    window->setCollectionBehavior(0x10);
    tqPresentWithAlreadyOpenedHandler(controller, [&] { ++handled; });
    EXPECT_EQ(handled, 1) << "an open window is not shown again";
    EXPECT_EQ(window->collectionBehavior(), WindowCollectionBehavior::moveToActiveSpace);
    EXPECT_TRUE(waitFor([&] { return window->isKeyWindow(); }));

    window->close();
    tqPresent(controller);
    EXPECT_TRUE(window->isVisible());

    WindowController empty;
    tqPresent(empty); // no window: nothing happens
}

TEST(WindowControllerPresentation, CentresOverAnotherWindow)
{
    auto *window = new Window(QRect(0, 0, 200, 100), WindowStyleMask::borderless);
    WindowController controller(window);
    Window other(QRect(100, 100, 800, 600), WindowStyleMask::borderless);
    showWindowInTheCenter(controller, nullptr, &other);
    EXPECT_TRUE(window->isVisible());
    // The other window's centre is (100 + 400, 100 + 300) = (500, 400); taking off half of 200 by
    // 100 gives (400, 350), here in Qt's top-down coordinates.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(400, 350));
}

namespace {

// Answers from `known` alone, which is public so that a test can add entries after the lookup is
// installed.
class FakeLookup final : public ApplicationURLLookup
{
public:
    QHash<QString, QUrl> known;
    std::optional<QUrl> urlForApplicationWithBundleIdentifier(const QString &bundleIdentifier) const override
    {
        const auto it = known.constFind(bundleIdentifier);
        return it == known.cend() ? std::nullopt : std::optional<QUrl>(it.value());
    }
};

// Writes a minimal bundle and returns its path. An empty `executable` leaves its key out of the
// Info.plist, while a false `writeExecutable` can leave the plist naming a program that is not on
// disk.
QString makeApp(const QString &folder, const QString &name, const QString &executable, bool writeExecutable)
{
    const QString bundle = folder + QLatin1Char('/') + name + QStringLiteral(".app");
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.") + QString::number(qHash(name))}};
    if (!executable.isEmpty())
        info.insert(QStringLiteral("CFBundleExecutable"), executable);
    EXPECT_TRUE(bool(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info,
                                                       platform::PropertyList::Format::Xml)));
    if (writeExecutable && !executable.isEmpty()) {
        const QString path = bundle + QStringLiteral("/Contents/MacOS/") + executable;
        writeFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return bundle;
}

} // namespace

TEST(OpenApplication, StartsOnlyKnownBundlesByTheirExecutable)
{
    QTemporaryDir folder;
    auto lookup = std::make_shared<FakeLookup>();
    QList<std::pair<QString, QStringList>> launched;
    TQWorkspace::setLauncher([&](const QString &program, const QStringList &arguments) {
        launched.append({program, arguments});
        return true;
    });
    TQWorkspace::setApplicationLookup(nullptr);
    EXPECT_FALSE(TQWorkspace::openAppWithBundleId(QStringLiteral("com.example.any"))) << "no lookup set";

    TQWorkspace::setApplicationLookup(lookup);
    EXPECT_FALSE(TQWorkspace::openAppWithBundleId(QStringLiteral("com.example.unknown")));

    struct Row
    {
        QString name;
        QString executable;
        bool writeExecutable;
        bool opens;
    };
    QList<Row> rows{
        {QStringLiteral("Plain"), QStringLiteral("Plain"), true, true},
        {QStringLiteral("No executable named"), QString(), false, false},
        {QStringLiteral("Executable missing"), QStringLiteral("Gone"), false, false},
    };
    for (const QString &hostile : hostileNames()) {
        // A name with a slash would not be a single path component, `..` would mean the Contents
        // folder, and an empty name would make `makeApp` leave the key out, so none of these can
        // be expected to open.
        if (!hostile.contains(QLatin1Char('/')) && hostile != QStringLiteral("..") && !hostile.isEmpty())
            rows.append({QStringLiteral("app ") + hostile, hostile, true, true});
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        launched.clear();
        const QString bundle = makeApp(folder.path(), row.name, row.executable, row.writeExecutable);
        const QString id = QStringLiteral("id.") + row.name;
        lookup->known.insert(id, QUrl::fromLocalFile(bundle));
        EXPECT_EQ(TQWorkspace::openAppWithBundleId(id), row.opens);
        if (row.opens) {
            ASSERT_EQ(launched.size(), 1);
            // The path is compared exactly as built, with no quoting or escaping; for `Plain` it
            // ends in `Plain.app/Contents/MacOS/Plain`.
            EXPECT_EQ(launched.first().first, bundle + QStringLiteral("/Contents/MacOS/") + row.executable);
            EXPECT_TRUE(launched.first().second.isEmpty());
        } else {
            EXPECT_TRUE(launched.isEmpty());
        }
    }
    // The launcher refers to the local `launched`, so it must be gone before that list is
    // destroyed.
    TQWorkspace::setLauncher({});
    TQWorkspace::setApplicationLookup(nullptr);
}
