/*
 * Locates a package's resource bundle on disk and loads images out of it. An ordered folder list,
 * built from the main bundle and the application's location, is searched for the bundle by name,
 * and the package's own search result is kept for the life of the process. Image lookups start
 * from that bundle, and a missing bundle or file gives a null image.
 */
#include "toolkit/cocoa/PackageBundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <mutex>

Q_LOGGING_CATEGORY(lcPackageBundle, "purgo.cocoa.bundle")

namespace purgo {

const QString &VOVevezEreziviBundle::bundleName()
{
    static const QString name = QStringLiteral("VOVevezErezivi_VOVevezErezivi.bundle");
    return name;
}

QStringList PackageResources::candidateFolders()
{
    QStringList folders;
    const auto add = [&](const QString &folder) {
        if (folder.isEmpty())
            return;
        // Cleaning comes before the duplicate test so that equal folders compare equal:
        // "/a/bin/../Resources" and "/a/Resources" both become "/a/Resources", and the later one
        // is dropped.
        const QString clean = QDir::cleanPath(folder);
        if (!folders.contains(clean))
            folders.append(clean);
    };
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    if (main)
        add(main->resourcesPath());
    // Without an application object the path would be empty, yet the suffix alone would pass the
    // empty check above.
    if (QCoreApplication::instance())
        add(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
    if (main)
        add(main->bundlePath());
    return folders;
}

platform::BundlePtr PackageResources::findBundle(const QString &bundleName, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (auto bundle = platform::Bundle::atPath(folder + QLatin1Char('/') + bundleName))
            return bundle;
    }
    return nullptr;
}

platform::BundlePtr VOVevezEreziviBundle::findResourceBundle(const QStringList &folders)
{
    return PackageResources::findBundle(bundleName(), folders);
}

platform::BundlePtr VOVevezEreziviBundle::resourceBundle()
{
    static std::once_flag once;
    static platform::BundlePtr bundle;
    // The search runs once even when it fails: a null result is kept too, so later calls neither
    // search nor log again.
    std::call_once(once, [] {
        bundle = findResourceBundle(candidateFolders());
        if (!bundle)
            qCCritical(lcPackageBundle) << "unable to find bundle named VOVevezErezivi_VOVevezErezivi";
    });
    return bundle;
}

QImage VOVevezEreziviBundle::image(const QString &name)
{
    const auto bundle = resourceBundle();
    return bundle ? image(*bundle, name) : QImage();
}

QImage PackageResources::image(const platform::Bundle &bundle, const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString png = bundle.pathForResource(name, QStringLiteral("png"));
    // A PNG that is there but cannot be decoded falls through to the SVG.
    if (!png.isEmpty()) {
        QImage image(png);
        if (!image.isNull())
            return image;
    }
    const QString svg = bundle.pathForResource(name, QStringLiteral("svg"));
    if (svg.isEmpty())
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    const QSize size = renderer.defaultSize();
    // An SVG of default size 16×16 gets 32×32 pixels. With the ratio of 2 the painter still works
    // in 16×16 logical units, hence the undoubled target rectangle below.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2.0);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(size)));
    return image;
}

} // namespace purgo
