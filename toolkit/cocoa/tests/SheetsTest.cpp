/*
 * Tests how sheets are queued per window, shown and ended, on both paths the system version
 * selects. Before macOS 11 a sheet is attached to its parent directly; from 11 on it is either
 * hosted as a centred child window or attached to a transparent stage over the parent, with
 * overlays blocking the content beneath. The fixture's manual clock and event list make the order
 * of shown and done exact. Further tests drive the hosting controller, the search for the top
 * sheet, the transparent windows and the system alert directly.
 */
#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/VisualEffectView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Clock.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace purgo;
using namespace purgo::test;

namespace purgo::test {

// Stands for the full-screen toolbar window of the window system, by its class name.
class NSToolbarFullScreenWindow final : public QWidget
{
    Q_OBJECT

public:
    // Q_OBJECT above gives the class a name of its own in its meta-object; without it the name
    // read at run time would be QWidget. It is also why the moc file is included further down.
    NSToolbarFullScreenWindow() : QWidget(nullptr, Qt::Window) {}
};

} // namespace purgo::test

namespace {

// A presentable that records when it is begun and finishes when the test says so.
class FakeSheet final : public SimplePresentableSheet
{
public:
    // The list is held by reference and shared with the completions of recorder(), so that shown
    // and done entries of all sheets fall into one sequence. It must outlive the sheet.
    FakeSheet(QString name, QStringList &events) : m_name(std::move(name)), m_events(events) {}

    void beginSheetModal(QWidget *parent, SheetCompletion handler) override
    {
        parents.append(parent);
        m_handler = std::move(handler);
        m_events.append(m_name + QStringLiteral(" shown"));
    }
    [[nodiscard]] QWidget *presentedWindow() const override { return nullptr; }

    void finish(ModalResponse response)
    {
        // The handler is taken out before it is called: calling it can start the next sheet, and a
        // second finish() without a new beginSheetModal fails the check below instead of answering
        // twice.
        SheetCompletion handler = std::exchange(m_handler, {});
        ASSERT_TRUE(bool(handler)) << m_name.toStdString() << " was not shown";
        handler(response);
    }

    // Weak pointers, because the stage a sheet was attached to may be deleted while the test still
    // asks about it.
    QList<QPointer<QWidget>> parents;

private:
    QString m_name;
    QStringList &m_events;
    SheetCompletion m_handler;
};

// Clock and system version are settings of the whole process. SetUp installs a new manual clock,
// TearDown clears both, and useSystem() decides which presentation path a test takes.
class SheetsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(clock);
    }
    void TearDown() override
    {
        platform::Clock::setDefaultClock(nullptr);
        PresentableSheetFactory::setSystemVersion(nullptr);
    }

    void useSystem(const QString &version) { PresentableSheetFactory::setSystemVersion(systemVersion(version)); }

    std::shared_ptr<FakeSheet> alert(const QString &name)
    {
        return std::make_shared<FakeSheet>(name, events);
    }
    // The completion captures the fixture, not a copy of the list, so it must not run after the
    // test object is gone. A response of 1000 for sheet A is recorded as "A done 1000".
    SheetCompletion recorder(const QString &name)
    {
        return [this, name](ModalResponse r) { events.append(name + QStringLiteral(" done ") + QString::number(r)); };
    }

    // Lets the hosted sheets' delayed completions run.
    void advance(qint64 ms)
    {
        // The clock moves first, making the delayed calls due; the event loop then runs them. The
        // second pass serves work that the first one posted.
        clock->advance(ms);
        processEvents();
        processEvents();
    }

    std::shared_ptr<platform::ManualClock> clock;
    QStringList events;
};

// A titled window whose title bar is hidden: no window-system frame, so frame and content agree.
std::unique_ptr<Window> makeWindow(const QRect &frame)
{
    auto window = std::make_unique<Window>(frame, WindowStyleMask::titled | WindowStyleMask::closable);
    window->setTitlebarAppearsTransparent(true);
    window->setTitleVisibility(WindowTitleVisibility::hidden);
    return window;
}

// The content view is what the blocking overlays are placed in; a parent without one would get
// none.
std::unique_ptr<Window> makeParent(const QRect &frame = QRect(100, 100, 800, 600))
{
    auto window = makeWindow(frame);
    window->setContentView(new View);
    return window;
}

} // namespace

// Three alerts are begun at once and just the first appears. Each finish() runs that alert's
// completion and then shows the next within the same call, so neither clock nor event loop is
// needed.
TEST_F(SheetsFixture, AlertsOnOneWindowShowOneAfterAnotherBeforeMacOS11)
{
    useSystem(QStringLiteral("10.15.7"));
    auto parent = makeParent();
    auto a = alert(QStringLiteral("A"));
    auto b = alert(QStringLiteral("B"));
    auto c = alert(QStringLiteral("C"));
    tq_beginSheetModalForWindow(a, parent.get(), recorder(QStringLiteral("A")));
    tq_beginSheetModalForWindow(b, parent.get(), recorder(QStringLiteral("B")));
    tq_beginSheetModalForWindow(c, parent.get(), recorder(QStringLiteral("C")));
    EXPECT_EQ(events, QStringList{QStringLiteral("A shown")});
    EXPECT_EQ(a->parents.value(0), parent.get()) << "a plain system sheet of the parent";

    a->finish(ModalResponseCode::alertFirstButtonReturn);
    b->finish(ModalResponseCode::alertSecondButtonReturn);
    c->finish(ModalResponseCode::cancel);
    EXPECT_EQ(events, (QStringList{QStringLiteral("A shown"), QStringLiteral("A done 1000"), QStringLiteral("B shown"),
                                   QStringLiteral("B done 1001"), QStringLiteral("C shown"), QStringLiteral("C done 0")}));
    EXPECT_TRUE(SheetsManager::shared()->queue(parent.get())->source.isEmpty());
}

// On this path the end of an alert is split: the stage leaves the parent inside finish(), but the
// completion and the next alert wait for 100 ms of clock time.
TEST_F(SheetsFixture, HostedAlertsCompleteATenthOfASecondAfterTheStageLeft)
{
    useSystem(QStringLiteral("14.4"));
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    auto a = alert(QStringLiteral("A"));
    auto b = alert(QStringLiteral("B"));
    tq_beginSheetModalForWindow(a, parent.get(), recorder(QStringLiteral("A")));
    tq_beginSheetModalForWindow(b, parent.get(), recorder(QStringLiteral("B")));
    ASSERT_EQ(events, QStringList{QStringLiteral("A shown")});

    // The alert is a system sheet of a transparent stage that covers the parent.
    QPointer<QWidget> stage = a->parents.value(0);
    ASSERT_NE(stage, nullptr);
    EXPECT_NE(stage, parent.get());
    EXPECT_TRUE(qobject_cast<TransparentWindowKeyMainAcceptable *>(stage));
    EXPECT_EQ(stage->frameGeometry(), parent->frameGeometry());
    EXPECT_EQ(WindowRelations::childWindows(parent.get()), QList<QWidget *>{stage.data()});
    EXPECT_EQ(tq_topSheet(parent.get()), stage);
    EXPECT_TRUE(tq_hasAnyParent(stage));
    QWidget *content = parent->contentView();
    EXPECT_EQ(content->findChildren<NotEventTransparentView *>().size(), 1);
    EXPECT_EQ(content->findChildren<VisualEffectView *>().size(), 1);

    a->finish(ModalResponseCode::alertFirstButtonReturn);
    EXPECT_TRUE(WindowRelations::childWindows(parent.get()).isEmpty()) << "the stage leaves the parent at once";
    // Tries both sides of the limit: at 99 ms nothing is reported, at 100 ms A completes and B is
    // shown in its wake.
    advance(99);
    EXPECT_EQ(events, QStringList{QStringLiteral("A shown")});
    advance(1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("A shown"), QStringLiteral("A done 1000"), QStringLiteral("B shown")}));
    // Either deleted or merely hidden is accepted; the weak pointer is tested first because it is
    // null once the stage is gone.
    EXPECT_TRUE(!stage || !stage->isVisible()) << "closed, and gone with its sheet";
    processEvents();
    EXPECT_EQ(content->findChildren<NotEventTransparentView *>().size(), 1) << "B's overlays, A's are gone";

    b->finish(ModalResponseCode::cancel);
    advance(100);
    EXPECT_EQ(events.last(), QStringLiteral("B done 0"));
    processEvents();
    EXPECT_TRUE(content->findChildren<NotEventTransparentView *>().isEmpty());
}

TEST_F(SheetsFixture, SheetsOfTwoWindowsAreIndependent)
{
    useSystem(QStringLiteral("10.14"));
    auto first = makeParent();
    auto second = makeParent(QRect(300, 300, 400, 300));
    auto a = alert(QStringLiteral("A"));
    auto b = alert(QStringLiteral("B"));
    tq_beginSheetModalForWindow(a, first.get(), recorder(QStringLiteral("A")));
    tq_beginSheetModalForWindow(b, second.get(), recorder(QStringLiteral("B")));
    EXPECT_EQ(events, (QStringList{QStringLiteral("A shown"), QStringLiteral("B shown")}));
    b->finish(1);
    a->finish(1);
    EXPECT_EQ(events.size(), 4);
}

// Works on the manager directly, to have the sheet objects at hand and report the close of one
// that is still waiting. Both entries stay queued, and B is neither shown nor completed.
TEST_F(SheetsFixture, AClosedSheetThatIsNotFirstChangesNothing)
{
    useSystem(QStringLiteral("10.14"));
    auto parent = makeParent();
    auto a = alert(QStringLiteral("A"));
    auto b = alert(QStringLiteral("B"));
    auto manager = SheetsManager::shared();
    const PresentableSheetPtr sa = PresentableSheetFactory::makeSheet(a, recorder(QStringLiteral("A")));
    const PresentableSheetPtr sb = PresentableSheetFactory::makeSheet(b, recorder(QStringLiteral("B")));
    manager->present(sa, parent.get());
    manager->present(sb, parent.get());
    manager->sheetDidClose(sb); // not first: ignored
    EXPECT_EQ(manager->queue(parent.get())->source.size(), 2);
    EXPECT_EQ(events, QStringList{QStringLiteral("A shown")});
}

// Real dialogs bring their own results: accept() ends with QDialog::Accepted, which is 1, while
// tq_endSheet passes on the given 1001. Ending the first shows the second before accept() returns.
TEST_F(SheetsFixture, RealDialogsQueueAndEndWithTheirResults)
{
    useSystem(QStringLiteral("10.15"));
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    QDialog first;
    QDialog second;
    first.resize(200, 100);
    second.resize(200, 100);
    tq_beginSheet(parent.get(), &first, recorder(QStringLiteral("first")));
    tq_beginSheet(parent.get(), &second, recorder(QStringLiteral("second")));
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(first.windowModality(), Qt::WindowModal);
    EXPECT_EQ(WindowRelations::sheetParent(&first), parent.get());
    EXPECT_EQ(WindowRelations::attachedSheet(parent.get()), &first);
    EXPECT_EQ(WindowRelations::sheets(parent.get()), QList<QWidget *>{&first});
    EXPECT_EQ(SheetsManager::shared()->queue(parent.get())->source.size(), 2) << "the second waits in the queue";
    EXPECT_EQ(tq_topSheet(parent.get()), &first);
    EXPECT_TRUE(tq_hasAnyParent(&first));

    first.accept();
    EXPECT_EQ(events, QStringList{QStringLiteral("first done 1")});
    EXPECT_FALSE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    tq_endSheet(&second, 1001);
    EXPECT_EQ(events.last(), QStringLiteral("second done 1001"));
    EXPECT_FALSE(tq_hasAnySheet(parent.get()));
    EXPECT_EQ(tq_topSheetSelfIfNoSheets(parent.get()), parent.get());
}

// A dialog nobody resized takes its natural size when it is first shown. Centring it by the size
// it had before would leave it off the middle, hence one row with a size and one without.
TEST_F(SheetsFixture, ASheetIsCentredAtTheSizeItShowsWith)
{
    useSystem(QStringLiteral("10.15"));
    auto parent = makeParent(QRect(100, 100, 300, 400));
    ASSERT_TRUE(showAndActivate(parent.get()));
    struct Row
    {
        const char *what;
        std::optional<QSize> size;
    };
    for (const Row &row : {Row{"sized by its caller", QSize(200, 100)}, Row{"never sized: its natural size", std::nullopt}}) {
        SCOPED_TRACE(row.what);
        QDialog sheet;
        auto *layout = new QVBoxLayout(&sheet);
        auto *content = new QWidget;
        content->setFixedSize(120, 60);
        layout->addWidget(content);
        if (row.size)
            sheet.resize(*row.size);
        tq_beginSheet(parent.get(), &sheet, recorder(QString::fromLatin1(row.what)));
        ASSERT_TRUE(sheet.isVisible());
        if (row.size)
            EXPECT_EQ(sheet.size(), *row.size);
        const QRect frame = sheet.frameGeometry();
        // One pixel of play, since the midpoint of an odd difference in width is rounded. A parent
        // spanning 100 to 399 has its centre at 249, and so has a sheet 200 wide placed at 150.
        EXPECT_LE(std::abs(frame.center().x() - parent->frameGeometry().center().x()), 1) << "centred across its parent";
        tq_endSheet(&sheet, 1000);
    }
}

// A window begun with a plain completion becomes a child window of the parent. tq_endSheet
// completes and hides it within the call, without the stage's 100 ms delay; ending it a second
// time does nothing, so the count stays at 1.
TEST_F(SheetsFixture, HostedWindowClosesOnlyThroughEndSheet)
{
    useSystem(QStringLiteral("11.0"));
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    auto sheetWindow = makeWindow(QRect(0, 0, 400, 300));
    Window &sheet = *sheetWindow;
    int completions = 0;
    tq_beginSheet(parent.get(), &sheet, WindowCompletion([&] { ++completions; }));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(WindowRelations::parentWindow(&sheet), parent.get());
    EXPECT_EQ(WindowRelations::sheetParent(&sheet), nullptr) << "a child window, not a system sheet";
    // Centred on the parent at (100, 100), 800 by 600: 100 + (800 - 400) / 2 = 300 and 100 + (600
    // - 300) / 2 = 250.
    EXPECT_EQ(sheet.frameGeometry().topLeft(), QPoint(300, 250));
    EXPECT_TRUE(tq_hasAnyParent(&sheet));
    EXPECT_EQ(tq_topSheet(parent.get()), &sheet);

    tq_endSheet(&sheet);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(tq_hasAnyParent(&sheet));
    processEvents();
    EXPECT_TRUE(SheetsManager::shared()->queue(parent.get())->source.isEmpty());
    tq_endSheet(&sheet);
    EXPECT_EQ(completions, 1);
}

// A window closed other than through endSheet (the window system's close button, a close() of
// its own) ends its sheet: the root's content is clickable again and the next sheet shows. A
// close the window refuses ends nothing.
TEST_F(SheetsFixture, AHostedWindowClosedByOtherMeansLetsTheNextSheetShow)
{
    useSystem(QStringLiteral("12.0"));
    auto parent = makeParent();
    auto *button = new QPushButton(QStringLiteral("x"), parent->contentView());
    button->setGeometry(10, 10, 60, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(showAndActivate(parent.get()));

    // Refuses its first close, as a window asking "save first?" would.
    class Refusing final : public Window
    {
    public:
        Refusing() : Window(QRect(0, 0, 400, 300), WindowStyleMask::titled | WindowStyleMask::closable) {}
        int refusals = 1;

    protected:
        // An ignored close event leaves the window visible. The base handler is skipped for the
        // refusal, so the sheet's end must hang on the accepted close, not on the call to close().
        void closeEvent(QCloseEvent *event) override
        {
            if (refusals > 0) {
                --refusals;
                event->ignore();
                return;
            }
            Window::closeEvent(event);
        }
    } first;
    auto secondWindow = makeWindow(QRect(0, 0, 300, 200));
    Window &second = *secondWindow;
    tq_beginSheet(parent.get(), &first, WindowCompletion([&] { events.append(QStringLiteral("first done")); }));
    tq_beginSheet(parent.get(), &second, WindowCompletion([&] { events.append(QStringLiteral("second done")); }));
    ASSERT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible()) << "waits behind the first";

    first.close();
    processEvents();
    EXPECT_TRUE(first.isVisible()) << "a refused close keeps the sheet";
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(second.isVisible());

    first.close();
    EXPECT_TRUE(waitFor([&] { return second.isVisible(); })) << "the next sheet of the window shows";
    EXPECT_EQ(events, QStringList{QStringLiteral("first done")});
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(WindowRelations::parentWindow(&first), nullptr);
    EXPECT_EQ(tq_topSheet(parent.get()), &second);

    // The second, closed the same way, leaves the window free.
    second.close();
    EXPECT_TRUE(waitFor([&] { return SheetsManager::shared()->queue(parent.get())->source.isEmpty(); }));
    EXPECT_EQ(events, (QStringList{QStringLiteral("first done"), QStringLiteral("second done")}));
    processEvents();
    // Sent to the native window rather than to the button, so the click lands on whatever lies on
    // top at that point; an overlay left behind would swallow it.
    QTest::mouseClick(parent->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1) << "the overlays went with the sheet";
}

// The queue holds one entry per presentation, not per window. After the first end the window is
// hidden until the event loop runs, then it is shown again for the second entry with that entry's
// own completion.
TEST_F(SheetsFixture, TheSameWindowTwiceIsShownTwiceInARow)
{
    useSystem(QStringLiteral("12.0"));
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    auto sheetWindow = makeWindow(QRect(0, 0, 200, 100));
    Window &sheet = *sheetWindow;
    tq_beginSheet(parent.get(), &sheet, WindowCompletion([&] { events.append(QStringLiteral("one")); }));
    tq_beginSheet(parent.get(), &sheet, WindowCompletion([&] { events.append(QStringLiteral("two")); }));
    EXPECT_EQ(SheetsManager::shared()->queue(parent.get())->source.size(), 2);
    tq_endSheet(&sheet);
    EXPECT_EQ(events, QStringList{QStringLiteral("one")});
    EXPECT_FALSE(sheet.isVisible()) << "the first presentation closes the window";
    processEvents();
    EXPECT_TRUE(sheet.isVisible()) << "presented again";
    EXPECT_EQ(WindowRelations::parentWindow(&sheet), parent.get());
    tq_endSheet(&sheet);
    EXPECT_EQ(events, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST_F(SheetsFixture, WindowSheetBeforeMacOS11EndsTheSystemSheet)
{
    useSystem(QStringLiteral("10.13"));
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    auto sheetWindow = makeWindow(QRect(0, 0, 200, 100));
    Window &sheet = *sheetWindow;
    int completions = 0;
    tq_beginSheet(parent.get(), &sheet, WindowCompletion([&] { ++completions; }));
    EXPECT_EQ(WindowRelations::sheetParent(&sheet), parent.get());
    tq_endSheet(&sheet);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sheet.isVisible());
}

// The type of completion selects the path: one that takes a response puts the window on a stage as
// a system sheet, one without hosts it as a child window. The chain is sheet, stage, parent, and
// the response 1000 arrives after the 100 ms delay.
TEST_F(SheetsFixture, WindowWithResponseHandlerIsASheetOfTheStageFromMacOS11)
{
    useSystem(QStringLiteral("13.1"));
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    auto sheetWindow = makeWindow(QRect(0, 0, 300, 200));
    Window &sheet = *sheetWindow;
    QList<ModalResponse> responses;
    tq_beginSheet(parent.get(), &sheet, SheetCompletion([&](ModalResponse r) { responses.append(r); }));
    QPointer<QWidget> stage = WindowRelations::sheetParent(&sheet);
    ASSERT_NE(stage, nullptr);
    EXPECT_NE(stage, parent.get());
    EXPECT_EQ(WindowRelations::parentWindow(stage), parent.get());

    tq_endSheet(&sheet, 1000);
    EXPECT_TRUE(responses.isEmpty());
    advance(100);
    EXPECT_EQ(responses, QList<ModalResponse>{1000});
    EXPECT_TRUE(!stage || !stage->isVisible());
}

TEST_F(SheetsFixture, AHostedSheetStaysAboveItsStageAndKeepsTheKeyboardWhenTheParentIsActivated)
{
    useSystem(QStringLiteral("14.4"));
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    auto sheetWindow = makeWindow(QRect(0, 0, 300, 200));
    Window &sheet = *sheetWindow;
    tq_beginSheet(parent.get(), &sheet, SheetCompletion([](ModalResponse) {}));
    QPointer<QWidget> stage = WindowRelations::sheetParent(&sheet);
    ASSERT_TRUE(stage && sheet.isVisible());
    processEvents();

    // The order the windows are raised in, as the window system stacks them.
    class Raises final : public QObject
    {
    public:
        // Qt sends ZOrderChange to a widget when it is raised. Returning false lets the event go
        // on to the widget, so recording changes nothing in its handling.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::ZOrderChange)
                order.append(watched);
            return false;
        }
        QList<QObject *> order;
    } raises;
    stage->installEventFilter(&raises);
    sheet.installEventFilter(&raises);
    // Without a window manager the parent's activation arrives after the sheet showed: the
    // stage is brought forward for it, and the sheet must stay above it with the keyboard.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(parent.get(), &activate);
    processEvents();
    ASSERT_FALSE(raises.order.isEmpty());
    // The last one raised is on top. The stage may be raised too, as long as the sheet follows it.
    EXPECT_EQ(raises.order.last(), &sheet) << "the stage was raised over its own sheet";
    EXPECT_EQ(QApplication::activeWindow(), &sheet) << "the stage took the keyboard from its sheet";
    // Done before the sheet ends, because the stage may be deleted along with it and the weak
    // pointer would then be null.
    stage->removeEventFilter(&raises);
    sheet.removeEventFilter(&raises);
    tq_endSheet(&sheet, 1);
    advance(100);
}

// On 10.14 an open panel bypasses the queue and is attached at once, even with the blocker
// showing; from 10.15 it waits behind it. The blocker is therefore begun first, to make the
// difference visible.
TEST_F(SheetsFixture, OpenPanelsJoinTheQueueFromMacOS1015)
{
    struct Row
    {
        const char *version;
        bool queued;
    };
    for (const Row &row : {Row{"10.14.6", false}, Row{"10.15", true}}) {
        SCOPED_TRACE(row.version);
        useSystem(QString::fromLatin1(row.version));
        int answered = 0;
        auto parent = makeParent();
        auto blocker = alert(QStringLiteral("blocker"));
        tq_beginSheetModalForWindow(blocker, parent.get(), recorder(QStringLiteral("blocker")));
        QFileDialog panel;
        panel.setOption(QFileDialog::DontUseNativeDialog);
        tq_beginSheetModalForWindow(&panel, parent.get(), [&](ModalResponse) { ++answered; });
        // Both sides are truth values: attached now exactly when not queued. In the queue the
        // blocker counts as one entry, so the size is 1 or 2.
        EXPECT_EQ(WindowRelations::sheetParent(&panel) == parent.get(), !row.queued);
        EXPECT_EQ(SheetsManager::shared()->queue(parent.get())->source.size(), row.queued ? 2 : 1);
        if (!row.queued) {
            panel.reject();
            EXPECT_EQ(answered, 1);
        }
        blocker->finish(0);
    }
}

// Drives the presentable directly, past the queue. Without a handler the call does nothing, and it
// leaves the object usable: the same one, begun again with a handler, attaches the panel.
TEST_F(SheetsFixture, OpenPanelWithoutHandlerShowsNothing)
{
    auto parent = makeParent();
    QFileDialog panel;
    panel.setOption(QFileDialog::DontUseNativeDialog);
    OpenPanelPresentableSheet presentable(&panel);
    presentable.beginSheetModal(parent.get(), {});
    EXPECT_EQ(WindowRelations::sheetParent(&panel), nullptr);
    presentable.beginSheetModal(parent.get(), [](ModalResponse) {});
    EXPECT_EQ(WindowRelations::sheetParent(&panel), parent.get());
    WindowRelations::endSheet(&panel, 0);
}

TEST_F(SheetsFixture, AFileDialogKeepsItsHistoryOutOfTheRealUsersHome)
{
    // Qt's file dialog writes its history and view as it goes; a test's never reach the home of
    // whoever runs the tests.
    {
        // The inner block matters: QFileDialog saves its settings when it is destroyed, so it has
        // to be gone before the file is looked for.
        auto parent = makeParent();
        QFileDialog panel(parent.get());
        panel.setOption(QFileDialog::DontUseNativeDialog);
        panel.setDirectory(QDir::tempPath());
        panel.show();
        panel.reject();
    }
    const QString written = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString();
    // Canonical paths resolve links on both sides. The slash added below keeps a neighbour with a
    // longer name from matching: /u/ab does not start with /u/a/.
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    EXPECT_FALSE(QFileInfo(written).canonicalFilePath().startsWith(home + QLatin1Char('/'))) << written.toStdString();
}

// Three sheets are queued on one window when it is destroyed: each gets its answer once, in queue
// order, the alerts with 0 as for a cancel. B is answered without having been shown.
TEST_F(SheetsFixture, DestroyedParentAnswersEveryWaitingSheetOnce)
{
    for (const char *version : {"10.15", "14.0"}) {
        SCOPED_TRACE(version);
        useSystem(QString::fromLatin1(version));
        events.clear();
        auto manager = SheetsManager::shared();
        // The manager is shared by the process, so the count is compared with what was there
        // before; three sheets on one window add one queue.
        const qsizetype queuesBefore = manager->queueCount();
        auto parent = makeParent();
        ASSERT_TRUE(showAndActivate(parent.get()));
        auto a = alert(QStringLiteral("A"));
        auto b = alert(QStringLiteral("B"));
        auto windowSheetOwner = makeWindow(QRect(0, 0, 100, 100));
        Window &windowSheet = *windowSheetOwner;
        tq_beginSheetModalForWindow(a, parent.get(), recorder(QStringLiteral("A")));
        tq_beginSheetModalForWindow(b, parent.get(), recorder(QStringLiteral("B")));
        tq_beginSheet(parent.get(), &windowSheet, WindowCompletion([&] { events.append(QStringLiteral("W done")); }));
        EXPECT_EQ(manager->queueCount(), queuesBefore + 1);

        parent.reset();
        EXPECT_EQ(manager->queueCount(), queuesBefore);
        EXPECT_EQ(events, (QStringList{QStringLiteral("A shown"), QStringLiteral("A done 0"), QStringLiteral("B done 0"),
                                       QStringLiteral("W done")}));
        // The presentation ending late answers nobody a second time.
        a->finish(1000);
        // Longer than the 100 ms delay of the hosted path, so a second answer on its way would
        // have arrived.
        advance(200);
        EXPECT_EQ(events.size(), 4);

        // A new window (possibly at the same address) starts with an empty queue.
        auto fresh = makeParent();
        auto c = alert(QStringLiteral("C"));
        tq_beginSheetModalForWindow(c, fresh.get(), recorder(QStringLiteral("C")));
        EXPECT_EQ(events.last(), QStringLiteral("C shown"));
        c->finish(1);
        advance(100);
    }
}

// Builds up the children of one window step by step: those to be passed over first, then a stage
// that counts, then a dialog on the stage, which takes precedence over it.
TEST(TopSheet, SkipsToolbarAndPopoverWindowsAndFindsKeyCapableChildren)
{
    auto parent = makeParent();
    NSToolbarFullScreenWindow toolbar;
    QWidget popover(nullptr, Qt::Popup);
    WindowRelations::addChildWindow(parent.get(), &toolbar);
    WindowRelations::addChildWindow(parent.get(), &popover);
    EXPECT_EQ(tq_topSheet(parent.get()), nullptr);
    EXPECT_EQ(tq_topSheetSelfIfNoSheets(parent.get()), parent.get());
    EXPECT_FALSE(tq_hasAnySheet(parent.get()));

    // A borderless window cannot become key or main; a key-main-acceptable one can.
    Window borderless(QRect(0, 0, 10, 10), WindowStyleMask::borderless);
    WindowRelations::addChildWindow(parent.get(), &borderless);
    // It has to be visible: a hidden child would be passed over for that reason alone, and the
    // check would say nothing about key status.
    borderless.show();
    EXPECT_EQ(tq_topSheet(parent.get()), nullptr);
    TransparentWindowKeyMainAcceptable stage;
    WindowRelations::addChildWindow(parent.get(), &stage);
    stage.show();
    EXPECT_EQ(tq_topSheet(parent.get()), &stage);

    // The sheet of a child wins over the child.
    QDialog dialog;
    WindowRelations::beginSheet(&stage, &dialog, {});
    EXPECT_EQ(tq_topSheet(parent.get()), &dialog);
    WindowRelations::endSheet(&dialog, 0);
}

// Drives the controller without queue or system version, from hosting to the end. The root has a
// button under the overlays, and its clicks tell whether the content is blocked.
TEST(SheetHost, HostsCentresBlocksAndUndoesInOrder)
{
    auto root = makeParent(QRect(100, 100, 800, 600));
    auto *button = new QPushButton(QStringLiteral("x"), root->contentView());
    button->setGeometry(10, 10, 60, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(showAndActivate(root.get()));

    QStringList order;
    auto hostedWindow = makeWindow(QRect(0, 0, 400, 300));
    Window &hosted = *hostedWindow;
    QObject::connect(&hosted, &Window::willClose, [&] {
        order.append(WindowRelations::parentWindow(&hosted) ? QStringLiteral("closed attached")
                                                            : QStringLiteral("closed detached"));
    });
    // The completion needs the controller before make() has returned it. A shared pointer captured
    // there would keep the controller alive through its own completion and spoil the last check.
    CustomSheetController *raw = nullptr;
    auto host = CustomSheetController::make(root.get(), [&] {
        // An overlay without a parent has already been taken out of the content view; 0 means that
        // all were removed before the completion ran.
        int attached = 0;
        for (QWidget *overlay : raw->overlays())
            attached += overlay->parentWidget() ? 1 : 0;
        order.append(QStringLiteral("completion, overlays ") + QString::number(attached)
                     + (WindowRelations::parentWindow(&hosted) ? QStringLiteral(", attached") : QStringLiteral(", detached")));
    });
    raw = host.get();
    host->beginSheetWithWindow(&hosted);
    EXPECT_EQ(hosted.frameGeometry().topLeft(), QPoint(300, 250));
    EXPECT_EQ(host->overlays().size(), 2);
    EXPECT_TRUE(waitFor([&] { return hosted.isActiveWindow(); }));

    // A second window is not hosted meanwhile.
    auto other = makeWindow(QRect(0, 0, 100, 100));
    host->beginSheetWithWindow(other.get());
    // The request is dropped, not queued: queueing is the manager's task, and the controller holds
    // one window at a time.
    EXPECT_EQ(host->sheet(), &hosted);
    EXPECT_FALSE(other->isVisible());

    // The parent's content is blocked.
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 0);

    // Resizing centres again; activating the root hands key status back.
    root->resize(1000, 600);
    // A wider root moves the sheet: 100 + (1000 - 400) / 2 = 400. Shrinking the sheet to 200 by
    // 100 then gives 100 + (1000 - 200) / 2 = 500 and 100 + (600 - 100) / 2 = 350.
    EXPECT_EQ(hosted.frameGeometry().topLeft(), QPoint(400, 250));
    hosted.resize(200, 100);
    EXPECT_EQ(hosted.frameGeometry().topLeft(), QPoint(500, 350));
    root->activateWindow();
    EXPECT_TRUE(waitFor([&] { return hosted.isActiveWindow(); }));

    std::weak_ptr<CustomSheetController> weak = host;
    auto keep = host;
    host.reset();
    keep->endSheet();
    // The order to keep: overlays removed, completion run with the window still attached, window
    // detached, window closed. A completion can thus still ask for the sheet's parent.
    EXPECT_EQ(order, (QStringList{QStringLiteral("completion, overlays 0, attached"), QStringLiteral("closed detached")}));
    EXPECT_FALSE(bool(keep->closeEvent()));
    EXPECT_EQ(keep->sheet(), nullptr);
    EXPECT_FALSE(keep->completion());
    processEvents();
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);

    // Idle: nothing happens, no completion.
    keep->endSheet();
    EXPECT_EQ(order.size(), 2);
    keep.reset();
    EXPECT_TRUE(weak.expired()) << "nothing keeps an idle controller alive";
}

// Overlays live in the content view, so without one there are none and nothing holds back clicks
// on the root; centring and key status work as usual. No completion is given either, so endSheet()
// has none to call.
TEST(SheetHost, RootWithoutContentViewStillHostsButStaysClickable)
{
    auto root = makeWindow(QRect(50, 50, 400, 300));
    ASSERT_TRUE(showAndActivate(root.get()));
    auto hosted = makeWindow(QRect(0, 0, 100, 100));
    auto host = CustomSheetController::make(root.get());
    host->beginSheetWithWindow(hosted.get());
    EXPECT_TRUE(host->overlays().isEmpty());
    EXPECT_EQ(hosted->frameGeometry().topLeft(), QPoint(200, 150));
    EXPECT_TRUE(hosted->isVisible());
    EXPECT_TRUE(waitFor([&] { return hosted->isActiveWindow(); }));
    host->endSheet();
}

// The style asked for is overridden: titled and closable go in, borderless comes out. The plain
// window may become key but not main, while the stage may become both.
TEST(TransparentWindows, AreBorderlessClearAndMayBecomeKey)
{
    TransparentWindow window(QRect(0, 0, 100, 100), WindowStyleMask::titled | WindowStyleMask::closable);
    EXPECT_EQ(window.styleMask(), WindowStyleMask::borderless);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window.isOpaque());
    EXPECT_FALSE(window.hasShadow());
    EXPECT_EQ(window.backgroundColor().resolved().alpha(), 0);
    EXPECT_TRUE(window.canBecomeKeyWindow());
    EXPECT_FALSE(window.canBecomeMainWindow());

    TransparentWindowKeyMainAcceptable stage;
    EXPECT_TRUE(stage.canBecomeKeyWindow());
    EXPECT_TRUE(stage.canBecomeMainWindow());
    EXPECT_EQ(stage.styleMask(), WindowStyleMask::borderless);

    TransparentWindowController controller;
    auto *made = qobject_cast<TransparentWindowKeyMainAcceptable *>(controller.window());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(qobject_cast<TransparentWindowContentView *>(made->contentView()), nullptr);
}

TEST_F(SheetsFixture, OnlyAShownChildWindowIsASheetOfItsParent)
{
    // A window the program keeps as a child while it is hidden (a closed companion window, a
    // backdrop after its alert) covers nothing: the parent's menus stay usable.
    auto parent = makeParent();
    ASSERT_TRUE(showAndActivate(parent.get()));
    TransparentWindowKeyMainAcceptable child(QRect(100, 100, 300, 200));
    WindowRelations::addChildWindow(parent.get(), &child);
    child.show();
    // Counts while visible; after hide() it remains in the list of children but no longer as a
    // sheet, so visibility decides and not the link.
    EXPECT_EQ(tq_topSheet(parent.get()), &child);
    child.hide();
    EXPECT_TRUE(WindowRelations::childWindows(parent.get()).contains(&child));
    EXPECT_FALSE(tq_hasAnySheet(parent.get()));
    EXPECT_EQ(tq_topSheetSelfIfNoSheets(parent.get()), parent.get());
    WindowRelations::removeChildWindow(parent.get(), &child);
}

#include "SheetsTest.moc"

// Qt takes a single & in a button text as the mark of a shortcut and draws && as one &. Each & of
// a title must therefore be doubled: "Save && Quit" is held as "Save &&&& Quit", and turning pairs
// back into single ones gives the title again.
TEST(SystemAlertButtons, ATitleIsShownAsItStandsWithoutAShortcut)
{
    auto alert = SystemAlert::make();
    for (const QString &title : {QStringLiteral("Download & Install"), QStringLiteral("&Open"), QStringLiteral("Save && Quit")}) {
        SCOPED_TRACE(title.toStdString());
        QPushButton *button = alert->addButtonWithTitle(title);
        EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty()) << "no letter becomes a shortcut";
        EXPECT_EQ(QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), title) << "every character shows";
    }
}

TEST(SystemAlertAccessory, StandsBetweenTheInformativeTextAndTheButtons)
{
    auto alert = SystemAlert::make();
    alert->setMessageText(QStringLiteral("Title"));
    alert->setInformativeText(QStringLiteral("Informative"));
    alert->addButtonWithTitle(QStringLiteral("OK"));
    QPointer<QWidget> first = new QWidget;
    first->setFixedHeight(15);
    alert->setAccessoryView(first);
    EXPECT_EQ(alert->accessoryView(), first.data());
    EXPECT_EQ(first->parentWidget(), alert.get());
    // Positions are assigned by the layout, so the alert has to be sized, shown and its events
    // processed before geometries are compared.
    alert->resize(alert->sizeHint());
    alert->show();
    QApplication::processEvents();
    QLabel *informative = nullptr;
    for (QLabel *label : alert->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Informative"))
            informative = label;
    ASSERT_NE(informative, nullptr);
    EXPECT_GE(first->geometry().top(), informative->geometry().bottom());
    EXPECT_LE(first->geometry().bottom(), alert->buttons().first()->geometry().top());

    // A new view replaces (and deletes) the old one; none removes it.
    alert->setAccessoryView(new QWidget);
    // Checked without running the event loop in between: the old view is gone when
    // setAccessoryView returns, so a caller must not use it afterwards.
    EXPECT_TRUE(first.isNull());
    alert->setAccessoryView(nullptr);
    EXPECT_EQ(alert->accessoryView(), nullptr);
}
