// `defaults` for the program's scripts: copies the preferences of one domain of the user to a
// property-list file and back.
//
//   purgo-defaults export <domain> <path>   writes the domain's preferences to <path>
//   purgo-defaults import <domain> <path>   replaces the domain's preferences with <path>
//
// The domain is one file name in the user's Preferences folder; what is imported must be a
// property list whose root is a dictionary. The domain's file is replaced atomically under the
// lock of the preferences store, so a reader sees the old file or the new one, never a mix.
// Anything else fails with a message on standard error and status 1.

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fputs(("defaults: " + message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    return 1;
}

/// A domain names one file: no folder separator, no "." or "..", nothing empty.
bool isPlainDomain(const QString &domain)
{
    return !domain.isEmpty() && domain != QLatin1String(".") && domain != QLatin1String("..")
           && !domain.contains(QLatin1Char('/')) && !domain.contains(QChar(u'\0'));
}

} // namespace

int main(int argc, char **argv)
{
    using purgo::platform::PropertyList;
    using purgo::platform::UserDefaults;
    if (argc != 4)
        return fail(QStringLiteral("usage: defaults export|import <domain> <path>"));
    const QString verb = QString::fromLocal8Bit(argv[1]);
    const QString domain = QString::fromLocal8Bit(argv[2]);
    const QString path = QFile::decodeName(argv[3]);
    if (verb != QLatin1String("export") && verb != QLatin1String("import"))
        return fail(QStringLiteral("unknown command ") + verb);
    if (!isPlainDomain(domain))
        return fail(QStringLiteral("not a domain name: ") + domain);
    if (path.isEmpty())
        return fail(QStringLiteral("no path given"));
    const QString domainFile = UserDefaults::pathForSuite(domain);

    if (verb == QLatin1String("export")) {
        if (!QFile::exists(domainFile))
            return fail(QStringLiteral("the domain ") + domain + QStringLiteral(" does not exist"));
        auto values = PropertyList::readDictionaryFile(domainFile);
        if (!values)
            return fail(QStringLiteral("cannot read the domain ") + domain + QStringLiteral(": ")
                        + values.error().toString());
        auto written = PropertyList::writeFile(path, *values, PropertyList::Format::Xml);
        if (!written)
            return fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + written.error().toString());
        return 0;
    }

    auto values = PropertyList::readDictionaryFile(path);
    if (!values)
        return fail(QStringLiteral("cannot import ") + path + QStringLiteral(": ") + values.error().toString());
    auto replaced = UserDefaults::replaceFile(domainFile, *values);
    if (!replaced)
        return fail(QStringLiteral("cannot write the domain ") + domain + QStringLiteral(": ")
                    + replaced.error().toString());
    return 0;
}
