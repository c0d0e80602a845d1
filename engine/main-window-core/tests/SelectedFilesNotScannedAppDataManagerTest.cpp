/*
 * Runs the removal of dropped application bundles that no earlier scan has covered, from the
 * selected paths to the review rows and the purpose text. The fixture writes small bundles and
 * support files below temporary test folders, a manager is made from the paths, and its
 * asynchronous build is awaited by running the event loop. The collected items are then checked at
 * three points: in the collector, in the display information and in the groups passed to a
 * container. A second test reads the purpose text without a build, before and after the removal is
 * marked as successful.
 */
#include "engine/main-window-core/SelectedFilesNotScannedAppDataManager.h"

#include "engine/shell-core/tests/MessagesTestSupport.h"

#include "platform/PropertyList.h"
#include "engine/removal-review/RemoverDisplayInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace purgo {
namespace {

/// Records the groups the grouping hands over.
class RecordingContainer final : public ReviewDisplayItemsContainer
{
public:
    // Stores a group as "name:count", with an empty name when none is given, so a test can check
    // the size of a group by the end of the string.
    void addFileGroupWithName(const std::optional<QString> &name, const QList<ReviewDisplayItemPtr> &items) override
    {
        groups << name.value_or(QString()) + QLatin1Char(':') + QString::number(items.size());
    }
    void addFileGroupItems(const QList<ReviewDisplayItemPtr> &) override {}
    QStringList groups;
};

class NotScannedAppTest : public test::MessagesFixture
{
protected:
    // Writes nothing but Contents/Info.plist. The identifier and the executable name in it are
    // what the tests vary to decide which support files belong to a bundle; no executable file is
    // created.
    QString makeApp(const QString &name, const QString &identifier, const QString &executable)
    {
        const QString path = m_dir.filePath(QStringLiteral("Applications/") + name + QStringLiteral(".app"));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", executable}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return path;
    }

    /// Builds the operation and waits for it; the number of its rows.
    OperationsDisplayInfoPtr build(const std::shared_ptr<SelectedFilesNotScannedAppDataManager> &manager, int *processing)
    {
        // Stays null until the completion callback delivers the information, so a null return
        // means that nothing arrived within the time limit.
        OperationsDisplayInfoPtr result;
        manager->setSizeStarter([](const auto &) {});
        manager->buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &info) { result = info; },
                                                          [processing] { ++*processing; });
        // The completion may depend on events of this thread, so the loop has to process them
        // instead of just sleeping. It ends as soon as a result is there, or after 10 seconds.
        QDeadlineTimer deadline(10000);
        while (!result && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return result;
    }
    static int rowsOf(const OperationsDisplayInfoPtr &info)
    {
        int rows = 0;
        // Null rows are left out of the count.
        info->iterateItemsWithBlock([&](const ReviewDisplayItemPtr &item) { rows += item ? 1 : 0; });
        return rows;
    }
};

TEST_F(NotScannedAppTest, FindsEachBundleAndItsFilesOnce)
{
    // The cache folder and the preferences file match the identifier com.one, the log matches the
    // executable name Shared. These files must exist before the build looks for them.
    ASSERT_TRUE(writeFile(m_home + QStringLiteral("/Library/Caches/com.one/c"), "cc"));
    ASSERT_TRUE(writeFile(m_home + QStringLiteral("/Library/Logs/Shared.log"), "log"));
    ASSERT_TRUE(writeFile(m_home + QStringLiteral("/Library/Preferences/com.one.plist"), "p"));
    const QString one = makeApp(QStringLiteral("One"), QStringLiteral("com.one"), QStringLiteral("Shared"));
    // Two has the same executable name as One, so both lead to Shared.log. This is the case that
    // would raise the total to 7 if a file found twice were kept twice.
    const QString two = makeApp(QStringLiteral("Two"), QStringLiteral("com.two"), QStringLiteral("Shared"));
    const QString three = makeApp(QStringLiteral("Three"), QStringLiteral("com.three"), QStringLiteral("Three"));
    const QString aFile = m_dir.filePath(QStringLiteral("Applications/readme.txt"));
    ASSERT_TRUE(writeFile(aFile, "text"));
    const QString iCloud = m_home + QStringLiteral("/Library/Mobile Documents");
    ASSERT_TRUE(QDir().mkpath(iCloud));

    // Three of the six paths are bundles. The text file, the path that does not exist and the
    // existing Mobile Documents folder are accepted as input but add no item.
    const auto manager = SelectedFilesNotScannedAppDataManager::make(
        {one, two, three, aFile, m_dir.filePath(QStringLiteral("Applications/Missing.app")), iCloud});
    EXPECT_TRUE(manager->isRemovingByDragAndDrop());
    EXPECT_EQ(manager->dialogTitleAtStart(), QStringLiteral("Review and confirm removal of remaining files"));
    EXPECT_EQ(manager->action(), SelectedFilesAction::remove);

    int processing = 0;
    const OperationsDisplayInfoPtr info = build(manager, &processing);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(processing, 1);
    // Three bundles, the cache and the preferences of One, and the shared log once.
    EXPECT_EQ(manager->removeFromNotificationInfo()->itemsCollector()->itemsForRemove().size(), 6);
    EXPECT_EQ(rowsOf(info), 6);

    // The grouping has to be filled from the built information first; addTo then hands the
    // finished groups to the container.
    const auto grouping = manager->provideMainGroupsPresentation();
    grouping->addItemsFrom(info);
    RecordingContainer container;
    grouping->addTo(container);
    ASSERT_FALSE(container.groups.isEmpty());
    // The bundles must come first, and as one group of 3, not as a group per application.
    EXPECT_TRUE(container.groups.first().endsWith(QStringLiteral(":3"))) << container.groups.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(container.groups.size(), 4) << container.groups.join(QLatin1Char(' ')).toStdString(); // bundles, caches, preferences, logs

    const CustomPurposeViewData data = manager->removeFromNotificationInfo()->buildPurposeViewData();
    EXPECT_EQ(data.purposeText, QStringLiteral("<b>6 Applications</b> Uninstalling"));
    // The rows measure their files on the shared size calculation's threads, so a size may or may
    // not have come in by now; a total of 0 is never shown as a size.
    EXPECT_TRUE(!data.selectedSize || *data.selectedSize > 0);
}

TEST_F(NotScannedAppTest, PurposeTextsForOneApplicationAndAfterTheRemoval)
{
    const QString one = makeApp(QStringLiteral("One"), QStringLiteral("com.one"), QStringLiteral("One"));
    const auto manager = SelectedFilesNotScannedAppDataManager::make({one});
    const auto data = manager->removeFromNotificationInfo();
    // With a single application the text shows its name in place of a count, and it is available
    // without running the build.
    EXPECT_EQ(data->buildPurposeViewData().purposeText, QStringLiteral("<b>One</b> Uninstalling"));
    data->setIsSuccessfullyRemoved(true);
    EXPECT_TRUE(data->buildPurposeViewData().purposeText.contains(QStringLiteral("were successfully removed")));
    // Clears the success mark and the collected items together, so nothing from a finished removal
    // is carried on.
    data->reset();
    EXPECT_FALSE(data->isSuccessfullyRemoved());
    EXPECT_TRUE(data->itemsCollector()->itemsForRemove().isEmpty());
    // An empty selection gives an empty text. QString compares null and empty strings as equal, so
    // either would pass.
    EXPECT_EQ(SelectedFilesNotScannedAppDataManager::make({})->removeFromNotificationInfo()->buildPurposeViewData().purposeText,
              QString());
}

} // namespace
} // namespace purgo
