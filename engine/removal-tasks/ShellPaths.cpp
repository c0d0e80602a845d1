#include "engine/removal-tasks/ShellPaths.h"

#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "foundation/shell-quoting/ShellQuoting.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>

namespace purgo {

namespace {
std::mutex g_flagsLock;
ShellURLInfo::FlagsReader g_flagsReader;
} // namespace

ShellPath ShellPath::fromPath(const QString &path)
{
    return ShellPath{escapedForShellDoubleQuotes(path)};
}

QString ShellPath::quoted() const
{
    return doubleQuoted(value);
}

void ShellURLInfo::setFlagsReaderForTesting(FlagsReader reader)
{
    std::lock_guard guard(g_flagsLock);
    g_flagsReader = std::move(reader);
}

std::optional<ImmutableFlags> ShellURLInfo::readFlags(const QString &path)
{
    {
        std::lock_guard guard(g_flagsLock);
        if (g_flagsReader)
            return g_flagsReader(path);
    }
    if (platform::FileSystem::isSymLink(path))
        return ImmutableFlags{}; // links carry no flags of their own here
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    int flags = 0;
    const int rc = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
    ::close(fd);
    if (rc != 0)
        return std::nullopt;
    ImmutableFlags result;
    result.systemImmutable = (flags & FS_IMMUTABLE_FL) != 0;
    return result;
}

ShellURLInfo::ShellURLInfo(QString path)
    : m_url(std::move(path))
{
    m_isExist = platform::FileSystem::exists(m_url);
    if (m_isExist)
        m_resourceValues = readFlags(m_url);
}

const ShellPath &ShellURLInfo::shellPath() const
{
    if (!m_shellPath)
        m_shellPath = ShellPath::fromPath(m_url);
    return *m_shellPath;
}

std::optional<QString> ShellTerminalManager::runCommand(const QString &command)
{
    platform::ProcessOptions options;
    // "2>&1" joins the two streams into one, in the order the command wrote them.
    const platform::ProcessResult result = platform::ProcessRunner::run(
        QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), QStringLiteral("exec 2>&1; ") + command},
        options);
    if (result.error)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(result.standardOutput);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace purgo
