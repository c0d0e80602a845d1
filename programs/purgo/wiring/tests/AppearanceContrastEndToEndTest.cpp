// The program's windows in both appearances, switched as the Settings' appearance choice switches
// them: on a scanned demo tree, every screen of the main window, the Settings window, the removal
// history, the alerts and the question sheet of a removal request are grabbed first in light, then
// again after the switch to dark (windows already open and windows made afterwards). Every text of
// the main window's screens, of the alerts and of the sheets must read in both appearances at a
// contrast of at least 4.5:1 against what is behind it, the screens, Settings and the history after
// a live switch too. Settings is read both as the window in front and as a window behind another:
// its tabs take other colours when it is not the active window, and a user sees those on screen.
// The smaller windows are held to the same line in each appearance: the privacy window, About,
// Contact Us, Open With, the review windows of the monitor's and the helper's requests and the
// result of a removal, the monitor's offer (drawn from the monitor's bundle, in this process) and
// the updates screen with its rows. In every window grabbed, no text is cut at the bottom.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "programs/purgo/wiring/tests/MainWindowOffline.h"
#include "programs/purgo/wiring/tests/OfflineUpdates.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "screens/shell-windows/CloseAlertForRemoveFromNotificationWC.h"
#include "screens/shell-windows/RemoveFromNotificationWC.h"
#include "screens/shell-windows/tests/WindowsTestSupport.h"
#include "programs/purgo/wiring/OpenWithWiring.h"
#include "programs/purgo/wiring/PreferencesWiring.h"
#include "programs/purgo/wiring/UpdateJobWiring.h"
#include "programs/purgo/wiring/UpdatesScreenWiring.h"
#include "programs/purgo/wiring/UpdatesWiring.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "screens/history/HRRestorationManager.h"
#include "screens/monitor/RichNotificationWC.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/Bundle.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/PreferencesMainViewTab.h"
#include "screens/promotion/AboutFactory.h"
#include "screens/preferences/TQPreferencesPresenter.h"
#include "screens/pane-header/ContactUsHeader.h"
#include "screens/promotion/SupportContent.h"
#include "engine/removal-review/RemoveRequests.h"
#include "tests/common/ProgramTexts.h"
#include "tests/common/TextContrast.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdaterTypes.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"
#include "engine/updates-discovery/UpdateReader.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "screens/updates/screen/UpdaterAppListViewController.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;
constexpr double kMinimumContrast = 4.5; // WCAG 2 AA for body text

// ---------------------------------------------------------------------------------------------
// The measure itself, on small pictures whose answer is known.

TEST(TextContrast, RatiosFollowTheLuminanceFormula)
{
    struct Row
    {
        const char *name;
        QColor a;
        QColor b;
        double ratio;
    };
    const Row rows[] = {
        {"black on white", Qt::black, Qt::white, 21.0},
        {"the same colour", QColor(0x40, 0x5D, 0x7A), QColor(0x40, 0x5D, 0x7A), 1.0},
        {"order does not matter", Qt::white, Qt::black, 21.0},
        {"mid grey on white", QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {"near-white on white", QColor(0xF5, 0xF5, 0xF7), Qt::white, 1.09},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(contrastRatio(row.a, row.b), row.ratio, 0.01);
    }
}

/// A picture of `text` in `ink` on `ground`, in the test font at `pixelSize`.
QImage textPicture(const QString &text, const QColor &ink, const QColor &ground, int pixelSize)
{
    QImage image(160, 28, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

TEST(TextContrast, MeasuresTheInkOfAntiAliasedTextAgainstItsGround)
{
    struct Row
    {
        const char *name;
        QColor ink;
        QColor ground;
        int pixelSize;
    };
    const Row rows[] = {
        {"dark text on white", QColor(0x40, 0x5D, 0x7A), Qt::white, 13},
        {"light text on a dark ground", QColor(0xD0, 0xDC, 0xE8), QColor(0x1C, 0x1F, 0x24), 13},
        {"near-white on white", QColor(0xF5, 0xF5, 0xF7), Qt::white, 13},
        {"small grey text", QColor(0x7C, 0x90, 0xA3), Qt::white, 11},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto measured = measureContrast(textPicture(QStringLiteral("Remaining Files"), row.ink, row.ground, row.pixelSize),
                                              QRect(0, 0, 160, 28));
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->background, row.ground);
        // The glyphs' cores reach the ink; their edges blend towards the ground.
        EXPECT_NEAR(measured->ratio, contrastRatio(row.ink, row.ground), 0.15 * contrastRatio(row.ink, row.ground));
    }
    EXPECT_FALSE(measureContrast(QImage(10, 10, QImage::Format_RGB32), QRect(20, 20, 5, 5))) << "outside the picture";
}

TEST(TextContrast, ListsOnlyTheTextsAReaderSeesAndThoseUnderTheLine)
{
    QWidget root;
    root.resize(300, 120);
    QPalette ground = root.palette();
    ground.setColor(QPalette::Window, Qt::white);
    ground.setColor(QPalette::WindowText, Qt::black);
    root.setPalette(ground);
    root.setAutoFillBackground(true);
    const auto label = [&root](const QString &text, const QColor &ink, int y, QWidget *parent = nullptr) {
        auto *l = new QLabel(text, parent ? parent : &root);
        l->setObjectName(text);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, ink);
        l->setPalette(palette);
        l->setGeometry(4, y, 200, 20);
        return l;
    };
    label(QStringLiteral("readable"), Qt::black, 0);
    label(QStringLiteral("faint"), QColor(0xF5, 0xF5, 0xF7), 20);
    label(QStringLiteral("hidden"), QColor(0xF5, 0xF5, 0xF7), 40)->hide();
    label(QStringLiteral("disabled"), QColor(0xF5, 0xF5, 0xF7), 60)->setEnabled(false);
    auto *clip = new QWidget(&root);
    clip->setGeometry(0, 80, 300, 10);
    label(QStringLiteral("scrolled away"), QColor(0xF5, 0xF5, 0xF7), 6, clip); // 4 of its 20 rows show
    root.show();
    QCoreApplication::processEvents();

    QStringList shown;
    for (const ShownText &text : shownTexts(&root))
        shown.append(text.text);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("readable"), QStringLiteral("faint")}));
    const auto poor = lowContrastTexts(&root, root.grab().toImage(), kMinimumContrast);
    ASSERT_EQ(poor.size(), 1) << describe(poor).toStdString();
    EXPECT_EQ(poor.front().shown.text, QStringLiteral("faint"));
    EXPECT_LT(poor.front().measured.ratio, 1.2);
    EXPECT_TRUE(describe(poor).contains(QStringLiteral("QLabel \"faint\" \"faint\"")));
}

TEST(TextContrast, MeasuresTheLettersOfAButtonNotTheCornersAroundItsFace)
{
    // A light rounded face on a dark ground: the corners outside the face stand out against it
    // far more than its pale title does.
    QImage picture(190, 36, QImage::Format_RGB32);
    picture.fill(QColor(0x1D, 0x1D, 0x1D));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEA, 0xF3, 0xFE));
    painter.drawRoundedRect(QRectF(0, 0, 190, 36), 8, 8);
    QFont font = QApplication::font();
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(0xA0, 0xB4, 0xC8));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Quit"));
    painter.end();
    QWidget button;
    const QList<PoorContrast> poor = poorContrasts(picture, {ShownText{&button, QStringLiteral("Quit"), picture.rect()}}, kMinimumContrast);
    ASSERT_EQ(poor.size(), 1);
    EXPECT_EQ(poor.front().measured.background, QColor(0xEA, 0xF3, 0xFE));
    EXPECT_LT(poor.front().measured.ratio, 2.5);
}

// ---------------------------------------------------------------------------------------------
// The program's windows.

/// Finds an update for every application of the tree, from the App Store for every other one.
class EveryApplicationHasAnUpdate final : public AppUpdateReaderBuilder
{
public:
    Response readUpdate(const platform::BundlePtr &bundle) override
    {
        const bool store = bundle->bundleIdentifier().size() % 2 == 0;
        return Found{ApplicationUpdate::make({.path = bundle->bundlePath(), .bundleID = bundle->bundleIdentifier(),
                                              .type = store ? UpdaterItemType::appStore : UpdaterItemType::sparkle,
                                              .currentVersion = QStringLiteral("1.0"), .currentBuild = QStringLiteral("1.0"),
                                              .updateVersion = QStringLiteral("2.0"), .updateBuild = QStringLiteral("2.0"),
                                              .updateSize = 12'000'000, .description = QStringLiteral("Faster and fixed."),
                                              .trackId = store ? quint64(77) : quint64(0), .canBeUpdated = !store})};
    }
};

/// Closes every shown window but `kept`, and lets them go.
void closeAllBut(const QWidget *kept)
{
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != kept && other->isVisible())
            other->close();
    drainEvents();
}

/// Remains of a removed application in `home`'s library, new for every `round`, as the monitor
/// or the helper hands them to the program.
QList<PathForRemovePtr> remainsToOffer(const QString &home, int round)
{
    const QString id = QStringLiteral("com.example.gone%1").arg(round);
    const QString support = home + QStringLiteral("/Library/Application Support/Gone ") + QString::number(round);
    const QString caches = home + QStringLiteral("/Library/Caches/") + id;
    const QString preferences = home + QStringLiteral("/Library/Preferences/") + id + QStringLiteral(".plist");
    writeFile(support + QStringLiteral("/state.db"), QByteArray(40000, 's'));
    writeFile(caches + QStringLiteral("/cache.bin"), QByteArray(120000, 'c'));
    writeFile(preferences, "<plist/>");
    return {PathForRemove::make(support, 3, id), PathForRemove::make(caches, 8, id), PathForRemove::make(preferences, 10, id)};
}

/// An application just moved to `home`'s Trash, with remains in the library.
platform::BundlePtr trashedApplication(const QString &home, const QString &suffix)
{
    const QString id = QStringLiteral("com.example.trashed-") + suffix;
    const QString path = home + QStringLiteral("/.Trash/Trashed Editor ") + suffix + QStringLiteral(".app");
    writeFile(path + QStringLiteral("/Contents/Info.plist"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>%1</string><key>CFBundleName</key><string>Trashed Editor</string>"
                             "<key>CFBundleExecutable</key><string>editor</string><key>CFBundlePackageType</key><string>APPL</string>"
                             "</dict></plist>\n")
                  .arg(id)
                  .toUtf8());
    writeFile(path + QStringLiteral("/Contents/MacOS/editor"), "#!/bin/sh\n");
    writeFile(home + QStringLiteral("/Library/Caches/") + id + QStringLiteral("/cache.bin"), QByteArray(80000, 'c'));
    writeFile(home + QStringLiteral("/Library/Preferences/") + id + QStringLiteral(".plist"), "<plist/>");
    return platform::Bundle::atPath(path);
}

/// The list of the updates screen shown in `window`, or null.
TableView *updatesOutline(const main_window::WindowController *window)
{
    const auto column = std::dynamic_pointer_cast<UpdaterAppListViewController>(window->getApplicationsVC()->currentCenterColumn());
    return column ? column->outlineView() : nullptr;
}

class AppearanceContrast : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        QString error;
        s_tree = startOnDemoTree(s_dir->filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("demo"), 10, 300, 2}, &error);
        ASSERT_FALSE(s_tree.root.isEmpty()) << error.toStdString();
        wireMainWindowOffline(QStringLiteral(PURGO_MACOS_DIR));
        UpdatesWiringOptions updates;
        updates.adjustEnvironment = [](UpdatesManager::Environment &environment) {
            useOfflineUpdates(environment, std::make_shared<EveryApplicationHasAnUpdate>());
        };
        wireUpdates(updates);
        wireUpdateJob();
        wireUpdatesScreen();
        wireDefaultApplications();
        wirePreferences();
        // The looks the promotion's wiring gives the privacy window, the support dialog and the
        // panes' header, without the rest of it (uploads, news, the tools window).
        PGInitialAlertsManager::setPrivacyPolicyFactory([] { return PrivacyPolicyFactory::makeConfigurator(); });
        TQSupportDialogFactory::setBackgroundViewMaker([]() -> QWidget * { return new TQSupportDialogMainView; });
        ViewControllerFactory::registerClass<DefaultHeaderControllerWithContactUsAndNews>();
    }
    static void TearDownTestSuite()
    {
        s_window.reset();
        drainEvents();
        delete s_dir;
        s_dir = nullptr;
    }

    /// Grabs every shown window (but `skipped`, the main window behind a sheet or alert) as
    /// artefacts/appearance/<step>-<window>-<appearance>.png and adds its poorly contrasted
    /// texts to `m_poor`.
    void checkWindows(const QString &step, const QWidget *skipped = nullptr)
    {
        drainEvents();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window == skipped || !window->isVisible() || window->width() < 40 || window->height() < 30
                || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
                continue;
            const QString name = QStringLiteral("%1-%2-%3")
                                     .arg(step, window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                                               : window->objectName(),
                                          m_appearance);
            const QImage picture = window->grab().toImage();
            const QString file = binaryDir() + QStringLiteral("/artefacts/appearance/") + name + QStringLiteral(".png");
            QDir().mkpath(QFileInfo(file).absolutePath());
            EXPECT_TRUE(picture.save(file));
            const QList<PoorContrast> poor = lowContrastTexts(window, picture, kMinimumContrast, programTextOf, isExemptFromContrast);
            if (!poor.isEmpty())
                m_poor.append(name + QStringLiteral(":\n") + describe(poor));
            if (const QStringList cut = textsCutAtTheBottom(window); !cut.isEmpty())
                m_cut.append(name + QStringLiteral(": ") + cut.join(QStringLiteral(", ")));
        }
    }

    void setAppearance(AppAppearanceType type, const QString &name)
    {
        AppAppearanceManager::shared().setAppearanceType(type);
        m_appearance = name;
        drainEvents();
    }

    /// The main window, made once for the tests and shown on its applications screen when the
    /// scan is over, alone.
    static main_window::WindowController &mainWindow()
    {
        if (!s_window) {
            s_window = createMainWindow();
            s_window->window()->resize(1152, 712);
            s_window->showWindow();
        }
        const auto manager = AppsListManager::sharedManager();
        EXPECT_TRUE(spinUntil([&] { return manager->getList()->countOfApps() > 0 && !manager->isScanning(); }, kScanPatienceMs))
            << "the scan did not finish";
        closeAllBut(s_window->window());
        s_window->showApplications();
        return *s_window;
    }

    static inline std::unique_ptr<main_window::WindowController> s_window;
    static inline QTemporaryDir *s_dir = nullptr;
    static inline demo::DemoTree s_tree;
    QString m_appearance;
    QStringList m_poor;
    QStringList m_cut;
};

/// The shown Settings window, if any.
QWidget *settingsWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->inherits("purgo::TQPreferencesWindow"))
            return window;
    return nullptr;
}

/// Makes `window` the active window, as a click on it would.
void activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    spinUntil([window] { return window->isActiveWindow(); }, 2000);
    drainEvents();
}

TEST_F(AppearanceContrast, EveryWindowReadsInLightAndInDark)
{
    setAppearance(AppAppearanceType::light, QStringLiteral("light"));
    main_window::WindowController *const window = &mainWindow();
    const auto manager = AppsListManager::sharedManager();
    ASSERT_TRUE(spinUntil([&] { return allSizesKnown(manager->getList()); }, kScanPatienceMs)) << "the sizes were not known";
    // The question of a removal request, made while the program is light.
    const auto question = CloseAlertForRemoveFromNotificationWC::create();

    const std::pair<AppAppearanceType, QString> appearances[] = {{AppAppearanceType::light, QStringLiteral("light")},
                                                                  {AppAppearanceType::dark, QStringLiteral("dark")}};
    // The screens, an alert, the question sheet and Settings: in light, then after the switch.
    for (const auto &[type, name] : appearances) {
        SCOPED_TRACE(name.toStdString());
        setAppearance(type, name);
        const QStringList screens{QStringLiteral("applications"), QStringLiteral("remains"), QStringLiteral("extensions"),
                                  QStringLiteral("startup"), QStringLiteral("updates")};
        for (int screen = 0; screen < screens.size(); ++screen) {
            window->showScreen(screen);
            spinUntil([] { return false; }, 600); // the screen's transition
            checkWindows(screens.at(screen));
        }
        window->showApplications();
        spinUntil([] { return false; }, 300);
        // An application the user chose: its row (its size in red) and the right pane.
        AppsListVC &list = *window->getApplicationsVC()->appsListVC();
        for (const AppsContainerPtr &item : list.contentPresenter().appsAfterFilter()) {
            if (!item->isLeftover() && !item->isTheAppItself()) {
                list.updateContentWithSelectItem(item);
                break;
            }
        }
        spinUntil([] { return false; }, 1500);
        checkWindows(QStringLiteral("applications-chosen"));

        // An alert made now, in the program's colours.
        const SystemAlertPtr alert = ColoredAlert::ColoredAlertWithMessageText(
            QStringLiteral("Recovery completed"), QStringLiteral("Rescan"), QStringLiteral("Cancel"),
            QStringLiteral("Some of the files could not be restored."));
        alert->show();
        checkWindows(QStringLiteral("alert"), window->window());
        alert->done(0);

        // The question made before the switch, shown as a sheet of the main window.
        question->showForWindow(window->window(), [](ModalResponse) {});
        checkWindows(QStringLiteral("question"), window->window());
        question->onPressedNo();

        // Settings, on its Advanced tab where the choice is made: behind the main window, then
        // in front.
        TQPreferencesPresenter::shared().showPreferences(qint64(PreferencesMainViewTab::advanced));
        spinUntil([] { return false; }, 600);
        QWidget *settings = settingsWindow();
        ASSERT_NE(settings, nullptr);
        activate(window->window());
        ASSERT_FALSE(settings->isActiveWindow());
        checkWindows(QStringLiteral("settings-behind"), window->window());
        activate(settings);
        ASSERT_TRUE(settings->isActiveWindow());
        checkWindows(QStringLiteral("settings"), window->window());
        // Every other tab in front too: each has panes and texts of its own (Disk Access its
        // pictured pane under the one text that says whether every file is seen).
        for (const PreferencesMainViewTab tab : allPreferencesMainViewTabs()) {
            if (tab == PreferencesMainViewTab::advanced)
                continue;
            TQPreferencesPresenter::shared().showPreferences(qint64(tab));
            spinUntil([] { return false; }, 400);
            checkWindows(QStringLiteral("settings-tab%1").arg(int(tab)), window->window());
        }
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != window->window() && other->isVisible())
                other->close();
        drainEvents();
    }

    // The removal history over the main window and Settings beside it, in dark, then after a
    // switch back to light and again after a switch to dark, with Settings in front.
    HRRestorationManager::shared().present(window->window(), nullptr);
    TQPreferencesPresenter::shared().showPreferences(qint64(PreferencesMainViewTab::advanced));
    spinUntil([] { return false; }, 600);
    ASSERT_NE(settingsWindow(), nullptr);
    activate(settingsWindow());
    checkWindows(QStringLiteral("history"), window->window());
    for (const auto &[type, name] : {appearances[0], appearances[1]}) {
        SCOPED_TRACE(name.toStdString());
        setAppearance(type, name);
        checkWindows(QStringLiteral("switched"), window->window());
    }
    setAppearance(AppAppearanceType::automatic, QStringLiteral("auto"));
    EXPECT_TRUE(m_poor.isEmpty()) << "texts under " << kMinimumContrast << ":1 against their ground:\n"
                                  << m_poor.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(m_cut.isEmpty()) << "texts cut at the bottom:\n" << m_cut.join(QStringLiteral("\n")).toStdString();
}

TEST_F(AppearanceContrast, TheSmallWindowsReadInLightAndInDark)
{
    setAppearance(AppAppearanceType::light, QStringLiteral("light"));
    main_window::WindowController *const window = &mainWindow();
    const auto updates = UpdatesManager::shared();
    ASSERT_TRUE(updates);
    if (updates->items().empty()) {
        updates->update();
        ASSERT_TRUE(spinUntil([&] {
            const auto state = updates->scanState()->state();
            return state != UpdatesScanState::State::none && state != UpdatesScanState::State::isScanning;
        }, kScanPatienceMs));
    }
    updates->waitUntilIdle();
    drainEvents();
    ASSERT_FALSE(updates->items().empty()) << "no update was found";

    const std::pair<AppAppearanceType, QString> appearances[] = {{AppAppearanceType::light, QStringLiteral("light")},
                                                                  {AppAppearanceType::dark, QStringLiteral("dark")}};
    int removals = 0;
    for (const auto &[type, name] : appearances) {
        SCOPED_TRACE(name.toStdString());
        setAppearance(type, name);
        window->showApplications();
        spinUntil([] { return false; }, 300);

        // The privacy window of the first start.
        {
            PGInitialAlertsManager alerts;
            alerts.showPrivacyPolicyWindowWithCompletion([](bool) {});
            spinUntil([] { return false; }, 600);
            checkWindows(QStringLiteral("privacy"), window->window());
            closeAllBut(window->window());
        }

        // About, and Contact Us over the main window.
        {
            // As the main menu's About command builds and shows it.
            const auto about = AboutFactory::generateAboutWithContactUsBlock([] {});
            showWindowInTheCenterOfTheMainWindow(*about, qApp);
            spinUntil([] { return false; }, 600);
            checkWindows(QStringLiteral("about"), window->window());
            closeAllBut(window->window());
        }
        TQSupportDialogFactory::shared().showSupportDialog(window->window());
        spinUntil([] { return false; }, 600);
        checkWindows(QStringLiteral("contact"), window->window());
        closeAllBut(window->window());

        // The Open With window.
        window->showDefaultApplications();
        ASSERT_TRUE(spinUntil([&] { return window->isOpenWithVisible(); }, 5000));
        spinUntil([] { return false; }, 2600); // its scene's title, text and illustration come in
        checkWindows(QStringLiteral("openwith"), window->window());
        closeAllBut(window->window());
        drainEvents();

        // The review windows of the monitor's and of the helper's requests, and the result of
        // a removal from the monitor's.
        for (const bool fromHelper : {false, true}) {
            const QString step = fromHelper ? QStringLiteral("helper-review") : QStringLiteral("monitor-review");
            RecordingRequestWindowHost host;
            host.mainWindowOpened = true;
            std::shared_ptr<RemoveFromNotificationWC> request = RemoveFromNotificationWC::createWithisOpenedFromHelper(fromHelper, host);
            host.onForget = [&request] { request.reset(); };
            request->showRemoveWindowWithPaths(remainsToOffer(s_tree.home, ++removals), fromHelper);
            SelectedFilesVC *panel = request->removeDialogVC();
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::ready; }, 60000)) << "state " << int(panel->state());
            spinUntil([] { return false; }, 600);
            checkWindows(step, window->window());
            if (!fromHelper) {
                ASSERT_TRUE(panel->isMainButtonEnabled());
                QTest::mouseClick(panel->mainButtonView(), Qt::LeftButton, {}, panel->mainButtonView()->rect().center());
                ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::succeeded; }, 120000))
                    << "state " << int(panel->state());
                spinUntil([] { return false; }, 1500); // the success screen plays
                checkWindows(QStringLiteral("removal-result"), window->window());
            }
            if (request)
                request->requestWindow()->close();
            closeAllBut(window->window());
        }

        // The monitor's offer for an application moved to the Trash, drawn from the monitor's
        // bundle as that program draws it.
        {
            platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_MONITOR_BUNDLE));
            monitor::RichNotificationEnvironment environment;
            environment.showCheck = [](const QString &, std::function<void()> ok) { ok(); };
            environment.handOver = [](const QList<PathForRemovePtr> &) {};
            environment.openURL = [](const QUrl &) {};
            environment.prepareAppearance = [] {};
            environment.screenFrame = [] { return QRect(0, 0, 1440, 900); };
            environment.hideApplication = [] {};
            monitor::RichNotificationWC offer(environment);
            offer.showNotificationForApp(trashedApplication(s_tree.home, name));
            spinUntil([] { return false; }, 1500); // its search, sizes and fade-in
            checkWindows(QStringLiteral("monitor-offer"), window->window());
            offer.hideNotification();
            platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        }

        // The updates screen with its rows, one of them shown in the right pane.
        window->showUpdaterTab();
        spinUntil([] { return false; }, 600);
        checkWindows(QStringLiteral("updates-rows"));
        if (TableView *outline = updatesOutline(window)) {
            outline->selectRow(1); // the first application, under its section's title
            spinUntil([] { return false; }, 600);
            checkWindows(QStringLiteral("updates-selected"));
        }
    }
    setAppearance(AppAppearanceType::automatic, QStringLiteral("auto"));
    EXPECT_TRUE(m_poor.isEmpty()) << "texts under " << kMinimumContrast << ":1 against their ground:\n"
                                  << m_poor.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(m_cut.isEmpty()) << "texts cut at the bottom:\n" << m_cut.join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace purgo::test
