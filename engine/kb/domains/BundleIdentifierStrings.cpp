/*
 * Strips team identifiers, the build variable and group prefixes from bundle identifiers by
 * chaining small text helpers. One public function also records and reports a changed result,
 * while the comparison form has no such effect. The installed reporter is state shared by the
 * process and is reached under a lock.
 */
#include "engine/kb/domains/BundleIdentifierStrings.h"

#include "engine/files/ChangedBundleIds.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTextBoundaryFinder>

#include <mutex>

namespace purgo::BundleIdentifierStrings {

namespace {

const QString kBuildVariable = QStringLiteral("$(teamidentifierprefix)");

std::mutex g_reporterLock;

// Callers hold g_reporterLock while they use the returned reference.
std::function<void(const QString &)> &reporter()
{
    static std::function<void(const QString &)> r;
    return r;
}

/// The number of user-perceived characters.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

/// `text` without its first `count` user-perceived characters.
QString dropGraphemes(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // -1 means the text has fewer than `count` characters, which leaves nothing.
        position = finder.toNextBoundary();
        if (position == -1)
            return QString();
    }
    return text.mid(position);
}

QString dropLeadingDots(QString text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('.'))
        ++i;
    return text.mid(i);
}

bool isTeamIdentifier(const QString &component)
{
    static const QRegularExpression pattern(QStringLiteral("\\A(?:[A-Z0-9]{10})\\z"));
    return graphemeCount(component) == 10 && component.toUpper() == component && pattern.match(component).hasMatch();
}

bool hasDigitAndUpperCase(const QString &text)
{
    bool digit = false, upper = false;
    for (const QChar c : text) {
        digit = digit || c.category() == QChar::Number_DecimalDigit;
        upper = upper || c.category() == QChar::Letter_Uppercase;
    }
    return digit && upper;
}

} // namespace

QString strippingTeamIdentifierPrefix(const QString &string, bool allowShortIdentifiers)
{
    const QStringList components = string.split(QLatin1Char('.'));
    const bool enoughComponents = !components.isEmpty() && (allowShortIdentifiers || components.size() >= 3);
    // The digit and capital may come from anywhere in the string: "ABCDEFGHIJ.com.app2" passes
    // thanks to the final 2 and becomes "com.app2", while "ABCDEFGHIJ.com.app" stays whole. The 11
    // characters dropped are the identifier's ten and its dot.
    if (enoughComponents && isTeamIdentifier(components.first()) && hasDigitAndUpperCase(string))
        return dropLeadingDots(dropGraphemes(string, 11));
    // Matches in any letter case. The variable is 23 characters long, and a dot after it is
    // optional because leading dots are dropped separately.
    if (string.toLower().startsWith(kBuildVariable))
        return dropLeadingDots(dropGraphemes(string, 23));
    return string;
}

QString removingGroupPrefix(const QString &string)
{
    static const QString lower = QStringLiteral("group.");
    static const QString upper = lower.toUpper();
    if (string.startsWith(lower))
        return string.mid(lower.size());
    if (string.startsWith(upper))
        return string.mid(upper.size());
    return string;
}

QString appropriateBundleIdentifierByHandlingGroupPrefix(const QString &string)
{
    // "ABCDE12345.group.com.x" becomes "com.x", but "group.ABCDE12345.com.x" loses just "group.",
    // since its first component is no team identifier.
    const QString result = removingGroupPrefix(strippingTeamIdentifierPrefix(string, false));
    if (result == string)
        return string;
    ChangedBundleIds::shared().addWithOld(string, result);
    std::function<void(const QString &)> report;
    {
        // The reporter is copied under the lock and called after its release, so a reporter that
        // calls setStatusReporter does not deadlock.
        std::lock_guard guard(g_reporterLock);
        report = reporter();
    }
    if (report)
        report(QStringLiteral("Change bundle. Old: ") + string + QStringLiteral(", new: ") + result);
    return result;
}

QString comparableApplicationIdentifier(const QString &string)
{
    // Removing the group prefix on both sides of the team identifier makes
    // "group.ABCDE12345.com.x" and "ABCDE12345.group.com.x" both "com.x".
    return removingGroupPrefix(strippingTeamIdentifierPrefix(removingGroupPrefix(string), true)).toLower();
}

void setStatusReporter(std::function<void(const QString &line)> newReporter)
{
    std::lock_guard guard(g_reporterLock);
    reporter() = std::move(newReporter);
}

} // namespace purgo::BundleIdentifierStrings
