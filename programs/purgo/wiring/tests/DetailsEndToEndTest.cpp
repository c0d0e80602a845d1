// The remains as a user meets them after a scan through the wired applications list: the
// service-files pane shows an application whose files another entry shares (the tree's suite
// member), its group's check box asks the shared-files question, the scripted answer selects the
// group, and the counters behind the files footer follow the application's removal list. A
// leftover of the scan is shown by the pane's own remains view.
#include "programs/purgo/wiring/DetailsWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/details/tests/ScriptedRemainsHost.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"
#include "toolkit/common-controls/FooterCounter.h"
#include "toolkit/common-controls/SelectionInfoFooter.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SystemByteCountFormatter.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

/// A demo tree, scanned once by the applications list manager as the program wires it (the
/// standard paths are fixed at first use).
class ScannedDemoTree final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 12, 400, 1}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        wireOfflineScan();
        wireDetails();

        const auto manager = AppsListManager::sharedManager();
        bool finished = false;
        const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::ScanFinishedNotificationName(), QVariant(), [&finished](const platform::Notification &) { finished = true; });
        manager->rescan();
        ASSERT_TRUE(spinUntil([&] { return finished && !manager->isScanning(); }, kScanPatienceMs));
        ASSERT_TRUE(spinUntil([&] { return allSizesKnown(manager->getList()) && allSizesKnown(manager->getLeftovers()); }, kScanPatienceMs));
    }

    demo::DemoTree tree;

private:
    QTemporaryDir m_dir;
};

ScannedDemoTree *const g_tree = static_cast<ScannedDemoTree *>(::testing::AddGlobalTestEnvironment(new ScannedDemoTree));

/// The footer's owner: every change of a list's removal list refreshes the files counter from
/// the shown application's removal list.
class FooterOwner final : public AppsListListener
{
public:
    explicit FooterOwner(AppsContainerPtr shown) : m_shown(std::move(shown)) { refresh(); }
    void onAppsListChanged(const AppsListPtr &) override {}
    void onAddedItem(const AppsContainerPtr &, const AppsListPtr &) override {}
    void onRemovedItem(const AppsContainerPtr &, const AppsListPtr &) override {}
    void onRemoveListChangedForList(const AppsListPtr &) override { refresh(); }

    void refresh()
    {
        const auto list = m_shown->dependenciesContainer()->dependenciesList();
        info->updateWithSize(qint64(list->getSizeOfDependenciesInRemoveList()), list->getCountOfDependenciesInRemoveList(),
                             SelectedItemsType::files);
    }

    const std::shared_ptr<BaseSelectionInfo> info = std::make_shared<BaseSelectionInfo>();

private:
    AppsContainerPtr m_shown;
};

/// The quick-remove pane of an installed application, as its screen embeds the remains view
/// (that screen is not part of these libraries).
class EmbeddingQuickRemove final : public ViewController, public QuickRemovePane
{
public:
    explicit EmbeddingQuickRemove(const QString &nib) : ViewController(nib) {}
    void loadView() override
    {
        m_remains = new AppDependenciesVC;
        setView(m_remains);
    }
    void makeFirstResponder() override {}
    void setController(AppDependenciesHost *host) override { remains()->setHost(host); }
    void setSelectedAppItem(const AppsContainerPtr &item, int filter, bool leftover) override
    {
        remains()->setSelectedAppItem(item, filter, leftover);
    }
    void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &) override {}
    void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &) override {}
    QWidget *containerView() override { return view(); }
    AppDependenciesVC *dependeciesVC() const override { return m_remains; }

private:
    AppDependenciesVC *remains()
    {
        (void)view();
        return m_remains;
    }
    QPointer<AppDependenciesVC> m_remains;
};

/// An entry of `list` with a group holding a file another entry shares.
std::pair<AppsContainerPtr, AppDependencyGroupPtr> entryWithSharedFiles(const AppsListPtr &list)
{
    for (const AppsContainerPtr &entry : list->getAppsWithSort(-1)) {
        if (!entry->dependenciesContainer())
            continue;
        AppDependencyGroupPtr shared;
        entry->dependenciesContainer()->dependenciesList()->iterateAllDependencyGroupsWithBlock([&](const AppDependencyGroupPtr &group) {
            if (!shared && group->hasSharedItems())
                shared = group;
        });
        if (shared)
            return {entry, shared};
    }
    return {};
}

void drain()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

void save(QWidget *view, const QString &name)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(view->grab().toImage().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

class DetailsEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ViewControllerFactory::registerClass(QStringLiteral("QuickRemoveViewController"),
                                             [](const QString &nib) { return std::make_shared<EmbeddingQuickRemove>(nib); });
    }
    void TearDown() override { ViewControllerFactory::unregisterClass(QStringLiteral("QuickRemoveViewController")); }
};

TEST_F(DetailsEndToEndTest, ALeftoverOfTheScanIsShownByThePanesOwnRemainsView)
{
    const QList<AppsContainerPtr> leftovers = AppsListManager::sharedManager()->getLeftovers()->getAppsWithSort(-1);
    ASSERT_FALSE(leftovers.isEmpty());
    // A leftover of a reverse-domain identifier is named without the common domain it starts
    // with: after the identifier's tail, or the product's own spelling of it where its folders
    // tell it ("Photo Frame" for "com.acme.PhotoFrame"; a vendor's remains after their product).
    const auto lettersAndDigits = [](const QString &text) {
        QString key;
        for (const QChar c : text) {
            if (c.isLetterOrNumber())
                key += c.toLower();
        }
        return key;
    };
    for (const AppsContainerPtr &leftover : leftovers) {
        const QString identifier = leftover->getBundleID();
        if (!identifier.startsWith(QLatin1String("com."), Qt::CaseInsensitive))
            continue;
        SCOPED_TRACE(identifier.toStdString());
        const QString name = leftover->displayName();
        EXPECT_FALSE(name.startsWith(QLatin1String("com."), Qt::CaseInsensitive)) << name.toStdString();
        const bool vendor = identifier.count(QLatin1Char('.')) == 1;
        EXPECT_TRUE(identifier.endsWith(name, Qt::CaseInsensitive) || vendor
                    || lettersAndDigits(name) == lettersAndDigits(identifier.section(QLatin1Char('.'), -1)))
            << name.toStdString();
    }
    AppsServiceFilesController pane;
    pane.setSelectedAppItem(leftovers.first(), 0, true);
    AppDependenciesVC *remains = pane.appDepencenciesVC();
    ASSERT_TRUE(remains);
    EXPECT_EQ(remains->selectedAppItem(), leftovers.first());
    EXPECT_GT(remains->outlineView()->numberOfRows(), 1);
}

/// The leftover entry of `identifier` in `list`, at the top or inside a group (letter case ignored).
AppsContainerPtr leftoverOf(const AppsListPtr &list, const QString &identifier)
{
    std::function<AppsContainerPtr(const AppsContainerPtr &)> inside = [&](const AppsContainerPtr &entry) -> AppsContainerPtr {
        if (!entry)
            return nullptr;
        if (entry->getBundleID().compare(identifier, Qt::CaseInsensitive) == 0)
            return entry;
        for (std::int64_t i = 0; i < entry->displayCountOfChildren(); ++i) {
            if (AppsContainerPtr found = inside(std::dynamic_pointer_cast<AppsContainer>(entry->displayChildAtIndex(i))))
                return found;
        }
        return nullptr;
    };
    for (const AppsContainerPtr &entry : list->getAppsWithSort(-1)) {
        if (AppsContainerPtr found = inside(entry))
            return found;
    }
    return nullptr;
}

TEST_F(DetailsEndToEndTest, RemainingFilesShowTheProductsNameWhereTheTreeTellsIt)
{
    // Deleted products whose name their folder, their saved state or their preferences state,
    // each in Remaining Files under that name rather than the identifier's run-together tail.
    const QStringList cases{QStringLiteral("a deleted sibling without a container"), QStringLiteral("a deleted sibling named only by its saved state"),
                            QStringLiteral("a deleted sibling named only by its preferences")};
    const AppsListPtr leftovers = AppsListManager::sharedManager()->getLeftovers();
    for (const QString &name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString telling = g_tree->tree.separationCases.value(name);
        ASSERT_FALSE(telling.isEmpty()) << "the demo tree wrote no such case";
        const auto app = std::find_if(g_tree->tree.apps.cbegin(), g_tree->tree.apps.cend(),
                                      [&](const demo::DemoApp &a) { return !a.installed && a.serviceFiles.contains(telling); });
        ASSERT_NE(app, g_tree->tree.apps.cend());
        const AppsContainerPtr entry = leftoverOf(leftovers, app->bundleIdentifier);
        ASSERT_TRUE(entry) << app->bundleIdentifier.toStdString() << " is not in Remaining Files";
        EXPECT_EQ(entry->displayName(), app->name);
    }
}

TEST_F(DetailsEndToEndTest, ASharedGroupAsksSelectsAndTheFooterFollows)
{
    const auto list = AppsListManager::sharedManager()->getList();
    const auto found = entryWithSharedFiles(list);
    const AppsContainerPtr app = found.first;
    const AppDependencyGroupPtr group = found.second;
    ASSERT_TRUE(app) << "the scan gave no application with shared files";
    ASSERT_EQ(group->getRemoveState(), 0);

    const QPalette original = QApplication::palette();
    for (const auto &[appearance, suffix] : {std::pair{Appearance::Light, "light"}, std::pair{Appearance::Dark, "dark"}}) {
        SCOPED_TRACE(suffix);
        // The views follow the application's appearance, which its palette carries.
        QApplication::setPalette(appearance == Appearance::Dark ? PaletteAppearanceApplier::darkPalette()
                                                                : PaletteAppearanceApplier::lightPalette());
        ScriptedRemainsHost host;
        const auto owner = std::make_shared<FooterOwner>(app);
        list->setListener(owner);
        const auto footer = TQSelectionInfoPresenterImpl::make(TQSelectionInfoUIConfigurator{});
        footer->setSizeConverter([](qint64 bytes) { return internal::SystemByteCountFormatter().stringFromByteCount(bytes); });
        footer->show(owner->info);

        AppsServiceFilesController pane;
        pane.setApplicationVC(&host);
        pane.setSelectedAppItem(app, 0, false);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pane.view(), 1);
        layout->addWidget(footer->view());
        window.resize(620, 640);
        window.show();
        drain();

        AppDependenciesVC *remains = pane.appDepencenciesVC();
        ASSERT_TRUE(remains);
        EXPECT_EQ(remains->selectedAppItem(), app);
        EXPECT_TRUE(remains->isVisibleToUser());
        int groupRow = -1;
        for (int row = 0; row < remains->outlineView()->numberOfRows() && groupRow < 0; ++row)
            if (const AppDependenciesVC::Node *node = remains->nodeAtRow(row); node && node->depGroup == group)
                groupRow = row;
        ASSERT_GE(groupRow, 0);
        EXPECT_TRUE(footer->view()->isHidden()) << "nothing selected yet";
        save(&window, QStringLiteral("details-end-to-end-before-%1").arg(QLatin1String(suffix)));

        // The user presses the group's check box: the question comes, the scripted answer selects.
        auto *cell = qobject_cast<AppDependenceHeaderCellView *>(remains->outlineView()->viewAtColumn(0, groupRow, true));
        ASSERT_TRUE(cell);
        ASSERT_FALSE(cell->checkbox()->isHidden());
        host.response = 0;
        QTest::mouseClick(cell->checkbox(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return group->getRemoveState() == 1; }, 10000));
        EXPECT_EQ(host.asked, QStringList{ConcurrentSelectionAlertManager::partialSelectionAlert().title});
        ASSERT_TRUE(spinUntil([&] { return owner->info->selectedCount() > 0; }, 10000)) << "the list told no one";
        drain();

        const auto deps = app->dependenciesContainer()->dependenciesList();
        EXPECT_EQ(owner->info->selectedCount(), deps->getCountOfDependenciesInRemoveList());
        EXPECT_EQ(owner->info->selectedSize(), qint64(deps->getSizeOfDependenciesInRemoveList()));
        EXPECT_GT(owner->info->selectedSize(), 0);
        EXPECT_FALSE(footer->view()->isHidden());
        EXPECT_EQ(footer->countPresenter().valueAttributedString().string, QString::number(owner->info->selectedCount()));
        EXPECT_EQ(cell->checkbox()->state(), 1);
        save(&window, QStringLiteral("details-end-to-end-selected-%1").arg(QLatin1String(suffix)));

        // Pressing again deselects without a question; the footer goes back to nothing.
        host.asked.clear();
        QTest::mouseClick(cell->checkbox(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return owner->info->selectedCount() == 0; }, 10000));
        EXPECT_TRUE(host.asked.isEmpty());
        EXPECT_EQ(group->getRemoveState(), 0);
        list->setListener(nullptr);
    }
    QApplication::setPalette(original);
}

} // namespace
} // namespace purgo::test
