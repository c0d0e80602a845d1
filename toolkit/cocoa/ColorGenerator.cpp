/*
 * Parses hexadecimal colour texts, keeps the parsed colours in one process-wide table, and
 * composites one colour over another. Parsing drops the "#" characters, splits the rest into
 * user-perceived characters, picks the component order from their count and reads each group as a
 * byte. The cached lookup takes the table's mutex once to search and once to insert, and parses
 * between the two without holding it. Texts of an unaccepted length never enter the table, so each
 * request for one logs its warning again.
 */
#include "toolkit/cocoa/ColorGenerator.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QTextBoundaryFinder>

Q_LOGGING_CATEGORY(lcColorGenerator, "purgo.cocoa.colors")

namespace purgo {

namespace {

// The text split into user-perceived characters.
QStringList graphemes(const QString &text)
{
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    // toNextBoundary returns -1 past the end, so an empty text gives an empty list.
    for (qsizetype to = finder.toNextBoundary(); to > 0; to = finder.toNextBoundary()) {
        parts.append(text.mid(from, to - from));
        from = to;
    }
    return parts;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Reads a group the way a string scanner reads hexadecimal: leading white space skipped,
// digits up to the first non-digit, 0 when there is none. A one-character group is doubled.
double component(const QStringList &characters, qsizetype start, qsizetype length)
{
    QString text = characters.mid(start, length).join(QString());
    // A single character stands for a repeated digit: "8" becomes "88", which is 136 / 255 or
    // about 0.533. A start past the end of the list gives an empty group, which reads as 0.
    if (length != 2)
        text += text;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    unsigned value = 0;
    for (; i < text.size() && isHexDigit(text.at(i)); ++i)
        value = value * 16 + unsigned(QStringView(text).mid(i, 1).toUInt(nullptr, 16));
    return double(value) / 255.0;
}

QString digitsOf(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    return digits.toUpper();
}

struct Cache
{
    QMutex mutex;
    QHash<QString, QColor> colours;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace

bool ColorGenerator::isValidLength(const QString &text)
{
    const qsizetype count = graphemes(digitsOf(text)).size();
    return count == 3 || count == 4 || count == 6 || count == 8;
}

double ColorGenerator::componentFrom(const QString &text, qsizetype start, qsizetype length)
{
    // Nothing is stripped here, so a "#" takes up a position: in "#FF8000" the red pair starts at
    // 1.
    return component(graphemes(text), start, length);
}

QColor ColorGenerator::color(const QString &text)
{
    const QStringList c = graphemes(digitsOf(text));
    double r = 0, g = 0, b = 0, a = 1.0;
    switch (c.size()) {
    case 3:
        r = component(c, 0, 1);
        g = component(c, 1, 1);
        b = component(c, 2, 1);
        break;
    case 4:
        // "#8F00" gives alpha 136 / 255, red 1, green 0 and blue 0.
        a = component(c, 0, 1);
        r = component(c, 1, 1);
        g = component(c, 2, 1);
        b = component(c, 3, 1);
        break;
    case 6:
        r = component(c, 0, 2);
        g = component(c, 2, 2);
        b = component(c, 4, 2);
        break;
    case 8:
        r = component(c, 0, 2);
        g = component(c, 2, 2);
        b = component(c, 4, 2);
        a = component(c, 6, 2);
        break;
    default:
        qCWarning(lcColorGenerator).noquote().nospace()
            << "Invalid color value: " << text << ". Expected #RGB, #ARGB, #RRGGBB, or #RRGGBBAA";
        return QColor(Qt::transparent);
    }
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

std::optional<QColor> tq_colorWithHexString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    Cache &c = cache();
    {
        // The colour is copied out while the lock is held, because an insert from another thread
        // may move the table's entries.
        QMutexLocker lock(&c.mutex);
        const auto it = c.colours.constFind(*text);
        if (it != c.colours.cend())
            return *it;
    }
    if (!ColorGenerator::isValidLength(*text))
        return ColorGenerator::color(*text); // clear, with a warning; not cached
    const QColor colour = ColorGenerator::color(*text);
    // Two threads that both missed may each parse the same text; the second insert then replaces
    // an equal value.
    QMutexLocker lock(&c.mutex);
    c.colours.insert(*text, colour);
    return colour;
}

qsizetype hexColorCacheCount()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.colours.size();
}

std::optional<QColor> tq_blendWithColorOnTop(const QColor &bottom, const QColor &top)
{
    if (!bottom.isValid() || !top.isValid())
        return std::nullopt;
    const QColor b = bottom.toRgb();
    const QColor t = top.toRgb();
    const double ab = b.alphaF();
    const double at = t.alphaF();
    // Black at alpha 0.25 over opaque white: a = 1 - 0 * 0.75 = 1, and each channel is (0 * 0.25 +
    // 1 * 1 * 0.75) / 1 = 0.75.
    const double a = 1.0 - (1.0 - ab) * (1.0 - at);
    // channel divides by a, so zero coverage has to return before it is used.
    if (a <= 0.0)
        return QColor::fromRgbF(0, 0, 0, 0);
    const auto channel = [&](double ct, double cb) { return (ct * at + cb * ab * (1.0 - at)) / a; };
    return QColor::fromRgbF(float(channel(t.redF(), b.redF())), float(channel(t.greenF(), b.greenF())),
                            float(channel(t.blueF(), b.blueF())), float(a));
}

} // namespace purgo
