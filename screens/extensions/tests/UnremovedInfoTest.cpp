// The explanations of items that stayed after a removal: classification by error, system and
// access × kind of item → texts, buttons and actions; names shown literally; the fixed system
// extension explanation; both shown in the hint window.
#include "screens/extensions/UnremovedInfo.h"

#include "toolkit/cocoa/Screens.h"
#include "foundation/base/LocalizationManager.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/AppErrors.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Stands in for the popup presenter so that no real sheet appears. It records the window of each
// sheet request and ignores the rest: show() does nothing, and a delegate that is set is dropped,
// so delegate() returns an empty pointer.
class FakePresenter final : public TQDiskAccessInstructionPopupPresenter
{
public:
    void showAsSheet(QWidget *window, Completion completion) override
    {
        // The window is recorded before the completion is checked, so an unexpected completion
        // fails here without also upsetting the later comparison of the list.
        sheets.append(window);
        EXPECT_FALSE(completion) << "shown without a completion";
    }
    void show(Completion) override {}
    std::shared_ptr<TQDiskAccessInstructionPopupDelegate> delegate() const override { return {}; }
    void setDelegate(std::weak_ptr<TQDiskAccessInstructionPopupDelegate>) override {}
    // Raw pointers in call order, compared by address and not owned. Two requests for one window
    // would leave two entries, which is how a doubled call would show.
    QList<QWidget *> sheets;
};

// Runs the explanations against a temporary file tree, with the outside effects replaced by hooks
// that write into the members below. The hooks capture the fixture itself, so they must not
// outlive the test.
class UnremovedInfoTest : public test::TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        // The expected texts below are English literals, so the language is pinned here instead of
        // being taken from the machine.
        TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("en")});
        // A default for the tests that don't name a system; the table-driven test sets its own for
        // each row.
        setSystemVersion(QStringLiteral("13.0"));
        // The left action's address is later compared with this entry. A fatal assertion fits:
        // when it fails in SetUp, gtest skips the test body, so no misleading link failures
        // follow.
        ASSERT_TRUE(platform::PropertyList::writeFile(
            m_bundle + QStringLiteral("/Contents/Resources/ProductLinks.plist"),
            QVariantMap{{QStringLiteral("Links"),
                         QVariantMap{{QStringLiteral("25"), QStringLiteral("https://example.org/protected-apps")}}}},
            platform::PropertyList::Format::Xml));
        m_app = m_root + QStringLiteral("/Applications/Tool.app");
        m_folder = m_root + QStringLiteral("/Users/ann/Library/Caches/com.tool");
        m_file = m_root + QStringLiteral("/Users/ann/Library/Preferences/com.tool.plist");
        // The application and the folder become real directories and the third path a regular
        // file, because the wording is expected to depend on what is found on disk.
        QDir().mkpath(m_app + QStringLiteral("/Contents"));
        QDir().mkpath(m_folder);
        test::writeFile(m_file, "x");
        // This is a reference to state shared beyond the fixture, so what is assigned here stays
        // in force until TearDown replaces it.
        auto &hooks = UnremovedInfoBuilder::hooks();
        // The flag is read when the hook runs, not when it is installed, so a table row can change
        // the answer without setting the hooks again.
        hooks.fullAccessGranted = [this] { return m_hasAccess; };
        hooks.openURL = [this](const QUrl &url) { m_opened.append(url); };
        hooks.revealInFinder = [this](const QUrl &url) { m_revealed.append(url); };
        hooks.openRestoreSudoPermissionsGuideURL = [this] { ++m_sudoGuides; };
        hooks.diskAccessInstructionPopupConfigurator = [this] {
            ++m_configured;
            return TQDiskAccessInstructionPopupWC::Configurator{};
        };
        // The fake is kept here as well as handed to the caller. That lets a test count the
        // presenters made and compare them by identity.
        hooks.makePresenter = [this](const TQDiskAccessInstructionPopupWC::Configurator &) {
            auto presenter = std::make_shared<FakePresenter>();
            m_presenters.append(presenter);
            return presenter;
        };
    }
    void TearDown() override
    {
        // The lambdas hold a pointer to this fixture, which gtest destroys after the test. Left in
        // place, they would be called on a dead object by the next user of the hooks.
        UnremovedInfoBuilder::hooks() = {};
        TextsFixture::TearDown();
    }

    // False unless a test changes it, which is what the hint window test at the end relies on to
    // get the grant-access explanation.
    bool m_hasAccess = false;
    QList<QUrl> m_opened;
    QList<QUrl> m_revealed;
    int m_sudoGuides = 0;
    int m_configured = 0;
    QList<std::shared_ptr<FakePresenter>> m_presenters;
    QString m_app;
    QString m_folder;
    QString m_file;
    // The tests never show it; its address serves as the window that a sheet must be attached to.
    // Being a QWidget member, it needs the application object to exist before the fixture is
    // constructed.
    QWidget m_window;
};

// Its description is expected as the subtitle word for word, in place of the generic text about
// privileges.
const platform::Error kSudoers(ErrorExtra::quilloryErrorDomain(), ErrorExtra::sudoersFileHasWrongPermissionsErrorCode,
                               QStringLiteral("The administrator rights file has wrong permissions."));
// This refusal and the next come from different domains with different codes, yet the table
// expects both to be treated alike: as missing access when access is not granted, and as the
// default type when it is.
const platform::Error kWriteRefused(QStringLiteral("NSCocoaErrorDomain"), 513, QStringLiteral("No permission."));
const platform::Error kAccessDenied(QStringLiteral("NSPOSIXErrorDomain"), 13, QStringLiteral("Permission denied"));
// Also shown with its own description. Its code is the one for which the help address must carry a
// fragment.
const platform::Error kUnlockDeclined(ErrorExtra::quilloryErrorDomain(), ErrorExtra::dontConfirmUnclokFilesErrorCode,
                                      QStringLiteral("Locked files were not unlocked."));
// Shares its domain with kAccessDenied but not its code, so it proves that the domain alone does
// not lead to the access explanation. Its own text is not expected in the subtitle.
const platform::Error kOther(QStringLiteral("NSPOSIXErrorDomain"), 5, QStringLiteral("Input/output error"));

// For each row a builder is made and its type checked, then the texts of one build are compared,
// and finally both of its buttons are pressed to see which hook was reached.
TEST_F(UnremovedInfoTest, ClassificationAndItemGiveTextsButtonsAndActions)
{
    // The last kind is a path that is never created; its row expects the wording used for a plain
    // file.
    enum Item { app, folder, file, missing };
    // The expected right button: reveal stands for "Show in Finder" with the item's address, grant
    // for "Grant Access" with a sheet from the presenter.
    enum Right { reveal, grant };
    struct Row
    {
        const char *name;
        platform::Error error;
        bool hasAccess;
        const char *system;
        Item item;
        UnremovedInfoBuilder::InfoType type;
        const char *title;
        const char *subtitle; // exact plain text; "%n" stands for the item's name
        Right right;
    };
    using T = UnremovedInfoBuilder::InfoType;
    // Neighbouring rows vary few inputs at a time. kWriteRefused on the file gives
    // needFullDiskAccess on 13.0 without access, but defaultType with access, and also on 10.13.6
    // without it. Rows for 12.6 and 13.0 differ in the name the text gives to the settings
    // application.
    const Row rows[] = {
        {"administrator file, application", kSudoers, false, "13.0", app, T::wrongSudoPermissions,
         "Folder cannot be removed", "The administrator rights file has wrong permissions.", reveal},
        {"write refused, no access, file", kWriteRefused, false, "13.0", file, T::needFullDiskAccess,
         "File cannot be removed",
         "%n file cannot be removed. This operation requires Full Disk Access.\nGrant access in System Settings to remove such files.",
         grant},
        {"write refused, no access, macOS 12", kWriteRefused, false, "12.6", folder, T::needFullDiskAccess,
         "Folder cannot be removed",
         "%n file cannot be removed. This operation requires Full Disk Access.\nGrant access in System Preferences to remove such files.",
         grant},
        {"permission denied, no access, application", kAccessDenied, false, "14.1", app, T::needFullDiskAccess,
         "File cannot be removed",
         "%n file cannot be removed. This operation requires Full Disk Access.\nGrant access in System Settings to remove such files.",
         grant},
        {"write refused with access, file", kWriteRefused, true, "13.0", file, T::defaultType, "File cannot be removed",
         "%n file cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the file manually.",
         reveal},
        {"permission denied with access, folder", kAccessDenied, true, "13.0", folder, T::defaultType,
         "Folder cannot be removed",
         "%n folder cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the folder manually.",
         reveal},
        {"write refused before 10.14", kWriteRefused, false, "10.13.6", file, T::defaultType, "File cannot be removed",
         "%n file cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the file manually.",
         reveal},
        {"unlock declined, file", kUnlockDeclined, false, "13.0", file, T::defaultType, "File cannot be removed",
         "Locked files were not unlocked.", reveal},
        {"other error, application", kOther, false, "13.0", app, T::defaultType, "File cannot be removed",
         "%n application cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the application manually.",
         reveal},
        {"other error, missing item", kOther, false, "13.0", missing, T::defaultType, "File cannot be removed",
         "%n file cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the file manually.",
         reveal},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Version and access are both set before the builder is made, so the outcome does not
        // depend on whether it reads them in make() or in build().
        setSystemVersion(QString::fromLatin1(row.system));
        m_hasAccess = row.hasAccess;
        const QString path = row.item == app      ? m_app
                             : row.item == folder ? m_folder
                             : row.item == file   ? m_file
                                                  : m_root + QStringLiteral("/Users/ann/gone.plist");
        const auto builder = UnremovedInfoBuilder::make(path, row.error, &m_window);
        EXPECT_EQ(builder->type(), row.type);
        const auto info = builder->build();
        EXPECT_EQ(info->title(), QString::fromUtf8(row.title));
        QString subtitle = QString::fromUtf8(row.subtitle);
        // For the preferences file the pattern becomes "com.tool.plist file cannot be removed…".
        // Rows whose subtitle is the error's own description have no placeholder and pass through
        // unchanged.
        subtitle.replace(QStringLiteral("%n"), QFileInfo(path).fileName());
        EXPECT_EQ(info->attributedSubtitle().string, subtitle);
        EXPECT_EQ(info->leftActionTitle(), QStringLiteral("Read More"));
        // Zero here, unlike the system extension explanation below, which has a width of its own.
        EXPECT_EQ(info->hintWindowWidth(), 0.0);
        EXPECT_FALSE(info->suggestionAttibutedString());
        ASSERT_TRUE(info->leftActionStyleModifer());
        ASSERT_TRUE(info->rightActionStyleModifer());

        // The first build may already have recorded a presenter, so the records are emptied before
        // the second build. Clearing the list drops the test's share alone; the first explanation
        // still holds its presenter.
        m_opened.clear();
        m_revealed.clear();
        m_sudoGuides = 0;
        m_presenters.clear();
        const auto again = builder->build();
        Q_UNUSED(again)
        if (row.right == grant) {
            EXPECT_EQ(info->rightActionTitle(), QStringLiteral("Grant Access"));
            // The single entry belongs to the second build. The check is fatal because the next
            // line takes the first element, which an empty list does not have.
            ASSERT_EQ(m_presenters.size(), 1) << "each build has its own presenter";
            EXPECT_NE(info->fullDiskAccessPresenter(), m_presenters.first());
            info->rightAction()();
            // The cast holds because the makePresenter hook installed in SetUp returns nothing but
            // FakePresenter.
            auto *presenter = static_cast<FakePresenter *>(info->fullDiskAccessPresenter().get());
            // One press must give exactly one sheet, on the window that was passed to make().
            EXPECT_EQ(presenter->sheets, QList<QWidget *>{&m_window});
        } else {
            EXPECT_EQ(info->rightActionTitle(), QStringLiteral("Show in Finder"));
            EXPECT_FALSE(info->fullDiskAccessPresenter());
            info->rightAction()();
            // The whole path is expected, for the missing item too: revealing does not depend on
            // the item still being there.
            EXPECT_EQ(m_revealed, QList<QUrl>{QUrl::fromLocalFile(path)});
        }
        info->leftAction()();
        // The administrator file case leads to its own guide through a separate hook, so no
        // ordinary address may be opened as well.
        if (row.type == T::wrongSudoPermissions) {
            EXPECT_EQ(m_sudoGuides, 1);
            EXPECT_TRUE(m_opened.isEmpty());
        } else {
            EXPECT_EQ(m_sudoGuides, 0);
            ASSERT_EQ(m_opened.size(), 1);
            // A prefix is compared because the address may continue with a fragment, which the
            // next check looks at.
            EXPECT_TRUE(m_opened.first().toString().startsWith(QStringLiteral("https://example.org/protected-apps")));
            // Comparing two conditions covers both directions: the fragment must be "1" for the
            // declined unlock and must not be "1" for the other errors.
            EXPECT_EQ(m_opened.first().fragment() == QStringLiteral("1"),
                      row.error.code() == ErrorExtra::dontConfirmUnclokFilesErrorCode)
                << m_opened.first().toString().toStdString();
        }
    }
}

// A file name may contain characters that mean something in markup. Here they must reach the plain
// subtitle unchanged, neither swallowed as tags nor decoded as entities.
TEST_F(UnremovedInfoTest, HostileNamesAreShownLiterally)
{
    m_hasAccess = true;
    // The three names try different slips: a bare ampersand with a tag in the middle, tags at the
    // very start, and a ready-made entity. If the last were decoded, "&lt;amp.txt" would come out
    // as "<amp.txt".
    for (const QString &name : {QStringLiteral("a&b<c>.plist"), QStringLiteral("<unremovedFile><b>x"),
                                QStringLiteral("&lt;amp.txt")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = m_root + QStringLiteral("/Users/ann/") + name;
        test::writeFile(path, "x");
        const auto info = UnremovedInfoBuilder::make(path, kOther, &m_window)->build();
        EXPECT_TRUE(info->attributedSubtitle().string.startsWith(name + QStringLiteral(" file cannot be removed.")))
            << info->attributedSubtitle().string.toStdString();
    }
    // A further code in the domain of kSudoers and kUnlockDeclined. Its description is shown too,
    // and the tags and ampersand inside it stay as written.
    const auto described = UnremovedInfoBuilder::make(m_file, platform::Error(ErrorExtra::quilloryErrorDomain(), 15001,
                                                                              QStringLiteral("<b>bold</b> & co")),
                                                      &m_window)
                               ->build();
    EXPECT_EQ(described->attributedSubtitle().string, QStringLiteral("<b>bold</b> & co"));
    EXPECT_EQ(UnremovedInfoBuilder::infoTypeFromRawValue(2), UnremovedInfoBuilder::InfoType::needFullDiskAccess);
    // A number just past the last one accepted gives an empty result instead of an invalid
    // enumerator.
    EXPECT_FALSE(UnremovedInfoBuilder::infoTypeFromRawValue(3));
}

TEST_F(UnremovedInfoTest, SystemExtensionExplanationIsFixed)
{
    struct Row { const char *path; bool matches; };
    // The match needs the system-wide folder, exactly one directory between it and the item, and
    // the right suffix. The false rows each break one of these: no directory, two directories,
    // another suffix, a folder inside a user's home.
    const Row rows[] = {
        {"/Library/SystemExtensions/ABCD-1234/com.tool.net.systemextension", true},
        {"/Library/SystemExtensions/com.tool.net.systemextension", false},
        {"/Library/SystemExtensions/A/B/com.tool.net.systemextension", false},
        {"/Library/SystemExtensions/ABCD-1234/com.tool.net.kext", false},
        {"/Users/ann/Library/SystemExtensions/A/x.systemextension", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(UnremovedSystemExtension::isSystemExtensionPath(platform::SystemRoot::toPhysical(QString::fromLatin1(row.path))),
                  row.matches);
    }
    // An error is passed in, but the texts expected below contain nothing of it.
    UnremovedSystemExtension info(QStringLiteral("/Library/SystemExtensions/A/x.systemextension"), kOther);
    EXPECT_EQ(info.title(), QStringLiteral("Pending Removal"));
    EXPECT_EQ(info.attributedSubtitle().string,
              QStringLiteral("This file is managed by macOS and will be removed automatically when you restart your Mac."));
    EXPECT_EQ(info.leftActionTitle(), QStringLiteral("Close"));
    EXPECT_EQ(info.rightActionTitle(), QStringLiteral("Restart Mac"));
    EXPECT_EQ(info.hintWindowWidth(), 337.0);
    // The Close button has no action of its own, whereas the right one must have one; that check
    // is fatal because the action is called straight after.
    EXPECT_FALSE(info.leftAction());
    ASSERT_TRUE(info.rightAction());
    info.rightAction()(); // nothing restarts here: the stand-in refuses, a diagnostic line is written
    EXPECT_EQ(UnremovedSystemExtension::restartScript(),
              QStringLiteral("tell application \"System Events\"\n    restart\nend tell"));

    // Shown in the hint window at its fixed width, beside a grant-access explanation.
    Screens::setScreensForTesting(QList<ScreenInfo>{{QStringLiteral("t"), QRect(0, 0, 1200, 800), QRect(0, 0, 1200, 800), 1.0}});
    // The host has the size of the fake screen, and the anchor sits well inside it. The host owns
    // the anchor, so nothing needs deleting by hand.
    QWidget host;
    host.setGeometry(0, 0, 1200, 800);
    auto *anchor = new QWidget(&host);
    anchor->setGeometry(600, 500, 20, 20);
    host.show();
    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // A new QImage holds undefined pixels, hence the transparent fill. Rendering with DrawChildren
    // alone leaves out the window background, so what the hint does not paint stays transparent in
    // the saved picture.
    const auto save = [&](UnremovedFileHintWC &hint, const QString &name) {
        QImage image(hint.window()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        hint.window()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name));
    };
    {
        UnremovedFileHintWC hint;
        // The hint takes a shared pointer, so it gets a copy of the local explanation.
        hint.showControllerFromView(anchor, 0, std::make_shared<UnremovedSystemExtension>(info));
        EXPECT_EQ(hint.descriptionWidth(), 337.0);
        // The button keeps this accessor whatever the right action is; its title comes from the
        // explanation.
        EXPECT_EQ(hint.showInFinderButton()->title(), QStringLiteral("Restart Mac"));
        save(hint, QStringLiteral("unremoved-hint-system-extension.png"));
    }
    {
        // A separate scope, so the first hint is destroyed before the second appears at the same
        // anchor.
        UnremovedFileHintWC hint;
        // With the fixture's defaults, 13.0 and no access, this error yields the grant-access
        // explanation.
        hint.showControllerFromView(anchor, 0, UnremovedInfoBuilder::make(m_file, kWriteRefused, &m_window)->build());
        EXPECT_EQ(hint.showInFinderButton()->title(), QStringLiteral("Grant Access"));
        save(hint, QStringLiteral("unremoved-hint-grant-access.png"));
    }
    // Takes the fake screen away again, so that later tests do not inherit it.
    Screens::setScreensForTesting(std::nullopt);
}

} // namespace
} // namespace purgo
