#include "packages/foundation/base/StringFormat.h"

#include <QtCore/QMap>

#include <cmath>

namespace purgo {

namespace {

struct Spec
{
    qsizetype start = 0;
    qsizetype end = 0;         // one past the conversion character
    int argument = -1;         // -1: not a placeholder (%% or malformed)
    StringFormat::Kind kind = StringFormat::Kind::Object;
    char16_t conversion = 0;
    QString flags;
    int width = -1;
    int precision = -1;
    bool isPercent = false;
    bool malformed = false;
};

/// Reads the specification at `pos` (which holds '%'); `nextSequential` counts plain placeholders.
Spec readSpec(const QString &f, qsizetype pos, int &nextSequential)
{
    Spec spec;
    spec.start = pos;
    qsizetype i = pos + 1;
    const auto at = [&](qsizetype k) -> char16_t { return k < f.size() ? f.at(k).unicode() : u'\0'; };
    if (at(i) == u'%') {
        spec.isPercent = true;
        spec.end = i + 1;
        return spec;
    }
    // Positional "N$".
    int position = -1;
    qsizetype j = i;
    int number = 0;
    while (at(j) >= u'0' && at(j) <= u'9' && number < 1000)
        number = number * 10 + (at(j++) - u'0');
    if (j > i && at(j) == u'$' && number > 0) {
        position = number - 1;
        i = j + 1;
    }
    while (QStringView(u"-+ #0'").contains(QChar(at(i))))
        spec.flags.append(QChar(at(i++)));
    if (at(i) >= u'1' && at(i) <= u'9') {
        spec.width = 0;
        while (at(i) >= u'0' && at(i) <= u'9' && spec.width < 1000)
            spec.width = spec.width * 10 + (at(i++) - u'0');
    }
    if (at(i) == u'.') {
        ++i;
        spec.precision = 0;
        while (at(i) >= u'0' && at(i) <= u'9' && spec.precision < 100)
            spec.precision = spec.precision * 10 + (at(i++) - u'0');
    }
    while (QStringView(u"hlqLzjt").contains(QChar(at(i))))
        ++i;
    const char16_t c = at(i);
    spec.conversion = c;
    spec.end = i + 1;
    if (QStringView(u"@sS").contains(QChar(c)) && c != 0) {
        spec.kind = StringFormat::Kind::Object;
    } else if (QStringView(u"diouxXcCp").contains(QChar(c)) && c != 0) {
        spec.kind = StringFormat::Kind::Integer;
    } else if (QStringView(u"fFeEgGaA").contains(QChar(c)) && c != 0) {
        spec.kind = StringFormat::Kind::Float;
    } else {
        spec.malformed = true; // left in the text as it stands
        spec.end = i;
        return spec;
    }
    spec.argument = position >= 0 ? position : nextSequential++;
    return spec;
}

QString render(const Spec &spec, const QVariant &value)
{
    QString text;
    switch (spec.conversion) {
    case u'@':
    case u's':
    case u'S':
        text = value.toString();
        if (spec.precision >= 0)
            text.truncate(spec.precision);
        break;
    case u'd':
    case u'i':
        text = QString::number(value.toLongLong());
        if (spec.flags.contains(u'+') && !text.startsWith(u'-'))
            text.prepend(u'+');
        break;
    case u'u':
        text = QString::number(value.toULongLong());
        break;
    case u'x':
    case u'p':
        text = QString::number(value.toULongLong(), 16);
        break;
    case u'X':
        text = QString::number(value.toULongLong(), 16).toUpper();
        break;
    case u'o':
        text = QString::number(value.toULongLong(), 8);
        break;
    case u'c':
    case u'C': {
        const uint code = value.toUInt();
        text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), code ? 1 : 0);
        break;
    }
    default: {
        const double d = value.toDouble();
        const char form = char(spec.conversion == u'F' ? 'f' : (spec.conversion == u'a' || spec.conversion == u'A') ? 'e'
                                                                                                                   : char(spec.conversion));
        text = QString::number(d, form, spec.precision >= 0 ? spec.precision : 6);
        if (spec.flags.contains(u'+') && !text.startsWith(u'-'))
            text.prepend(u'+');
        break;
    }
    }
    if (spec.width > text.size()) {
        const qsizetype pad = spec.width - text.size();
        if (spec.flags.contains(u'-'))
            text.append(QString(pad, u' '));
        else if (spec.flags.contains(u'0') && spec.kind != StringFormat::Kind::Object)
            text.insert(text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0, QString(pad, u'0'));
        else
            text.prepend(QString(pad, u' '));
    }
    return text;
}

} // namespace

QList<StringFormat::Placeholder> StringFormat::placeholders(const QString &format)
{
    QList<Placeholder> result;
    int sequential = 0;
    for (qsizetype i = 0; i < format.size();) {
        if (format.at(i) != u'%') {
            ++i;
            continue;
        }
        const Spec spec = readSpec(format, i, sequential);
        if (spec.argument >= 0)
            result.append({spec.argument, spec.kind});
        i = std::max(spec.end, i + 1);
    }
    return result;
}

bool StringFormat::isCompatible(const QString &english, const QString &translation)
{
    QMap<int, Kind> provided;
    for (const Placeholder &p : placeholders(english)) {
        if (provided.contains(p.argument) && provided.value(p.argument) != p.kind)
            return false; // the English text itself is ambiguous
        provided.insert(p.argument, p.kind);
    }
    for (const Placeholder &p : placeholders(translation)) {
        if (!provided.contains(p.argument) || provided.value(p.argument) != p.kind)
            return false;
    }
    return true;
}

QString StringFormat::format(const QString &format, const QVariantList &arguments)
{
    QString out;
    int sequential = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const qsizetype percent = format.indexOf(u'%', i);
        if (percent < 0) {
            out += QStringView(format).mid(i);
            break;
        }
        out += QStringView(format).mid(i, percent - i);
        const Spec spec = readSpec(format, percent, sequential);
        if (spec.isPercent) {
            out += u'%';
        } else if (spec.malformed) {
            out += QStringView(format).mid(percent, std::max<qsizetype>(spec.end - percent, 1));
        } else if (spec.argument < arguments.size()) {
            out += render(spec, arguments.at(spec.argument));
        }
        i = std::max(spec.end, percent + 1);
    }
    return out;
}

} // namespace purgo
