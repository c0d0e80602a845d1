#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

namespace purgo {

/// Finding a UI package's resource bundle ("<Package>_<Package>.bundle") and the images in it.
namespace PackageResources {
/// The folders searched, in order: the main bundle's resources folder, the resources folder
/// beside the running executable's folder (the bundle holding the package's code), the main
/// bundle's own folder. Duplicates and empty entries are left out.
[[nodiscard]] QStringList candidateFolders();
/// The bundle named `bundleName` in the first of `folders` that holds one, else null.
[[nodiscard]] platform::BundlePtr findBundle(const QString &bundleName, const QStringList &folders);
/// The image `name` (a PNG, else an SVG drawn at twice its size) from `bundle`; null when there
/// is none.
[[nodiscard]] QImage image(const platform::Bundle &bundle, const QString &name);
} // namespace PackageResources

/// The package's own resource bundle, "VOVevezErezivi_VOVevezErezivi.bundle", which every
/// program carries in its resources folder, and the images in it.
class VOVevezEreziviBundle final
{
public:
    [[nodiscard]] static const QString &bundleName();

    /// The resource bundle, found once per process: the first of the candidate folders that
    /// holds it. Null (with a critical log entry) when none does; resources then come back
    /// empty instead of the program stopping.
    [[nodiscard]] static platform::BundlePtr resourceBundle();
    /// See `PackageResources::candidateFolders`.
    [[nodiscard]] static QStringList candidateFolders() { return PackageResources::candidateFolders(); }
    /// The bundle named `bundleName()` in the first of `folders` that holds one.
    [[nodiscard]] static platform::BundlePtr findResourceBundle(const QStringList &folders);

    /// The image `name` (a PNG, else an SVG drawn at twice its size) from the resource bundle;
    /// null when there is none.
    [[nodiscard]] static QImage image(const QString &name);
    /// The same from a given bundle.
    [[nodiscard]] static QImage image(const platform::Bundle &bundle, const QString &name)
    {
        return PackageResources::image(bundle, name);
    }
};

} // namespace purgo
