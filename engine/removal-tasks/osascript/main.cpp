// `osascript` for the program's scripts: reads the AppleScript text from standard input (or the
// file named by the last argument) and carries out what AppleScriptStandIn knows.

#include "engine/removal-tasks/AppleScriptStandIn.h"

#include <QtCore/QFile>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QByteArray source;
    if (argc > 1) {
        QFile file(QFile::decodeName(argv[argc - 1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fputs("osascript: cannot read the script\n", stderr);
            return 1;
        }
        source = file.readAll();
    } else {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            source = in.readAll();
    }
    const auto outcome = purgo::AppleScriptStandIn::run(QString::fromUtf8(source));
    if (!outcome.standardError.isEmpty())
        (void)!::write(2, outcome.standardError.constData(), size_t(outcome.standardError.size()));
    return outcome.exitStatus;
}
