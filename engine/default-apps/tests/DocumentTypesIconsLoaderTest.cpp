// The file-type icon loader: icons in time, time-outs that mark an extension broken (looked up in
// lower case, stored as passed), one restart of the icon service after a run of time-outs, and
// the restart script's exact text.
#include "engine/default-apps/DocumentTypesIconsLoader.h"

#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace purgo {
namespace {

class DocumentTypesIconsLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_loader->setCheckQueue(m_checks);
        m_loader->setServiceRestarter([this](const std::shared_ptr<TerminateIconProcessBashScript> &script) {
            m_restarts.append(script->buildScript());
        });
    }
    void TearDown() override
    {
        m_release.set_value();
        EXPECT_TRUE(m_loader->waitUntilIdle(10000));
        // A restart or check still waiting on the clock holds the check queue, which holds the
        // clock: drop it, or the two keep each other alive.
        m_clock->cancelAllTimers();
    }

    void record(const QImage &icon, const QString &)
    {
        std::lock_guard guard(m_lock);
        m_icons.append(icon);
    }
    [[nodiscard]] QList<QImage> icons()
    {
        std::lock_guard guard(m_lock);
        return m_icons;
    }

    void passTime(qint64 ms)
    {
        m_clock->advance(ms);
        m_checks.sync([] {});
    }

    // An icon provider that blocks until the test ends.
    void useBlockingProvider()
    {
        auto release = m_release.get_future().share();
        m_loader->setIconProvider([release](const QString &) {
            release.wait();
            return QImage(4, 4, QImage::Format_ARGB32);
        });
    }

    struct Answer
    {
        QImage icon;
        QString extension;
    };

    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    platform::SerialQueue m_checks{QStringLiteral("icons.checks"), m_clock};
    std::shared_ptr<DocumentTypesIconsLoader> m_loader = DocumentTypesIconsLoader::make();
    std::promise<void> m_release;
    QStringList m_restarts;
    std::mutex m_lock;
    QList<QImage> m_icons;
};

TEST_F(DocumentTypesIconsLoaderTest, IconInTimeAndIconWithoutBitmap)
{
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    m_loader->setIconProvider([red](const QString &extension) { return extension == QLatin1String("none") ? QImage() : red; });
    std::promise<Answer> got;
    m_loader->loadIconForExt(QStringLiteral("pdf"), [&](const QImage &icon, const QString &extension) { got.set_value({icon, extension}); });
    const Answer answer = got.get_future().get();
    EXPECT_EQ(answer.icon, red);
    EXPECT_EQ(answer.extension, QStringLiteral("pdf"));

    std::promise<Answer> generic;
    m_loader->loadIconForExt(QStringLiteral("none"), [&](const QImage &icon, const QString &extension) { generic.set_value({icon, extension}); });
    EXPECT_EQ(generic.get_future().get().icon, DocumentTypesIconsLoader::defaultFileIcon());
    ASSERT_TRUE(m_loader->waitUntilIdle(5000));
    passTime(5000);
    EXPECT_TRUE(m_loader->extensionsWithBrokenIcons().isEmpty()) << "no bitmap is not a time-out";
    EXPECT_TRUE(m_restarts.isEmpty());
}

TEST_F(DocumentTypesIconsLoaderTest, TimeOutsMarkExtensionsAndRestartTheServiceOnce)
{
    useBlockingProvider();
    const auto completion = [this](const QImage &icon, const QString &extension) { record(icon, extension); };
    // Ten requests within one second; each times out 0.6 s after it was made.
    for (int i = 0; i < 10; ++i) {
        m_loader->loadIconForExt(QStringLiteral("ext%1").arg(i), completion);
        passTime(i == 0 ? 600 : 100);
    }
    passTime(600);
    ASSERT_EQ(icons().size(), 10);
    for (const QImage &icon : icons())
        EXPECT_EQ(icon, DocumentTypesIconsLoader::defaultFileIcon());
    EXPECT_EQ(m_loader->extensionsWithBrokenIcons().size(), 10);
    // The restart waits 3 s after the last time-out, which was at 2.0 s.
    passTime(2000);
    EXPECT_TRUE(m_restarts.isEmpty());
    passTime(2000);
    EXPECT_EQ(m_restarts, QStringList({QStringLiteral("pkill -9 \"iconservicesagent\"")}));
    passTime(10000);
    EXPECT_EQ(m_restarts.size(), 1);

    // A broken lower-case extension is answered at once, on the caller's thread.
    bool answeredAtOnce = false;
    m_loader->loadIconForExt(QStringLiteral("ext3"), [&](const QImage &icon, const QString &extension) {
        answeredAtOnce = icon == DocumentTypesIconsLoader::defaultFileIcon() && extension == QLatin1String("ext3");
    });
    EXPECT_TRUE(answeredAtOnce);
}

TEST_F(DocumentTypesIconsLoaderTest, UpperCaseExtensionsAreQueuedAgainButStayGeneric)
{
    useBlockingProvider();
    m_loader->loadIconForExt(QStringLiteral("PDF"), [this](const QImage &icon, const QString &extension) { record(icon, extension); });
    passTime(600);
    EXPECT_EQ(icons().size(), 1);
    EXPECT_TRUE(m_loader->extensionsWithBrokenIcons().contains(QStringLiteral("PDF")));

    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    m_loader->setIconProvider([red](const QString &) { return red; });
    std::promise<Answer> again;
    m_loader->loadIconForExt(QStringLiteral("PDF"), [&](const QImage &icon, const QString &extension) {
        again.set_value({icon, extension});
    });
    EXPECT_EQ(again.get_future().get().icon, DocumentTypesIconsLoader::defaultFileIcon())
        << "the work's own test uses the extension as passed";
}

TEST(TerminateIconProcessBashScriptTest, ScriptText)
{
    TerminateIconProcessBashScript script;
    EXPECT_EQ(script.buildScript(), QStringLiteral("pkill -9 \"iconservicesagent\""));
    EXPECT_EQ(script.buildScript().size(), 28);
    EXPECT_FALSE(script.requireAdminPrivileges());
    EXPECT_TRUE(script.allowBackgroundBuild());
}

} // namespace
} // namespace purgo
