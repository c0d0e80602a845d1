// The stand-in of the system's package tools (see PackageTool.h).
#include "programs/privileged-helper/pkgtool/PackageTool.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QByteArray output;
    QByteArray errorOutput;
    // The program's own name is dropped, so run() sees only the options. Both messages are written
    // after it returns, by size, so they need no terminating zero.
    const int status = purgo::PackageTool::run(QCoreApplication::arguments().mid(1), &output, &errorOutput);
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fwrite(errorOutput.constData(), 1, size_t(errorOutput.size()), stderr);
    return status;
}
