// The draggable application icon: its image, its drag data and session hooks, and the bounce.

#include "platform/Bundle.h"
#include "platform/animation/Animation.h"
#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"

#include "platform/Clock.h"
#include "platform/animation/Layer.h"
#include "tests/common/TestSupport.h"

#include "platform/PropertyList.h"
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cmath>

namespace purgo {
namespace {

// Checks the draggable icon by calling its drag hooks directly, with the bounce running on a
// manual media clock. makeBundle() writes small application bundles from which a view picks its
// image and its drag path, while RecordingListener keeps the order of the hooks it hears. The
// application icon and the media clock are shared by the whole process, so both have to be reset
// or they would reach into later tests. The bounce is followed from its list of values, through
// offsets at given times, to the pixels drawn.
class RecordingListener final : public TQDraggableLogoViewListener
{
public:
    void logoDragDidBegin() override { events.append(QStringLiteral("begin")); }
    void logoDragDidGrantAccess() override { events.append(QStringLiteral("granted")); }
    QStringList events;
};

// One flat colour over the whole image, so a single sampled pixel is enough to tell which image a
// view shows.
QImage filled(const QColor &colour, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class DraggableLogoViewTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() makes the framework skip the test body, so no bundle is written
    // to an invalid directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // An icon left behind would act as the fallback in the next test and hide that a bundle has
    // none of its own.
    void TearDown() override { QGuiApplication::setWindowIcon(QIcon()); }

    /// An application bundle named `name` with `info` and, when given, a resource file.
    QString makeBundle(const QString &name, const QVariantMap &info, const QString &resource = {},
                       const QImage &image = {})
    {
        const QString path = m_dir.path() + u'/' + name;
        // This runs before the directories are made below, so writeFile() itself has to create
        // Contents. The checks are EXPECT and not ASSERT because a fatal assertion cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/Resources")));
        if (!resource.isEmpty()) {
            EXPECT_TRUE(image.save(path + QStringLiteral("/Contents/Resources/") + resource, "PNG"));
        }
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(DraggableLogoViewTest, ANewViewShowsNothingUntilItsBundleIsSet)
{
    TQDraggableLogoView view;
    EXPECT_TRUE(view.image().isNull());
    // The view starts out with the main bundle but without its image: an image appears only once
    // setBundle() is called.
    ASSERT_TRUE(view.bundle());
    EXPECT_EQ(view.bundle()->bundlePath(), platform::Bundle::mainBundle()->bundlePath());
    EXPECT_FALSE(view.listener());
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    EXPECT_TRUE(view.acceptsFirstMouse());
    EXPECT_EQ(view.sourceOperationMask(), Qt::DropActions(Qt::LinkAction));
}

TEST_F(DraggableLogoViewTest, IconFromTheBundleElseTheApplicationsIcon)
{
    const QColor appColour(10, 200, 30);
    // This icon is what a view falls back to when the Info.plist entry is absent, names no
    // existing file or is not text.
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(filled(appColour, 128))));
    const struct
    {
        const char *name;
        QVariantMap info;
        const char *resource;
        QColor shown;
    } rows[] = {
        {"named with extension", {{"CFBundleIconFile", "Logo.png"}}, "Logo.png", QColor(200, 20, 20)},
        {"named without extension", {{"CFBundleIconFile", "Logo"}}, "Logo.png", QColor(20, 20, 200)},
        {"no icon entry", {{"CFBundleName", "Tool"}}, "Logo.png", appColour},
        {"entry names a missing file", {{"CFBundleIconFile", "Missing"}}, "Logo.png", appColour},
        {"entry is no text", {{"CFBundleIconFile", 7}}, "Logo.png", appColour},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The counter gives App1.app to App5.app, so no row meets the plist or the icon of
        // another.
        const QString path = makeBundle(QStringLiteral("App%1.app").arg(++n), row.info,
                                        QString::fromLatin1(row.resource), filled(row.shown));
        TQDraggableLogoView view;
        view.setBundle(platform::Bundle::atPath(path));
        // A null image has no pixel to read, so the test ends here instead of sampling it.
        ASSERT_FALSE(view.image().isNull());
        EXPECT_EQ(view.image().pixelColor(5, 5), row.shown);
        EXPECT_EQ(view.bundle()->bundlePath(), path);
    }

    // Without an application icon either, nothing shows.
    QGuiApplication::setWindowIcon(QIcon());
    TQDraggableLogoView view;
    view.setBundle(platform::Bundle::atPath(makeBundle(QStringLiteral("Bare.app"), {})));
    EXPECT_TRUE(view.image().isNull());
}

TEST_F(DraggableLogoViewTest, EveryProgramOfTheBuiltSuiteHasAnIconToDrag)
{
    // The suite's own bundles name their icon: without it the window asks the user to drag an
    // icon it does not show.
    QGuiApplication::setWindowIcon(QIcon());
    for (const QString &bundle : {QStringLiteral(""), QStringLiteral("/Contents/Library/LoginItems/PurgoHelper.app"),
                                  QStringLiteral("/Contents/Library/LoginItems/PurgoMonitor.app")}) {
        // QStringLiteral takes only literals, so PURGO_BUNDLE_DIR has to be defined as a quoted
        // string at build time, and the bundles must already be built there.
        const QString path = QStringLiteral(PURGO_BUNDLE_DIR) + bundle;
        SCOPED_TRACE(path.toStdString());
        TQDraggableLogoView view;
        view.setBundle(platform::Bundle::atPath(path));
        // With the application icon cleared above, the fallback cannot fill in, so an image found
        // here comes from the bundle itself.
        ASSERT_FALSE(view.image().isNull());
        EXPECT_GE(view.image().width(), 128);
    }
}

TEST_F(DraggableLogoViewTest, DragDataGivesBackTheBundlePathAtHostilePlaces)
{
    // Each name holds characters that mean something in a URL or need encoding. Unescaped, # would
    // start a fragment and ? a query, cutting the path short; "Hash # Tag.app" has to travel as
    // "Hash%20%23%20Tag.app".
    const QStringList names{QStringLiteral("Purgo.app"), QStringLiteral("Hash # Tag.app"),
                            QStringLiteral("100% Clean.app"), QStringLiteral("Éditeur Ünïcode 編集.app"),
                            QStringLiteral("a?b&c=d;e.app"), QStringLiteral("back\\slash 'quote\".app")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = makeBundle(name, {});
        TQDraggableLogoView view;
        view.setBundle(platform::Bundle::atPath(path));
        // The caller owns the returned data, since no drag takes it over here.
        std::unique_ptr<TQLogoDragMimeData> data(view.makeDragData());
        EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/uri-list")});
        EXPECT_EQ(data->provideCount(), 0); // written only when the target asks
        // Reading the URLs is what makes the data get written, once; listing the formats above did
        // not count.
        const QList<QUrl> urls = data->urls();
        ASSERT_EQ(urls.size(), 1);
        EXPECT_EQ(data->provideCount(), 1);
        EXPECT_TRUE(urls.first().isLocalFile());
        // The path comes back with a trailing slash because a bundle is a directory, so a
        // comparison with the bare path would fail.
        EXPECT_EQ(urls.first().toLocalFile(), path + u'/');
        const QString absolute = urls.first().toString(QUrl::FullyEncoded);
        EXPECT_TRUE(absolute.startsWith(QStringLiteral("file:///")));
        EXPECT_TRUE(absolute.endsWith(u'/'));
        EXPECT_FALSE(absolute.contains(u' ') || absolute.contains(u'#')) << absolute.toStdString();
        // The round trip through encoded text is strict: a bare % in "100% Clean.app" would be
        // rejected, so it has to arrive as %25 to give the path back.
        EXPECT_EQ(QUrl::fromEncoded(absolute.toUtf8(), QUrl::StrictMode).toLocalFile(), path + u'/');
        if (name == QStringLiteral("Purgo.app")) {
            EXPECT_TRUE(absolute.endsWith(QStringLiteral("/Purgo.app/")));
        }
    }
}

TEST_F(DraggableLogoViewTest, SessionHooksTellTheListenerAndAskTheProbeAtTheEnd)
{
    bool granted = false;
    int probes = 0;
    TQDraggableLogoView view;
    view.setProbe([&] {
        ++probes;
        return granted;
    });
    view.draggingSessionWillBegin(QPoint(1, 1)); // no listener: silent, and nothing breaks
    view.draggingSessionEnded(QPoint(1, 1), Qt::IgnoreAction);
    // One begin and one end make one question, so the probe is asked only at the end, and it is
    // asked even when no listener is set.
    EXPECT_EQ(probes, 1);

    auto listener = std::make_shared<RecordingListener>();
    view.setListener(listener);
    view.draggingSessionWillBegin(QPoint(10, 10));
    view.draggingSessionEnded(QPoint(-500, -500), Qt::IgnoreAction); // cancelled outside every window
    EXPECT_EQ(listener->events, QStringList{QStringLiteral("begin")});
    granted = true;
    view.draggingSessionWillBegin(QPoint(10, 10));
    view.draggingSessionEnded(QPoint(900, 20), Qt::LinkAction);
    EXPECT_EQ(listener->events, (QStringList{"begin", "begin", "granted"}));
    // No begin comes before this end, and the drop was ignored, yet the listener is told again
    // because the probe still says yes.
    view.draggingSessionEnded(QPoint(0, 0), Qt::IgnoreAction); // the end point and operation count for nothing
    EXPECT_EQ(listener->events.count(QStringLiteral("granted")), 2);

    listener.reset(); // held weakly
    EXPECT_FALSE(view.listener());
    // Nobody is left to tell; the probe answers yes and the call must still return quietly.
    view.draggingSessionEnded(QPoint(0, 0), Qt::LinkAction);
}

TEST(JumpingLogoViewTest, BounceValuesAndAnimation)
{
    const QList<double> values = TQJumpingDraggableLogoView::bounceValues();
    ASSERT_EQ(values.size(), 172);
    // In the formulas below, i counts from the start of each bounce and not from the start of the
    // list. Index 75 is i = 15 of the second bounce: 0.75·15 − 0.025·225 = 5.625. The bounces take
    // 60, 30, 15 and 7 values and the rest 60, which makes 172.
    const struct
    {
        int index;
        double value;
    } rows[] = {
        {0, 0.0},    {30, 22.5},  {59, 1.475}, // first bounce: 1.5·i − 0.025·i²
        {60, 0.0},   {75, 5.625}, {89, 0.725}, // second: 0.75·i − 0.025·i²
        {90, 0.0},   {97, 1.4},   {104, 0.35}, // third: 0.375·i − 0.025·i²
        {105, 0.0},  {108, 0.2748}, {111, 0.0996}, // fourth: 0.1666·i − 0.025·i²
        {112, 0.0},  {171, 0.0},                   // rest
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_NEAR(values[row.index], row.value, 1e-9);
    }
    // The rest is plain zero and not a computed value, so it can be compared exactly.
    for (int i = 112; i < 172; ++i)
        EXPECT_EQ(values[i], 0.0);

    const auto animation = TQJumpingDraggableLogoView::makeBounceAnimation();
    EXPECT_EQ(animation->keyPath(), QStringLiteral("transform.translation.y"));
    EXPECT_EQ(animation->values().size(), 172);
    EXPECT_EQ(animation->duration(), 1.2);
    EXPECT_TRUE(std::isinf(animation->repeatCount()));
    // Without key times the values are spread evenly over the duration: 172 values leave 171 gaps
    // of 1.2/171 seconds.
    EXPECT_TRUE(animation->keyTimes().isEmpty());
    EXPECT_TRUE(animation->timingFunctions().isEmpty());
    EXPECT_EQ(animation->timingFunction(), platform::TimingFunction());
}

TEST(JumpingLogoViewTest, StartsOnceBouncesForEverAndAStartAgainReplacesTheBounce)
{
    auto clock = std::make_shared<platform::ManualMediaClock>(100.0);
    // Set before startJumping(), so the bounce begins at exactly 100.0 and the offsets below can
    // be worked out from that time.
    platform::setMediaClock(clock);
    TQJumpingDraggableLogoView view;
    view.resize(128, 172);
    EXPECT_FALSE(view.isAnimating());
    // The layer is absent until the first startJumping() makes it.
    EXPECT_FALSE(view.layer());
    view.startJumping();
    EXPECT_TRUE(view.isAnimating());
    ASSERT_TRUE(view.layer());
    EXPECT_EQ(view.layer()->animationKeys(), QStringList{QStringLiteral("transform.translation.y")});

    // Values are evenly spaced: value k shows at k/171 of the 1.2-second cycle.
    const double step = 1.2 / 171;
    EXPECT_NEAR(view.bounceOffset(100.0), 0.0, 1e-9);
    EXPECT_NEAR(view.bounceOffset(100.0 + 30 * step), 22.5, 1e-6);
    EXPECT_NEAR(view.bounceOffset(100.0 + 75 * step), 5.625, 1e-6);
    EXPECT_NEAR(view.bounceOffset(100.0 + 1.2 * 1000 + 30 * step), 22.5, 1e-6); // the thousandth cycle

    clock->set(100.0 + 0.6);
    view.startJumping();
    // The second start uses the same key, so it takes the place of the running bounce instead of
    // adding to it.
    EXPECT_EQ(view.layer()->animationKeys().size(), 1);
    // 0.6 seconds is step 85.5 of the old cycle. Had that cycle gone on, 30 steps more would give
    // 115.5, which lies in the rest and yields 0; only a restart gives 22.5 here.
    EXPECT_NEAR(view.bounceOffset(100.6 + 30 * step), 22.5, 1e-6); // one bounce, restarted
    platform::setMediaClock(nullptr);
}

TEST(JumpingLogoViewTest, TheIconIsDrawnLiftedByTheBounce)
{
    auto clock = std::make_shared<platform::ManualMediaClock>(5.0);
    platform::setMediaClock(clock);
    TQJumpingDraggableLogoView view;
    view.resize(64, 120);
    view.setImage(filled(Qt::darkBlue, 64));
    view.startJumping();
    // Scans the middle column from the top for the first pixel in exactly the icon's colour, and
    // gives -1 when there is none, which no expectation below accepts.
    const auto topOfIcon = [&view] {
        const QImage frame = view.grab().toImage();
        for (int y = 0; y < frame.height(); ++y) {
            if (frame.pixelColor(32, y) == QColor(Qt::darkBlue))
                return y;
        }
        return -1;
    };
    const int atRest = topOfIcon();
    // Thirty steps into the cycle is the peak of the first bounce, a lift of 22.5.
    clock->set(5.0 + 30 * 1.2 / 171);
    const int atTop = topOfIcon();
    QDir().mkpath(test::binaryDir() + QStringLiteral("/artefacts"));
    view.grab().save(test::binaryDir() + QStringLiteral("/artefacts/diskaccess-jumping-logo-top.png"));
    platform::setMediaClock(nullptr);
    // The 64-pixel icon is centred in a height of 120, so its top rests at (120 − 64) / 2 = 28.
    EXPECT_EQ(atRest, 28);
    // A lift moves the icon to a smaller y. The peak puts its top at 5.5, between two pixel rows,
    // so the measured whole row can be off by up to one.
    EXPECT_NEAR(atRest - atTop, 22.5, 1.0);
}

} // namespace
} // namespace purgo
