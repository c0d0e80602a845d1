#include "foundation/utilities/WorkspaceIcons.h"

#include "foundation/utilities/SystemUtilities.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"

#include <QtCore/QCache>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <mutex>

namespace purgo {

namespace {

constexpr int kIconSide = 64;

QImage blankIcon()
{
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage drawDocument()
{
    QImage image = blankIcon();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(14, 4);
    sheet.lineTo(40, 4);
    sheet.lineTo(52, 16);
    sheet.lineTo(52, 60);
    sheet.lineTo(14, 60);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x9a, 0xa0, 0xa6), 1.5));
    painter.setBrush(QColor(0xfb, 0xfb, 0xfc));
    painter.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(40, 4);
    fold.lineTo(40, 16);
    fold.lineTo(52, 16);
    painter.setBrush(QColor(0xe3, 0xe6, 0xe9));
    painter.drawPath(fold);
    return image;
}

QImage drawFolder()
{
    QImage image = blankIcon();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5a, 0xa9, 0xe6));
    painter.drawRoundedRect(QRectF(4, 12, 24, 10), 3, 3);
    painter.setBrush(QColor(0x7c, 0xc0, 0xf2));
    painter.drawRoundedRect(QRectF(4, 18, 56, 38), 4, 4);
    return image;
}

QImage drawApplication()
{
    QImage image = blankIcon();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6b, 0x7c, 0x93));
    painter.drawRoundedRect(QRectF(6, 6, 52, 52), 12, 12);
    painter.setBrush(QColor(0xf2, 0xf4, 0xf7));
    QPainterPath mark;
    mark.moveTo(32, 16);
    mark.lineTo(46, 46);
    mark.lineTo(18, 46);
    mark.closeSubpath();
    painter.drawPath(mark);
    return image;
}

/// The pictures read from bundles' icon files, each by its file's path and the file as it was
/// when read (a replaced or rewritten icon is read again); a file Qt cannot read is remembered
/// as such. Rows of the lists ask for the same icons again and again. Bounded by kilobytes.
class IconFiles final
{
public:
    static QImage read(const QString &path)
    {
        const auto facts = platform::FileSystem::facts(path);
        // Only a plain file is kept: what a link leads to may change without the link changing.
        if (!facts.ok() || !facts.value().isRegularFile())
            return QImage(path);
        const Key key{path, facts.value().identity.device, facts.value().identity.inode, facts.value().logicalSize,
                      facts.value().modificationDate.toMSecsSinceEpoch()};
        static IconFiles cache;
        {
            const std::lock_guard lock(cache.m_mutex);
            if (const QImage *found = cache.m_images.object(key))
                return *found;
        }
        const QImage image(path);
        const std::lock_guard lock(cache.m_mutex);
        cache.m_images.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes() / 1024 + 1, 1 << 20)));
        return image;
    }

private:
    struct Key
    {
        QString path;
        quint64 device;
        quint64 inode;
        qint64 size;
        qint64 modified;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.path, key.inode, key.size, key.modified); }
    };
    std::mutex m_mutex;
    QCache<Key, QImage> m_images{16 * 1024}; // kilobytes
};

bool looksLikeApplication(const QString &path)
{
    QString cleaned = path;
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    return cleaned.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

} // namespace

QImage WorkspaceIcons::genericDocumentIcon()
{
    static const QImage image = drawDocument();
    return image;
}

QImage WorkspaceIcons::genericFolderIcon()
{
    static const QImage image = drawFolder();
    return image;
}

QImage WorkspaceIcons::genericApplicationIcon()
{
    static const QImage image = drawApplication();
    return image;
}

void WorkspaceIcons::prepareReadersAhead()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::DispatchQueue::global(platform::QualityOfService::Utility).async([] {
            // Asking what can be read makes every plugin once.
            static_cast<void>(QImageReader::supportedImageFormats());
        });
    });
}

QImage WorkspaceIcons::iconForFileType(const QString &)
{
    return genericDocumentIcon();
}

QImage WorkspaceIcons::iconForFile(const QString &path)
{
    if (path.isEmpty() || !platform::FileSystem::isDirectory(path))
        return genericDocumentIcon();
    if (const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path)) {
        if (const std::optional<QString> iconPath = BundleUtils::iconImagePath(*bundle)) {
            const QImage image = IconFiles::read(*iconPath);
            if (!image.isNull())
                return image;
        }
    }
    return looksLikeApplication(path) ? genericApplicationIcon() : genericFolderIcon();
}

} // namespace purgo
