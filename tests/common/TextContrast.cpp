/*
 * Walks a widget tree for the texts a reader could see, then measures in a picture of that tree
 * how far each one stands out from its ground. collect gathers the texts with rectangles clipped
 * to the root, poorContrasts measures each rectangle and keeps those under the minimum, and
 * describe turns these into lines for a failure message. Rectangles are used directly as pixel
 * positions, so the picture must have the root's origin and one pixel per widget unit. Results
 * hold plain widget pointers, so the widgets must outlive them.
 */
#include "tests/common/TextContrast.h"

#include <QtCore/QHash>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace purgo::test {

namespace {

// Undoes the sRGB curve for a channel from 0 to 1, since luminance is a weighted sum of light and
// not of stored values: 0.5 becomes about 0.214.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

/// The part of `widget` that shows inside `root`, in `root`'s coordinates: every parent clips it.
QRect visibleRect(const QWidget *widget, const QWidget *root)
{
    QRect rect = widget->rect();
    for (const QWidget *w = widget; w != root; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        // The parents ran out before `root` was met, so the widget is not under it and nothing of
        // it shows there.
        if (!parent)
            return {};
        // The move into the parent's coordinates must precede the clip, as the parent's rectangle
        // is in its own. A 20 pixel high widget at y 90 in a parent 100 high keeps 10 rows.
        rect.translate(w->pos());
        rect &= parent->rect();
    }
    return rect;
}

bool isSeen(const QWidget *widget)
{
    const auto *opacity = qobject_cast<const QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return !opacity || !opacity->isEnabled() || opacity->opacity() > 0.05;
}

void collect(const QWidget *widget, const QWidget *root, const TextOf &textOf,
             const std::function<bool(const QWidget *)> &exempt, QList<ShownText> &texts)
{
    // The root counts even when it is a window or hidden; below it, a separate window is not part
    // of the root's picture.
    if (widget != root && (widget->isWindow() || widget->isHidden()))
        return;
    // Returning here also drops the children, since an opacity effect fades the whole subtree.
    if (!isSeen(widget) || (exempt && exempt(widget)))
        return;
    // Disabled controls are exempt from the contrast rule (WCAG 1.4.3: inactive components).
    if (!widget->isEnabled())
        return;
    const QString text = textOf(widget).trimmed();
    if (!text.isEmpty()) {
        // Both height tests must hold: a widget 40 high needs 20 visible rows, one 12 high needs
        // 8, and one 6 high needs all 6.
        const QRect rect = visibleRect(widget, root);
        // A text scrolled mostly out of sight shows no whole glyph to measure.
        if (rect.width() >= 4 && rect.height() >= std::min(8, widget->height()) && rect.height() * 2 >= widget->height())
            texts.append({widget, text, rect});
    }
    // Children are visited even when this widget has no text or its text is clipped away. The list
    // also holds layouts and other plain objects, which the cast passes over.
    for (const QObject *child : widget->children()) {
        if (const auto *childWidget = qobject_cast<const QWidget *>(child))
            collect(childWidget, root, textOf, exempt, texts);
    }
}

QString hex(const QColor &colour)
{
    return colour.name(QColor::HexRgb).toUpper();
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    // The 0.05 terms keep the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<MeasuredContrast> measureContrast(const QImage &picture, const QRect &rect)
{
    const QRect area = rect & picture.rect();
    if (area.isEmpty())
        return std::nullopt;
    // RGB32 stores each pixel as one QRgb, which the cast of the scan lines below relies on.
    const QImage pixels = picture.copy(area).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    // The most frequent colour is the ground. On a tie, the one the hash yields first wins.
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    // Starts with text equal to ground, so a rectangle of one colour measures 1.0 and counts as
    // poor for any minimum above that: a text that was never painted is reported.
    MeasuredContrast measured{QColor(ground), QColor(ground), 1.0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // How often a colour occurs plays no part here, so a single stray pixel can become the
        // text colour. letterArea trims the corners for that reason.
        const double ratio = contrastRatio(QColor(ground), QColor(it.key()));
        if (ratio > measured.ratio) {
            measured.ratio = ratio;
            measured.text = QColor(it.key());
        }
    }
    return measured;
}

QString standardTextOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    return {};
}

QList<ShownText> shownTexts(const QWidget *root, const TextOf &textOf, const std::function<bool(const QWidget *)> &exempt)
{
    QList<ShownText> texts;
    // An empty `textOf` falls back to standardTextOf, as calling an empty std::function would
    // throw.
    if (root)
        collect(root, root, textOf ? textOf : TextOf(standardTextOf), exempt, texts);
    return texts;
}

namespace {

/// The part of a text's rectangle its letters lie in. A rectangle of one line 20 to 48 pixels
/// high (a button, a title strip) loses a sixth of its height on every side: that leaves out the
/// corners a rounded face does not cover, where the window's ground shows and would stand out
/// against the face more than the letters do.
QRect letterArea(const QRect &rect)
{
    if (rect.height() < 20 || rect.height() > 48)
        return rect;
    // Rounds the sixth up: a height of 30 gives an inset of 5 and leaves 20 rows, 20 gives 4 and
    // leaves 12. The sides shrink equally, so a rectangle no wider than two insets ends up empty.
    const int inset = (rect.height() + 5) / 6;
    return rect.adjusted(inset, inset, -inset, -inset);
}

} // namespace

QList<PoorContrast> poorContrasts(const QImage &picture, const QList<ShownText> &texts, double minimum)
{
    QList<PoorContrast> poor;
    for (const ShownText &shown : texts) {
        const auto measured = measureContrast(picture, letterArea(shown.rect));
        // An empty area yields no measurement and is passed over. A ratio equal to the minimum
        // passes.
        if (measured && measured->ratio < minimum)
            poor.append({shown, *measured});
    }
    return poor;
}

QList<PoorContrast> lowContrastTexts(const QWidget *root, const QImage &picture, double minimum, const TextOf &textOf,
                                     const std::function<bool(const QWidget *)> &exempt)
{
    // The picture must be grabbed before the widgets change, since the rectangles are read from
    // them only now.
    return poorContrasts(picture, shownTexts(root, textOf, exempt), minimum);
}

QString describe(const QList<PoorContrast> &poor)
{
    QStringList lines;
    for (const PoorContrast &entry : poor) {
        const QWidget *widget = entry.shown.widget;
        QString text = entry.shown.text.simplified();
        // Texts of 49 characters or more become 47 and an ellipsis, so 48 at most.
        if (text.size() > 48)
            text = text.left(47) + QChar(0x2026);
        lines.append(QStringLiteral("%1 \"%2\" \"%3\": %4 on %5 = %6:1 at (%7,%8 %9x%10)")
                         .arg(QString::fromLatin1(widget ? widget->metaObject()->className() : "?"),
                              widget ? widget->objectName() : QString(), text, hex(entry.measured.text),
                              hex(entry.measured.background))
                         .arg(entry.measured.ratio, 0, 'f', 2)
                         .arg(entry.shown.rect.x())
                         .arg(entry.shown.rect.y())
                         .arg(entry.shown.rect.width())
                         .arg(entry.shown.rect.height()));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace purgo::test
