/*
 * Runs the access wiring against a temporary root with a demo home and checks the history's gate,
 * the popup configurator, the registered forms and the marking of links. The root, the main bundle
 * path and the emptied hook have to be in place before `wireAccessStart`. After it, the gate is
 * asked twice, with a file created in between.
 */
#include "programs/purgo/wiring/AccessStartWiring.h"

#include "screens/extensions/UnremovedInfo.h"
#include "screens/history/HRHistoryHooks.h"
#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"
#include "screens/permissions/DiskAccessConfigurators.h"

#include "toolkit/cocoa/Nib.h"
#include "foundation/cocoa-core/UtmMarks.h"
#include "toolkit/common-controls/PackageLinks.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

// The wiring sets the history's gate and the explanations' popup; the gate answers the probe of
// the demo home as it changes.
TEST(AccessStartWiringTest, HistoryGateAndPopupHookAreThePrograms)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("Users/ann"));
    const QString versionFolder = root.filePath(QStringLiteral("System/Library/CoreServices"));
    QDir().mkpath(versionFolder);
    // Written before the root is switched, so whatever reads the system version under the new root
    // finds 14.2.
    ASSERT_TRUE(bool(platform::PropertyList::writeFile(versionFolder + QStringLiteral("/SystemVersion.plist"),
                                                       QVariantMap{{QStringLiteral("ProductVersion"), QStringLiteral("14.2")}},
                                                       platform::PropertyList::Format::Xml)));
    platform::SystemRoot::set(root.path(), home);
    platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app"));

    // Emptied first, so a configurator found later must come from `wireAccessStart` and not from
    // an earlier test in the same process.
    UnremovedInfoBuilder::hooks().diskAccessInstructionPopupConfigurator = {};
    wireAccessStart();

    const auto gate = HRFullDiskAccessGate::shared();
    ASSERT_TRUE(gate);
    // The demo home has no `Library/Mail` yet, so the answer is no. The same gate object must
    // answer yes once the folder holds an entry, which shows that it does not keep its first
    // answer.
    EXPECT_FALSE(gate->fullAccessGranted());
    const QString mail = home + QStringLiteral("/Library/Mail");
    QDir().mkpath(mail);
    // An empty file is enough; its content plays no part in the expected answer.
    QFile entry(mail + QStringLiteral("/V10"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    EXPECT_TRUE(gate->fullAccessGranted());
    EXPECT_TRUE(gate->makeInstructionPopup()) << "the history shows the program's popup";

    const auto &configure = UnremovedInfoBuilder::hooks().diskAccessInstructionPopupConfigurator;
    ASSERT_TRUE(bool(configure));
    // The configurators are two separate results, so they are compared by the values of three
    // fields, not by identity.
    const auto wired = configure();
    const auto expected = DiskAccessInstructionPopupFactory::makeConfigurator();
    EXPECT_EQ(wired.descriptionString, expected.descriptionString);
    EXPECT_EQ(wired.helpUrl, expected.helpUrl);
    EXPECT_EQ(wired.windowCornerRadius, expected.windowCornerRadius);

    // The forms are registered and the package's pages are marked as the program's links are.
    EXPECT_TRUE(NibRegistry::hasNib(QStringLiteral("TQAboutWC")));
    EXPECT_TRUE(NibRegistry::hasNib(QStringLiteral("PreferencesNoNeedDiskAccessView")));
    const QUrl makerPage(TQMakerPages::sitePage(QStringLiteral("/credits")));
    // A page of the maker's own site must come out just as `UtmMarks` marks it directly, while the
    // social page must come back unchanged.
    EXPECT_EQ(withUtmMarks(makerPage), UtmMarks::withUtmMarks(makerPage));
    const QUrl social(TQMakerPages::facebookPage);
    EXPECT_EQ(withUtmMarks(social), social);

    // These settings outlive the test and would reach the next one. The root is reset before
    // `QTemporaryDir` deletes its folder at the end of the scope.
    setUtmMarker({});
    HRFullDiskAccessGate::setShared(nullptr);
    platform::Bundle::setMainBundlePath({});
    platform::SystemRoot::reset();
}
