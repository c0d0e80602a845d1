// The file-information presenter: its controller made at once, the configuration of every item
// shown, and nothing without a factory.
#include "screens/details/AppFileInfoPresenter.h"

#include "engine/details-core/AIAppAppInfoConfig.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"

#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo {
namespace {
using test::FakeEntry;

// Tests the presenter through a fake factory and a fake view controller that record what they are
// asked to do. The factory hands its log to the controller, so the making of the controller and
// each configuration land in one list in order. The controller also keeps the full configurations,
// which the first test compares with the items it showed. The other tests cover the date text and
// the factory installed for the whole process.
class RecordingFileInfoController final : public AppFileInfoViewController
{
public:
    explicit RecordingFileInfoController(QStringList &log) : m_log(log) {}
    QWidget *view() override { return &m_view; }
    void setConfig(const AppFileInfoPresenterConfig &config) override
    {
        configs.append(config);
        m_log.append(QStringLiteral("config ") + config.generalInfoConfig.version);
    }
    QList<AppFileInfoPresenterConfig> configs;

private:
    // Refers to the factory's own list, so the factory must outlive this controller; the tests
    // declare the factory before the presenter for that reason.
    QStringList &m_log;
    QWidget m_view;
};

class FakeFileInfoFactory final : public AppFileInfoViewControllerFactory
{
public:
    std::unique_ptr<AppFileInfoViewController> makeViewController() override
    {
        log.append(QStringLiteral("made"));
        auto controller = std::make_unique<RecordingFileInfoController>(log);
        // Taken before ownership passes to the caller. It does not own the controller, so it is
        // valid just as long as the presenter keeps it.
        made = controller.get();
        return controller;
    }
    AppFileGeneralInfoPresenterConfig makeGeneralInfoConfig(const AppsContainer &item,
                                                            const ShortDateTimeFormatter &formatter) const override
    {
        const std::optional<QDateTime> created = item.getCreationDate();
        // The display name marks which item a configuration came from; the test reads it back as
        // the version.
        return {item.displayName(), {}, {}, created ? formatter.stringFromDate(*created) : QString()};
    }
    QStringList log;
    RecordingFileInfoController *made = nullptr;
};

TEST(FileInfoPresenterTest, MakesItsControllerAtOnceAndShowsEachItem)
{
    const auto factory = std::make_shared<FakeFileInfoFactory>();
    AppFileInfoPresenterImpl presenter(factory);
    ASSERT_NE(factory->made, nullptr);
    EXPECT_EQ(presenter.vc(), factory->made);
    EXPECT_EQ(presenter.view(), factory->made->view());
    EXPECT_EQ(factory->log, QStringList{"made"});

    const auto app = FakeEntry::make(QStringLiteral("com.example.notes"));
    app->permissions = std::make_shared<AppPermissionsItem>();
    const auto info = AppPermissionsInfo::fromPermissionTypes({});
    // Only this entry gets permissions; the group below has none, which covers the null branch.
    app->permissions->setPermissions(info);
    const auto group = FakeEntry::make(QStringLiteral("com.example.suite"), false, false);
    presenter.showItem(app);
    presenter.showItem(group);
    // A null item adds no configuration, hence two entries after three calls.
    presenter.showItem(nullptr);
    ASSERT_EQ(factory->made->configs.size(), 2);
    const AppFileInfoPresenterConfig &first = factory->made->configs[0];
    EXPECT_EQ(first.generalInfoConfig.version, QStringLiteral("bi:com.example.notes")) << "the factory's general part";
    EXPECT_EQ(first.permissionsInfoConfig, info);
    ASSERT_TRUE(first.aiAppInfoConfig);
    EXPECT_TRUE(first.aiAppInfoConfig->getAppAIDescription()) << "the summary source made for the item";
    EXPECT_EQ(first.appType, 0);
    const AppFileInfoPresenterConfig &second = factory->made->configs[1];
    EXPECT_EQ(second.permissionsInfoConfig, nullptr) << "no permissions item";
    EXPECT_EQ(second.appType, 2);
    EXPECT_NE(second.aiAppInfoConfig, first.aiAppInfoConfig) << "a new source per item";
}

TEST(FileInfoPresenterTest, DatesInShortDateAndTimeStyle)
{
    // The formatter works in local time, so the day can differ from the UTC one: at an offset of
    // +10 hours, 14:05 on 7 March becomes 00:05 on 8 March.
    const QDateTime date(QDate(2026, 3, 7), QTime(14, 5), QTimeZone::utc());
    const ShortDateTimeFormatter us(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = us.stringFromDate(date);
    EXPECT_EQ(text, QLocale(QLocale::English, QLocale::UnitedStates).toString(date.toLocalTime(), QLocale::ShortFormat));
    EXPECT_TRUE(text.contains(QStringLiteral("3/7/26")) || text.contains(QStringLiteral("3/8/26")) || text.contains(QStringLiteral("3/6/26")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2026"))) << "short date style";
}

TEST(FileInfoPresenterTest, WithoutAFactoryThereIsNothingToShow)
{
    // The default constructor takes the shared factory, so it is cleared first in case one is
    // still set.
    AppFileInfoViewControllerFactory::setShared(nullptr);
    AppFileInfoPresenterImpl presenter;
    EXPECT_EQ(presenter.vc(), nullptr);
    EXPECT_EQ(presenter.view(), nullptr);
    presenter.showItem(FakeEntry::make(QStringLiteral("com.example.notes"))); // nothing happens

    const auto factory = std::make_shared<FakeFileInfoFactory>();
    AppFileInfoViewControllerFactory::setShared(factory);
    AppFileInfoPresenterImpl installed;
    EXPECT_EQ(installed.vc(), factory->made);
    // Shared state is put back so that later tests start without a factory.
    AppFileInfoViewControllerFactory::setShared(nullptr);
}

} // namespace
} // namespace purgo
