#include "platform/ProcessRunner.h"

namespace purgo::platform {

ProcessResult ProcessRunner::run(const QString &, const QStringList &, const ProcessOptions &)
{
    ProcessResult r;
    r.error = Error::platform(Error::Unsupported, QStringLiteral("not yet"));
    return r;
}

void ProcessRunner::runAsync(const QString &, const QStringList &, const ProcessOptions &, QObject *,
                             std::function<void(const ProcessResult &)>)
{
}

QString ProcessRunner::findExecutable(const QString &, const QStringList &)
{
    return {};
}

} // namespace purgo::platform
