// The site downloader's versions list: the first entry's decoding as a table, and a whole read
// against the local server.
#include "engine/updates-discovery/readers/SiteSuckerProUpdateReader.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

using Kind = UpdaterReaderError::Kind;
using test::kindOf;

// Builds one entry of the versions list in its decoded form. Without a minimum the key is left
// out, while an empty minimum is inserted as an empty text; the table below expects both to mean
// that any system will do.
QVariantMap entry(const QString &version, const QString &image, std::optional<QString> minimum = std::nullopt)
{
    QVariantMap map{{QStringLiteral("App Version"), version}, {QStringLiteral("Disk Image URL"), image}};
    if (minimum)
        map.insert(QStringLiteral("Min macOS Version"), *minimum);
    return map;
}

TEST(SiteSuckerVersions, OnlyTheFirstEntryCounts)
{
    // The running system is 14.x.
    const auto systemAtLeast = [](const QString &minimum) { return minimum.isEmpty() || minimum.split(QLatin1Char('.')).first().toInt() <= 14; };
    const QString image = QStringLiteral("https://h/SiteSucker.dmg");
    struct Case
    {
        QVariantList versions;
        std::optional<Kind> failure;
        const char *offered; // null: no update
    };
    // The installed version is 5.2.1. An equal version or a minimum of 15.0 on system 14 is a
    // success without an offer. With 5.0 listed before 6.0 nothing is offered either, as the later
    // entry is not looked at. An empty list, an entry that is no map, a missing image address and
    // a version given as a number are failures.
    const Case cases[] = {
        {{entry(QStringLiteral("5.2.1"), image)}, std::nullopt, nullptr},
        {{entry(QStringLiteral("5.3"), image)}, std::nullopt, "5.3"},
        {{entry(QStringLiteral("5.3"), image, QStringLiteral("15.0"))}, std::nullopt, nullptr},
        {{entry(QStringLiteral("5.3"), image, QStringLiteral(""))}, std::nullopt, "5.3"},
        {{entry(QStringLiteral("5.3"), image, QStringLiteral("13.0"))}, std::nullopt, "5.3"},
        {{entry(QStringLiteral("5.0"), image), entry(QStringLiteral("6.0"), image)}, std::nullopt, nullptr},
        {{}, Kind::failedReadData, nullptr},
        {{QStringLiteral("text")}, Kind::failedReadData, nullptr},
        {{QVariantMap{{QStringLiteral("App Version"), QStringLiteral("6.0")}}}, Kind::failedReadData, nullptr},
        {{QVariantMap{{QStringLiteral("App Version"), 6}, {QStringLiteral("Disk Image URL"), image}}}, Kind::failedReadData, nullptr},
    };
    for (const Case &c : cases) {
        const auto offer = SiteSuckerProUpdateReader::decode(c.versions, QStringLiteral("5.2.1"), systemAtLeast);
        if (c.failure) {
            ASSERT_FALSE(offer.ok());
            EXPECT_EQ(kindOf(offer.error()), c.failure);
            continue;
        }
        ASSERT_TRUE(offer.ok());
        // "none" stands for a missing offer on both sides, so one comparison checks both whether
        // there is an offer and which version it has.
        EXPECT_EQ(offer.value() ? offer.value()->version : QStringLiteral("none"), c.offered ? QString::fromLatin1(c.offered) : QStringLiteral("none"));
    }
}

// Fixture for whole reads: serve() publishes a list with version 5.3, then read() makes an
// application at 5.2.1 and reads that list. The order matters, since read() asks the server at
// once.
class SiteSuckerReaderTest : public test::ReaderFixture
{
protected:
    platform::Result<UpdaterItemPtr> read()
    {
        setHost(VendorEndpoints::siteSucker, m_server.origin());
        const QString app = makeApp(QStringLiteral("SiteSucker Pro.app"), QStringLiteral("us.sitesucker.mac.sitesucker-pro"), QStringLiteral("5.2.1"),
                                    QStringLiteral("1"));
        auto reader = SiteSuckerProUpdateReader::make(platform::Bundle::atPath(app));
        EXPECT_TRUE(reader.ok());
        return reader.value()->read();
    }

    // The image text goes into the XML as it is, so it must not contain "&" or "<". The served
    // version is newer than the installed one, which leaves the image as the one thing that
    // varies.
    void serve(const QString &image)
    {
        m_server.put(QStringLiteral("/osx/sitesucker/pro-versions.plist"),
                     QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><dict><key>App Version</key><string>5.3</string><key>Disk Image URL</key><string>%1</string></dict></array></plist>)")
                         .arg(image)
                         .toUtf8());
    }
};

TEST_F(SiteSuckerReaderTest, ReportsTheNewerVersionWithItsDiskImage)
{
    m_server.put(QStringLiteral("/SiteSucker.dmg"), QByteArray(555, 'd'));
    serve(m_server.url(QStringLiteral("/SiteSucker.dmg")));
    const auto result = read();
    ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(result.value());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updateVersion(), QStringLiteral("5.3"));
    EXPECT_EQ(update->updateBuild(), std::nullopt);
    // The list states no size; 555 is the length of the served disk image.
    EXPECT_EQ(update->updateSize(), 555u);
    EXPECT_EQ(update->updateDownloadURL(), QUrl(m_server.url(QStringLiteral("/SiteSucker.dmg"))));

    // An address that is none: the update is still reported, without a download address or size.
    serve(QStringLiteral("not an address"));
    // The member is present, so the entry still decodes; leaving it out would be a failure, as the
    // table above shows.
    const auto withoutAddress = read();
    ASSERT_TRUE(withoutAddress.ok());
    EXPECT_EQ(std::dynamic_pointer_cast<ApplicationUpdate>(withoutAddress.value())->updateDownloadURL(), std::nullopt);
    EXPECT_EQ(withoutAddress.value()->updateSize(), 0u);

    // A body that is no property list fails as a load (failedLoadData), whereas a list whose first
    // entry cannot be used fails as a read (failedReadData).
    m_server.put(QStringLiteral("/osx/sitesucker/pro-versions.plist"), "not a property list");
    EXPECT_EQ(kindOf(read().error()), Kind::failedLoadData);
}

} // namespace
} // namespace purgo
