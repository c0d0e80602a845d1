#pragma once

// Helpers of the button tests: the application's images from a bundle of the test's own, solid
// images, and a loaded custom button.

#include "toolkit/cocoa/CustomButton.h"

#include "platform/Bundle.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <initializer_list>
#include <utility>

namespace purgo::test {

[[nodiscard]] inline QImage filledImage(QColor colour, int side = 10)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

/// The colour of an image's first pixel; invalid for no image.
[[nodiscard]] inline QColor imageColour(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

/// Makes the main bundle one whose resources hold solid images of the given names and colours.
class ScopedAppImages final
{
public:
    ScopedAppImages(std::initializer_list<std::pair<const char *, Qt::GlobalColor>> images)
    {
        const QString app = m_dir.path() + QStringLiteral("/Purgo.app");
        writeFile(app + QStringLiteral("/Contents/Info.plist"),
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
        QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
        for (const auto &[name, colour] : images)
            filledImage(colour).save(app + QStringLiteral("/Contents/Resources/") + QLatin1String(name)
                                     + QStringLiteral(".png"));
        platform::Bundle::setMainBundlePath(app);
    }
    ~ScopedAppImages() { platform::Bundle::setMainBundlePath(QString()); }
    ScopedAppImages(const ScopedAppImages &) = delete;
    ScopedAppImages &operator=(const ScopedAppImages &) = delete;

private:
    QTemporaryDir m_dir;
};

/// A custom button with a title, loaded as a form would load it.
class LoadedCustomButton final : public CustomButton
{
public:
    LoadedCustomButton()
    {
        setTitle(QStringLiteral("Title"));
        awakeFromNib();
    }
};

[[nodiscard]] inline QColor titleColour(const Button &button)
{
    return attributeAt(button.attributedTitle(), 0, TextAttribute::foregroundColor).value<QColor>();
}

} // namespace purgo::test
