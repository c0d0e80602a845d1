/*
 * Turns command-line arguments into a stored section text and a grouping flag, and parses section
 * numbers strictly. readArguments keeps the section as text; initialSectionValue parses it on each
 * call, so malformed text shows up only there, as 0.
 */
#include "engine/main-window-core/LaunchArgumentsStorage.h"

#include "engine/main-window-core/AppGroupCommandsStrings.h"

#include <limits>

namespace purgo {

namespace {

std::shared_ptr<LaunchArgumentsStorage> &sharedStorage()
{
    static std::shared_ptr<LaunchArgumentsStorage> storage;
    return storage;
}

} // namespace

std::shared_ptr<LaunchArgumentsStorage> LaunchArgumentsStorage::shared()
{
    auto &storage = sharedStorage();
    if (!storage)
        storage = std::make_shared<LaunchArgumentsStorage>();
    return storage;
}

void LaunchArgumentsStorage::setShared(std::shared_ptr<LaunchArgumentsStorage> storage)
{
    sharedStorage() = std::move(storage);
}

std::int64_t LaunchArgumentsStorage::initialSectionValue() const
{
    return m_initialSectionNumber ? parseSectionNumber(*m_initialSectionNumber) : 0;
}

void LaunchArgumentsStorage::readArguments(const QStringList &arguments)
{
    const QString sectionCommand = AppGroupCommandsStrings::initialSectionCommand();
    for (const QString &argument : arguments) {
        // remove changes the string it is called on, so it works on a copy and the argument stays
        // intact for the next test.
        if (argument.startsWith(sectionCommand))
            setInitialSectionNumber(QString(argument).remove(sectionCommand));
        if (argument.startsWith(AppGroupCommandsStrings::useUnusedAppsGroupingCommand()))
            setShouldUseUnusedAppsGrouping(true);
    }
}

std::int64_t LaunchArgumentsStorage::sectionOfCommand(const QString &command)
{
    return parseSectionNumber(QString(command).remove(AppGroupCommandsStrings::initialSectionCommand()));
}

std::int64_t LaunchArgumentsStorage::parseSectionNumber(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return 0;
    // Gathered as a negative number, whose range reaches one further than the positive one.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return 0;
        const int digit = ch.unicode() - u'0';
        // Division truncates toward zero, which gives the lowest value that can still take this
        // digit. With -922337203685477580 gathered, a digit 8 just fits and a 9 is refused before
        // the multiplication could overflow.
        if (value < (lowest + digit) / 10)
            return 0;
        // "12" goes from 0 to -1 to -12 and is negated at the end; "-12" is returned as gathered.
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so 9223372036854775808 gives 0, while the same
    // digits after a minus are accepted.
    return value == lowest ? 0 : -value;
}

} // namespace purgo
