#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <utility>

namespace purgo {

/// True for every character that separates the words of a name: anything that is not a letter,
/// a mark or a digit (QChar categories L*, M*, N*). Surrogate pairs are judged by their scalar.
[[nodiscard]] bool isNameSeparatorCharacter(char32_t scalar);

/// Splits lower-case text into the words the separators compare. Text that has the length and
/// hyphen count of a textual UUID (36 user-perceived characters, five parts at "-") stays whole;
/// anything else is cut at every separator character, empty pieces dropped, order and duplicates
/// kept.
[[nodiscard]] QStringList splitIntoNameComponents(const QString &text);

/// True when an alphanumeric, lower-case name is a component's rather than a product's: it is a
/// service role ("helper", "agent", "updater", "crashreporter", "launcher", "daemon", …) or ends
/// with one ("acmeupdater", "launchatloginhelper"). Such a name says what an item does for a
/// vendor's products, not which product it is; the rule holds for every vendor.
[[nodiscard]] bool isServiceRoleName(const QString &alphanumeric);

/// The release channel a lower-case word or identifier component names, as the channel's word
/// ("beta", "nightly", "canary", "dev", "preview", "insiders", "alpha", "ptb", "techpreview",
/// "developeredition", …), or empty. A component names a channel also with the channel glued to
/// the end of a product's name ("vscodeinsiders", "discordptb", "slackbeta"), for the channels
/// whose word ends no other word. An edition of a product is another product than the plain
/// one, whichever of the three spellings (glued, dotted, spaced) names it.
[[nodiscard]] QString releaseChannelOfComponent(const QString &lowercaseComponent);
/// The release channels the words of a name name ("Orbit Browser Tech Preview": "techpreview"
/// as well as "preview").
[[nodiscard]] QSet<QString> releaseChannelsOfWords(const QStringList &lowercaseWords);
/// The lower-case words of a name, read also where a capital begins one ("QuickReaderNightly":
/// "quick", "reader", "nightly").
[[nodiscard]] QStringList wordsOfName(const QString &name);
/// The release channels a name names, its words read by `wordsOfName`.
[[nodiscard]] QSet<QString> releaseChannelsOfName(const QString &name);

/// True for text that is a version: digits in groups joined by dots ("7", "2025.2", "20252").
[[nodiscard]] bool isVersionText(QStringView text);
/// The name without the major version or year-release at its end, spaced or glued ("Meter 7",
/// "Board2025.2": "Meter", "Board"); the name itself when it ends in none, or is nothing else.
/// A version is the product's own: "Meter 7" is Meter's.
[[nodiscard]] QString nameWithoutTrailingVersion(const QString &name);
/// A name of letters and digits without the digits at its end ("taskpaper" of "taskpaper3"), or
/// itself when it is digits only or ends in none.
[[nodiscard]] QString withoutTrailingDigits(const QString &alphanumeric);

/// The ranges (position, length in UTF-16 units) of the loose occurrences of `pattern` in `text`:
/// the pattern without its ignored characters, matched character by character while ignored
/// characters and characters of several scalars in the text are passed over. A range covers the
/// passed-over characters between its first and last matched character.
using LooseRange = std::pair<qsizetype, qsizetype>;
[[nodiscard]] QList<LooseRange> rangesOfLooseOccurrences(const QString &pattern, const QString &text, bool caseSensitive);
/// `text` with every loose occurrence replaced by `replacement`, the last first. Occurrences that
/// share their boundary character overlap: a range reaching into text already replaced is
/// clipped before it, and skipped when nothing remains. With `wholeWordsOnly`, an occurrence
/// that begins or ends inside a word ("vm" in "Tavmarbra") stays.
[[nodiscard]] QString replacingLooseOccurrences(const QString &pattern, const QString &text, bool caseSensitive,
                                                const QString &replacement, bool wholeWordsOnly = false);

/// `NamePreparedForSeparators(name).alphanumericName()`, without making the name's other forms:
/// for the loops that ask a name only that, many thousand times a separation.
[[nodiscard]] QString alphanumericNameOf(const QString &name);

/// A name as the separators compare it: the name (without the computer's own name when one was
/// given and found), its lower-case form, its words and the words run together. Immutable;
/// readable from any thread.
///
///     const NamePreparedForSeparators computer(u"John's Mac"_s);
///     const NamePreparedForSeparators name(u"John's Mac Sync"_s, computer);   // "- Sync", {"sync"}
class NamePreparedForSeparators final
{
public:
    /// `initWithName:`.
    explicit NamePreparedForSeparators(const QString &name);
    /// `initWithName:computerName:`: every case-exact loose occurrence of the computer's name that
    /// stands as whole words is replaced by "-" when the name's alphanumeric form contains the
    /// computer's (a computer named "vm" leaves "Tavmarbra" alone).
    NamePreparedForSeparators(const QString &name, const NamePreparedForSeparators &computerName);

    [[nodiscard]] const QString &originalName() const { return m_originalName; }
    [[nodiscard]] const QString &lowercaseName() const { return m_lowercaseName; }
    [[nodiscard]] const QString &alphanumericName() const { return m_alphanumericName; }
    [[nodiscard]] const QStringList &nameComponents() const { return m_nameComponents; }

private:
    void prepare(const QString &name);
    /// The words and their run of a lower-case ASCII name, made in one pass; false, and nothing
    /// made, for a name that needs the Unicode rules.
    bool prepareAsciiWords();

    QString m_originalName;
    QString m_lowercaseName;
    QString m_alphanumericName;
    QStringList m_nameComponents;
};
using NamePreparedForSeparatorsPtr = std::shared_ptr<const NamePreparedForSeparators>;

/// A set of lower-case words of which a name should name at most one ("pro", "free", "trial").
class MutuallyExclusiveLowercasedWords final
{
public:
    explicit MutuallyExclusiveLowercasedWords(QSet<QString> set) : m_set(std::move(set)) {}

    /// The shared set of "pro", "free" and "trial", made on first use.
    [[nodiscard]] static const std::shared_ptr<const MutuallyExclusiveLowercasedWords> &freeProTrial();

    [[nodiscard]] const QSet<QString> &set() const { return m_set; }
    /// The given words that are members of the set (whole words only).
    [[nodiscard]] QSet<QString> matchingWords(const QStringList &words) const;

private:
    QSet<QString> m_set;
};
using MutuallyExclusiveLowercasedWordsPtr = std::shared_ptr<const MutuallyExclusiveLowercasedWords>;

} // namespace purgo
