/*
 * Picks an icon for a path by trying the bundle's own image first and falling back to icons
 * painted here with QPainter. Each painted icon is kept in a function-local static, drawn on first
 * request and then handed out as a QImage copy that shares its pixels. Warming up the image
 * readers is a separate, optional step that the icon lookup does not depend on.
 */
#include "foundation/utilities/WorkspaceIcons.h"

#include "foundation/utilities/ImageFiles.h"
#include "foundation/utilities/SystemUtilities.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"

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
    // QImage leaves new pixels uninitialised, so without this fill the area around a drawn shape
    // would hold arbitrary data.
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
    // The fold stays an open path: the brush fills it as if closed, while the pen strokes just its
    // two inner edges. The diagonal edge is already part of the sheet's outline.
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
    // The tab spans y 12 to 22 and the body, painted second, starts at 18, so 6 units of the tab
    // stay visible above it.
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

bool looksLikeApplication(const QString &path)
{
    QString cleaned = path;
    // Trailing slashes would hide the suffix: "/Applications/A.app/" is tested as
    // "/Applications/A.app". The size check keeps the root path "/" from becoming empty.
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    return cleaned.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

} // namespace

QImage WorkspaceIcons::genericDocumentIcon()
{
    // C++ initialises a local static once even when several threads arrive together, so no lock is
    // needed here.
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
    // Later calls queue nothing. The first one returns without waiting for the worker, so the
    // readers may still be loading when it comes back.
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
    // A folder that is no bundle, a bundle without an icon path and an unreadable image all fall
    // through to the name test below. "Foo.app" with a broken icon file thus still gets the
    // application icon, and a plain "Foo" the folder icon.
    if (const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path)) {
        if (const std::optional<QString> iconPath = BundleUtils::iconImagePath(*bundle)) {
            const QImage image = ImageFiles::read(*iconPath);
            if (!image.isNull())
                return image;
        }
    }
    return looksLikeApplication(path) ? genericApplicationIcon() : genericFolderIcon();
}

} // namespace purgo
