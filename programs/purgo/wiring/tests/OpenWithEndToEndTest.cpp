// The Open With window as a user meets it on a demo tree the wired list manager scans, with the
// tree's default handlers and a second editor of one of its document types: after the wiring the
// scan fills the type list, the main window opens the sheet (once, however often it is asked), a
// type is selected and the second editor made its default with Return. The handler store names it
// for the type, the chooser and the type's row follow, the notice appears, the type's documents
// reach the documents-by-type window, and a reopened window shows the type selected again. The
// address "purgo://openTab?tab=openWith" opens it too, and Show Supported Document Types closes it
// before the applications screen is asked.
#include "programs/purgo/wiring/AppsListWiring.h"

#include "screens/default-apps/window/DefaultApplicationCell.h"
#include "screens/default-apps/window/DefaultApplicationsVC.h"
#include "screens/default-apps/window/SelectDefaultApplicationCells.h"
#include "screens/default-apps/window/SelectDefaultApplicationVC.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/OpenWithWiring.h"
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/details/AppDependenciesVC.h"
#include "engine/main-window-core/OpenURLHandler.h"
#include "screens/main-window/WindowController.h"
#include "toolkit/cocoa/SheetHost.h"
#include "platform/Clock.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "screens/default-apps/window/OpenWithWindowController.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "foundation/preferences/AlertPreferences.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace purgo::test {
namespace {

constexpr qint64 kPatienceMs = 5 * 60 * 1000;


/// The first content type of the first installed application whose type has a stored handler.
struct ChosenType
{
    QString uti;
    QString extension;
    QString handler;
};

ChosenType chooseType(const demo::DemoTree &tree)
{
    for (const demo::DemoApp &app : tree.apps) {
        if (!app.installed || !app.hasDocumentTypes || app.appPath.isEmpty())
            continue;
        const auto info = platform::PropertyList::readDictionaryFile(app.appPath + QStringLiteral("/Contents/Info.plist"));
        if (!info.ok())
            continue;
        for (const QVariant &type : info->value(QStringLiteral("CFBundleDocumentTypes")).toList()) {
            const QVariantMap declared = type.toMap();
            const QStringList utis = declared.value(QStringLiteral("LSItemContentTypes")).toStringList();
            const QStringList extensions = declared.value(QStringLiteral("CFBundleTypeExtensions")).toStringList();
            if (utis.isEmpty() || extensions.isEmpty())
                continue;
            const QString handler = platform::LaunchServices::copyDefaultRoleHandlerForContentType(utis.first());
            if (!handler.isEmpty())
                return {utis.first(), extensions.first(), handler};
        }
    }
    return {};
}

/// A second application that edits the same type.
void writeSecondEditor(const QString &root, const ChosenType &type)
{
    const QString contents = root + QStringLiteral("/Applications/Second Editor.app/Contents");
    const QString plist = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>org.example.second-editor</string>"
        "<key>CFBundleName</key><string>Second Editor</string><key>CFBundleExecutable</key><string>second</string>"
        "<key>CFBundlePackageType</key><string>APPL</string><key>CFBundleShortVersionString</key><string>1.0</string>"
        "<key>CFBundleDocumentTypes</key><array><dict><key>CFBundleTypeExtensions</key><array><string>%1</string></array>"
        "<key>CFBundleTypeName</key><string>Second Document</string><key>CFBundleTypeRole</key><string>Editor</string>"
        "<key>LSItemContentTypes</key><array><string>%2</string></array></dict></array></dict></plist>\n")
                              .arg(type.extension, type.uti);
    writeFile(contents + QStringLiteral("/Info.plist"), plist.toUtf8());
    writeFile(contents + QStringLiteral("/MacOS/second"), "#!/bin/sh\nexit 0\n");
    platform::LaunchServices::invalidate();
}

QString storedHandlerFor(const QString &uti)
{
    const auto store = platform::PropertyList::readDictionaryFile(platform::LaunchServices::handlerStorePath());
    if (!store.ok())
        return {};
    for (const QVariant &entry : store->value(QStringLiteral("LSHandlers")).toList()) {
        const QVariantMap handler = entry.toMap();
        if (handler.value(QStringLiteral("LSHandlerContentType")).toString().compare(uti, Qt::CaseInsensitive) == 0)
            return handler.value(QStringLiteral("LSHandlerRoleAll")).toString();
    }
    return {};
}

TEST(OpenWithEndToEnd, ASecondEditorBecomesTheDefaultThroughTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const demo::DemoTree tree = startOnDemoTree(dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 16, 300, 3}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    const ChosenType type = chooseType(tree);
    ASSERT_FALSE(type.uti.isEmpty()) << "the demo tree has no document type with a stored handler";
    writeSecondEditor(tree.root, type);
    AlertPreferences::dontShowAlertForChangeDefaultApplication()->setValue(false);

    wireOfflineScan();
    wireAppsList();
    wireRightPane();
    wireDefaultApplications();
    ASSERT_TRUE(rescanUntilFinished(kPatienceMs)) << "the scan did not finish";

    // The scan filled the type list through the wired hook.
    DefaultApplicationsGroup &group = AppsListManager::sharedManager()->defaultAppCollector()->group();
    ASSERT_TRUE(spinUntil([&] { return group.itemsCount() > 0; }, 30000));
    DefaultApplicationsContainerPtr container;
    for (const auto &each : group.items())
        if (each->utiType() == type.uti)
            container = each;
    ASSERT_TRUE(container) << type.uti.toStdString();
    ASSERT_EQ(container->apps().size(), 2);
    ASSERT_TRUE(container->defaultItem());
    EXPECT_EQ(container->defaultItem()->bundleID(), type.handler);

    // The window, through the main window.
    wireMainWindow();
    const auto clock = std::make_shared<platform::ManualClock>();
    OpenURLHandler::setShared(OpenURLHandler::make(clock));
    const auto mainWindow = createMainWindow();
    ASSERT_TRUE(mainWindow);
    mainWindow->window()->resize(1152, 760);
    mainWindow->window()->show();
    drainEvents();
    QWidget &main = *mainWindow->window();
    // The test holds the shown controller while it uses it; the main window drops its own
    // reference when the sheet ends.
    std::shared_ptr<OpenWithWindow> held;
    const auto open = [&]() -> OpenWithWindowController * {
        mainWindow->showDefaultApplications();
        EXPECT_TRUE(spinUntil([&] { return mainWindow->isOpenWithVisible(); }, 5000));
        const auto first = mainWindow->openWithWindowController();
        mainWindow->showDefaultApplications(); // one at a time
        EXPECT_EQ(mainWindow->openWithWindowController(), first);
        drainEvents();
        held = first;
        return dynamic_cast<OpenWithWindowController *>(first.get());
    };
    OpenWithWindowController *window = open();
    ASSERT_NE(window, nullptr) << "the factory made no Open With window";
    DefaultApplicationsVC &list = *window->defaultApplicationsVC();
    const int row = int(list.group().filteredItems().indexOf(container));
    ASSERT_GE(row, 0);
    list.tableView()->selectRow(row);
    drainEvents();
    SelectDefaultApplicationVC &chooser = *window->selectedDefaultTypeVC();
    ASSERT_EQ(chooser.typeItem(), container);
    ASSERT_EQ(chooser.applications().size(), 2);
    const int secondRow = chooser.applications().at(0)->bundleID() == QStringLiteral("org.example.second-editor") ? 0 : 1;
    chooser.tableView()->selectRow(secondRow);
    EXPECT_TRUE(window->actionBtn()->isEnabled());
    window->window()->activateWindow();
    chooser.tableView()->setFocus();
    QTest::keyClick(chooser.tableView(), Qt::Key_Return);

    EXPECT_EQ(storedHandlerFor(type.uti), QStringLiteral("org.example.second-editor"));
    ASSERT_TRUE(container->defaultItem());
    EXPECT_EQ(container->defaultItem()->bundleID(), QStringLiteral("org.example.second-editor"));
    auto *check = qobject_cast<SelectDefaultApplicationCell *>(chooser.tableView()->viewAtColumn(0, secondRow, true));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isSelected()) << "the check moved to the new default";
    auto *typeRow = qobject_cast<DefaultApplicationCell *>(list.tableView()->viewAtColumn(0, row, true));
    ASSERT_NE(typeRow, nullptr);
    EXPECT_EQ(typeRow->selectedAppNameLabel()->stringValue(), QStringLiteral("Second Editor"));
    SystemAlert *notice = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *alert = qobject_cast<SystemAlert *>(top); alert && alert->isVisible())
                notice = alert;
        return notice != nullptr;
    }, 5000));
    EXPECT_EQ(notice->informativeText(), QStringLiteral("You have chosen \"Second Editor\" to open \"%1\" files.").arg(type.extension));
    {
        QPixmap shot = main.grab();
        QPainter painter(&shot);
        painter.drawPixmap(window->window()->mapToGlobal(QPoint()) - main.mapToGlobal(QPoint()), window->window()->grab());
        painter.drawPixmap(notice->mapToGlobal(QPoint()) - main.mapToGlobal(QPoint()), notice->grab());
        painter.end();
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/open-with-end-to-end.png")));
    }
    notice->buttons().front()->click();
    drainEvents();

    // The type's documents, from the row's menu and from its button (the wired check allows it),
    // reach the documents-by-type window with the type's extension.
    QStringList shownExtensions;
    int shown = 0;
    AppDependenciesVC::defaultFileActions().showDocumentsByType = [&](const QPoint &, const QStringList &extensions) {
        shownExtensions = extensions;
        ++shown;
    };
    list.setClickedRow(row);
    list.menuWillOpen();
    list.findFilesAction();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownExtensions, QStringList{type.extension});
    typeRow->didPressOnShowInFinderButton();
    EXPECT_TRUE(spinUntil([&] { return shown == 2; }, 5000));

    // Closed and opened again: the same type is selected.
    held.reset();
    window->onCloseButton();
    ASSERT_TRUE(spinUntil([&] { return !mainWindow->openWithWindowController(); }, 5000));
    drainEvents();
    window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->defaultApplicationsVC()->selectedType(), container);
    EXPECT_EQ(window->selectedDefaultTypeVC()->typeItem(), container);
    held.reset();
    window->onCloseButton();
    ASSERT_TRUE(spinUntil([&] { return !mainWindow->openWithWindowController(); }, 5000));
    // The URL command opens it too.
    OpenURLHandler::shared()->handleOpenWithURLs({QStringLiteral("purgo://openTab?tab=openWith")});
    clock->advance(1000);
    ASSERT_TRUE(spinUntil([&] { return mainWindow->isOpenWithVisible(); }, 5000));
    EXPECT_TRUE(dynamic_cast<OpenWithWindowController *>(mainWindow->openWithWindowController().get()));
    // Show Supported Document Types: the sheet closes, then the applications screen is asked.
    auto *again = dynamic_cast<OpenWithWindowController *>(mainWindow->openWithWindowController().get());
    again->selectDefaultApplicationsControllerTryToSelectAppWithBundleID(*again->selectedDefaultTypeVC(), QStringLiteral("org.example.second-editor"));
    ASSERT_TRUE(spinUntil([&] { return !mainWindow->isOpenWithVisible() && !mainWindow->openWithWindowController(); }, 5000));
    drainEvents();
    OpenURLHandler::setShared(nullptr);
}

} // namespace
} // namespace purgo::test
