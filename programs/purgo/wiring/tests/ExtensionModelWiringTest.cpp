// The extension model's wiring: the leftover search sees the model's own skip list, and the
// groups ask the applications list whether the user's folder can be read.
#include "programs/purgo/wiring/ExtensionModelWiring.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/files/UserExtSkipList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace purgo {
namespace {

// Connects two classes of the same name: the model's extensions::UserExtSkipList, which holds the
// items, and the search's UserExtSkipList, which answers through a source. The test empties that
// source, gives the model a list with one item, runs wireExtensions() and then queries the
// search's side.
TEST(ExtensionModelWiring, TheLeftoverSearchSeesTheModelsSkipList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path() + QStringLiteral("/Users/ann");
    ASSERT_TRUE(QDir().mkpath(home));
    // Root, home and the defaults suite all point to test values before any model object is made.
    platform::SystemRoot::set(dir.path(), home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.extension-wiring-test"));
    extensions::ExtModelServices::resetForTesting();
    UserExtSkipList::setSource({});
    EXPECT_FALSE(UserExtSkipList::containesItemsWith(1)) << "no model before the wiring";

    auto list = std::make_shared<extensions::UserExtSkipList>();
    list->addSkipItem(std::make_shared<extensions::UserExtSkipItem>(QVariantMap{
        {QStringLiteral("groupId"), QStringLiteral("3ip")},
        {QStringLiteral("uniqueIdentifier"), QStringLiteral("3ip:/Library/Internet Plug-Ins/P.plugin")},
        {QStringLiteral("displayName"), QStringLiteral("P")}}));
    extensions::ExtModelServices::setUserSkipList(list);
    wireExtensions();
    // The single item belongs to group 3ip and is found under 1 but not under 2, so the answer
    // depends on the type asked for, not merely on the list having items.
    EXPECT_TRUE(UserExtSkipList::containesItemsWith(1));
    EXPECT_FALSE(UserExtSkipList::containesItemsWith(2));
    EXPECT_TRUE(extensions::ExtModelServices::isUserFolderAccessible()) << "the list's cached answer starts true";

    // Shared state is reset while the temporary directory still exists; it is removed when the
    // test returns.
    UserExtSkipList::setSource({});
    extensions::ExtModelServices::resetForTesting();
    platform::UserDefaults::setStandardSuiteName(QString());
    platform::SystemRoot::reset();
}

} // namespace
} // namespace purgo
