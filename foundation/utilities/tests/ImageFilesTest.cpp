#include "foundation/utilities/ImageFiles.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <random>

namespace purgo {
namespace {

// Seeded walks over a few image files: files are rewritten in place, replaced, or filled with
// bytes no decoder reads, always to another length (which the cache's key sees whatever the
// clock's grain), and read in between through two decoders. Every read must give what the file
// holds now, and a read of a file unchanged since the last read of the same decoder the same
// picture.
TEST(ImageFilesTest, EveryReadGivesWhatTheFileHoldsNow)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.path();
    const QStringList names{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")};
    const QString inverted = QStringLiteral("inverted");
    const ImageFiles::Decoder invert = [](const QString &file) {
        QImage image(file);
        image.invertPixels();
        return image;
    };

    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        struct Held
        {
            QColor colour; // invalid: no readable picture
            int side = 0;
        };
        QHash<QString, Held> held;
        QHash<QString, qint64> lastKey[2];
        const auto write = [&](const QString &name, bool replace) {
            const QString path = dir + QLatin1Char('/') + name;
            const qint64 before = QFileInfo(path).size();
            const QColor colour = QColor::fromRgb(QRgb(random() | 0xff000000u));
            int side = 0;
            for (;;) {
                side = 2 + int(random() % 30);
                QImage image(side, side, QImage::Format_ARGB32);
                image.fill(colour);
                if (replace) {
                    ASSERT_TRUE(image.save(path + QStringLiteral(".new"), "PNG"));
                    QFile::remove(path);
                    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".new"), path));
                } else {
                    ASSERT_TRUE(image.save(path, "PNG"));
                }
                if (QFileInfo(path).size() != before)
                    break;
            }
            held[name] = Held{colour, side};
            lastKey[0].remove(name);
            lastKey[1].remove(name);
        };
        for (const QString &name : names)
            write(name, false);

        for (int step = 0; step < 300; ++step) {
            const QString name = names.at(int(random() % names.size()));
            const QString path = dir + QLatin1Char('/') + name;
            switch (random() % 8) {
            case 0:
                write(name, false);
                break;
            case 1:
                write(name, true);
                break;
            case 2: { // garbage of another size: unreadable, and remembered as such
                const qint64 before = QFileInfo(path).size();
                qint64 length = 0;
                do
                    length = 8 + qint64(random() % 200);
                while (length == before);
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(QByteArray(length, 'x'));
                file.close();
                held[name] = Held{};
                lastKey[0].remove(name);
                lastKey[1].remove(name);
                break;
            }
            default: {
                const int decoder = int(random() % 2);
                const QImage image = decoder == 0 ? ImageFiles::read(path) : ImageFiles::read(path, inverted, invert);
                const Held &now = held.value(name);
                if (!now.colour.isValid()) {
                    EXPECT_TRUE(image.isNull()) << qPrintable(name) << " step " << step;
                    break;
                }
                ASSERT_FALSE(image.isNull()) << qPrintable(name) << " step " << step;
                EXPECT_EQ(image.width(), now.side) << qPrintable(name) << " step " << step;
                QColor expected = now.colour;
                if (decoder == 1)
                    expected = QColor(255 - expected.red(), 255 - expected.green(), 255 - expected.blue());
                EXPECT_EQ(QColor(image.pixel(0, 0)).rgb(), expected.rgb()) << qPrintable(name) << " step " << step;
                if (lastKey[decoder].contains(name))
                    EXPECT_EQ(image.cacheKey(), lastKey[decoder].value(name)) << "unchanged: the same picture";
                lastKey[decoder].insert(name, image.cacheKey());
                break;
            }
            }
        }
    }
    // A link is followed but never kept: what it leads to may change while it stays the same.
    const QString target = dir + QStringLiteral("/a.png");
    const QString link = dir + QStringLiteral("/link.png");
    ASSERT_TRUE(QFile::link(target, link));
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(target, "PNG"));
    EXPECT_EQ(QColor(ImageFiles::read(link).pixel(0, 0)), QColor(Qt::red));
    const QImage first = ImageFiles::read(link);
    EXPECT_NE(ImageFiles::read(link).cacheKey(), first.cacheKey()) << "read anew every time";
    EXPECT_TRUE(ImageFiles::read(QString()).isNull());
    EXPECT_TRUE(ImageFiles::read(dir + QStringLiteral("/missing.png")).isNull());
}

} // namespace
} // namespace purgo
