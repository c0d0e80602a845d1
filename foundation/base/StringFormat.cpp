/*
 * Formats text with printf-like placeholders and plural groups such as "{|s}", taking the values
 * from a list of variants. `readDirective` is the one reader of "%…", so compiling, listing
 * placeholders and assigning counts to groups number the arguments alike. `compile` cuts a format
 * into pieces, and `format` walks them, copying literal text and rendering one argument or plural
 * form after each run. `isCompatible` uses the listed placeholders to decide whether a translation
 * can take the arguments meant for the English text. Malformed directives stay in the output as
 * written.
 */
#include "foundation/base/StringFormat.h"

#include <QtCore/QMap>

#include <cmath>
#include <memory>
#include <vector>
#include <string_view>

namespace purgo {

namespace internal {

/// One "%…" of a format as read.
struct FormatDirective
{
    // Offset of the "%" in the format. Together with `end` it lets a malformed directive be copied
    // out again unchanged.
    qsizetype start = 0;
    qsizetype end = 0;         // one past the conversion character
    int argument = -1;         // -1: not a placeholder (%% or malformed)
    StringFormat::Kind kind = StringFormat::Kind::Object;
    char16_t conversion = 0;
    QString flags;
    // -1 means not given, for the width and the precision alike; a precision of 0 is a real value,
    // as in "%.0f".
    int width = -1;
    int precision = -1;
    bool isPercent = false;
    bool malformed = false;
};

/// One plural group "{one|other}" of a format.
struct PluralGroup
{
    // Offset of the opening brace; the text between `start` and `end` is replaced as a whole by
    // one of the two forms.
    qsizetype start = 0;
    qsizetype end = 0; // one past the closing brace
    QString one;
    QString other;
    int argument = -1; // -1: the first integer argument handed
};

} // namespace internal

namespace {

/// True when `c` is one of `set` (never for the end-of-text zero).
constexpr bool isOneOf(char16_t c, std::u16string_view set)
{
    return c != u'\0' && set.find(c) != std::u16string_view::npos;
}

/// Reads the directive at `pos` (which holds '%'); `nextSequential` counts plain placeholders.
internal::FormatDirective readDirective(const QString &f, qsizetype pos, int &nextSequential)
{
    internal::FormatDirective directive;
    directive.start = pos;
    qsizetype i = pos + 1;
    // Yields zero past the end, so the scans below stop at the end of the text without bounds
    // checks of their own.
    const auto at = [&](qsizetype k) -> char16_t { return k < f.size() ? f.at(k).unicode() : u'\0'; };
    if (at(i) == u'%') {
        directive.isPercent = true;
        directive.end = i + 1;
        return directive;
    }
    // Positional "N$".
    int position = -1;
    // Reads ahead with its own index, because digits are a position only if "$" follows. "%2$d"
    // takes argument 1, counted from zero; in "%12d" there is no "$", `i` has not moved, and 12 is
    // read again as the width.
    qsizetype j = i;
    int number = 0;
    // The limit stops the number from growing past four digits, so a long run of digits cannot
    // overflow `int`.
    while (at(j) >= u'0' && at(j) <= u'9' && number < 1000)
        number = number * 10 + (at(j++) - u'0');
    if (j > i && at(j) == u'$' && number > 0) {
        position = number - 1;
        i = j + 1;
    }
    // Zeros are taken here as flags, which is why the width below starts with 1 to 9: "%05d" has
    // the flag "0" and the width 5.
    while (isOneOf(at(i), u"-+ #0'"))
        directive.flags.append(QChar(at(i++)));
    if (at(i) >= u'1' && at(i) <= u'9') {
        directive.width = 0;
        while (at(i) >= u'0' && at(i) <= u'9' && directive.width < 1000)
            directive.width = directive.width * 10 + (at(i++) - u'0');
    }
    if (at(i) == u'.') {
        ++i;
        // A point without digits means precision 0.
        directive.precision = 0;
        while (at(i) >= u'0' && at(i) <= u'9' && directive.precision < 100)
            directive.precision = directive.precision * 10 + (at(i++) - u'0');
    }
    // Length modifiers are skipped: the variant knows the type of its value, so they carry nothing
    // needed here.
    while (isOneOf(at(i), u"hlqLzjt"))
        ++i;
    const char16_t c = at(i);
    directive.conversion = c;
    directive.end = i + 1;
    if (isOneOf(c, u"@sS")) {
        directive.kind = StringFormat::Kind::Object;
    } else if (isOneOf(c, u"diouxXcCp")) {
        directive.kind = StringFormat::Kind::Integer;
    } else if (isOneOf(c, u"fFeEgGaA")) {
        directive.kind = StringFormat::Kind::Float;
    } else {
        directive.malformed = true; // left in the text as it stands
        // Ends before the character that did not fit, so scanning goes on with it. In "%5%" the
        // second "%" therefore starts a directive of its own. No argument number is used up.
        directive.end = i;
        return directive;
    }
    // A positional placeholder leaves the counter alone: in "%2$@ %@" the second one takes
    // argument 0.
    directive.argument = position >= 0 ? position : nextSequential++;
    return directive;
}

/// Appends a decimal integer without a temporary string.
void appendInteger(QString &out, qint64 value)
{
    // Room enough for the longest case, 19 digits and a minus sign. The digits are filled in from
    // the back, as the division yields the last one first.
    char16_t digits[24];
    qsizetype n = 0;
    // Negated as unsigned, since the smallest `qint64` has no positive counterpart and negating it
    // as signed would overflow.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[23 - n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[23 - n++] = u'-';
    // The `n` characters written are the last ones of the buffer: for -42 they start at index 21.
    out.append(reinterpret_cast<const QChar *>(digits + 24 - n), n);
}

/// Appends what the directive makes of `value`: the common plain forms directly, the others
/// through `render`.
void appendRendered(QString &out, const internal::FormatDirective &directive, const QVariant &value);

QString render(const internal::FormatDirective &directive, const QVariant &value)
{
    QString text;
    switch (directive.conversion) {
    case u'@':
    case u's':
    case u'S':
        text = value.toString();
        // For text the precision is a maximum length: "%.3@" makes "abc" of "abcdef".
        if (directive.precision >= 0)
            text.truncate(directive.precision);
        break;
    case u'd':
    case u'i':
        text = QString::number(value.toLongLong());
        if (directive.flags.contains(u'+') && !text.startsWith(u'-'))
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
        // The value is one code point, which may need two UTF-16 units; zero gives an empty text.
        const uint code = value.toUInt();
        text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), code ? 1 : 0);
        break;
    }
    default: {
        const double d = value.toDouble();
        const char form = char(directive.conversion == u'F' ? 'f' : (directive.conversion == u'a' || directive.conversion == u'A') ? 'e'
                                                                                                                   : char(directive.conversion));
        // Six decimals unless a precision is given, as in C: 1.5 with "%f" gives "1.500000".
        text = QString::number(d, form, directive.precision >= 0 ? directive.precision : 6);
        if (directive.flags.contains(u'+') && !text.startsWith(u'-'))
            text.prepend(u'+');
        break;
    }
    }
    // The width is a minimum and never cuts. "-" pads on the right and wins over "0". Zeros go
    // after a sign, so "%+05d" makes "+0042" of 42; text is padded with spaces even with the flag
    // "0".
    if (directive.width > text.size()) {
        const qsizetype pad = directive.width - text.size();
        if (directive.flags.contains(u'-'))
            text.append(QString(pad, u' '));
        else if (directive.flags.contains(u'0') && directive.kind != StringFormat::Kind::Object)
            text.insert(text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0, QString(pad, u'0'));
        else
            text.prepend(QString(pad, u' '));
    }
    return text;
}

void appendRendered(QString &out, const internal::FormatDirective &directive, const QVariant &value)
{
    // The shortcuts must give the same text as `render`, which handles whatever has flags, a width
    // or a precision. A plain string is appended straight from the variant, without a copy in
    // between.
    const bool plain = directive.flags.isEmpty() && directive.width < 0 && directive.precision < 0;
    if (plain && directive.kind == StringFormat::Kind::Object && value.typeId() == QMetaType::QString) {
        out += *static_cast<const QString *>(value.constData());
        return;
    }
    if (plain && (directive.conversion == u'd' || directive.conversion == u'i')) {
        appendInteger(out, value.toLongLong());
        return;
    }
    out += render(directive, value);
}

/// The well-formed plural groups of `f` in order, each with the argument it chooses by.
std::vector<internal::PluralGroup> pluralGroups(const QString &f)
{
    // Works in two passes: the first finds the groups, the second lists the integer placeholders,
    // and then each group is tied to one of them.
    std::vector<internal::PluralGroup> groups;
    for (qsizetype open = f.indexOf(u'{'); open >= 0; open = f.indexOf(u'{', open + 1)) {
        const qsizetype close = f.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        const QStringView inside = QStringView(f).mid(open + 1, close - open - 1);
        // A group needs exactly one bar and neither a brace nor a placeholder inside; other braces
        // remain literal text. After a rejected "{" the search goes on with the next one, so in
        // "{a{one|other}" the inner group is still found.
        if (inside.contains(u'{') || inside.contains(u'%') || inside.count(u'|') != 1)
            continue;
        const qsizetype bar = inside.indexOf(u'|');
        groups.push_back({open, close + 1, inside.left(bar).toString(), inside.mid(bar + 1).toString()});
        // Continues the search behind the closing brace.
        open = close;
    }
    if (groups.empty())
        return groups;
    // The integer placeholders outside the groups, in order.
    std::vector<std::pair<qsizetype, int>> integers; // start, argument
    // Counts plain placeholders as `compile` does. Groups contain no "%", so jumping over them
    // cannot shift the numbering.
    int sequential = 0;
    size_t nextGroup = 0;
    for (qsizetype i = 0; i < f.size();) {
        while (nextGroup < groups.size() && groups[nextGroup].end <= i)
            ++nextGroup;
        if (nextGroup < groups.size() && i >= groups[nextGroup].start) {
            i = groups[nextGroup].end;
            continue;
        }
        if (f.at(i) != u'%') {
            ++i;
            continue;
        }
        const internal::FormatDirective directive = readDirective(f, i, sequential);
        if (directive.argument >= 0 && directive.kind == StringFormat::Kind::Integer)
            integers.emplace_back(i, directive.argument);
        i = std::max(directive.end, i + 1);
    }
    for (internal::PluralGroup &group : groups) {
        // The nearest integer placeholder before the group wins; without one, the first after it.
        // In "%d file{|s} in %d folder{|s}" the first group follows argument 0 and the second
        // argument 1. With no integer placeholder the group keeps -1.
        for (const auto &[start, argument] : integers) {
            if (start < group.start)
                group.argument = argument;
            else if (group.argument < 0) {
                group.argument = argument;
                break;
            } else {
                break;
            }
        }
    }
    return groups;
}

/// The form of `group` that its count among `arguments` chooses.
const QString &chosenForm(const internal::PluralGroup &group, const QVariantList &arguments)
{
    // A group tied to no placeholder falls back to the first argument of an integer kind. If there
    // is none, or the number lies past the end of the list, the count is 0 and the second form is
    // chosen.
    int argument = group.argument;
    for (int i = 0; argument < 0 && i < arguments.size(); ++i)
        if (StringFormat::kindOf(arguments.at(i)) == StringFormat::Kind::Integer)
            argument = i;
    const qint64 count = argument >= 0 && argument < arguments.size() ? arguments.at(argument).toLongLong() : 0;
    return count == 1 || count == -1 ? group.one : group.other;
}

} // namespace

// Replaces only the groups; the placeholders stay, so the result is still a format. "%d file{|s}"
// with 3 becomes "%d files".
QString StringFormat::choosingPluralForms(const QString &format, const QVariantList &arguments)
{
    const std::vector<internal::PluralGroup> groups = pluralGroups(format);
    if (groups.empty())
        return format;
    QString out;
    qsizetype at = 0;
    for (const internal::PluralGroup &group : groups) {
        out += QStringView(format).mid(at, group.start - at);
        out += chosenForm(group, arguments);
        at = group.end;
    }
    out += QStringView(format).mid(at);
    return out;
}

// Lists the placeholders in order of appearance, so an argument used twice is listed twice. "%%"
// and malformed directives have no argument and are left out.
QList<StringFormat::Placeholder> StringFormat::placeholders(const QString &format)
{
    QList<Placeholder> result;
    int sequential = 0;
    for (qsizetype i = 0; i < format.size();) {
        if (format.at(i) != u'%') {
            ++i;
            continue;
        }
        const internal::FormatDirective directive = readDirective(format, i, sequential);
        if (directive.argument >= 0)
            result.append({directive.argument, directive.kind});
        i = std::max(directive.end, i + 1);
    }
    return result;
}

// With no arguments handed, a placeholder whose argument the English text does not use makes the
// translation incompatible.
bool StringFormat::isCompatible(const QString &english, const QString &translation)
{
    return isCompatible(english, translation, QVariantList());
}

bool StringFormat::isCompatible(const QString &english, const QString &translation, const QVariantList &arguments)
{
    // Kind by argument number, as the English text uses them. A translation may reorder or omit
    // placeholders: for "%@ of %d", "%2$d / %1$@" fits, but "%d / %@" does not, as it reads
    // argument 0 as an integer.
    QMap<int, Kind> provided;
    for (const Placeholder &p : placeholders(english)) {
        if (provided.contains(p.argument) && provided.value(p.argument) != p.kind)
            return false; // the English text itself is ambiguous
        provided.insert(p.argument, p.kind);
    }
    // Decides on arguments the English text does not mention: the value must have been handed and
    // be of the placeholder's kind. A value of a type unknown to `kindOf` never fits.
    const auto handedKindFits = [&](const Placeholder &p) {
        return p.argument < arguments.size() && kindOf(arguments.at(p.argument)) == p.kind;
    };
    for (const Placeholder &p : placeholders(translation)) {
        const auto it = provided.constFind(p.argument);
        if (it != provided.constEnd() ? *it != p.kind : !handedKindFits(p))
            return false;
    }
    return true;
}

// Sorts by the stored type, not by what the value could be converted to: a string of digits is an
// Object, a `bool` an Integer. Other types have no kind.
std::optional<StringFormat::Kind> StringFormat::kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return Kind::Object;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Float;
    default:
        return std::nullopt;
    }
}

/// A format cut into literal runs, placeholders and plural groups.
struct StringFormat::CompiledData
{
    struct Piece
    {
        qsizetype start = 0;  // the literal text before the directive or group
        qsizetype length = 0;
        std::optional<internal::FormatDirective> directive; // none after the last literal run
        std::optional<internal::PluralGroup> group;         // in place of a directive
    };
    // The pieces hold offsets into this copy, so it must not change after they are cut.
    QString format;
    std::vector<Piece> pieces;
};

StringFormat::Compiled StringFormat::compile(const QString &format)
{
    auto data = std::make_shared<CompiledData>();
    data->format = format;
    std::vector<internal::PluralGroup> groups = pluralGroups(format);
    size_t nextGroup = 0;
    int sequential = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        qsizetype percent = format.indexOf(u'%', i);
        const qsizetype groupStart = nextGroup < groups.size() ? groups[nextGroup].start : -1;
        // Takes whichever comes first, the next group or the next "%". For "%d file{|s}" the
        // pieces are an empty run with the placeholder, " file" with the group, and an empty last
        // run.
        if (groupStart >= 0 && (percent < 0 || groupStart < percent)) {
            const qsizetype end = groups[nextGroup].end;
            data->pieces.push_back({i, groupStart - i, std::nullopt, std::move(groups[nextGroup])});
            ++nextGroup;
            i = end;
            continue;
        }
        if (percent < 0)
            break;
        internal::FormatDirective directive = readDirective(format, percent, sequential);
        const qsizetype next = std::max(directive.end, percent + 1);
        if (directive.malformed) // left in the text as it stands
            directive.end = std::max<qsizetype>(directive.end, percent + 1);
        data->pieces.push_back({i, percent - i, std::move(directive), std::nullopt});
        i = next;
    }
    // The text after the last directive or group, possibly empty.
    data->pieces.push_back({i, format.size() - i, std::nullopt, std::nullopt});
    Compiled compiled;
    compiled.m_data = std::move(data);
    return compiled;
}

QString StringFormat::format(const Compiled &compiled, const QVariantList &arguments)
{
    // A `Compiled` that did not come from `compile` holds no data and gives a null string.
    if (!compiled.m_data)
        return QString();
    const CompiledData &data = *compiled.m_data;
    QString out;
    // Only an estimate to save reallocations; longer results still grow as needed.
    out.reserve(data.format.size() + 16 * arguments.size());
    for (const CompiledData::Piece &piece : data.pieces) {
        out += QStringView(data.format).mid(piece.start, piece.length);
        if (piece.group) {
            out += chosenForm(*piece.group, arguments);
            continue;
        }
        if (!piece.directive)
            continue;
        const internal::FormatDirective &directive = *piece.directive;
        // "%%" and malformed directives carry the argument -1, so both must be dealt with before
        // the argument is used as an index. A placeholder beyond the end of the list adds nothing
        // to the text.
        if (directive.isPercent)
            out += u'%';
        else if (directive.malformed)
            out += QStringView(data.format).mid(directive.start, directive.end - directive.start);
        else if (directive.argument < arguments.size())
            appendRendered(out, directive, arguments.at(directive.argument));
    }
    return out;
}

QString StringFormat::format(const QString &format, const QVariantList &arguments)
{
    // Cuts the format anew on each call; a caller that repeats one format can keep the result of
    // `compile` and use the other overload.
    return StringFormat::format(compile(format), arguments);
}

} // namespace purgo
