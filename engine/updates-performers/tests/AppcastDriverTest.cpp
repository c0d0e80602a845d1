/*
 * Runs the appcast update from end to end: each fixture test writes an installed bundle at 1.0,
 * serves a feed and an archive from a local server, runs the real driver and then checks both the
 * final event and what lies on disk. The order matters, because the bundle's feed address comes
 * from the server and the run needs the path the install step stored. Successful runs must replace
 * the bundle, and refused ones must report an exact error code and leave the old one in place. The
 * tests outside the fixture call the driver's feed parser and signature check directly, with no
 * server or installed application.
 */
#include "engine/updates-performers/AppcastUpdateDriver.h"
#include "engine/updates-performers/SparkleUpdatePerformer.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "engine/updates-install/CustomUpdatePerformer.h"

#include "engine/updates-performers/tests/AppcastDemoUpdate.h"
#include "engine/updates-performers/tests/AppcastTestSupport.h"

#include "platform/Bundle.h"
#include "platform/DiskImage.h"
#include "platform/TempDir.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <mutex>

using namespace purgo;
using Kind = UpdaterError::Kind;

namespace {

// Googletest builds a new fixture for each test, so the server and the application path are not
// shared between tests. Within one test they persist, which is why a test that runs several
// updates has to install and serve again before each one.
class AppcastDriverTest : public test::UpdatesFixture
{
protected:
    [[nodiscard]] QString url(const QString &name) const { return m_server.url(name); }
    void serve(const QString &name, const QByteArray &bytes) { m_server.serve(name, bytes); }
    QByteArray demoZip(const QByteArray &identifier, const QByteArray &version) { return m_server.demoZip(identifier, version); }
    static QByteArray appcast(const QString &version, const QString &archiveUrl, qint64 length, const QByteArray &signature)
    {
        return test::AppcastServer::appcast(version, archiveUrl, length, signature);
    }

    /// The installed Demo 1.0, with the key when given, reading the feed "appcast.xml".
    void installDemo(const QByteArray &publicKey)
    {
        // A test may install more than once, after an update has changed the bundle. Removing the
        // folder first keeps files of the earlier run from surviving into the new 1.0 bundle.
        QDir(m_root + QStringLiteral("/Applications/Demo.app")).removeRecursively();
        // Both version keys are 1.0 to agree with the current version and build that runDemoUpdate
        // puts into its item.
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.demo")},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                         {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")},
                         {QStringLiteral("SUFeedURL"), url(QStringLiteral("appcast.xml"))}};
        // With an empty argument the key entry is left out altogether, not written as an empty
        // string, so the bundle is one that ships no key.
        if (!publicKey.isEmpty())
            info.insert(QStringLiteral("SUPublicEDKey"), QString::fromLatin1(publicKey));
        // This sets the path that update() and installedBinary() use, so neither is meaningful
        // before an install.
        m_app = makeBundle(QStringLiteral("Demo.app"), info);
        // The marker differs from the script inside the served archives, so reading this one file
        // tells whether the bundle was replaced.
        test::writeFile(m_app + QStringLiteral("/Contents/MacOS/Demo"), "old");
    }
    /// Runs the appcast performer with the real driver to its one final event.
    UpdatePerformerEvent update(const QString &offered = QStringLiteral("2.0"))
    {
        // The 200 ms after the first final event give a second one time to arrive; without them
        // the count below could not catch a run that ends twice.
        const std::vector<UpdatePerformerEvent> finals = test::runDemoUpdate(m_app, 200, offered);
        EXPECT_EQ(finals.size(), 1u);
        // With no event the expectation above has already failed, and the default event avoids
        // calling front() on an empty vector.
        return finals.empty() ? UpdatePerformerEvent{} : finals.front();
    }
    [[nodiscard]] QByteArray installedBinary() const { return test::readFile(m_app + QStringLiteral("/Contents/MacOS/Demo")); }

    test::AppcastServer m_server;
    QString m_app;
};

TEST_F(AppcastDriverTest, ASignedZipMakesDemoTheNewVersion)
{
    const test::SigningKey key;
    installDemo(key.publicKeyBase64());
    const QByteArray zip = demoZip("com.example.demo", "2.0");
    serve(QStringLiteral("Demo-2.0.zip"), zip);
    // The length and signature are taken from the very bytes served, so the feed describes its
    // archive exactly.
    serve(QStringLiteral("appcast.xml"), appcast(QStringLiteral("2.0"), url(QStringLiteral("Demo-2.0.zip")), zip.size(), key.signBase64(zip)));

    EXPECT_EQ(update(), UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0")));
    EXPECT_EQ(installedBinary(), QByteArray("#!/bin/sh\necho 2.0\n"));
    // Stops the test here when no request came, since first() must not be called on an empty list.
    ASSERT_FALSE(m_server.userAgents().isEmpty());
    EXPECT_EQ(m_server.userAgents().first(), QStringLiteral("Demo/1.0 Sparkle/2.2.2"));
    const auto temp = platform::TempDir::path();
    ASSERT_TRUE(temp);
    // Gives removal work still waiting on the event loop a chance to run before the folder is
    // listed.
    test::processEventsFor(100);
    EXPECT_TRUE(QDir(*temp).entryList({QStringLiteral("download-*"), QStringLiteral("unpack-*")}, QDir::Dirs).isEmpty())
        << "the driver's folders are removed";
}

TEST_F(AppcastDriverTest, ASignedDiskImageOfARealApplicationMakesItTheNewVersion)
{
    PURGO_REQUIRE_SAMPLES();
    if (platform::DiskImage::sevenZipProgram().isEmpty())
        GTEST_SKIP() << "7-Zip (7zz, Debian's package 7zip) is not installed";
    // The installed application at 1.0 ships the key; its feed offers the real image at 1.5.
    const test::SigningKey key;
    const QString images = test::samplesDir() + QStringLiteral("/disk-images/");
    // Called before each half of the test, because the first half leaves the application at 1.5
    // and the second must start from 1.0 again.
    const auto install = [&] {
        QDir(m_root + QStringLiteral("/Applications/SparkleTestCodeSignApp.app")).removeRecursively();
        m_app = makeBundle(QStringLiteral("SparkleTestCodeSignApp.app"),
                           {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.sparkle-project.SparkleTestApp")},
                            {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                            {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")},
                            {QStringLiteral("SUFeedURL"), url(QStringLiteral("appcast.xml"))},
                            {QStringLiteral("SUPublicEDKey"), QString::fromLatin1(key.publicKeyBase64())}});
    };
    // Both images go out under the same name and version with a valid signature, so the encrypted
    // one can't fail merely for being badly signed.
    const auto offer = [&](const char *sampleName) {
        const QByteArray image = test::readFile(images + QLatin1String(sampleName));
        serve(QStringLiteral("Update-1.5.dmg"), image);
        serve(QStringLiteral("appcast.xml"), appcast(QStringLiteral("1.5"), url(QStringLiteral("Update-1.5.dmg")), image.size(), key.signBase64(image)));
    };

    install();
    offer("sparkle-SparkleTestCodeSignApp.dmg");
    EXPECT_EQ(update(QStringLiteral("1.5")), UpdatePerformerEvent::successfullyUpdated(QStringLiteral("1.5")));
    const platform::BundlePtr updated = platform::Bundle::atPath(m_app);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->bundleVersion(), QStringLiteral("1.5"));
    EXPECT_TRUE(QFileInfo(m_app + QStringLiteral("/Contents/MacOS/Sparkle Test App")).isExecutable());
    // symLinkTarget() gives an absolute path, hence the expected value built on the installed
    // bundle. A copy that turned the link into a real folder would give an empty string and fail.
    EXPECT_EQ(QFileInfo(m_app + QStringLiteral("/Contents/Frameworks/Sparkle.framework/Versions/Current")).symLinkTarget(),
              m_app + QStringLiteral("/Contents/Frameworks/Sparkle.framework/Versions/A"));
    const auto volumes = platform::DiskImage::volumesFolder();
    ASSERT_TRUE(volumes);
    EXPECT_TRUE(QDir(*volumes).isEmpty()) << "detached";

    // An encrypted image fails as encrypted, and the application stays.
    install();
    offer("sparkle-SparkleTestCodeSignApp.enc.dmg");
    const UpdatePerformerEvent encrypted = update();
    // Both levels are checked because the lines below dereference the outer error and then the one
    // it holds.
    ASSERT_TRUE(encrypted.error && encrypted.error->error());
    EXPECT_EQ(encrypted.error->error()->code(), AppcastUpdateDriver::UnpackingFailed);
    EXPECT_EQ(encrypted.error->error()->message(), QStringLiteral("This disk image is encrypted."));
    EXPECT_EQ(platform::Bundle::atPath(m_app)->bundleVersion(), QStringLiteral("1.0"));
}

TEST_F(AppcastDriverTest, UpdatesThatAreRefused)
{
    const test::SigningKey key;
    const test::SigningKey otherKey;
    struct Row
    {
        const char *name;
        bool withKey;
        QByteArray identifier;
        QString version;
        // Says who signs the archive: the key in the bundle, a different key, or nobody.
        enum { good, wrong, none } signature;
        Kind expected;
        AppcastUpdateDriver::Code code;
    };
    // The last row is correctly signed and fails on its version alone: the feed lists 1.0, which
    // is not newer than the installed 1.0, although the item passed to the performer claims 2.0.
    const Row rows[] = {
        {"wrong signature", true, "com.example.demo", QStringLiteral("2.0"), Row::wrong, Kind::updateError, AppcastUpdateDriver::BadSignature},
        {"no signature", true, "com.example.demo", QStringLiteral("2.0"), Row::none, Kind::updateError, AppcastUpdateDriver::NoSignature},
        {"no key and another identifier", false, "com.example.intruder", QStringLiteral("2.0"), Row::none, Kind::updateError,
         AppcastUpdateDriver::RefusedBundle},
        {"no newer item", true, "com.example.demo", QStringLiteral("1.0"), Row::good, Kind::updateNotFound, AppcastUpdateDriver::NoNewerItem},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        installDemo(row.withKey ? key.publicKeyBase64() : QByteArray());
        const QByteArray zip = demoZip(row.identifier, row.version.toUtf8());
        // The wrong signature is a genuine one over the same bytes by the other key, so it is well
        // formed and fails only when verified against the bundle's key.
        const QByteArray signature = row.signature == Row::good ? key.signBase64(zip)
                                     : row.signature == Row::wrong ? otherKey.signBase64(zip)
                                                                   : QByteArray();
        serve(QStringLiteral("Demo.zip"), zip);
        serve(QStringLiteral("appcast.xml"), appcast(row.version, url(QStringLiteral("Demo.zip")), zip.size(), signature));
        const UpdatePerformerEvent final = update();
        // A failure here ends the whole test, so later rows don't run; the trace names the row
        // that stopped it.
        ASSERT_TRUE(final.error && final.error->error());
        EXPECT_EQ(final.error->kind(), row.expected);
        EXPECT_EQ(final.error->error()->code(), row.code);
        // A refusal must come before the bundle is touched, so the marker from the install is
        // still there.
        EXPECT_EQ(installedBinary(), QByteArray("old"));
    }
}

// An enclosure named relative to the feed is fetched from beside where the feed was answered
// from, after its redirects, as the update framework reads it.
TEST_F(AppcastDriverTest, AnEnclosureRelativeToARedirectedFeed)
{
    const test::SigningKey key;
    installDemo(key.publicKeyBase64());
    const QByteArray zip = demoZip("com.example.demo", "2.0");
    serve(QStringLiteral("releases/Demo_2.0.zip"), zip);
    // Beside the address asked for lies another application's archive.
    serve(QStringLiteral("Demo_2.0.zip"), demoZip("com.example.intruder", "2.0"));
    // The feed's "Demo_2.0.zip" becomes releases/Demo_2.0.zip when resolved against the redirect's
    // target, but the top-level Demo_2.0.zip when resolved against the address asked for. The
    // signature covers only the former.
    m_server.redirect(QStringLiteral("appcast.xml"), url(QStringLiteral("releases/appcast.xml")));
    serve(QStringLiteral("releases/appcast.xml"), appcast(QStringLiteral("2.0"), QStringLiteral("Demo_2.0.zip"), zip.size(), key.signBase64(zip)));
    EXPECT_EQ(update(), UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0")));
    EXPECT_EQ(installedBinary(), QByteArray("#!/bin/sh\necho 2.0\n"));

    // The items as the installer reads them name the resolved address.
    const auto items = AppcastUpdateDriver::parseAppcast(appcast(QStringLiteral("2.0"), QStringLiteral(" ../dl/Demo 2.0.zip "), 1, {}),
                                                         QUrl(QStringLiteral("https://example.org/feeds/appcast.xml?x=1")));
    // The padding around the address is dropped, "../dl/" climbs out of /feeds/ to give /dl/, the
    // inner space becomes %20 and the feed's own query is not carried over.
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ(items->front().propertiesDictionary.value(QStringLiteral("enclosure")).toMap().value(QStringLiteral("url")).toString(),
              QStringLiteral("https://example.org/dl/Demo%202.0.zip"));
}

// The installation reads the feed with the one strict XML reader: a feed it refuses (a bare "&"
// in an enclosure's address among them, which the framework's parser refuses) holds no item.
TEST(AppcastInstallationFeedTest, AFeedThatIsNotStrictlyWellFormedHoldsNoItem)
{
    const QByteArray valid = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Demo</title>
<item><title>@TEXT@</title><sparkle:version>2.0</sparkle:version>
<enclosure url="https://example.org/dl/Demo_2.0.zip?from=@ATTR@" length="10" type="application/octet-stream"/></item>
</channel></rss>
)";
    // The reader counts as accepting the bytes only if exactly one item with version 2.0 comes
    // out, so a parse error, an empty list and a changed version all count as refusal.
    test::expectReadsXmlStrictly(valid, [](const QByteArray &bytes) {
        const auto items = AppcastUpdateDriver::parseAppcast(bytes, QUrl(QStringLiteral("https://example.org/appcast.xml")));
        return items && items->size() == 1 && items->front().versionString == QStringLiteral("2.0");
    });
}

TEST_F(AppcastDriverTest, PlainHttpEnclosureIsRefused)
{
    // The case needs a feed fetched over https whose enclosure is plain http, which a server
    // without https can't provide.
    if (!m_server.isHttps())
        GTEST_SKIP() << "needs the https server (the openssl tool could not run)";
    installDemo({});
    const QByteArray zip = demoZip("com.example.demo", "2.0");
    serve(QStringLiteral("Demo.zip"), zip);
    // The address names the server's own port, so only its scheme sets it apart from an enclosure
    // address the server would give.
    serve(QStringLiteral("appcast.xml"), appcast(QStringLiteral("2.0"), QStringLiteral("http://127.0.0.1:%1/Demo.zip").arg(m_server.port()), zip.size(), {}));
    const UpdatePerformerEvent final = update();
    ASSERT_TRUE(final.error && final.error->error());
    // Codes are numbers within a domain, so the domain is checked too, lest an equal code from
    // elsewhere pass.
    EXPECT_EQ(final.error->error()->domain(), AppcastUpdateDriver::Domain);
    EXPECT_EQ(final.error->error()->code(), AppcastUpdateDriver::InsecureEnclosure);
    EXPECT_EQ(installedBinary(), QByteArray("old"));
}

TEST(AppcastSignatureTest, MalformedKeysAndSignaturesNeverVerify)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    test::writeFile(file, "payload");
    const test::SigningKey key;
    const QByteArray good = key.signBase64("payload");
    // The one accepted case shows that the refusals below come from what each of them changes, not
    // from a check that refuses everything.
    EXPECT_TRUE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64(), good));
    // A well-formed signature by the right key, but over other content than the file's.
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64(), key.signBase64("other")));
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, "not base64!", good));
    // An Ed25519 public key is 32 bytes, 44 characters in base64; the first 20 characters still
    // decode, but to only 15 bytes.
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64().left(20), good));
    // Likewise a signature is 64 bytes, and 40 characters hold just 30 of them.
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(file, key.publicKeyBase64(), good.left(40)));
    // A file that can't be read must give false, even with a matching key and signature.
    EXPECT_FALSE(AppcastUpdateDriver::verifyEdSignature(dir.filePath(QStringLiteral("missing")), key.publicKeyBase64(), good));
}

} // namespace
