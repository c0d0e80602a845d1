// The unpacker root runs over a user's bytes (see Unpacker.h).
#include "programs/privileged-helper/unpacker/Unpacker.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    QByteArray reply;
    QByteArray errorOutput;
    const int status = purgo::Unpacker::run(arguments, &reply, &errorOutput);
    std::fwrite(reply.constData(), 1, size_t(reply.size()), stdout);
    std::fwrite(errorOutput.constData(), 1, size_t(errorOutput.size()), stderr);
    return status;
}
