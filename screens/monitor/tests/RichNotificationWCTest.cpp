#include "toolkit/cocoa/StyledText.h"
#include "screens/monitor/RichNotificationWC.h"

#include "engine/shell-core/WatcherMessage.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "foundation/base/SmallUtilities.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/base/TextAttributes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace purgo::monitor {
namespace {

/// A root with a home whose Trash holds the bundles; the window's outside world is recorded:
/// every search answers at once, sizes are measured when the test says so, and the hand-over,
/// help and hiding are written down. Time runs on a manual clock.
class RichNotificationWCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/tester"));
        m_trash = m_home + QStringLiteral("/.Trash");
        ASSERT_TRUE(QDir().mkpath(m_trash));
        platform::SystemRoot::set(m_dir.path(), m_home);
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_MONITOR_BUNDLE)); // the button images
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);

        RichNotificationEnvironment env;
        env.showCheck = [this](const QString &id, std::function<void()> ok) {
            if (!m_otherCopies.contains(id))
                ok();
        };
        env.knowledgeBaseSearch = [](const platform::BundlePtr &) { return nullptr; };
        env.searchQueue = m_search;
        env.sizeStarter = [this](const std::shared_ptr<SimpleSizeCalculationTask> &task) { m_tasks.push_back(task); };
        env.handOver = [this](const QList<PathForRemovePtr> &paths) {
            for (const PathForRemovePtr &p : paths)
                m_handedOver.append(p->path());
            ++m_handOvers;
        };
        env.openURL = [this](const QUrl &url) { m_opened.append(url); };
        env.prepareAppearance = [] {};
        env.screenFrame = [] { return QRect(0, 0, 1440, 900); };
        env.ownIcon = [] {
            QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
            icon.fill(QColor(0x2f, 0x6f, 0xd8));
            return icon;
        };
        env.hideApplication = [this] { ++m_hides; };
        m_wc = std::make_unique<RichNotificationWC>(env);
    }
    void TearDown() override
    {
        m_wc.reset();
        m_search.sync([] {});
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::SystemRoot::reset();
        platform::Bundle::setMainBundlePath({});
    }

    /// A bundle in the Trash; `executable` empty leaves "CFBundleExecutable" out; `more` adds to
    /// its Info.
    platform::BundlePtr trashed(const QString &name, const QString &identifier, const QString &executable = {},
                                const QVariantMap &more = {}) const
    {
        const QString path = m_trash + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier}};
        info.insert(more);
        if (!executable.isEmpty())
            info.insert(QStringLiteral("CFBundleExecutable"), executable);
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        return platform::Bundle::atPath(path);
    }
    /// Lets the searches come back to the main thread.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            m_search.sync([] {});
        }
        QCoreApplication::processEvents();
    }
    void show(const platform::BundlePtr &bundle)
    {
        m_wc->showNotificationForApp(bundle);
        settle();
    }
    /// Every waiting measurement of a path below `folder` answers `size`.
    void measure(const QString &folder, quint64 size)
    {
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if ((*it)->itemPath.startsWith(folder)) {
                (*it)->setItemSize(size);
                (*it)->listener->onSimpleSizeCalculationTaskComplete(*it);
                it = m_tasks.erase(it);
            } else {
                ++it;
            }
        }
    }
    void advance(qint64 ms)
    {
        m_clock->advance(ms);
        QCoreApplication::processEvents();
    }
    QString title() const { return m_wc->titleLabel()->attributedStringValue().string; }
    QString description() const { return m_wc->subtitleLabel()->attributedStringValue().string; }
    /// The window as drawn, saved under build/artefacts.
    QImage grab(const QString &name) const
    {
        const QImage image = m_wc->window()->grab().toImage();
        const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QStringLiteral("/monitor-") + name + QStringLiteral(".png")));
        return image;
    }

    QTemporaryDir m_dir;
    QString m_home, m_trash;
    std::shared_ptr<platform::ManualClock> m_clock;
    platform::SerialQueue m_search{QStringLiteral("test.search")};
    std::vector<std::shared_ptr<SimpleSizeCalculationTask>> m_tasks;
    QSet<QString> m_otherCopies;
    QStringList m_handedOver;
    int m_handOvers = 0;
    QList<QUrl> m_opened;
    int m_hides = 0;
    std::unique_ptr<RichNotificationWC> m_wc;
};

TEST_F(RichNotificationWCTest, OneApplicationShowsItsNameAndTheSizeAsItIsMeasured)
{
    const QString leftovers = m_home + QStringLiteral("/Library/Application Support/Trash Cleaner");
    ASSERT_TRUE(QDir().mkpath(leftovers));
    show(trashed(QStringLiteral("Trash Cleaner.app"), QStringLiteral("com.example.cleaner"), QStringLiteral("Trash Cleaner")));

    ASSERT_TRUE(m_wc->window());
    EXPECT_TRUE(m_wc->window()->isVisible());
    EXPECT_TRUE(m_wc->window()->isFloating());
    EXPECT_FALSE(m_wc->window()->windowTitle().isEmpty()) << "named by its heading";
    EXPECT_EQ(m_wc->window()->windowTitle(), m_wc->titleLabel()->stringValue());
    // 401 points wide; as high as the constants ask (139) unless the texts need more.
    EXPECT_EQ(m_wc->window()->width(), 401);
    EXPECT_GE(m_wc->window()->height(), RichNotificationWC::ShownSize.height());
    EXPECT_EQ(m_wc->window()->pos(), QPoint(1440 - 401 - 20, 40)); // the top-right corner
    EXPECT_EQ(m_wc->constraints(), RichNotificationWC::constraintsFor(false));
    EXPECT_EQ(m_wc->appList()->appsCount(), 0);
    // Title and description name the Trash as it is, inside the name too.
    EXPECT_EQ(title(), QStringLiteral("Would you like to uninstall Trash Cleaner completely?"));
    const QString zero = StringFileSize::convertToStringFromFileSize(0);
    EXPECT_EQ(description(), QStringLiteral("Trash Cleaner application was moved to Trash.\n%1 of broken service files left behind.").arg(zero));
    EXPECT_EQ(m_wc->closeButton()->title(), QStringLiteral("Ignore"));
    EXPECT_EQ(m_wc->completeUninstallButton()->title(), QStringLiteral("Uninstall"));
    EXPECT_EQ(m_wc->helpButton()->toolTip(), QStringLiteral("Read about Remaining Files Section"));
    // The name is emphasised in the link colour.
    const qsizetype at = title().indexOf(QStringLiteral("Cleaner"));
    EXPECT_EQ(attributeAt(m_wc->titleLabel()->attributedStringValue(), at, TextAttribute::foregroundColor).value<QColor>(),
              color(FigmaColor::link_state).resolved());
    advance(RichNotificationWC::FadeDurationMs);
    EXPECT_DOUBLE_EQ(m_wc->window()->windowOpacity(), 1.0);
    grab(QStringLiteral("one-app-before-sizes"));

    measure(m_trash, 2'400'000);
    measure(leftovers, 600'000);
    // What Uninstall hands over, the application's copy in the Trash included: the figure its
    // review gives for the same files.
    EXPECT_TRUE(description().contains(StringFileSize::convertToStringFromFileSize(3'000'000))) << description().toStdString();
    EXPECT_EQ(m_wc->removeInfos().size(), 1);
    quint64 handedOver = 0;
    for (const auto &info : m_wc->removeInfos())
        handedOver += info->getTotalSize();
    EXPECT_EQ(handedOver, 3'000'000U);
    grab(QStringLiteral("one-app-sized"));
}

TEST_F(RichNotificationWCTest, EveryLineShowsWholeAtAnyLengthOfItsTexts)
{
    struct Row
    {
        const char *what;
        QStringList names;
    };
    const std::vector<Row> rows = {
        {"a short name", {QStringLiteral("Notes")}},
        {"a long name of many words", {QStringLiteral("Extremely Long Application Name With Many Words In It That Goes On And On")}},
        {"a long name without a place to break", {QStringLiteral("AnApplicationWhoseNameHasNoPlaceToBreakAtAllAndIsLongerThanAnyLine")}},
        {"several applications", {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}},
    };
    int picture = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < row.names.size(); ++i)
            show(trashed(row.names[i] + QStringLiteral(".app"), QStringLiteral("com.example.long%1.%2").arg(picture).arg(i), row.names[i]));
        measure(m_trash, 987'654'321'098);
        settle();
        ASSERT_TRUE(m_wc->window() && m_wc->window()->isVisible());
        const QRect inside = m_wc->window()->rect();
        int bottom = 0;
        for (TQTextField *label : {m_wc->titleLabel(), m_wc->subtitleLabel()}) {
            const QRect box = label->geometry();
            EXPECT_TRUE(inside.contains(box));
            // The text in its fonts, wrapped at the label's width: every line (ascent and
            // descent) fits, and no line runs past the label's edge.
            StyledTextLayout wrapped(label->attributedStringValue());
            wrapped.layout(box.width());
            EXPECT_LE(wrapped.size().width(), box.width() + 0.01);
            EXPECT_LE(wrapped.size().height(), box.height() + 0.01)
                << wrapped.lineCount() << " lines of " << label->attributedStringValue().string.toStdString();
            EXPECT_GE(box.top(), bottom) << "a label overlaps the one above it";
            bottom = box.bottom() + 1;
        }
        for (QWidget *button : {static_cast<QWidget *>(m_wc->closeButton()), static_cast<QWidget *>(m_wc->completeUninstallButton())}) {
            EXPECT_TRUE(inside.contains(button->geometry()));
            EXPECT_GE(button->geometry().top(), bottom) << "a button covers the description";
        }
        // Still in the top-right corner, whatever its height.
        EXPECT_EQ(m_wc->window()->pos(), QPoint(1440 - m_wc->window()->width() - 20, 40));
        advance(RichNotificationWC::FadeDurationMs);
        grab(QStringLiteral("long-texts-%1").arg(picture++));
        m_wc->onNotificationClose();
        settle();
    }
}

TEST_F(RichNotificationWCTest, SeveralApplicationsAreListedAndCopiesShareARow)
{
    const QString editorCaches = m_home + QStringLiteral("/Library/Caches/com.example.editor");
    ASSERT_TRUE(QDir().mkpath(editorCaches));
    show(trashed(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"), QStringLiteral("Editor")));
    show(trashed(QStringLiteral("sketch book.app"), QStringLiteral("com.example.sketch")));
    show(trashed(QStringLiteral("Games/Chess.app"), QStringLiteral("com.example.chess"), QStringLiteral("chess")));
    show(trashed(QStringLiteral("Editor 2.app"), QStringLiteral("com.example.editor"), QStringLiteral("Editor")));
    // The same bundle reported again is counted once.
    show(platform::Bundle::atPath(m_trash + QStringLiteral("/Editor.app")));
    measure(m_trash + QStringLiteral("/Editor"), 1'000'000);
    measure(m_trash + QStringLiteral("/sketch"), 20'000'000);
    measure(editorCaches, 300'000);

    EXPECT_EQ(m_wc->otherAppCount(), 3);
    EXPECT_EQ(title(), QStringLiteral("Would you like to uninstall 4 applications completely?"));
    EXPECT_TRUE(description().startsWith(QStringLiteral("4 applications were moved to Trash.")));
    EXPECT_EQ(m_wc->constraints(), RichNotificationWC::constraintsFor(true));
    EXPECT_EQ(m_wc->window()->width(), 415);
    EXPECT_GE(m_wc->window()->height(), 100 + 1 + 107 + 12 + 28 + 7);
    EXPECT_EQ(m_wc->window()->pos(), QPoint(1440 - 415 - 20, 40));
    EXPECT_TRUE(m_wc->topSeparator()->isVisible());

    RemovedAppList *list = m_wc->appList();
    ASSERT_EQ(list->appsCount(), 3); // two copies of the editor share one row
    EXPECT_EQ(m_wc->removeInfos().value(QStringLiteral("com.example.editor"))->getTotalSize(), 2'300'000U);
    EXPECT_EQ(m_wc->removeInfos().value(QStringLiteral("com.example.editor"))->getRemainsSize(), 300'000U);
    QStringList names, sizes;
    QList<bool> lastRows;
    for (int row = 0; row < 3; ++row) {
        auto *cell = qobject_cast<RemovedAppCellView *>(list->tableView()->viewAtColumn(0, row, true));
        auto *rowView = qobject_cast<RemovedAppRowView *>(list->tableView()->rowViewAtRow(row, true));
        ASSERT_TRUE(cell && rowView);
        names << cell->appNameLabel()->stringValue();
        sizes << cell->sizeLabel()->stringValue();
        lastRows << rowView->isLastRow();
    }
    // Each as its bundle writes it: the file names here, without ".app", the case kept.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Editor"), QStringLiteral("sketch book"), QStringLiteral("Chess")}));
    EXPECT_EQ(sizes[0], StringFileSize::convertToStringFromFileSize(300'000)); // what the editor left behind
    EXPECT_EQ(sizes[1], QString()); // the sketch book left nothing behind
    EXPECT_EQ(sizes[2], QString()); // nothing measured yet: no size, not a zero size
    EXPECT_EQ(lastRows, (QList<bool>{false, false, true}));
    advance(RichNotificationWC::FadeDurationMs);
    const QImage picture = grab(QStringLiteral("three-apps-list"));
    // The separators under rows one and two, none under row three.
    const QColor stroke = color(FigmaColor::stroke_1).resolved();
    const int listTop = m_wc->appList()->mapTo(m_wc->window(), QPoint(0, 0)).y();
    for (int row = 0; row < 3; ++row) {
        const QColor under = picture.pixelColor(200, listTop + int(RemovedAppList::RowHeight) * (row + 1) - 1);
        EXPECT_EQ(under == stroke, row < 2) << "row " << row;
    }
    // The list scrolls (three rows of 41 points in 107), and its scroller leaves the window's
    // rim showing at the right edge, as above the list.
    const int right = picture.width() - 1;
    EXPECT_EQ(picture.pixelColor(right, listTop + 50), picture.pixelColor(right, 60));

    // The uninstall button hands over every bundle and the notice goes.
    m_wc->completeUninstallButton()->performClick();
    EXPECT_EQ(m_handOvers, 1);
    EXPECT_TRUE(m_handedOver.contains(m_trash + QStringLiteral("/Editor.app")));
    EXPECT_TRUE(m_handedOver.contains(m_trash + QStringLiteral("/Editor 2.app")));
    EXPECT_TRUE(m_handedOver.contains(m_trash + QStringLiteral("/Games/Chess.app")));
    EXPECT_FALSE(m_wc->isActive());
    EXPECT_FALSE(m_wc->window()->isVisible());
    EXPECT_EQ(m_hides, 1);
}

TEST_F(RichNotificationWCTest, TheNoticeFadesOutUnlessHelpWasPressed)
{
    show(trashed(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"), QStringLiteral("Editor")));
    advance(10'000);
    // A second application 10 s later shows the window again from alpha 0 ...
    show(trashed(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("Notes")));
    EXPECT_DOUBLE_EQ(m_wc->window()->windowOpacity(), 0.0);
    advance(RichNotificationWC::FadeDurationMs);
    EXPECT_DOUBLE_EQ(m_wc->window()->windowOpacity(), 1.0);
    // ... but the first showing's fade-out still comes 15 s after it, and hides both.
    advance(4'000);
    advance(RichNotificationWC::FadeDurationMs / 2);
    EXPECT_LT(m_wc->window()->windowOpacity(), 1.0);
    EXPECT_TRUE(m_wc->window()->isVisible());
    advance(RichNotificationWC::FadeDurationMs / 2);
    EXPECT_FALSE(m_wc->window()->isVisible());
    EXPECT_FALSE(m_wc->isActive());
    EXPECT_FALSE(m_wc->window()->isFloating()); // normal level after hiding

    // After Help the window stays and floats until closed.
    show(trashed(QStringLiteral("Mail.app"), QStringLiteral("com.example.mail"), QStringLiteral("Mail")));
    EXPECT_FALSE(m_wc->window()->isFloating()); // shown again: normal level until Help
    m_wc->helpButton()->performClick();
    EXPECT_TRUE(m_wc->helpWasPressed());
    EXPECT_TRUE(m_wc->window()->isFloating());
    // The help page opens when the product links name one.
    EXPECT_EQ(m_opened.size(), Consts::GetInstance().getCustomNotificationHelpURL() ? 1 : 0);
    advance(60'000);
    EXPECT_TRUE(m_wc->window()->isVisible());
    advance(RichNotificationWC::FadeDurationMs);
    grab(QStringLiteral("after-help"));
    // A later application clears the help flag, and its time-out fades the window again.
    show(trashed(QStringLiteral("Maps.app"), QStringLiteral("com.example.maps"), QStringLiteral("Maps")));
    EXPECT_FALSE(m_wc->helpWasPressed());
    advance(RichNotificationWC::FadeOutDelayMs);
    advance(RichNotificationWC::FadeDurationMs);
    EXPECT_FALSE(m_wc->window()->isVisible());

    m_wc->closeButton()->performClick(); // closing a hidden notice does no harm
    EXPECT_EQ(m_handOvers, 0);
}

TEST_F(RichNotificationWCTest, EscapeAnswersTheOfferAsIgnoreFromWhereverTheKeyboardIs)
{
    // Typed on the window itself or on one of its buttons with the keyboard on it: the offer
    // closes as its Ignore does and hands nothing over; another key leaves it open.
    struct Target
    {
        const char *name;
        std::function<QWidget *()> widget;
    };
    const std::vector<Target> targets = {
        {"the window", [this] { return static_cast<QWidget *>(m_wc->window()); }},
        {"Uninstall", [this] { return static_cast<QWidget *>(m_wc->completeUninstallButton()); }},
        {"Ignore", [this] { return static_cast<QWidget *>(m_wc->closeButton()); }},
    };
    for (const Target &target : targets) {
        SCOPED_TRACE(target.name);
        show(trashed(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("Notes")));
        ASSERT_TRUE(m_wc->window() && m_wc->window()->isVisible());
        QWidget *widget = target.widget();
        QTest::keyClick(widget, Qt::Key_A);
        EXPECT_TRUE(m_wc->window()->isVisible());
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_FALSE(m_wc->window()->isVisible());
        EXPECT_TRUE(m_wc->removeInfos().isEmpty());
    }
    EXPECT_EQ(m_handOvers, 0);
}

TEST_F(RichNotificationWCTest, NoticesThatMayNotShowOrCameTooLateShowNothing)
{
    m_wc->showNotificationForApp(nullptr);
    m_otherCopies.insert(QStringLiteral("com.example.installed"));
    show(trashed(QStringLiteral("Installed.app"), QStringLiteral("com.example.installed"), QStringLiteral("Installed")));
    EXPECT_FALSE(m_wc->window());
    EXPECT_FALSE(m_wc->isActive());

    // A search that finishes after its notice was closed is dropped.
    show(trashed(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"), QStringLiteral("Editor")));
    ASSERT_TRUE(m_wc->window());
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    m_search.async([opened] { opened.wait(); });
    m_wc->showNotificationForApp(trashed(QStringLiteral("Late.app"), QStringLiteral("com.example.late"), QStringLiteral("Late")));
    QCoreApplication::processEvents();
    m_wc->onNotificationClose();
    gate.set_value();
    settle();
    EXPECT_FALSE(m_wc->window()->isVisible());
    EXPECT_TRUE(m_wc->removeInfos().isEmpty());
    EXPECT_TRUE(title().isEmpty() || !m_wc->isActive());
}

TEST_F(RichNotificationWCTest, NamesAreNamedAsTheyAreAndWrittenAsTheyStand)
{
    // Without "CFBundleExecutable" the bundle's file name names the application; a name with
    // markup characters shows them as written.
    show(trashed(QStringLiteral("<b>Tom & Jerry.app"), QStringLiteral("com.example.tom")));
    EXPECT_EQ(m_wc->mainAppName(), QStringLiteral("<b>Tom & Jerry"));
    EXPECT_EQ(title(), QStringLiteral("Would you like to uninstall <b>Tom & Jerry completely?"));
    EXPECT_TRUE(description().startsWith(QStringLiteral("<b>Tom & Jerry application was moved to Trash.")));
}

TEST_F(RichNotificationWCTest, AnApplicationIsNamedByTheDisplayNameItsBundleGives)
{
    // The executable's lower-case form never names an application that states its name: the
    // title, the description and the list's row all say "Archive Tool".
    const QVariantMap named{{QStringLiteral("CFBundleDisplayName"), QStringLiteral("Archive Tool")},
                            {QStringLiteral("CFBundleName"), QStringLiteral("ArchiveTool")}};
    show(trashed(QStringLiteral("Archive Tool.app"), QStringLiteral("com.example.archive"), QStringLiteral("archivetool"), named));
    EXPECT_EQ(m_wc->mainAppName(), QStringLiteral("Archive Tool"));
    EXPECT_EQ(title(), QStringLiteral("Would you like to uninstall Archive Tool completely?"));
    EXPECT_TRUE(description().startsWith(QStringLiteral("Archive Tool application was moved to Trash.")));
    const auto info = m_wc->removeInfos().value(QStringLiteral("com.example.archive"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->displayName(), QStringLiteral("Archive Tool"));
    EXPECT_EQ(info->appName(), QStringLiteral("archivetool")); // the leftovers are still searched by it

    show(trashed(QStringLiteral("Color Picker.app"), QStringLiteral("com.example.picker"), QStringLiteral("colorpicker")));
    auto *cell = qobject_cast<RemovedAppCellView *>(m_wc->appList()->tableView()->viewAtColumn(0, 1, true));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->appNameLabel()->stringValue(), QStringLiteral("Color Picker"));

    // The order of the places a name is taken from, the executable's form the last.
    struct Row
    {
        QVariantMap info;
        const char *file;
        const char *shown;
    };
    const QString display = QStringLiteral("CFBundleDisplayName"), bundleName = QStringLiteral("CFBundleName"),
                  executable = QStringLiteral("CFBundleExecutable");
    const Row rows[] = {
        {{{display, QStringLiteral("PhotoShop PRO")}, {bundleName, QStringLiteral("Photoshop")}, {executable, QStringLiteral("ps")}},
         "PS.app", "PhotoShop PRO"},
        {{{display, QStringLiteral("  ")}, {bundleName, QStringLiteral("Photoshop")}, {executable, QStringLiteral("ps")}}, "PS.app",
         "Photoshop"},
        {{{display, 7}, {executable, QStringLiteral("ps")}}, "Photo Shop.app", "Photo Shop"},
        {{{executable, QStringLiteral("ps")}}, " .app", "ps"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shown);
        const QString path = m_dir.path() + QStringLiteral("/names/") + QString::fromUtf8(row.file);
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), row.info,
                                                      platform::PropertyList::Format::Xml));
        const auto bundle = platform::Bundle::atPath(path);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(SimpleRemainsInfo::shownNameOf(*bundle), QString::fromUtf8(row.shown));
        QDir(path).removeRecursively();
    }
}

TEST(RemovedAppListTest, RowsAreMadeAgainForEveryUpdate)
{
    QWidget container;
    container.resize(415, 107);
    RemovedAppList *list = RemovedAppList::addToContainerView(&container);
    container.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->geometry(), container.rect()); // tied to the container's edges
    EXPECT_EQ(list->appsCount(), 0);
    EXPECT_EQ(list->tableView()->numberOfRows(), 0);

    list->updateWithItems({RemovedAppDisplayItem(QStringLiteral("a"), {}, QStringLiteral("1 KB")),
                           RemovedAppDisplayItem(QStringLiteral("b"), {}, {})});
    auto *second = qobject_cast<RemovedAppRowView *>(list->tableView()->rowViewAtRow(1, true));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isLastRow());
    list->updateWithItems({RemovedAppDisplayItem(QStringLiteral("a"), {}, {}), RemovedAppDisplayItem(QStringLiteral("b"), {}, {}),
                           RemovedAppDisplayItem(QStringLiteral("c"), {}, {})});
    second = qobject_cast<RemovedAppRowView *>(list->tableView()->rowViewAtRow(1, true));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isLastRow()); // the flag follows the row, not the view
    EXPECT_EQ(qobject_cast<RemovedAppCellView *>(list->tableView()->viewAtColumn(0, 2, true))->appNameLabel()->stringValue(),
              QStringLiteral("c"));
    EXPECT_EQ(RemovedAppRowView::separatorRect(QRectF(0, 0, 415, 41)), QRectF(66, 40, 335, 1));
}

} // namespace
} // namespace purgo::monitor
