#include "foundation/preferences/ShellDefaults.h"

#include "foundation/utilities/AppNotification.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <QtCore/QStringList>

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

TEST_F(ShellDefaultsTest, CachedValueReadsTheSuiteOnceAndFallsBackByKind)
{
    EXPECT_EQ(CachedDefaultsValue::make(QString(), true), nullptr);

    struct Row
    {
        const char *name;
        QVariant stored; // invalid: nothing stored
        QVariant defaultValue;
        bool expectedBool;
        std::optional<QVariantList> expectedArray;
    };
    const QVariantList empty;
    const QVariantList two{QStringLiteral("a"), QStringLiteral("b")};
    const std::vector<Row> rows = {
        {"absent, default used", {}, QVariant(empty), false, empty},
        {"stored empty array", QVariant(empty), QVariant(two), false, empty},
        {"stored array", QVariant(two), QVariant(empty), false, two},
        {"wrong kind falls back to the default", QStringLiteral("text"), QVariant(two), false, two},
        {"wrong kind, default of another kind", QStringLiteral("text"), true, true, std::nullopt},
        {"stored number", qint64(1), false, true, std::nullopt},
        {"no default", {}, {}, false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString key = QStringLiteral("cached.%1").arg(QString::fromLatin1(row.name));
        if (row.stored.isValid())
            standard()->set(key, row.stored);
        const auto value = CachedDefaultsValue::make(key, row.defaultValue);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getBoolValue(), row.expectedBool);
        EXPECT_EQ(value->getArrayValue(), row.expectedArray);
    }
}

TEST_F(ShellDefaultsTest, SavingNoneRemovesTheKeyAndTheNextReadGivesTheDefault)
{
    const QString key = QStringLiteral("KEY_skip_extensions_test");
    const auto value = CachedDefaultsValue::make(key, QVariant(QVariantList()));
    value->saveArrayValue(QVariantList());
    EXPECT_EQ(standardFile().value(key), QVariant(QVariantList()));
    value->saveArrayValue(std::nullopt);
    EXPECT_FALSE(standardFile().contains(key));
    EXPECT_EQ(value->getArrayValue(), QVariantList());
    EXPECT_EQ(CachedDefaultsValue::make(key, QVariant(QVariantList()))->getArrayValue(), QVariantList());

    value->saveUnsignedLongLongValue(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(CachedDefaultsValue::make(key, {})->getUnsignedLongLongValue(), std::numeric_limits<std::uint64_t>::max());
    value->saveDictionaryValue(QVariantMap{{QStringLiteral("k"), 1}});
    EXPECT_EQ(CachedDefaultsValue::make(key, {})->getDictionaryValue(), (QVariantMap{{QStringLiteral("k"), 1}}));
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
