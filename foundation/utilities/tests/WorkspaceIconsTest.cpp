#include "foundation/utilities/WorkspaceIcons.h"

#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include "foundation/utilities/tests/QtPluginFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace purgo {
namespace {

// Writes an application bundle with an Info.plist and, when `iconColour` is valid, a PNG icon
// named by "CFBundleIconFile".
QString writeApplication(const QString &root, const QString &name, const QColor &iconColour)
{
    const QString path = root + QLatin1Char('/') + name;
    QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
    QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.icons")}};
    if (iconColour.isValid()) {
        info.insert(QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon"));
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(iconColour);
        EXPECT_TRUE(image.save(path + QStringLiteral("/Contents/Resources/AppIcon.png")));
    }
    EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    return path;
}

TEST(WorkspaceIconsTest, BundleIconElseGenericIconOfTheKind)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString withIcon = writeApplication(root.path(), QStringLiteral("Painted.app"), Qt::red);
    const QString withoutIcon = writeApplication(root.path(), QStringLiteral("Plain.app"), QColor());
    QDir().mkpath(root.path() + QStringLiteral("/Folder"));

    const QImage own = WorkspaceIcons::iconForFile(withIcon);
    EXPECT_EQ(own.size(), QSize(16, 16)) << "the bundle's own image keeps its size";
    EXPECT_EQ(QColor(own.pixel(8, 8)), QColor(Qt::red));

    EXPECT_EQ(WorkspaceIcons::iconForFile(withoutIcon), WorkspaceIcons::genericApplicationIcon());
    EXPECT_EQ(WorkspaceIcons::iconForFile(root.path() + QStringLiteral("/Folder")), WorkspaceIcons::genericFolderIcon());
    EXPECT_EQ(WorkspaceIcons::iconForFile(root.path() + QStringLiteral("/missing.txt")),
              WorkspaceIcons::genericDocumentIcon());
    EXPECT_EQ(WorkspaceIcons::iconForFile(QString()), WorkspaceIcons::genericDocumentIcon());
    EXPECT_EQ(WorkspaceIcons::iconForFileType(QStringLiteral("NSFileType")), WorkspaceIcons::genericDocumentIcon());

    // The generic images are distinct and drawn at the icon size.
    EXPECT_EQ(WorkspaceIcons::genericDocumentIcon().size(), QSize(64, 64));
    EXPECT_NE(WorkspaceIcons::genericDocumentIcon(), WorkspaceIcons::genericFolderIcon());
    EXPECT_NE(WorkspaceIcons::genericFolderIcon(), WorkspaceIcons::genericApplicationIcon());
}

TEST(WorkspaceIconsTest, AnIconReadBeforeIsGivenAgainUntilItsFileChanges)
{
    // The rows of a list ask for the same icons at every refresh: a picture read once is given
    // again, and a rewritten or replaced icon file, or an unreadable one made readable, is read anew.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString app = writeApplication(root.path(), QStringLiteral("Painted.app"), Qt::red);
    const QString icon = app + QStringLiteral("/Contents/Resources/AppIcon.png");
    const auto paint = [&](const QColor &colour, const QSize &size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(icon));
    };
    const auto colourShown = [&] { return QColor(WorkspaceIcons::iconForFile(app).pixel(1, 1)); };

    const QImage first = WorkspaceIcons::iconForFile(app);
    EXPECT_EQ(WorkspaceIcons::iconForFile(app).cacheKey(), first.cacheKey()) << "the same picture, not read again";

    struct Step
    {
        const char *what;
        std::function<void()> change;
        QColor shown;
    };
    const Step steps[] = {
        {"rewritten in place with another size", [&] { paint(Qt::blue, QSize(24, 24)); }, QColor(Qt::blue)},
        {"replaced by another file", [&] {
             const QString other = root.path() + QStringLiteral("/other.png");
             QImage image(16, 16, QImage::Format_ARGB32);
             image.fill(Qt::green);
             ASSERT_TRUE(image.save(other));
             ASSERT_TRUE(QFile::remove(icon));
             ASSERT_TRUE(QFile::rename(other, icon));
         }, QColor(Qt::green)},
        {"unreadable", [&] {
             QFile file(icon);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not a picture");
         }, QColor(WorkspaceIcons::genericApplicationIcon().pixel(1, 1))},
        {"readable again", [&] { paint(Qt::yellow, QSize(20, 20)); }, QColor(Qt::yellow)},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(colourShown(), step.shown);
        EXPECT_EQ(colourShown(), step.shown) << "asked again";
    }
}

TEST(WorkspaceIconsTest, TheImagePluginsAreLoadedAheadAwayFromTheAskingThread)
{
    // An icon file Qt has no reader of its own for is tried with every image plugin: made ready
    // ahead, they come in on a worker while this thread does nothing, and a read afterwards
    // still gives the bundle's own picture.
    const QStringList plugins = test::qtPluginFiles(QStringLiteral("imageformats"));
    if (plugins.isEmpty())
        GTEST_SKIP() << "Qt has no image plugins on this machine: nothing to load";
    // In a process of its own, which has loaded no image plugin yet (other tests here may).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto allLoaded = [&] { return test::allLoaded(plugins); };
            if (allLoaded())
                std::_Exit(2); // loaded before: the test would prove nothing
            WorkspaceIcons::prepareReadersAhead();
            bool loaded = false;
            for (int i = 0; i < 5000 && !(loaded = allLoaded()); ++i)
                QThread::msleep(1);
            if (!loaded)
                std::_Exit(3); // not loaded while this thread did nothing
            QTemporaryDir root;
            const QString app = writeApplication(root.path(), QStringLiteral("Painted.app"), Qt::blue);
            const bool own = QColor(WorkspaceIcons::iconForFile(app).pixel(8, 8)) == QColor(Qt::blue);
            root.remove();
            std::_Exit(own ? 0 : 4); // 4: not the bundle's own picture
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace purgo
