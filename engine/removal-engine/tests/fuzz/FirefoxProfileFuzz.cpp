// Fuzz target: a Firefox folder's "profiles.ini" and its profile's "addons.json" and
// "extensions.json", all the user's files, read and edited by the add-on cleaner. The input is
// the ini text, a NUL, the cache's JSON text, a NUL and the database's; they are written into a
// temporary Firefox folder (profile "p"). The add-on entry is
// only removed, and the file only rewritten, when the profile the ini names lies inside that
// folder: an ini may name any folder ("Path=../.."), and the cleaner must keep none outside.
#include "engine/removal-engine/FirefoxPluginsCleaner.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString root = QDir(folder.path()).canonicalPath() + QLatin1Char('/');
    const QString firefox = root + QStringLiteral("Firefox/");
    QDir(firefox).removeRecursively();
    if (!QDir().mkpath(firefox + QStringLiteral("p")))
        std::abort();

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const qsizetype second = split < 0 ? -1 : bytes.indexOf('\0', split + 1);
    writeWhole(firefox + QStringLiteral("profiles.ini"), split < 0 ? bytes : bytes.left(split));
    writeWhole(firefox + QStringLiteral("p/addons.json"), split < 0 ? QByteArray() : bytes.mid(split + 1, second < 0 ? -1 : second - split - 1));
    writeWhole(firefox + QStringLiteral("p/extensions.json"), second < 0 ? QByteArray() : bytes.mid(second + 1));

    purgo::FirefoxPluginsCleaner cleaner(firefox);
    cleaner.removeOccurancesOfAddonWithId(std::nullopt); // loads the profile data only
    const std::optional<QString> addons = cleaner.addonsJSONPath();
    if (!addons)
        return 0;
    // The cleaner keeps only a profile inside the Firefox folder: anything else is a fault.
    const QString profile = QFileInfo(QFileInfo(*addons).path()).canonicalFilePath();
    if (!profile.isEmpty() && !(profile + QLatin1Char('/')).startsWith(firefox))
        std::abort();
    if (profile.isEmpty() || profile + QLatin1Char('/') == firefox)
        return 0;
    cleaner.removeOccurancesOfAddonWithId(QStringLiteral("addon@example.org"));
    return 0;
}
