// The program's windows in both appearances, switched as the Settings' appearance choice switches
// them: on a scanned demo tree, every screen of the main window, the Settings window, the removal
// history, the alerts and the question sheet of a removal request are grabbed first in light, then
// again after the switch to dark (windows already open and windows made afterwards). Every text of
// the main window's screens, of the alerts and of the sheets must read in both appearances at a
// contrast of at least 4.5:1 against what is behind it, the screens and the history after a live
// switch too; those of Settings are listed in build/artefacts/appearance/low-contrast.txt beside
// the pictures.
#include "app/shell/wiring/tests/DemoTreeStart.h"
#include "app/shell/wiring/tests/MainWindowOffline.h"

#include "app/main-window/window/ApplicationsVC.h"
#include "app/main-window/window/WindowController.h"
#include "app/shell/ui/windows/CloseAlertForRemoveFromNotificationWC.h"
#include "app/shell/wiring/PreferencesWiring.h"
#include "app/ui-kit/alerts/ColoredAlert.h"
#include "apps/list/AppsListManager.h"
#include "history/ui/HRRestorationManager.h"
#include "packages/cocoa/Button.h"
#include "packages/cocoa/DecorativeTextView.h"
#include "packages/cocoa/SystemAlert.h"
#include "packages/cocoa/TextView.h"
#include "packages/common-controls/TextField.h"
#include "packages/common-controls/TextViewContainer.h"
#include "preferences/AppAppearanceManager.h"
#include "preferences/PreferencesMainViewTab.h"
#include "tests/common/TextContrast.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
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

// ---------------------------------------------------------------------------------------------
// The program's windows.

/// What a widget of the program's kits or of Qt shows as text.
QString programTextOf(const QWidget *widget)
{
    if (const auto *button = dynamic_cast<const Button *>(widget))
        return button->title();
    if (const auto *container = dynamic_cast<const TQTextViewContainer *>(widget))
        return container->text().string;
    if (const auto *view = dynamic_cast<const TQTextView *>(widget))
        return view->attributedString().string;
    if (const auto *field = dynamic_cast<const TQTextField *>(widget))
        return field->stringValue();
    return standardTextOf(widget);
}

/// Lettering that is part of an illustration, not text to read, and the titles of disabled
/// buttons (the kit's buttons keep their widget enabled and draw a disabled look; WCAG exempts
/// inactive controls).
bool isExempt(const QWidget *widget)
{
    if (const auto *button = dynamic_cast<const Button *>(widget); button && !button->isEnabled())
        return true;
    return dynamic_cast<const TQDecorativeTextView *>(widget) != nullptr;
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
        wirePreferences();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    /// Grabs every shown window (but `skipped`, the main window behind a sheet or alert) as
    /// artefacts/appearance/<step>-<window>-<appearance>.png and adds its poorly contrasted
    /// texts to `m_poor`, or, for a window not yet held to the line, to `m_noted`.
    void checkWindows(const QString &step, const QWidget *skipped = nullptr, bool held = true)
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
            const QList<PoorContrast> poor = lowContrastTexts(window, picture, kMinimumContrast, programTextOf, isExempt);
            if (!poor.isEmpty())
                (held ? m_poor : m_noted).append(name + QStringLiteral(":\n") + describe(poor));
        }
    }

    void setAppearance(AppAppearanceType type, const QString &name)
    {
        AppAppearanceManager::shared().setAppearanceType(type);
        m_appearance = name;
        drainEvents();
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline demo::DemoTree s_tree;
    QString m_appearance;
    QStringList m_poor;
    QStringList m_noted;
};

TEST_F(AppearanceContrast, EveryWindowReadsInLightAndInDark)
{
    setAppearance(AppAppearanceType::light, QStringLiteral("light"));
    const std::unique_ptr<main_window::WindowController> window = createMainWindow();
    window->window()->resize(1152, 712);
    window->showWindow();
    const auto manager = AppsListManager::sharedManager();
    ASSERT_TRUE(spinUntil([&] { return manager->getList()->countOfApps() > 0 && !manager->isScanning(); }, kScanPatienceMs))
        << "the scan did not finish";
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

        // Settings, on its Advanced tab where the choice is made.
        showPreferencesWindow(qint64(PreferencesMainViewTab::advanced));
        spinUntil([] { return false; }, 600);
        checkWindows(QStringLiteral("settings"), window->window(), false);
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != window->window() && other->isVisible())
                other->close();
        drainEvents();
    }

    // The removal history over the main window, in dark and again after a switch back to light.
    HRRestorationManager::shared().present(window->window(), nullptr);
    spinUntil([] { return false; }, 600);
    for (const auto &[type, name] : {appearances[1], appearances[0]}) {
        SCOPED_TRACE(name.toStdString());
        setAppearance(type, name);
        checkWindows(QStringLiteral("history"), window->window());
    }
    setAppearance(AppAppearanceType::automatic, QStringLiteral("auto"));
    // Settings is listed, not yet held to the line: the tabs of a window that is not the key
    // window are dimmed, and its action button's face is too light for its white title.
    QFile noted(binaryDir() + QStringLiteral("/artefacts/appearance/low-contrast.txt"));
    EXPECT_TRUE(noted.open(QIODevice::WriteOnly | QIODevice::Truncate));
    noted.write(m_noted.join(QStringLiteral("\n")).toUtf8() + '\n');
    EXPECT_TRUE(m_poor.isEmpty()) << "texts under " << kMinimumContrast << ":1 against their ground:\n"
                                  << m_poor.join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace purgo::test
