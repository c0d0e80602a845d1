/*
 * Answers the history's questions about files: what a folder holds, whether an item is there and
 * how much space it takes. Sizes go from an optional path to a file URL to the facts of the item,
 * and only folders are passed on to a calculator. The one piece of shared state is the replaceable
 * calculator factory, which is read and written under its own lock.
 */
#include "engine/history/log/HRFileManager.h"

#include "platform/FileSystem.h"
#include "platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <mutex>

#include <sys/stat.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryFiles, "purgo.history.files")

std::mutex &calculatorFactoryLock()
{
    static std::mutex lock;
    return lock;
}

HRFileManagerImpl::CalculatorFactory &installedCalculatorFactory()
{
    static HRFileManagerImpl::CalculatorFactory factory;
    return factory;
}

// The factory is copied under the lock and called after its release, so a slow factory, or one
// that calls setCalculatorFactory(), cannot block on it. A factory that returns null falls back to
// the standard calculator, so the result is never null.
LightDirSizeCalculatorPtr makeDirSizeCalculator(bool withTimeout)
{
    HRFileManagerImpl::CalculatorFactory factory;
    {
        std::lock_guard guard(calculatorFactoryLock());
        factory = installedCalculatorFactory();
    }
    LightDirSizeCalculatorPtr calculator = factory ? factory(withTimeout) : nullptr;
    return calculator ? calculator : std::make_shared<LightDirSizeCalculator>(withTimeout);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// HRFileManagerImpl

platform::Result<quint64> HRFileManagerImpl::sizeOfPath(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return quint64(0);
    return size(QUrl::fromLocalFile(*path));
}

QList<QUrl> HRFileManagerImpl::contentsOfDirectory(const QUrl &at)
{
    QList<QUrl> urls;
    const QString folder = at.toLocalFile();
    if (folder.isEmpty())
        return urls;
    const QDir dir(folder);
    if (!dir.exists())
        return urls;
    // Hidden entries are left out (QDir lists them only when asked).
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    urls.reserve(names.size());
    for (const QString &name : names)
        urls.append(QUrl::fromLocalFile(dir.filePath(name)));
    return urls;
}

bool HRFileManagerImpl::fileExists(const QUrl &at)
{
    // A link is the item itself, dangling or not: it is never followed.
    const QString path = at.toLocalFile();
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A URL without a local path is an error here, whereas sizeOfPath() answers 0 for a missing path
// before it gets this far.
platform::Result<quint64> HRFileManagerImpl::size(const QUrl &of)
{
    const QString path = of.toLocalFile();
    if (path.isEmpty())
        return platform::Error::platform(platform::Error::InvalidData,
                                         QStringLiteral("%1 is no file URL").arg(of.toString()));
    const auto facts = platform::FileSystem::facts(path);
    if (!facts)
        return facts.error();
    if (facts->isDirectory())
        return makeDirSizeCalculator(needsTimeLimit(path))->calculateSizeOfDirectory(path);
    // Clamped before the conversion: a negative size such as -1 would turn into
    // 18446744073709551615 as quint64.
    return quint64(std::max<qint64>(facts->allocatedSize, 0));
}

void HRFileManagerImpl::moveToTrash(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return;
    if (const auto moved = platform::Trash::moveToTrash(path); !moved)
        qCDebug(lcHistoryFiles) << "not moved to the Trash:" << moved.error().toString();
}

quint64 HRFileManagerImpl::sizeOfPathUnthrowable(const std::optional<QString> &path)
{
    return sizeOfPath(path).valueOr(0);
}

// Both patterns end in a slash, so "/Users/a/Library/Containers/x" matches but
// "/Users/a/Library/Containers" itself does not. The match is case-sensitive.
bool HRFileManagerImpl::needsTimeLimit(const QString &path)
{
    return path.contains(QLatin1String("/Library/Containers/")) || path.contains(QLatin1String("/Library/Group Containers/"));
}

void HRFileManagerImpl::setCalculatorFactory(CalculatorFactory factory)
{
    std::lock_guard guard(calculatorFactoryLock());
    installedCalculatorFactory() = std::move(factory);
}

} // namespace purgo
