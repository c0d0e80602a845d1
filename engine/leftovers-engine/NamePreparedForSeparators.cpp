/*
 * Breaks names into lower-case words and a squashed letters-and-digits form, and finds or replaces
 * one name inside another while ignoring separators. `isNameSeparatorCharacter` decides what
 * divides words, and splitting, matching and preparing rest on it or on an ASCII shortcut that
 * must give the same answer. Preparing a name lowers it, tries the shortcut and falls back to the
 * Unicode split. The later functions are stateless tests on words and names: release channels,
 * trailing versions, service roles and edition words; those that take a list of words expect it in
 * lower case already.
 */
#include "engine/leftovers-engine/NamePreparedForSeparators.h"

#include <QtCore/QChar>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace purgo {

namespace {

/// The scalars of `text`; a lone surrogate counts as a scalar of its own.
std::vector<char32_t> namePrepScalars(QStringView text)
{
    std::vector<char32_t> scalars;
    scalars.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalars.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            scalars.push_back(c.unicode());
        }
    }
    return scalars;
}

/// The user-perceived characters of `text` as (position, length) in UTF-16 units.
std::vector<LooseRange> namePrepGraphemes(const QString &text)
{
    std::vector<LooseRange> graphemes;
    if (text.isEmpty())
        return graphemes;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next <= start)
            break;
        graphemes.emplace_back(start, next - start);
        start = next;
    }
    if (start < text.size())
        graphemes.emplace_back(start, text.size() - start);
    return graphemes;
}

// Maps one code point to one code point, so the case-blind comparison never changes the number of
// scalars, as lowering a whole string can.
char32_t namePrepLower(char32_t scalar)
{
    return QChar::toLower(scalar);
}

} // namespace

bool isNameSeparatorCharacter(char32_t scalar)
{
    // Of the ASCII characters only letters and digits belong to a name.
    if (scalar < 0x80)
        return !((scalar >= U'a' && scalar <= U'z') || (scalar >= U'A' && scalar <= U'Z') || (scalar >= U'0' && scalar <= U'9'));
    // Combining marks count as part of a name, so an accent stored as its own code point doesn't
    // cut a word in two. Punctuation, symbols, spaces and lone surrogates fall to the default and
    // separate.
    switch (QChar::category(scalar)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return false;
    default:
        return true;
    }
}

// Case is kept, and runs of separators yield no empty pieces: "Foo--bar.2" gives "Foo", "bar",
// "2", and a text of separators alone gives an empty list.
QStringList splitIntoNameComponents(const QString &text)
{
    // Text shaped like a UUID, 36 characters with four hyphens, stays one component; whether the
    // rest are hexadecimal digits is not checked. The cheap hyphen count runs first so that other
    // texts skip the grapheme scan.
    if (text.count(QLatin1Char('-')) == 4 && namePrepGraphemes(text).size() == 36)
        return {text};

    QStringList components;
    qsizetype pieceStart = 0;
    qsizetype i = 0;
    // A name without separators is its one component, shared rather than copied.
    while (i < text.size() && !text[i].isSurrogate() && !isNameSeparatorCharacter(text[i].unicode()))
        ++i;
    if (i == text.size())
        return text.isEmpty() ? QStringList() : QStringList{text};
    // Scanning goes on from where the check above stopped, while `pieceStart` is still 0, so the
    // characters already passed belong to the first piece.
    while (i < text.size()) {
        const QChar c = text[i];
        qsizetype width = 1;
        char32_t scalar = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, text[i + 1]);
            width = 2;
        }
        if (isNameSeparatorCharacter(scalar)) {
            if (i > pieceStart)
                components.append(text.mid(pieceStart, i - pieceStart));
            pieceStart = i + width;
        }
        i += width;
    }
    if (pieceStart < text.size())
        components.append(text.mid(pieceStart));
    return components;
}

// Matches code point by code point in one pass, after dropping separators from the pattern.
// Positions are UTF-16 units of `text`, and a range includes the separators passed over inside it:
// "ab" in "xa-b" starts at 1, ends with the unit at 3, and is reported as (1, 3).
QList<LooseRange> rangesOfLooseOccurrences(const QString &pattern, const QString &text, bool caseSensitive)
{
    std::vector<char32_t> reduced;
    for (const char32_t scalar : namePrepScalars(pattern)) {
        if (!isNameSeparatorCharacter(scalar))
            reduced.push_back(scalar);
    }
    QList<LooseRange> ranges;
    if (reduced.empty() || text.isEmpty())
        return ranges;

    const auto equal = [caseSensitive](char32_t a, char32_t b) {
        return caseSensitive ? a == b : namePrepLower(a) == namePrepLower(b);
    };
    const std::size_t last = reduced.size() - 1;
    std::size_t p = 0;
    qsizetype start = 0;
    bool inMatch = false;
    for (const auto &[position, length] : namePrepGraphemes(text)) {
        const auto scalars = namePrepScalars(QStringView(text).mid(position, length));
        // A character built of several scalars, such as a letter with a combining accent, is
        // skipped like a separator and can't match.
        if (scalars.size() != 1 || isNameSeparatorCharacter(scalars.front()))
            continue; // passed over: a match in progress goes on across it
        const char32_t c = scalars.front();
        if (equal(c, reduced[p])) {
            if (p == 0) {
                start = position;
                inMatch = true;
            }
            if (p == last) {
                ranges.append({start, position + length - start});
                // The last character of a match may open the next one, so neighbouring ranges can
                // share it: "aba" in "ababa" gives (0, 3) and (2, 3).
                if (equal(c, reduced.front())) {
                    start = position;
                    p = reduced.size() > 1 ? 1 : 0;
                    inMatch = true;
                } else {
                    p = 0;
                    inMatch = false;
                }
            } else {
                ++p;
            }
        } else if (inMatch) {
            if (equal(c, reduced.front())) {
                start = position;
                p = 1;
            } else {
                p = 0;
                inMatch = false;
            }
        }
    }
    return ranges;
}

QString replacingLooseOccurrences(const QString &pattern, const QString &text, bool caseSensitive, const QString &replacement,
                                  bool wholeWordsOnly)
{
    const auto ranges = rangesOfLooseOccurrences(pattern, text, caseSensitive);
    // The character at `at` separates words, or lies outside the text.
    const auto atBoundary = [&text](qsizetype at) { return at < 0 || at >= text.size() || isNameSeparatorCharacter(text.at(at).unicode()); };
    QString rewritten = text;
    qsizetype limit = text.size(); // text from here on was already rewritten
    // Replaces from the back, so the positions of earlier ranges stay valid while the length
    // changes.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        const qsizetype start = it->first;
        // Overlapping ranges are clipped to the part not yet rewritten: replacing "aba" in "ababa"
        // by "-" without the whole-word rule, (2, 3) goes first, then (0, 3) is cut to its first
        // two units, giving "--".
        const qsizetype end = std::min(it->first + it->second, limit);
        if (end <= start)
            continue;
        // The boundary test reads the untouched `text` at the unclipped end, so earlier
        // replacements can't turn a match into a whole word.
        if (wholeWordsOnly && (!atBoundary(start - 1) || !atBoundary(it->first + it->second)))
            continue;
        rewritten.replace(start, end - start, replacement);
        limit = start;
    }
    return rewritten;
}

NamePreparedForSeparators::NamePreparedForSeparators(const QString &name)
{
    prepare(name);
}

// Takes the computer's name out of `name` before the final words are cut. With computer "Studio
// Box", "Backup Studio-Box 2" becomes "Backup - 2", whose words are "backup" and "2"; the hyphen
// keeps the neighbours from joining.
NamePreparedForSeparators::NamePreparedForSeparators(const QString &name, const NamePreparedForSeparators &computerName)
{
    prepare(name);
    // The squashed names give a quick test that spares the scan for names that don't hold the
    // computer's. It ignores case, but the replacement doesn't, so "studio box" stays as it is.
    const QString &computer = computerName.alphanumericName();
    if (computer.isEmpty() || !m_alphanumericName.contains(computer))
        return;
    const QString rewritten = replacingLooseOccurrences(computerName.originalName(), name, true, QStringLiteral("-"), true);
    if (rewritten != name)
        prepare(rewritten);
}

namespace {

/// `text.toLower()`, without the Unicode tables where `text` is ASCII.
QString lowerCased(const QString &text)
{
    if (text.isEmpty())
        return text.toLower();
    qsizetype firstUpper = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toLower();
        if (firstUpper < 0 && c >= u'A' && c <= u'Z')
            firstUpper = i;
    }
    if (firstUpper < 0)
        return text;
    QString lower = text;
    QChar *data = lower.data();
    for (qsizetype i = firstUpper; i < lower.size(); ++i) {
        if (data[i] >= u'A' && data[i] <= u'Z')
            data[i] = QChar(char16_t(data[i].unicode() + (u'a' - u'A')));
    }
    return lower;
}

} // namespace

void NamePreparedForSeparators::prepare(const QString &name)
{
    m_originalName = name;
    m_lowercaseName = lowerCased(name);
    // The shortcut reads `m_lowercaseName`, so the lowering has to come first; when it declines,
    // both fields below are filled here.
    if (prepareAsciiWords())
        return;
    m_nameComponents = splitIntoNameComponents(m_lowercaseName);
    // A UUID-shaped name is its own single component, so its squashed form keeps the hyphens.
    m_alphanumericName = m_nameComponents.size() == 1 ? m_nameComponents.front() : m_nameComponents.join(QString());
}

bool NamePreparedForSeparators::prepareAsciiWords()
{
    // The words of lower-case ASCII are its runs of letters and digits, as `splitIntoNameComponents`
    // cuts them, but for a name shaped like a textual UUID and one with a carriage return (which
    // makes one user-perceived character with a line feed after it): those take the long way.
    const QString &text = m_lowercaseName;
    qsizetype hyphens = 0;
    qsizetype alphanumerics = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'\r')
            return false;
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            ++alphanumerics;
        else if (u == u'-')
            ++hyphens;
    }
    if (hyphens == 4 && text.size() == 36)
        return false;
    m_nameComponents.clear();
    if (alphanumerics == text.size()) {
        if (!text.isEmpty())
            m_nameComponents.append(text);
        m_alphanumericName = text.isEmpty() ? QString() : text;
        return true;
    }
    const auto isWordCharacter = [](char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'); };
    for (qsizetype i = 0; i < text.size();) {
        if (!isWordCharacter(text[i].unicode())) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && isWordCharacter(text[i].unicode()))
            ++i;
        m_nameComponents.append(text.mid(start, i - start));
    }
    if (m_nameComponents.size() == 1) {
        m_alphanumericName = m_nameComponents.front();
    } else if (m_nameComponents.isEmpty()) {
        m_alphanumericName = QString();
    } else {
        // The buffer starts uninitialised and is filled exactly: `alphanumerics` counted the same
        // characters that the components hold. For "app-2.0" it is 5, and the copies give "app20".
        QString joined(alphanumerics, Qt::Uninitialized);
        QChar *out = joined.data();
        for (const QString &component : std::as_const(m_nameComponents)) {
            std::copy(component.cbegin(), component.cend(), out);
            out += component.size();
        }
        m_alphanumericName = std::move(joined);
    }
    return true;
}

// Gives the squashed form alone, the same as preparing the name would, without building the list
// of words. It works on the name as given and lowers capitals while copying.
QString alphanumericNameOf(const QString &name)
{
    // An ASCII name's words are its runs of letters and digits, and its characters are each one
    // user-perceived character but for a carriage return before a line feed: any other name, and
    // one shaped like a textual UUID, is prepared whole.
    qsizetype alphanumerics = 0;
    qsizetype hyphens = 0;
    bool lowercase = true;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'\r')
            return NamePreparedForSeparators(name).alphanumericName();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            ++alphanumerics;
        } else if (u >= u'A' && u <= u'Z') {
            ++alphanumerics;
            lowercase = false;
        } else if (u == u'-') {
            ++hyphens;
        }
    }
    if (hyphens == 4 && name.size() == 36)
        return NamePreparedForSeparators(name).alphanumericName();
    if (alphanumerics == 0)
        return QString();
    if (alphanumerics == name.size() && lowercase)
        return name;
    QString squashed(alphanumerics, Qt::Uninitialized);
    QChar *out = squashed.data();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            *out++ = c;
        else if (u >= u'A' && u <= u'Z')
            *out++ = QChar(char16_t(u + (u'a' - u'A')));
    }
    return squashed;
}

// Returns the channel's own name, or an empty string. "dev" and "appbeta" give "dev" and "beta",
// while "usbdev" gives nothing, and neither does "xbeta", with one letter before the channel.
QString releaseChannelOfComponent(const QString &lowercaseComponent)
{
    // Words that are channels only as whole words or components ("dev" ends "usbdev", "preview"
    // ends "quicklookpreview"), then those that are channels glued to a name too.
    static const QStringList whole{QStringLiteral("dev"),       QStringLiteral("preview"),    QStringLiteral("alpha"),
                                   QStringLiteral("insider"),   QStringLiteral("unstable"),   QStringLiteral("techpreview"),
                                   QStringLiteral("technologypreview")};
    static const QStringList glued{QStringLiteral("beta"), QStringLiteral("nightly"), QStringLiteral("canary"), QStringLiteral("insiders"),
                                   QStringLiteral("ptb"), QStringLiteral("developeredition"), QStringLiteral("devedition")};
    if (whole.contains(lowercaseComponent) || glued.contains(lowercaseComponent))
        return lowercaseComponent;
    for (const QString &channel : glued) {
        // A product's name before it: two letters at least.
        if (lowercaseComponent.size() >= channel.size() + 2 && lowercaseComponent.endsWith(channel))
            return channel;
    }
    return {};
}

// Adjacent words are also tried joined together: "tech", "preview" gives "techpreview" from the
// pair and "preview" from the second word.
QSet<QString> releaseChannelsOfWords(const QStringList &lowercaseWords)
{
    QSet<QString> channels;
    for (qsizetype i = 0; i < lowercaseWords.size(); ++i) {
        const QString channel = releaseChannelOfComponent(lowercaseWords.at(i));
        if (!channel.isEmpty())
            channels.insert(channel);
        // Two words that make one channel ("Tech Preview", "Developer Edition").
        if (i + 1 < lowercaseWords.size()) {
            const QString pair = releaseChannelOfComponent(lowercaseWords.at(i) + lowercaseWords.at(i + 1));
            // The pair has to be a channel as a whole: "script" and "b" join to "scriptb", which
            // ends in "ptb" merely by chance.
            if (!pair.isEmpty() && pair == lowercaseWords.at(i) + lowercaseWords.at(i + 1))
                channels.insert(pair);
        }
    }
    return channels;
}

QSet<QString> releaseChannelsOfName(const QString &name)
{
    return releaseChannelsOfWords(wordsOfName(name));
}

// Cuts before lowering, because the case marks the words: "NightlyBuild2" gives "nightly" and
// "build2". A run of capitals isn't cut, so "PDFReader" is one word.
QStringList wordsOfName(const QString &name)
{
    // The words between separators, and within them where a capital follows a small letter.
    QStringList words;
    for (const QString &piece : splitIntoNameComponents(name)) {
        qsizetype start = 0;
        for (qsizetype i = 1; i < piece.size(); ++i) {
            if (piece.at(i).isUpper() && piece.at(i - 1).isLower()) {
                words.append(piece.mid(start, i - start).toLower());
                start = i;
            }
        }
        words.append(piece.mid(start).toLower());
    }
    return words;
}

bool isVersionText(QStringView text)
{
    // Requiring a digit at both ends also makes the look back at `i - 1` valid, as a dot can never
    // be at index 0.
    if (text.isEmpty() || !text.front().isDigit() || !text.back().isDigit())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A dot must not follow another dot, and other characters have to be ASCII digits:
        // "2025.2" passes, "1..2" doesn't.
        if (c == QLatin1Char('.') ? text.at(i - 1) == QLatin1Char('.') : !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}

QString nameWithoutTrailingVersion(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && (name.at(end - 1).isDigit() || name.at(end - 1) == QLatin1Char('.')))
        --end;
    // The tail has to be a whole version, so "Meter.7", whose tail is ".7", comes back unchanged.
    if (end == name.size() || !isVersionText(QStringView(name).mid(end)))
        return name;
    // "Meter 7", "Meter-7", "Board2025.2": what stands before is the name; a name of digits only
    // is no name with a version.
    qsizetype before = end;
    while (before > 0 && (name.at(before - 1).isSpace() || name.at(before - 1) == QLatin1Char('-') || name.at(before - 1) == QLatin1Char('_')))
        --before;
    // With nothing before the version, or something other than a letter, as in "Meter (7) 8", the
    // name is kept.
    if (before == 0 || !name.at(before - 1).isLetter())
        return name;
    return name.left(before);
}

// Text of digits alone is returned whole, so the result is empty just for empty input: "app2"
// gives "app", "2048" stays.
QString withoutTrailingDigits(const QString &alphanumeric)
{
    qsizetype end = alphanumeric.size();
    while (end > 0 && alphanumeric.at(end - 1).isDigit())
        --end;
    return end == 0 ? alphanumeric : alphanumeric.left(end);
}

// Tests the end of the name, so "appupdater" and a bare "helper" both count, while "helper2"
// doesn't. The list is lower-case and so must be the argument.
bool isServiceRoleName(const QString &alphanumeric)
{
    static const QStringList roles{QStringLiteral("helper"),    QStringLiteral("agent"),        QStringLiteral("updater"),
                                   QStringLiteral("update"),    QStringLiteral("launcher"),     QStringLiteral("daemon"),
                                   QStringLiteral("service"),   QStringLiteral("services"),     QStringLiteral("crashreporter"),
                                   QStringLiteral("reporter"),  QStringLiteral("crashpad"),     QStringLiteral("notifier"),
                                   QStringLiteral("installer"), QStringLiteral("uninstaller"),  QStringLiteral("loginitem"),
                                   QStringLiteral("xpc"),       QStringLiteral("renderer"),     QStringLiteral("frontend")};
    return !alphanumeric.isEmpty()
           && std::any_of(roles.cbegin(), roles.cend(), [&alphanumeric](const QString &role) { return alphanumeric.endsWith(role); });
}

const std::shared_ptr<const MutuallyExclusiveLowercasedWords> &MutuallyExclusiveLowercasedWords::freeProTrial()
{
    static const auto shared = std::make_shared<const MutuallyExclusiveLowercasedWords>(
        QSet<QString>{QStringLiteral("pro"), QStringLiteral("free"), QStringLiteral("trial")});
    return shared;
}

// Compares whole words exactly, so "professional" doesn't match "pro" and a capital prevents a
// match. A repeated word counts once, which matters to callers that use the size of the set.
QSet<QString> MutuallyExclusiveLowercasedWords::matchingWords(const QStringList &words) const
{
    QSet<QString> matching;
    for (const QString &word : words) {
        if (m_set.contains(word))
            matching.insert(word);
    }
    return matching;
}

} // namespace purgo
