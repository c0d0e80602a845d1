#include "engine/removal-tasks/HiddenFilesScripts.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace purgo {

namespace {
constexpr qint64 kMaxScriptSize = 1 << 20;

std::optional<QByteArray> readRegularFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxScriptSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
} // namespace

std::optional<QByteArray> HiddenFilesScripts::shippedBytes(const QString &name)
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    const QString path = bundle->pathForResource(name, QStringLiteral("scpt"));
    if (path.isEmpty())
        return std::nullopt;
    return readRegularFile(path);
}

std::optional<QString> HiddenFilesScripts::recognise(const QString &path)
{
    const std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes)
        return std::nullopt;
    const QByteArray digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    for (const QString &name : all()) {
        const std::optional<QByteArray> shipped = shippedBytes(name);
        if (shipped && QCryptographicHash::hash(*shipped, QCryptographicHash::Sha256) == digest)
            return name;
    }
    return std::nullopt;
}

ShippedScriptsExecutor::ShippedScriptsExecutor(UserAppleScriptExecutorPtr fallback)
    : m_fallback(std::move(fallback))
{
}

QVariantList ShippedScriptsExecutor::listHomeAsFinder()
{
    const auto finder = platform::UserDefaults::suite(HiddenFilesScripts::finderSuite);
    finder->synchronize();
    const bool showAll = finder->boolean(HiddenFilesScripts::showAllFilesKey);
    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    if (showAll)
        filters |= QDir::Hidden;
    QVariantList items;
    for (const QString &name : QDir(platform::SystemRoot::home()).entryList(filters, QDir::Name))
        items.append(QVariantMap{{QStringLiteral("keyData"), name}});
    return items;
}

bool ShippedScriptsExecutor::execute(const QString &scriptPath, const QString &handler, const QStringList &parameters,
                                     Completion completion)
{
    const std::optional<QString> name = HiddenFilesScripts::recognise(scriptPath);
    if (!name)
        return m_fallback && m_fallback->execute(scriptPath, handler, parameters, std::move(completion));
    platform::DispatchQueue::global().async([name = *name, completion = std::move(completion)] {
        if (name == HiddenFilesScripts::check) {
            completion(QVariant(listHomeAsFinder()), std::nullopt);
            return;
        }
        // Both switching scripts turn the setting on; there is no Finder to relaunch.
        const auto finder = platform::UserDefaults::suite(HiddenFilesScripts::finderSuite);
        finder->set(HiddenFilesScripts::showAllFilesKey, true);
        finder->synchronize();
        completion(std::nullopt, std::nullopt);
    });
    return true;
}

} // namespace purgo
