/*
 * Gives widget tests a styled text source, plain images, a switchable palette, saved screenshots
 * and two ways to run the event loop. The palette, grab and event-loop helpers work on the running
 * QApplication, so a test must have created one first. A palette set here stays in force until
 * something sets another, so a test that goes dark has to switch back itself.
 */
#include "WindowsTestSupport.h"

#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace purgo::test {

RecordingTextStyle::RecordingTextStyle(int pixelSize, QColor colour) : m_pixelSize(pixelSize), m_colour(colour) {}

AttributedString RecordingTextStyle::attributedString(const QString &text) const
{
    // `styled` is mutable, so this const method can log; a text styled twice is listed twice.
    styled.append(text);
    AttributedString out{text, {}};
    QFont font;
    font.setPixelSize(m_pixelSize);
    addAttribute(out, TextAttribute::font, font);
    addAttribute(out, TextAttribute::foregroundColor, m_colour);
    return out;
}

QImage solidImage(int side, const QColor &colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

void setDarkPalette(bool dark)
{
    // Starting from the style's own palette, not the current one, lets a call with false undo an
    // earlier dark call.
    QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(0x30, 0x30, 0x30));
        palette.setColor(QPalette::Text, Qt::white);
    }
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

QImage grabToArtefacts(QWidget *widget, const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    const QImage image = widget->grab().toImage();
    if (!image.isNull())
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    // The loop body runs before the deadline is read, so spin(0) still makes one pass.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (!deadline.hasExpired());
}

bool spinUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace purgo::test
