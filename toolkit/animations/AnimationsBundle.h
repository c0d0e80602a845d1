#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "platform/Bundle.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <optional>

namespace purgo::animations {

/// An image of the package with its look per appearance: the dark variant is the resource
/// "<name>~dark" where the package has one, else the light image serves both.
class SceneImage
{
public:
    SceneImage() = default;
    SceneImage(QImage light, QImage dark) : m_light(std::move(light)), m_dark(std::move(dark)) {}

    [[nodiscard]] bool isNull() const { return m_light.isNull(); }
    [[nodiscard]] const QImage &light() const { return m_light; }
    /// The image for `appearance`.
    [[nodiscard]] const QImage &resolved(Appearance appearance) const
    {
        return appearance == Appearance::Dark && !m_dark.isNull() ? m_dark : m_light;
    }
    /// The image for the current drawing appearance (else the application's).
    [[nodiscard]] const QImage &resolved() const { return resolved(AppAppearance::resolving()); }
    /// The size in points.
    [[nodiscard]] QSizeF size() const { return m_light.deviceIndependentSize(); }

private:
    QImage m_light;
    QImage m_dark;
};

/// Exists so that the bundle holding the package's code can be found.
class BundleFinder final
{
};

/// The animations package's resource bundle, "PurgoAnimations_PurgoAnimations.bundle", which the
/// main program carries in its resources folder: the scenes' images and the text table
/// "CommonLocalizable".
class PurgoAnimationsBundle final
{
public:
    [[nodiscard]] static const QString &bundleName();

    /// The resource bundle, found once per process in the folders of
    /// `PackageResources::candidateFolders()`. Null, with one critical log line, when none holds
    /// it: images then come back empty and texts in English, and nothing stops.
    [[nodiscard]] static platform::BundlePtr resourceBundle();
    /// The bundle named `bundleName()` in the first of `folders` that holds one.
    [[nodiscard]] static platform::BundlePtr findResourceBundle(const QStringList &folders);

    /// The image `name` with its dark variant, read once per process; a null image, with a log
    /// line, when the bundle or the image is missing.
    [[nodiscard]] static SceneImage image(const QString &name);
    [[nodiscard]] static SceneImage image(const platform::Bundle &bundle, const QString &name);
    /// Every image of `names` by name, looked up in that order.
    [[nodiscard]] static QHash<QString, SceneImage> images(const QStringList &names);

    /// Tests: answer `bundle` (null: no bundle) from now on instead of searching; none goes back
    /// to the bundle found in the program's folders.
    static void setResourceBundleForTesting(std::optional<platform::BundlePtr> bundle);
};

/// Line `index` (0 for the first) of `text` split at every "\n"; the empty text when the text
/// has no such line. `index` must not be negative.
[[nodiscard]] QString lineOfText(int index, const QString &text);

} // namespace purgo::animations
