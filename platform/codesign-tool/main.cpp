// The system's signing tool as this system has it: answers a verification from the bundle's
// signing record (see platform/CodeSigning.h).
#include "platform/CodeSigning.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString message;
    const int status = purgo::platform::CodeSigning::runTool(QCoreApplication::arguments().mid(1), &message);
    if (!message.isEmpty())
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return status;
}
