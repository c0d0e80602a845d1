/*
 * Replaces placeholder values with facts about the machine, the application and the time.
 * resolveDictionary passes each value to resolveValue, which compares it as a whole with the known
 * names and asks the matching function in PlaceholderFacts. The language placeholders go through
 * localeParts, which splits a locale name into subtags, and then through languageCode and
 * regionCode, which supply the defaults. The facts are passed in as functions and a clock, so a
 * caller can supply its own in place of the system's.
 */
#include "platform/Clock.h"
#include "engine/updates-core/KBXMLUpdaterPlaceholdersResolver.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace purgo {

namespace {

/// The language and region subtags of a locale name such as "de_DE.UTF-8@euro", "zh-Hans-CN" or
/// "C"; either may be empty.
struct LocaleParts
{
    QString language;
    QString region;
};

// True for an empty text as well; the callers check the length first.
bool isAsciiLetters(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

bool isAsciiDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

LocaleParts localeParts(const QString &name)
{
    QString bare = name;
    // Drops the encoding and the modifier, which would otherwise stick to the region:
    // "de_DE.UTF-8@euro" is cut to "de_DE" at the dot, "de_DE@euro" at the at sign.
    for (const QChar cut : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = bare.indexOf(cut);
        if (at >= 0)
            bare.truncate(at);
    }
    const QStringList subtags = bare.split(QRegularExpression(QStringLiteral("[_-]")));
    LocaleParts parts;
    if (subtags.isEmpty())
        return parts;
    const QString first = subtags.first();
    // The length test is what keeps "C" and "POSIX" from being taken for languages.
    if ((first.size() == 2 || first.size() == 3) && isAsciiLetters(first))
        parts.language = first.toLower();
    else
        return parts; // "C", "POSIX": no language, and no region either
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString &tag = subtags.at(i);
        // A region is two letters or three digits, and the first such subtag wins. In "zh-Hans-CN"
        // the four-letter "Hans" is passed over and "CN" is taken; "es-419" gives "419".
        if ((tag.size() == 2 && isAsciiLetters(tag)) || (tag.size() == 3 && isAsciiDigits(tag))) {
            parts.region = tag.toUpper();
            break;
        }
    }
    return parts;
}

/// Seconds since 1970 in the shortest decimal form that reads back to the same double, always
/// with a fraction ("1709632800.0", "1709632800.25").
QString unixTimeText(const QDateTime &now)
{
    const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    // The 'f' format rules out an exponent, which a number of this size could otherwise get. A
    // whole number of seconds comes out without a point, hence the step below.
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text.append(QStringLiteral(".0"));
    return text;
}

} // namespace

PlaceholderFacts PlaceholderFacts::system()
{
    // The functions are called only when a placeholder needs them, so building the facts, as the
    // default argument does, reads neither the processor nor the locale.
    PlaceholderFacts facts;
    facts.currentVersionString = [] { return OSVersion::currentVersionString(); };
    facts.kernelRelease = [] { return OSVersion::kernelRelease(); };
    facts.isAppleSilicon = [] { return MachineInfo::isAppleSilicon(); };
    facts.systemValue = [](MachineInfo::Parameter parameter) { return MachineInfo::value(parameter); };
    facts.clock = platform::Clock::defaultClock();
    facts.localeName = [] { return QLocale::system().name(); };
    return facts;
}

QString KBXMLUpdaterPlaceholdersResolver::languageCode(const QString &localeName)
{
    // Language and region fall back independently of each other, so "de" alone gives "de" here and
    // "US" from regionCode.
    const LocaleParts parts = localeParts(localeName);
    return parts.language.isEmpty() ? QStringLiteral("en") : parts.language;
}

QString KBXMLUpdaterPlaceholdersResolver::regionCode(const QString &localeName)
{
    const LocaleParts parts = localeParts(localeName);
    return parts.region.isEmpty() ? QStringLiteral("US") : parts.region;
}

QString KBXMLUpdaterPlaceholdersResolver::resolveValue(const QString &value, const QString &version,
                                                       const QString &build, const PlaceholderFacts &facts)
{
    // Only a leading "@" marks a placeholder, so "v@build" passes through unchanged.
    if (!value.startsWith(QLatin1Char('@')))
        return value;
    // An unset function gives an empty text; calling an empty std::function would throw.
    const auto systemValue = [&](MachineInfo::Parameter parameter) {
        return facts.systemValue ? facts.systemValue(parameter) : QString();
    };
    if (value == QLatin1String("@sysver"))
        return facts.currentVersionString ? facts.currentVersionString() : QString();
    if (value == QLatin1String("@sysver_darwin"))
        return facts.kernelRelease ? facts.kernelRelease() : QString();
    // Has two outcomes only: an unset function counts as not Apple silicon and gives "x64".
    if (value == QLatin1String("@arch_electron"))
        return facts.isAppleSilicon && facts.isAppleSilicon() ? QStringLiteral("arm64") : QStringLiteral("x64");
    if (value == QLatin1String("@cpu_t"))
        return systemValue(MachineInfo::Parameter::cputype);
    if (value == QLatin1String("@cpu_sub_t"))
        return systemValue(MachineInfo::Parameter::cpusubtype);
    if (value == QLatin1String("@device"))
        return systemValue(MachineInfo::Parameter::model);
    if (value == QLatin1String("@cpu_cores"))
        return systemValue(MachineInfo::Parameter::ncpu);
    if (value == QLatin1String("@ram_mb"))
        return systemValue(MachineInfo::Parameter::memsizeMB);
    if (value == QLatin1String("@appver"))
        return version;
    if (value == QLatin1String("@build"))
        return build;
    if (value == QLatin1String("@now")) {
        // Unlike the other facts, a null clock does not give an empty text but falls back to the
        // default clock.
        const platform::ClockPtr clock = facts.clock ? facts.clock : platform::Clock::defaultClock();
        return unixTimeText(clock->now());
    }
    // Read once, so that language and region come from the same locale name, and only after the
    // placeholders that do not need it.
    const QString locale = facts.localeName ? facts.localeName() : QString();
    if (value == QLatin1String("@lang"))
        return languageCode(locale);
    // The defaults apply per part: "de_DE.UTF-8" gives "de-DE", "de" gives "de-US" and "C" gives
    // "en-US".
    if (value == QLatin1String("@lang_region"))
        return languageCode(locale) + QLatin1Char('-') + regionCode(locale);
    // Reached only by values that begin with "@" but match no name exactly, such as "@sysver2".
    // They become empty instead of being sent on as written.
    return {};
}

QMap<QString, QString> KBXMLUpdaterPlaceholdersResolver::resolveDictionary(const QMap<QString, QString> &parameters,
                                                                           const QString &version, const QString &build,
                                                                           const PlaceholderFacts &facts)
{
    QMap<QString, QString> resolved;
    // Each value is resolved on its own, so two "@now" entries read the clock separately and may
    // differ.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        resolved.insert(it.key(), resolveValue(it.value(), version, build, facts));
    return resolved;
}

} // namespace purgo
