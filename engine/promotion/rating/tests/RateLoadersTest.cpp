/*
 * Checks how the rating windows find their page and display script, and how their loaders are
 * cached. A container hands out one loader per type and variant. Each loader answers from the
 * content description its source builds, deriving the page path, the script path, the size and the
 * active flag. Stub content stands in for downloads in most tests, and the fixture's folder and
 * signing key serve those that need real files. Script reading runs in a strict sequence: the
 * signature is checked over the stored bytes, which are then decoded and handed to the JavaScript
 * handler.
 */
#include "engine/promotion/rating/JSHandler.h"
#include "engine/promotion/rating/RateLoaders.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/promotion/tests/PromotionTestSupport.h"

#include "engine/kb/store/DataDecompressor.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

// Returns the same description on every build, so a test fixes what a loader sees. An empty
// optional plays a source that has no content.
class FixedContent final : public HTMLContentSource
{
public:
    explicit FixedContent(std::optional<HTMLContentData> content) : m_content(std::move(content)) {}
    std::optional<HTMLContentData> buildContentData() override { return m_content; }

private:
    std::optional<HTMLContentData> m_content;
};

// Counts creations, which lets a test tell a cached loader from a new one. The counter is atomic
// because the container is also asked from several threads at once.
class CountingFactory final : public RateLoadersFactory
{
public:
    RateUniversalHTMLLoaderPtr makeLoader(const QString &typeIdentifier, const QString &variant) override
    {
        ++made;
        return std::make_shared<RateUniversalHTMLLoaderImp>(typeIdentifier, typeIdentifier + QLatin1Char('-') + variant,
                                                            std::make_shared<FixedContent>(std::nullopt));
    }
    std::atomic_int made{0};
};

// Builds a description with a page, a size and optional custom data. Passing nullopt leaves the
// custom data unset, which is a different case from a map that lacks the wanted key.
HTMLContentData contentWith(const std::optional<QVariantMap> &customData)
{
    HTMLContentData content;
    content.version = 3;
    content.htmlURL = QUrl::fromLocalFile(QStringLiteral("/cache/Rate_in-pro_v3/rate.html"));
    content.contentSize = QSizeF(640, 480);
    if (customData)
        content.customData = HTMLContentCustomData{*customData};
    return content;
}

TEST(LoadersContainer, OneLoaderPerKeyFromAnyThread)
{
    // The test keeps its own reference to the factory so it can read the counter after the
    // container has taken one too.
    auto factory = std::make_shared<CountingFactory>();
    LoadersContainer loaders(factory);
    const auto first = loaders.loader(QStringLiteral("in"), QStringLiteral("pro"));
    EXPECT_EQ(loaders.loader(QStringLiteral("in"), QStringLiteral("pro")), first);
    EXPECT_EQ(factory->made, 1);
    // The pair in and pro is already cached, so four requested types add only three loaders and
    // the counter goes from 1 to 4.
    loaders.makeLoaders({QStringLiteral("in"), QStringLiteral("cm"), QStringLiteral("rt"), QStringLiteral("rt_four")}, QStringLiteral("pro"));
    EXPECT_EQ(factory->made, 4);
    // The variant is part of the key: the same type with another variant must give a separate
    // loader.
    EXPECT_NE(loaders.loader(QStringLiteral("in"), QStringLiteral("lite")), first);
    EXPECT_EQ(factory->made, 5);
    EXPECT_EQ(LoadersContainer::cacheKey(QStringLiteral("rt"), QStringLiteral("pro")), QStringLiteral("rt::pro"));

    std::vector<std::thread> threads;
    std::vector<RateUniversalHTMLLoaderPtr> seen(8);
    // Eight threads ask for a key that is not cached yet. Looking up and creating must be one step
    // in the container, or two threads could both miss and the counter would pass 6. Each thread
    // writes its own preallocated slot, and t is captured by value because the loop goes on
    // changing it.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { seen[size_t(t)] = loaders.loader(QStringLiteral("new"), QStringLiteral("pro")); });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(factory->made, 6);
    for (const auto &loader : seen)
        EXPECT_EQ(loader, seen.front());
}

// A window is active unless its description holds isActive as a string other than the exact text
// true. A missing description, missing custom data, a missing key or a value that is not a string
// leaves it active, so the number 0 and the boolean false do not switch it off, while TRUE and an
// empty string do.
TEST(RateUniversalHTMLLoader, AnswersFromTheContentDescription)
{
    const struct
    {
        const char *name;
        std::optional<HTMLContentData> content;
        bool active;
    } cases[] = {
        {"no content", std::nullopt, true},
        {"no custom data", contentWith(std::nullopt), true},
        {"no such key", contentWith(QVariantMap{{QStringLiteral("autoShow"), QStringLiteral("1")}}), true},
        {"true", contentWith(QVariantMap{{QStringLiteral("isActive"), QStringLiteral("true")}}), true},
        {"false", contentWith(QVariantMap{{QStringLiteral("isActive"), QStringLiteral("false")}}), false},
        {"other case", contentWith(QVariantMap{{QStringLiteral("isActive"), QStringLiteral("TRUE")}}), false},
        {"empty string", contentWith(QVariantMap{{QStringLiteral("isActive"), QString()}}), false},
        {"number", contentWith(QVariantMap{{QStringLiteral("isActive"), 0}}), true},
        {"boolean", contentWith(QVariantMap{{QStringLiteral("isActive"), false}}), true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        RateUniversalHTMLLoaderImp loader(QStringLiteral("in"), QStringLiteral("in-pro"), std::make_shared<FixedContent>(row.content));
        EXPECT_EQ(loader.isActive(), row.active);
        if (row.content) {
            EXPECT_EQ(loader.pathToHTML(), QStringLiteral("/cache/Rate_in-pro_v3/rate.html"));
            // The script path is derived from the page path: same folder and base name, with the
            // extension cer in place of html.
            EXPECT_EQ(loader.pathToJS(), QStringLiteral("/cache/Rate_in-pro_v3/rate.cer"));
            EXPECT_EQ(loader.htmlSize(), QSizeF(640, 480));
        } else {
            // Without content the paths are empty optionals, not empty strings, and the size is 0
            // by 0.
            EXPECT_FALSE(loader.pathToHTML().has_value());
            EXPECT_FALSE(loader.pathToJS().has_value());
            EXPECT_EQ(loader.htmlSize(), QSizeF(0, 0));
        }
    }
    // A description can exist without a page address. The script path depends on the page, so both
    // are then absent.
    HTMLContentData withoutPage = contentWith(std::nullopt);
    withoutPage.htmlURL.reset();
    RateUniversalHTMLLoaderImp loader(QStringLiteral("cm"), QStringLiteral("cm-pro"), std::make_shared<FixedContent>(withoutPage));
    EXPECT_FALSE(loader.pathToHTML().has_value());
    EXPECT_FALSE(loader.pathToJS().has_value());
    EXPECT_EQ(loader.typeIdentifier(), QStringLiteral("cm"));
    loader.setTypeIdentifier(QStringLiteral("rt"));
    EXPECT_EQ(loader.typeIdentifier(), QStringLiteral("rt"));
}

// Each language gives language_REGION first, if it has a region, and then the bare language,
// keeping the user's order. So pt-BR becomes pt_BR, pt. Script subtags are dropped, which turns
// zh-Hans-CN into zh_CN, zh. Repeats stay: en-US and en-GB yield en twice. Entries without a valid
// language code add nothing.
TEST(RateLocales, PreferredLanguagesBecomeLocaleIdentifiers)
{
    const struct
    {
        QStringList languages;
        QStringList identifiers;
    } cases[] = {
        {{QStringLiteral("de"), QStringLiteral("pt-BR")}, {QStringLiteral("de"), QStringLiteral("pt_BR"), QStringLiteral("pt")}},
        {{QStringLiteral("en-US"), QStringLiteral("en-GB")},
         {QStringLiteral("en_US"), QStringLiteral("en"), QStringLiteral("en_GB"), QStringLiteral("en")}},
        {{QStringLiteral("zh-Hans-CN")}, {QStringLiteral("zh_CN"), QStringLiteral("zh")}},
        {{QStringLiteral("zh-Hant")}, {QStringLiteral("zh")}},
        {{QStringLiteral("es-419")}, {QStringLiteral("es_419"), QStringLiteral("es")}},
        {{QString(), QStringLiteral("123"), QStringLiteral("x"), QStringLiteral("*")}, {}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(identifiersToBeIteratedByHTMLDownloader(row.languages), row.identifiers) << row.languages.join(QLatin1Char(',')).toStdString();
}

class RateLoaderSettingsTest : public test::PromotionFixture
{
};

TEST_F(RateLoaderSettingsTest, TheDownloaderOfAWindowIsConfiguredForIt)
{
    const QUrl info(QStringLiteral("https://download.quillory.com/pro-support/v3/purgo/rate/rt_four-pro-info.xml"));
    // The window's identifier goes into both the key prefix and the folder prefix, which keeps the
    // stored state and cached pages of different windows apart.
    HTMLDownloaderInitData data = RateUniversalHTMLLoaderImp::downloaderSettings(QStringLiteral("rt_four-pro"), info);
    EXPECT_EQ(data.keysPrefix(), QStringLiteral("PROMO_MANAGER:kovalart_four-pro:"));
    EXPECT_EQ(data.endOfInitNotificationName(), QStringLiteral("RateUniversalHTMLLoaderImp.endOfInitNotificationName"));
    EXPECT_EQ(data.htmlChangedNotificationName(), QStringLiteral("RateUniversalHTMLLoaderImp.htmlChangedNotificationName"));
    EXPECT_EQ(data.majorVersionUpdatedNotificationName(), QStringLiteral("RateUniversalHTMLLoaderImp.majorVersionUpdatedNotificationName"));
    EXPECT_EQ(data.version().embeddedIntValue(), 0);
    EXPECT_EQ(data.width().embeddedIntValue(), 760);
    EXPECT_EQ(data.height().embeddedIntValue(), 361);
    EXPECT_EQ(data.embeddedFileName(), QStringLiteral("rate.html"));
    EXPECT_EQ(data.secondsBetweenUpdate(), 1);
    EXPECT_EQ(data.xmlUrl(), info);
    EXPECT_EQ(data.xmlRootTag(), QStringLiteral("rate"));
    EXPECT_EQ(data.xmlContentUrlTag(), QStringLiteral("url"));
    EXPECT_EQ(data.customData().xmlTag(), QStringLiteral("data"));
    EXPECT_EQ(data.fileNameToLoad(), QStringLiteral("rate.html"));
    EXPECT_EQ(data.htmlFolderPrefix(), QStringLiteral("Rate_rt_four-pro_v"));
    EXPECT_EQ(data.cacheFolderPath(), applicationSupportFolder());
    EXPECT_FALSE(data.allowLoopbackHttp());

    // The settings are built again after the default is set, and only then does the cache move to
    // the test-promo subfolder. Test pages therefore do not mix with the regular ones.
    platform::UserDefaults::standard()->set(PromoModeManager::TestModeKey, QStringLiteral("TestMode"));
    data = RateUniversalHTMLLoaderImp::downloaderSettings(QStringLiteral("in-pro"), info);
    EXPECT_EQ(data.cacheFolderPath(), applicationSupportFolder() + QStringLiteral("/test-promo"));
}

TEST_F(RateLoaderSettingsTest, OnlyASignedScriptFileIsDecodedAndRun)
{
    const QByteArray script = "function shouldDisplay(s, v) { return v === 'pro'; }";
    const std::optional<QByteArray> encoded = DataCompressor::compressData(script);
    ASSERT_TRUE(encoded.has_value());
    const QString path = m_dir.filePath(QStringLiteral("page/rate.cer"));
    test::writeFile(path, *encoded);
    // The signature lies beside the script under the same name plus .sig, and it covers the
    // compressed bytes as stored, not the script text.
    test::writeFile(path + QStringLiteral(".sig"), m_key.sign(*encoded));

    RateDataDecompressorImp decompressor;
    const auto read = readDisplayScript(path, decompressor);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, script);
    // The script compares its second argument with pro, so a true result also shows that the
    // variant is passed in that position.
    EXPECT_TRUE(JSHandler().shouldDisplay(*read, {QVariantMap(), QStringLiteral("pro")}));

    // A swapped script, a missing signature or bytes the decoder rejects give nothing.
    const std::optional<QByteArray> other = DataCompressor::compressData("function shouldDisplay() { return true; }");
    test::writeFile(path, *other);
    EXPECT_FALSE(readDisplayScript(path, decompressor).has_value());
    QFile::remove(path + QStringLiteral(".sig"));
    EXPECT_FALSE(readDisplayScript(path, decompressor).has_value());
    // Here the signature matches, but the content is plain text and not compressed data, so it is
    // the decoding step that must refuse it.
    test::writeFile(path, script);
    test::writeFile(path + QStringLiteral(".sig"), m_key.sign(script));
    EXPECT_FALSE(readDisplayScript(path, decompressor).has_value());
    EXPECT_FALSE(readDisplayScript(m_dir.filePath(QStringLiteral("missing/rate.cer")), decompressor).has_value());
}

TEST_F(RateLoaderSettingsTest, TheApplicationsLoaderRunsItsOwnDownloader)
{
    // Given an address instead of a content source, the loader creates a downloader itself. The
    // address points at a local port where no server is expected, so the check ends without
    // content.
    RateUniversalHTMLLoaderImp loader(QStringLiteral("in"), QStringLiteral("in-pro"),
                                      QUrl(QStringLiteral("https://127.0.0.1:1/rate/in-pro-info.xml")));
    // The cast proves that the source behind the loader is a real HTMLDownloader, and it gives
    // access to the settings and the wait below.
    const auto downloader = std::dynamic_pointer_cast<HTMLDownloader>(loader.downloader());
    ASSERT_NE(downloader, nullptr);
    EXPECT_EQ(downloader->data().keysPrefix(), QStringLiteral("PROMO_MANAGER:kovalain-pro:"));
    // Checks run in the background, so the test waits for them to finish before it looks at the
    // outcome.
    ASSERT_TRUE(downloader->waitForChecks(30000));
    // Nothing downloaded and nothing shipped: no page, but the window counts as active.
    EXPECT_FALSE(loader.pathToHTML().has_value());
    EXPECT_TRUE(loader.isActive());
}

} // namespace
} // namespace purgo
