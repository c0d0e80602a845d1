/*
 * Checks the object that remembers what is selected on the applications and remains screens, the
 * startup item, and the application path another part asks to select. An item's leftover flag
 * decides which selection it fills, and the visible screen counts only when the selection is
 * cleared. The items are held weakly and vanish with their owners. The first test uses its own
 * manager, while the second works on the shared one and listens for its notification.
 */
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace purgo;

namespace {

std::shared_ptr<BaseAppItem> item(const QString &id, bool leftover)
{
    auto made = BaseAppItem::make(DomainBundleIdentifier::make(id));
    made->displayInfo()->setIsLeftover(leftover);
    return made;
}

} // namespace

// The rows run in order on one manager, so each expectation includes what earlier rows left
// behind: the second row sets only the leftover and still expects the application of the first.
TEST(CategoryActiveItemManager, KeepsOneWeakSelectionPerScreen)
{
    CategoryActiveItemManager manager;
    auto app = item(QStringLiteral("com.acme.app"), false);
    auto leftover = item(QStringLiteral("com.acme.gone"), true);

    struct Row
    {
        const char *name;
        AppsContainerPtr set;
        // Matters only when `set` is null, where it picks the selection to clear.
        bool remainsOnScreen;
        AppsContainerPtr application;
        AppsContainerPtr remains;
    };
    { // the rows hold the items only inside this block
        const Row rows[] = {
            {"an application goes to the applications", app, false, app, nullptr},
            {"a leftover goes to the remains, whatever is on screen", leftover, false, app, leftover},
            {"none with the applications on screen clears the application", nullptr, false, nullptr, leftover},
            {"an application with the remains on screen still goes to the applications", app, true, app, leftover},
            {"none with the remains on screen clears the remains", nullptr, true, app, nullptr},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            manager.setSelectedItem(row.set, row.remainsOnScreen);
            EXPECT_EQ(manager.application(), row.application);
            EXPECT_EQ(manager.remains(), row.remains);
            EXPECT_EQ(manager.selectedItem(false), row.application);
            EXPECT_EQ(manager.selectedItem(true), row.remains);
        }
    }

    // The last row cleared the remains but left the application set, so only the leftover is put
    // back before both owners let go.
    manager.setSelectedItem(leftover, true);
    leftover.reset();
    app.reset();
    EXPECT_EQ(manager.remains(), nullptr) << "a removed item disappears";
    EXPECT_EQ(manager.application(), nullptr);

    // An int is enough, as only the identity and the expiry of the startup item are checked.
    auto startup = std::make_shared<int>(3);
    manager.setStartupItem(startup);
    EXPECT_EQ(manager.startupItem(), startup);
    startup.reset();
    EXPECT_EQ(manager.startupItem(), nullptr);
}

TEST(CategoryActiveItemManager, ServicesRequestPostsOncePerCallAndSettingThePathPostsNothing)
{
    CategoryActiveItemManager &manager = CategoryActiveItemManager::shared();
    EXPECT_EQ(&manager, &CategoryActiveItemManager::shared());
    EXPECT_EQ(CategoryActiveItemManager::pathForForceActionAvailableNotificationName(), QStringLiteral("pathForForceActionAvailable"));
    QStringList seen;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("pathForForceActionAvailable"), {}, [&](const platform::Notification &note) {
            EXPECT_FALSE(note.object.isValid());
            // Reads the path from the manager because the notification carries no object; the path
            // therefore has to be stored before the notification is posted.
            seen.append(manager.appPathToSelect().value_or(QString()));
        });
    manager.setAppPathToSelect(QStringLiteral("/Applications/Quiet.app"));
    EXPECT_TRUE(seen.isEmpty());
    // Nothing is drained between these calls and the check, so each call has to notify its
    // observers before it returns.
    manager.tryToSelectAppAt(QStringLiteral("/Applications/One.app"));
    manager.tryToSelectAppAt(QStringLiteral("/Applications/Two.app"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("/Applications/One.app"), QStringLiteral("/Applications/Two.app")}));
    EXPECT_EQ(manager.appPathToSelect(), QStringLiteral("/Applications/Two.app")) << "the path stays after use";
}
