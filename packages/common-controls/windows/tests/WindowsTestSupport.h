#pragma once

// Helpers of the package-window tests: a text style that marks what it styled, images, palettes,
// grabs written to <build>/artefacts/, and the event loop.

#include "packages/foundation/base/SmallUtilities.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace purgo::test {

/// Styles a text with a font of `pixelSize` and a colour, and remembers every text it styled.
class RecordingTextStyle final : public AttributedStringGenerator
{
public:
    explicit RecordingTextStyle(int pixelSize = 13, QColor colour = QColor(0x20, 0x20, 0x20));
    AttributedString attributedString(const QString &text) const override;
    QString prepare(const QString &text) const override { return text; }

    mutable QStringList styled;

private:
    int m_pixelSize;
    QColor m_colour;
};
using RecordingTextStylePtr = std::shared_ptr<RecordingTextStyle>;

/// A square image of one colour.
[[nodiscard]] QImage solidImage(int side, const QColor &colour);

/// Switches the application palette to a light or a dark one.
void setDarkPalette(bool dark);

/// Grabs `widget` into <build>/artefacts/<name>.png and returns the image (null on failure).
QImage grabToArtefacts(QWidget *widget, const QString &name);

/// Runs the event loop for `ms` milliseconds.
void spin(int ms = 0);

/// Runs the event loop until `condition` holds or `timeoutMs` pass; whether it held.
bool spinUntil(const std::function<bool()> &condition, int timeoutMs = 3000);

} // namespace purgo::test
