#pragma once

// Helpers of the package-window tests: a text style that marks what it styled, images, palettes,
// grabs written to <build>/artefacts/, and the event loop.

#include "toolkit/common-controls/windows/IconToolBar.h"
#include "foundation/base/SmallUtilities.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtCore/QList>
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

/// Draws each flag in a colour of its own and counts how often it was asked.
class RecordingConfigurator final : public SignedIconsToolBarItemStateConfigurator
{
public:
    using State = SignedIconsToolBarItem::State;

    static QColor colourFor(const State &s)
    {
        if (s.isDisabled)
            return QColor(0xCC, 0xCC, 0xCC);
        if (s.isPressed)
            return QColor(0x10, 0x40, 0xA0);
        if (s.isSelected)
            return QColor(0x2A, 0x6C, 0xE0);
        if (s.isHovered)
            return QColor(0xE8, 0xF0, 0xFF);
        return s.isInKeyWindow ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF4, 0xF4, 0xF4);
    }
    DynamicColor titleColorForState(const State &s) const override
    {
        return s.isSelected ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20);
    }
    DynamicColor iconColorForState(const State &s) const override { return titleColorForState(s); }
    DynamicColor backgroundColorForState(const State &s) const override
    {
        asked.append(s);
        return colourFor(s);
    }
    DynamicColor borderColorForState(const State &) const override { return QColor(0xA0, 0xA0, 0xA0); }
    double borderWidth() const override { return 1.0; }
    EdgeInsets itemInsets() const override { return {6, 9, 7, 11}; }
    QSizeF iconFrameSize() const override { return {22, 20}; }
    double iconTitleOffset() const override { return 5; }
    double cornerRadius() const override { return 6; }
    AttributedStringGeneratorPtr titleStyleWithColor(const DynamicColor &) const override
    {
        return std::make_shared<RecordingTextStyle>(12);
    }
    mutable QList<State> asked;
};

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
