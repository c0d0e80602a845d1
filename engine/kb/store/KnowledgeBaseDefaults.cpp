#include "engine/kb/store/KnowledgeBaseDefaults.h"

#include "engine/kb/store/RuleFileSignature.h"
#include "engine/files/PathsGenerator.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcKbDefaults, "purgo.kb.store.defaults")

namespace purgo {

namespace {

using platform::Error;
using platform::SystemRoot;

const QString RuleFileName = QStringLiteral("auth.cer");

std::optional<double> numberOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

double secondsSinceReferenceDate(const QDateTime &time)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(time)) / 1000.0;
}

/// A new file in `folder` holding `data`, flushed to disk; its path, or an error.
platform::Result<QString> stage(const QString &folder, const QString &name, const QByteArray &data)
{
    QTemporaryFile file(folder + QLatin1Char('/') + name + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return Error::platform(Error::IoError, QStringLiteral("cannot create a file in %1: %2")
                                                   .arg(folder, file.errorString()));
    const QString path = file.fileName();
    const bool written = file.write(data) == data.size() && file.flush() && ::fsync(file.handle()) == 0;
    const QString why = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(path);
        return Error::platform(Error::IoError, QStringLiteral("cannot write %1: %2").arg(path, why));
    }
    return path;
}

/// Moves `from` over `to` (a link at `to` is replaced, not followed).
platform::Result<void> moveOver(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    const int error = errno;
    QFile::remove(from);
    return Error::platform(Error::IoError, QStringLiteral("cannot replace %1: %2")
                                               .arg(to, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

KnowledgeBaseDefaults::KnowledgeBaseDefaults(platform::UserDefaultsPtr defaults, QString supportFolder,
                                             platform::BundlePtr bundle, platform::ClockPtr clock)
    : m_defaults(std::move(defaults))
    , m_supportFolder(supportFolder.isEmpty() ? QString() : SystemRoot::standardized(supportFolder))
    , m_bundle(std::move(bundle))
    , m_clock(std::move(clock))
{
}

KnowledgeBaseDefaults KnowledgeBaseDefaults::standard()
{
    const std::optional<QString> folder = PathsGenerator().buildApplicationFolderPathInApplicationSupport();
    return KnowledgeBaseDefaults(platform::UserDefaults::standard(), folder.value_or(QString()),
                                 platform::Bundle::mainBundle());
}

QDateTime KnowledgeBaseDefaults::now() const
{
    return (m_clock ? m_clock : platform::Clock::defaultClock())->now();
}

bool KnowledgeBaseDefaults::isNeedUpdateKnowledgeBase() const
{
    const std::optional<double> last = m_defaults ? numberOf(m_defaults->value(AuthLastUpdateKey)) : std::nullopt;
    if (!last)
        return true;
    return secondsSinceReferenceDate(now()) - *last >= CheckInterval;
}

void KnowledgeBaseDefaults::notifyThatUpdateChecked()
{
    if (!m_defaults)
        return;
    m_defaults->set(AuthLastUpdateKey, secondsSinceReferenceDate(now()));
    m_defaults->synchronize();
}

std::optional<QString> KnowledgeBaseDefaults::buildKnowledgeBasePath() const
{
    if (m_supportFolder.isEmpty() || !QDir().mkpath(m_supportFolder))
        return std::nullopt;
    return m_supportFolder + QLatin1Char('/') + RuleFileName;
}

bool KnowledgeBaseDefaults::isInsideSupportFolder(const QString &path) const
{
    if (m_supportFolder.isEmpty() || path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString clean = SystemRoot::standardized(path);
    if (!SystemRoot::isStrictlyInside(clean, m_supportFolder))
        return false;
    // The folders on the way may not lead elsewhere through a link.
    const QString realFolder = QFileInfo(m_supportFolder).canonicalFilePath();
    const QString realParent = QFileInfo(QFileInfo(clean).path()).canonicalFilePath();
    return !realFolder.isEmpty() && !realParent.isEmpty() && SystemRoot::isInside(realParent, realFolder);
}

platform::Result<QString> KnowledgeBaseDefaults::updateKnowledgeBase(const QByteArray &data, qint64 version,
                                                                     const QByteArray &signature)
{
    if (!m_defaults)
        return Error::platform(Error::Unsupported, QStringLiteral("no user defaults"));
    if (signature.size() != RuleFileSignature::SignatureSize)
        return Error::platform(Error::InvalidData, QStringLiteral("a rule file is installed only with its signature"));
    const std::optional<QString> target = buildKnowledgeBasePath();
    if (!target)
        return Error::platform(Error::NotFound, QStringLiteral("no Application Support folder"));
    const QString signaturePath = *target + RuleFileSignature::signatureSuffix();

    // Both files are written in full before either replaces its old copy.
    const platform::Result<QString> stagedData = stage(m_supportFolder, RuleFileName, data);
    if (!stagedData)
        return stagedData.error();
    const platform::Result<QString> stagedSignature =
        stage(m_supportFolder, RuleFileName + RuleFileSignature::signatureSuffix(), signature);
    if (!stagedSignature) {
        QFile::remove(*stagedData);
        return stagedSignature.error();
    }
    if (const platform::Result<void> moved = moveOver(*stagedSignature, signaturePath); !moved) {
        QFile::remove(*stagedData);
        return moved.error();
    }
    if (const platform::Result<void> moved = moveOver(*stagedData, *target); !moved) {
        // The new signature must not stay beside an old file.
        QFile::remove(signaturePath);
        return moved.error();
    }

    const QString previous = m_defaults->string(AuthPathKey);
    if (!previous.isEmpty() && SystemRoot::standardized(previous) != *target) {
        if (isInsideSupportFolder(previous)) {
            QFile::remove(previous);
            QFile::remove(previous + RuleFileSignature::signatureSuffix());
        } else {
            qCWarning(lcKbDefaults) << "left a stored rule-file path outside the support folder alone:" << previous;
        }
    }
    m_defaults->set(AuthVersionKey, version);
    m_defaults->set(AuthPathKey, *target);
    m_defaults->synchronize();
    return *target;
}

qint64 KnowledgeBaseDefaults::getKnowledgeBaseVersion() const
{
    const std::optional<double> stored = m_defaults ? numberOf(m_defaults->value(AuthVersionKey)) : std::nullopt;
    return stored ? qint64(*stored) : EmbededKnowledgeBaseVersion;
}

std::optional<QString> KnowledgeBaseDefaults::getKnowledgeBasePathDownloaded(bool downloaded) const
{
    if (downloaded && m_defaults) {
        const QVariant stored = m_defaults->value(AuthPathKey);
        if (stored.metaType().id() == QMetaType::QString) {
            const QString path = stored.toString();
            if (platform::FileSystem::exists(path) && isInsideSupportFolder(path))
                return path;
        }
    }
    return embeddedKnowledgeBasePath();
}

std::optional<QString> KnowledgeBaseDefaults::embeddedKnowledgeBasePath() const
{
    if (!m_bundle)
        return std::nullopt;
    const QString path = m_bundle->pathForResource(QStringLiteral("auth"), QStringLiteral("cer"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace purgo
