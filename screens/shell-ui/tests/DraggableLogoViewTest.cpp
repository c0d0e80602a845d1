// The program's draggable icon: its image and size, what a drag offers, and the lift its layer's
// animation gives the drawn icon.

#include "screens/shell-ui/DraggableLogoView.h"

#include "platform/PropertyList.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace purgo {
namespace {

// A single flat colour lets a test tell which image is shown from one pixel, whatever size the
// view scaled it to.
QImage filled(const QColor &colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class DraggableLogoViewTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The window icon belongs to the whole application, not to the fixture, so without this reset
    // the icon one test sets would still be there for the next.
    void TearDown() override { QGuiApplication::setWindowIcon(QIcon()); }

    // Builds a minimal bundle on disk and returns its path. Logo.png is written only for a
    // non-null `icon`, so leaving that argument out gives a bundle without an icon file. The
    // checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    QString makeBundle(const QString &name, const QVariantMap &info, const QImage &icon = {})
    {
        const QString path = m_dir.path() + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/Resources")));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        if (!icon.isNull())
            EXPECT_TRUE(icon.save(path + QStringLiteral("/Contents/Resources/Logo.png"), "PNG"));
        return path;
    }

    // Removes the bundles from disk when the fixture object goes. gtest makes a new fixture object
    // for each test, so bundle names may repeat between tests.
    QTemporaryDir m_dir;
};

TEST_F(DraggableLogoViewTest, ShowsTheBundlesIconElseTheProgramsAtTheChosenSize)
{
    // Green for the program against red for the bundle, so that a fallback to the wrong icon shows
    // up as a wrong pixel.
    const QColor programColour(10, 200, 30);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(filled(programColour, 128))));
    const QString withIcon = makeBundle(QStringLiteral("With.app"), {{"CFBundleIconFile", "Logo"}},
                                        filled(QColor(200, 20, 20), 512));
    const QString without = makeBundle(QStringLiteral("Without.app"), {{"CFBundleName", "Tool"}});

    DraggableLogoView plain;
    EXPECT_TRUE(plain.image().isNull()); // as from a form: nothing until the bundle is set
    ASSERT_TRUE(plain.bundle());
    EXPECT_EQ(plain.bundle()->bundlePath(), platform::Bundle::mainBundle()->bundlePath());
    EXPECT_FALSE(plain.iconSize());
    EXPECT_EQ(plain.cursor().shape(), Qt::OpenHandCursor);
    plain.setBundle(platform::Bundle::atPath(withIcon));
    EXPECT_EQ(plain.image().size(), QSize(512, 512)); // no icon size: the file's own
    EXPECT_EQ(plain.image().pixelColor(3, 3), QColor(200, 20, 20));

    const struct
    {
        const char *name;
        QString bundle;
        QColor shown;
    } rows[] = {{"own icon, larger than shown", withIcon, QColor(200, 20, 20)},
                {"no icon entry: the program's icon", without, programColour}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The two rows scale in opposite directions: the bundle's 512 pixel file shrinks to 146,
        // while the program's 128 pixel pixmap has to grow to it. The image must measure 146 by
        // 146 both times.
        DraggableLogoView sized(QSizeF(146, 146));
        EXPECT_TRUE(sized.image().isNull());
        sized.setBundle(platform::Bundle::atPath(row.bundle));
        EXPECT_EQ(sized.image().size(), QSize(146, 146));
        EXPECT_EQ(sized.image().pixelColor(70, 70), row.shown);
    }
}

TEST_F(DraggableLogoViewTest, ADragOffersOnlyALinkToTheBundlesFileUrl)
{
    // These names hold characters that mean something in a URL or need encoding: space, '#', '%',
    // '?', quotes and letters outside ASCII.
    for (const QString &name : {QStringLiteral("Purgo.app"), QStringLiteral("Hash # 100% ?x=y.app"),
                                QStringLiteral("Ünïcode 編集 'q\".app")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = makeBundle(name, {});
        DraggableLogoView view;
        view.setBundle(platform::Bundle::atPath(path));
        EXPECT_EQ(view.sourceOperationMask(), Qt::DropActions(Qt::LinkAction));
        // No drag is started that could take the data over, so the test owns the returned object
        // and deletes it.
        std::unique_ptr<TQLogoDragMimeData> data(view.makeDragData());
        EXPECT_EQ(data->provideCount(), 0); // written only when the destination asks
        const QList<QUrl> urls = data->urls();
        ASSERT_EQ(urls.size(), 1);
        // The bundle is a directory, and its URL keeps the trailing slash that the path from
        // makeBundle() lacks.
        EXPECT_EQ(urls.first().toLocalFile(), path + u'/');
        // A bare '#' would start the fragment and a bare '?' the query, cutting the path short.
        // Encoded, "Hash # 100% ?x=y.app" becomes "Hash%20%23%20100%25%20%3Fx=y.app".
        const QString absolute = urls.first().toString(QUrl::FullyEncoded);
        EXPECT_TRUE(absolute.startsWith(QStringLiteral("file:///")));
        EXPECT_FALSE(absolute.contains(u' ') || absolute.contains(u'#') || absolute.contains(u'?'));
    }
}

TEST_F(DraggableLogoViewTest, ALayerAnimationLiftsTheDrawnIcon)
{
    DraggableLogoView view(QSizeF(40, 40));
    view.resize(60, 120);
    EXPECT_FALSE(view.wantsLayer());
    EXPECT_EQ(view.translationY(platform::currentMediaTime()), 0.0);
    view.setWantsLayer(true);
    ASSERT_TRUE(view.layer());
    // With equal start and end values the lift is 30 at any moment of the run, so the check
    // depends neither on timing nor on an easing curve. The duration of 100 keeps the moment asked
    // for, 1.0 from now, well inside the animation.
    auto lift = platform::BasicAnimation::create(QStringLiteral("transform.translation.y"));
    lift->setFromValue(30.0);
    lift->setToValue(30.0);
    lift->setDuration(100.0);
    view.layer()->addAnimation(lift, QStringLiteral("transform.translation.y"));
    EXPECT_NEAR(view.translationY(platform::currentMediaTime() + 1.0), 30.0, 1e-9);
    view.setWantsLayer(false);
    EXPECT_FALSE(view.layer());
}

} // namespace
} // namespace purgo
