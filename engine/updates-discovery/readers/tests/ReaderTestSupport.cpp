/*
 * Replaces process-wide inputs of the readers, such as the cache folder, the knowledge base, the
 * processor type and the feed language, with fixed test values before a test and withdraws them
 * afterwards. SetUp runs the base fixture first because the cache folder is built from its home,
 * and TearDown runs the base fixture last. Tests then fill m_server and m_kb, which the readers
 * reach through the hooks and settings set here.
 */
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "engine/updates-discovery/UpdateInfoCacheManager.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/SparkleUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFile>

namespace purgo::test {

std::optional<UpdaterReaderError::Kind> kindOf(const platform::Error &error)
{
    const auto readerError = UpdaterReaderError::fromError(error);
    return readerError ? std::optional<UpdaterReaderError::Kind>(readerError->kind()) : std::nullopt;
}

void ReaderFixture::SetUp()
{
    UpdatesFixture::SetUp();
    UpdateInfoCacheManager::setCacheFolderProviderForTesting(
        [home = m_home]() -> std::optional<QString> { return home + QStringLiteral("/Library/Caches/com.example.updates-test/UpdaterCache"); });
    // The hook shares ownership of the object m_kb points to now, so entries a test inserts later
    // are seen, but assigning a new object to m_kb would not be.
    setReaderUpdatesSearchInfoForTesting([kb = m_kb] { return std::shared_ptr<const UpdaterKBInfo>(kb); });
    MachineInfo::setAppleSiliconForTesting(false);
    SparkleUpdateReader::setLanguageCodeForTesting(QStringLiteral("en"));
    setHost(VendorEndpoints::gitHub, m_server.origin());
    // The local server speaks plain http; a test about insecure feeds turns this off.
    setAllowLoopbackHttpUpdatesForTesting(true);
}

void ReaderFixture::TearDown()
{
    setAllowLoopbackHttpUpdatesForTesting(false);
    SparkleUpdateReader::setLanguageCodeForTesting(QString());
    MachineInfo::setAppleSiliconForTesting(std::nullopt);
    setReaderUpdatesSearchInfoForTesting({});
    UpdateInfoCacheManager::setCacheFolderProviderForTesting(nullptr);
    UpdatesFixture::TearDown();
}

void ReaderFixture::setHost(const QString &name, const QString &value)
{
    platform::UserDefaults::standard()->set(VendorEndpoints::settingKey(name), value);
}

QByteArray ReaderFixture::fixture(const QString &name)
{
    QFile file(QStringLiteral(PURGO_READERS_FIXTURES) + QLatin1Char('/') + name);
    // A failed open marks the test as failed but does not stop it; the caller then goes on with
    // empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

void ReaderFixture::writeInto(const QString &app, const QString &relativePath, const QByteArray &bytes)
{
    writeFile(app + QLatin1Char('/') + relativePath, bytes);
}

} // namespace purgo::test
