// `launchctl` for this system: loads and unloads launchd jobs in the stand-in's store that
// `LaunchdJobs` reads.
//
//   purgo-launchctl load [-w] [-F] <job property list>...
//   purgo-launchctl unload [-w] <job property list>...
//
// Each property list must be a regular file with a "Label". -w records the job as enabled or
// disabled in the domain's overrides; -F loads a disabled job all the same. Every path is
// handled; any that fails is named on standard error and the status is 1 (2 for a wrong
// command line).

#include "platform/LaunchdJobs.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <cstdio>

namespace {

void complain(const QString &message)
{
    std::fputs(("launchctl: " + message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

int usage()
{
    complain(QStringLiteral("usage: launchctl load|unload [-w] [-F] <path>..."));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    using purgo::platform::LaunchdJobs;
    if (argc < 3)
        return usage();
    const QByteArray verb(argv[1]);
    LaunchdJobs::Change change;
    if (verb == "load")
        change.load = true;
    else if (verb == "unload")
        change.load = false;
    else
        return usage();
    int index = 2;
    for (; index < argc && argv[index][0] == '-'; ++index) {
        const QByteArray flags(argv[index] + 1);
        if (flags.isEmpty())
            return usage();
        for (const char flag : flags) {
            if (flag == 'w')
                change.writeOverride = true;
            else if (flag == 'F')
                change.force = true;
            else
                return usage();
        }
    }
    if (index >= argc)
        return usage();
    int status = 0;
    for (; index < argc; ++index) {
        const QString path = QFile::decodeName(argv[index]);
        if (const auto done = LaunchdJobs::changeJob(path, change); !done) {
            complain(QString::fromLatin1(verb) + QStringLiteral(" failed: ") + done.error().message());
            status = 1;
        }
    }
    return status;
}
