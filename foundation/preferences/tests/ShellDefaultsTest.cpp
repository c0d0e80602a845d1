#include "foundation/preferences/ShellDefaults.h"

#include "foundation/utilities/AppNotification.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <QtCore/QStringList>

#include <limits>

namespace purgo {
namespace {

class ShellDefaultsTest : public test::DefaultsFixture
{
protected:
    void SetUp() override
    {
        test::DefaultsFixture::SetUp();
        ShellDefaults::resetCachedValuesForTesting();
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            {}, {}, [this](const platform::Notification &n) {
                m_posted << n.name + (n.userInfo.isEmpty() ? QString() : QStringLiteral("+info"));
            });
    }
    void TearDown() override
    {
        m_token.reset();
        ShellDefaults::resetCachedValuesForTesting();
        test::DefaultsFixture::TearDown();
    }

    platform::UserDefaultsPtr standard() const { return platform::UserDefaults::standard(); }

    platform::ObserverToken m_token;
    QStringList m_posted;
};

TEST_F(ShellDefaultsTest, EachSettingReadsOnceOrAtEveryCallAndFallsBackByKind)
{
    struct Row
    {
        const char *name;
        PreferenceItem<bool>::Ptr setting;
        QVariant stored; // invalid: nothing stored
        bool expected;
    };
    const ShellDefaults::Settings &settings = ShellDefaults::settings();
    const std::vector<Row> rows = {
        {"absent, default used", settings.removeFilesPermanently, {}, false},
        {"absent, default true", settings.showSuccessfulRemoveWindow, {}, true},
        {"stored", settings.showSuccessfulRemoveWindow, false, false},
        {"stored number", settings.removeFilesPermanently, qint64(1), true},
        {"wrong kind falls back to the default", settings.showRevealInFinderAliasAlert, QStringLiteral("text"), true},
        {"stored, read at every call", settings.dontShowConfirmationFinderAlert, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ShellDefaults::resetCachedValuesForTesting();
        standard()->set(row.setting->key(), row.stored);
        EXPECT_EQ(row.setting->value(), row.expected);
        // Written by other code after the first read: a setting read once a launch keeps its value.
        standard()->set(row.setting->key(), !row.expected);
        EXPECT_EQ(row.setting->value(), row.setting->isLive() ? !row.expected : row.expected);
        standard()->remove(row.setting->key());
    }
}

TEST_F(ShellDefaultsTest, AnUnsignedValueKeepsItsWholeRange)
{
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    ShellDefaults::setLastRecommendationTwoDate(max);
    EXPECT_EQ(ShellDefaults::lastRecommendationTwoDate(), max);
    EXPECT_EQ(standardFile().value(ShellDefaults::lastRecommendationTwoDateKey).toULongLong(), max);
    standard()->set(ShellDefaults::lastRecommendationTwoDateKey, qint64(-1)); // no date
    EXPECT_EQ(ShellDefaults::lastRecommendationTwoDate(), 0u);
}

TEST_F(ShellDefaultsTest, AValueWrittenByAnotherProcessIsUnseenUntilRestart)
{
    EXPECT_FALSE(ShellDefaults::removeFilesPermanently());
    QVariantMap file = standardFile();
    file.insert(ShellDefaults::removeFilesPermanentlyKey, true);
    ASSERT_TRUE(platform::UserDefaults::replaceFile(
        platform::UserDefaults::pathForSuite(QStringLiteral("com.quillory.Purgo-Tri")), file));
    EXPECT_TRUE(standard()->boolean(ShellDefaults::removeFilesPermanentlyKey));
    EXPECT_FALSE(ShellDefaults::removeFilesPermanently());

    ShellDefaults::resetCachedValuesForTesting(); // a new launch
    EXPECT_TRUE(ShellDefaults::removeFilesPermanently());
}

TEST_F(ShellDefaultsTest, DefaultsOfThePlainKeys)
{
    EXPECT_FALSE(ShellDefaults::isUserSelectedToMonitorTrash());
    EXPECT_FALSE(ShellDefaults::hasUserSelectedToMonitorTrashValue());
    EXPECT_TRUE(ShellDefaults::showMonitorTrashFolderAlertButton());
    EXPECT_EQ(ShellDefaults::lastRecommendationTwoDate(), 0u);
    EXPECT_EQ(ShellDefaults::lastRecommendationThreeDate(), 0u);
    EXPECT_TRUE(ShellDefaults::shouldForceUpdateDynamicCocoaServices());
    EXPECT_FALSE(ShellDefaults::dontShowAlertForRemoveFromNotification());
    EXPECT_FALSE(ShellDefaults::wasConfirmationFinderAlertShown());
    EXPECT_FALSE(ShellDefaults::dontShowConfirmationFinderAlert());
    EXPECT_TRUE(ShellDefaults::showRevealInFinderAliasAlert());
    EXPECT_TRUE(ShellDefaults::showRevealInFinderHiddensAlert());
    EXPECT_TRUE(ShellDefaults::isFirstWindowLoading());
    EXPECT_FALSE(ShellDefaults::removeFilesPermanently());
    EXPECT_TRUE(ShellDefaults::showSuccessfulRemoveWindow());
    EXPECT_TRUE(ShellDefaults::searchFilesInSystemFolders());
    EXPECT_TRUE(standardFile().isEmpty()); // reading writes nothing

    ShellDefaults::storeUserSelectedToMonitorTrash(false);
    EXPECT_TRUE(ShellDefaults::hasUserSelectedToMonitorTrashValue());
    ShellDefaults::setLastRecommendationTwoDate(1700000000);
    EXPECT_EQ(standardFile().value(ShellDefaults::lastRecommendationTwoDateKey).toULongLong(), 1700000000u);
}

TEST_F(ShellDefaultsTest, SettersPostTheirNotices)
{
    ShellDefaults::setRemoveFilesPermanently(true);
    ShellDefaults::setShowSuccessfulRemoveWindow(false);
    ShellDefaults::setShowMonitorTrashFolderAlertButton(false);
    ShellDefaults::setShowMonitorTrashFolderAlertButton(true);
    ShellDefaults::setDontShowConfirmationFinderAlert(true);
    EXPECT_EQ(m_posted, (QStringList{QStringLiteral("RemoveFilesPermanentlyDidChangeNotification"),
                                     QStringLiteral("SettingsDidChangeNotification"),
                                     QStringLiteral("HideRecommendationWithType")}));
    EXPECT_EQ(standardFile().value(ShellDefaults::removeFilesPermanentlyKey), QVariant(true));
    EXPECT_EQ(standardFile().value(ShellDefaults::showSuccessfulRemoveWindowKey), QVariant(false));
    EXPECT_TRUE(ShellDefaults::removeFilesPermanently());
    EXPECT_FALSE(ShellDefaults::showSuccessfulRemoveWindow());
}

} // namespace
} // namespace purgo
