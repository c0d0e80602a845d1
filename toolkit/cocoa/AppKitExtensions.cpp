/*
 * Small helpers for check boxes, template images, architecture names, painter state, insets and
 * shadows. The image helpers share a text entry stored in the image itself, which marks it as a
 * template and decides whether tinting changes it.
 */
#include "toolkit/cocoa/AppKitExtensions.h"

#include "toolkit/cocoa/Button.h"

#include "toolkit/cocoa/StyledText.h"
#include "foundation/base/MacOSVersion.h"

#include <QtCore/QSysInfo>
#include <QtGui/QPainter>

namespace purgo {

bool checkBoxTicked(const Button &button)
{
    // Any state other than on counts as not ticked.
    return button.state() == ControlStateValue::on;
}

void setCheckBoxTicked(Button &button, bool ticked)
{
    const int state = ticked ? ControlStateValue::on : ControlStateValue::off;
    // setState is called only for a real change.
    if (button.state() != state)
        button.setState(state);
}

namespace {
const QString TemplateKey = QStringLiteral("template");
} // namespace

bool isTemplateImage(const QImage &image)
{
    return image.text(TemplateKey) == QLatin1String("1");
}

void setTemplateImage(QImage &image, bool isTemplate)
{
    image.setText(TemplateKey, isTemplate ? QStringLiteral("1") : QString());
}

QImage tintedWith(const QImage &image, const DynamicColor &colour)
{
    // An image without the mark keeps its own colours and is returned as it is.
    if (!isTemplateImage(image))
        return image;
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    // Works in logical units: a 32 × 32 pixel image with a ratio of 2 fills a 16 × 16 rectangle.
    const QRectF rect(QPointF(0, 0), image.deviceIndependentSize());
    painter.drawImage(rect, image);
    // SourceIn keeps the alpha already drawn and replaces the colour, so a half-transparent pixel
    // filled with opaque red becomes half-transparent red.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(rect, colour.resolved());
    painter.end();
    return tinted;
}

ImageDrawing flexibleImageWith(const QImage &image, const DynamicColor &colour)
{
    // Image and colour are captured by value, so the drawing can outlive the arguments. Tinting
    // happens at each draw, so the colour is resolved at that time.
    return [image, colour](QPainter &painter, const QRectF &rect) {
        painter.drawImage(rect, tintedWith(image, colour));
    };
}

QString architectureName(qint64 architecture, const MacOSVersion &system)
{
    switch (architecture) {
    case ExecutableArchitecture::x86_64:
        return QStringLiteral("x86_64");
    case ExecutableArchitecture::arm64:
        // arm64 gets its name only if the given system passes the check for version 11.
        return system.isMacOSHasVersion(QStringLiteral("11"), false, true) ? QStringLiteral("arm64")
                                                                           : QStringLiteral("unknown");
    case ExecutableArchitecture::i386:
        return QStringLiteral("i386");
    case ExecutableArchitecture::ppc:
        return QStringLiteral("ppc");
    case ExecutableArchitecture::ppc64:
        return QStringLiteral("ppc64");
    default:
        return QStringLiteral("unknown");
    }
}

qint64 currentExecutableArchitecture()
{
    // This is the architecture the program was built for, not that of the machine it runs on.
    const QString build = QSysInfo::buildCpuArchitecture();
    if (build == QLatin1String("x86_64"))
        return ExecutableArchitecture::x86_64;
    if (build == QLatin1String("arm64"))
        return ExecutableArchitecture::arm64;
    if (build == QLatin1String("i386"))
        return ExecutableArchitecture::i386;
    if (build == QLatin1String("power64"))
        return ExecutableArchitecture::ppc64;
    if (build == QLatin1String("power"))
        return ExecutableArchitecture::ppc;
    return 0;
}

QString executableArchitectureDescription()
{
    return architectureName(currentExecutableArchitecture(), MacOSVersion::GetInstance());
}

bool isRetinaDisplay(std::optional<double> backingScaleFactor)
{
    // An unknown scale factor counts as Retina.
    return !backingScaleFactor || *backingScaleFactor > 1.0;
}

void performWithSavedState(QPainter &painter, const std::function<void()> &drawing)
{
    painter.save();
    if (drawing)
        drawing();
    painter.restore();
}

QRectF insetBy(const QRectF &rect, const EdgeInsets &insets)
{
    // The bottom inset moves the origin, for coordinates that grow upwards. A 100 × 50 rectangle
    // at 0, 0 with top 10 and bottom 4 gets y = 4 and height 36; the top-down variant below gives
    // y = 10 and the same height.
    return QRectF(rect.x() + insets.left, rect.y() + insets.bottom, rect.width() - insets.left - insets.right,
                  rect.height() - insets.top - insets.bottom);
}

QRectF insetByInTopDown(const QRectF &rect, const EdgeInsets &insets)
{
    return QRectF(rect.x() + insets.left, rect.y() + insets.top, rect.width() - insets.left - insets.right,
                  rect.height() - insets.top - insets.bottom);
}

Shadow &clearShadow()
{
    static Shadow shadow{QColor(Qt::transparent), QPointF(), 0.0};
    return shadow;
}

} // namespace purgo
