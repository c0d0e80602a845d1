// What the desktop probe reports as a cut text: a field narrower than its text (also one that
// lays its text out at a width of its own), a field that runs past a parent's edge, a field
// lower than its lines, a title drawn above its button, a text running over its neighbour's,
// and which shortened texts their style shortens on purpose (never one lower than its line);
// and what it reports a program busy with, for as long as that lasts.
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/probe/DesktopProbe.h"

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/common-controls/tests/TextTestSupport.h"
#include "platform/Dispatch.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>
#include <QtTest/QTest>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace purgo {
namespace {

using test::textWithBreakMode;

/// A line of its own kind that tells its text, the room the text takes and how it shortens it,
/// as a path line of the windows does.
class PathLine final : public QWidget
{
    Q_OBJECT

public:
    PathLine(QString text, QSize need, QWidget *parent) : QWidget(parent), m_text(std::move(text)), m_need(need) {}
    Q_INVOKABLE QString stringValue() const { return m_text; }
    Q_INVOKABLE QSize textSizeForWidth(int) const { return m_need; }
    Q_INVOKABLE QString truncation() const { return QStringLiteral("middle"); }

private:
    QString m_text;
    QSize m_need;
};

TEST(DesktopProbeTest, ReportsTextsCutByTheirFieldOrAParentAndMarksPathsShortenedOnPurpose)
{
    QWidget window;
    window.resize(400, 240);
    const auto field = [](QWidget *parent, const AttributedString &text, int x, int y, int width) {
        auto *label = new TQTextField(parent);
        label->setAttributedStringValue(text);
        label->setGeometry(x, y, width < 0 ? label->sizeHint().width() : width, label->sizeHint().height());
        return label;
    };
    const QString longText = QStringLiteral("Provide your feedback, bug report or improvement suggestions");
    // A field as wide as its text inside a parent that ends first (the text runs off the window).
    auto *box = new QWidget(&window);
    box->setGeometry(0, 0, 120, 40);
    field(box, AttributedString{longText, {}}, 0, 0, -1);
    // Narrower than its text: truncated at the tail, and a path shortened in the middle.
    field(&window, textWithBreakMode(QStringLiteral("Web Browser Extensions"), LineBreakMode::byTruncatingTail), 0, 60, 50);
    field(&window, textWithBreakMode(QStringLiteral("~/Library/Caches/com.acme.Timer2"), LineBreakMode::byTruncatingMiddle), 0, 100, 60);
    // Texts with room: one alone, and a row scrolled half out of a list's viewport.
    field(&window, AttributedString{QStringLiteral("Fits"), {}}, 200, 0, -1);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(200, 60, 180, 40);
    auto *list = new QWidget;
    list->resize(160, 200);
    field(list, AttributedString{QStringLiteral("Scrolled row"), {}}, 0, 30, -1);
    scroll->setWidget(list);
    // A row that lays its text out at its own width, as a card does, and shortens it there.
    auto *narrowed = field(&window, textWithBreakMode(QStringLiteral("Application files and folders"), LineBreakMode::byTruncatingTail),
                           0, 140, 60);
    narrowed->setPreferredMaxLayoutWidth(60);
    narrowed->resize(60, narrowed->sizeHint().height());
    // Wrapped onto three lines, in a field one line high.
    auto *wrapped = field(&window, textWithBreakMode(QStringLiteral("Removal history is empty"), LineBreakMode::byWordWrapping), 0,
                          180, 70);
    wrapped->setPreferredMaxLayoutWidth(70);
    wrapped->resize(70, wrapped->fontMetrics().height());
    // A title raised past the top of a button just as tall as its line.
    auto *raised = new Button(&window);
    AttributedString title{QStringLiteral("Restore"), {}};
    addAttribute(title, TextAttribute::baselineOffset, 12.0);
    raised->setAttributedTitle(title);
    raised->setGeometry(200, 140, 120, int(std::ceil(Button::attributedStringSize(AttributedString{QStringLiteral("Restore"), {}}, raised->font()).height())));
    // A title with room all round.
    auto *roomy = new Button(&window);
    roomy->setTitle(QStringLiteral("Close"));
    roomy->setGeometry(200, 190, 120, 36);
    // A path given its whole width over the size beside it in the same row.
    auto *row = new QWidget(&window);
    row->setGeometry(0, 210, 400, 24);
    field(row, AttributedString{QStringLiteral("demo/Library/Application Support/Google/Chrome"), {}}, 0, 0, -1);
    field(row, AttributedString{QStringLiteral("12 KB"), {}}, 120, 0, -1);
    // Path lines shortened in the middle on purpose: one of its line's height, and one lower,
    // whose descenders and underscores are cut.
    const QSize pathNeed(300, QFontMetrics(window.font()).height());
    (new PathLine(QStringLiteral("gui-b5/Library/Budget.app"), pathNeed, &window))->setGeometry(200, 100, 120, pathNeed.height());
    (new PathLine(QStringLiteral("/tmp/purgo_driver/Library"), pathNeed, &window))->setGeometry(200, 120, 120, pathNeed.height() - 3);
    window.show();
    QApplication::processEvents();

    std::map<QString, QJsonObject> cut;
    for (const QJsonValue &value : DesktopProbe::cutTexts(&window))
        cut[value.toObject().value(QStringLiteral("text")).toString()] = value.toObject();

    const struct
    {
        QString text;
        bool reported;
        bool clipped;
        const char *elide;
    } expected[] = {
        {longText, true, true, ""},
        {QStringLiteral("Web Browser Extensions"), true, false, "tail"},
        {QStringLiteral("~/Library/Caches/com.acme.Timer2"), true, false, "middle"},
        {QStringLiteral("Fits"), false, false, ""},
        {QStringLiteral("Scrolled row"), false, false, ""},
        {QStringLiteral("Application files and folders"), true, false, "tail"},
        {QStringLiteral("Removal history is empty"), true, false, ""},
        {QStringLiteral("Restore"), true, false, ""},
        {QStringLiteral("Close"), false, false, ""},
        {QStringLiteral("demo/Library/Application Support/Google/Chrome"), true, false, ""},
        {QStringLiteral("gui-b5/Library/Budget.app"), true, false, "middle"},
        {QStringLiteral("/tmp/purgo_driver/Library"), true, false, ""},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        const auto found = cut.find(e.text);
        ASSERT_EQ(found != cut.end(), e.reported);
        if (!e.reported)
            continue;
        EXPECT_EQ(found->second.value(QStringLiteral("clipped")).toBool(), e.clipped);
        EXPECT_EQ(found->second.value(QStringLiteral("elide")).toString(), QString::fromLatin1(e.elide));
        if (e.text.startsWith(QLatin1String("demo/")))
            EXPECT_EQ(found->second.value(QStringLiteral("overlaps")).toString(), QStringLiteral("12 KB"));
        if (e.text == QLatin1String("Restore"))
            EXPECT_GT(found->second.value(QStringLiteral("inkOutside")).toArray().at(0).toInt(), 1);
    }
}

/// The lines of `busy` that hold `part`.
QStringList busyWith(const QString &part)
{
    QStringList lines;
    for (const QJsonValue &line : DesktopProbe::busy())
        if (line.toString().contains(part))
            lines.append(line.toString());
    return lines;
}

/// A gate that a pool task waits behind.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait_for(lock, std::chrono::seconds(30), [this] { return open; });
    }
};

TEST(DesktopProbeTest, ReportsTheProgramBusyWhileWorkOrAnAnimationThatEndsRunsAndAtRestOnceItIsOver)
{
    QWidget window;
    window.resize(200, 120);
    auto *scene = new LayerHostView(&window);
    scene->resize(60, 60);
    const platform::LayerPtr dot = platform::Layer::create();
    dot->setFrame(QRectF(0, 0, 10, 10));
    dot->setBackgroundColor(Qt::black);
    scene->rootLayer()->addSublayer(dot);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(platform::waitUntilQueuesAreIdle(10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return DesktopProbe::busy().isEmpty(); }, 10000)) << DesktopProbe::busy().size();

    // Each case starts something, names the line it brings (none: the program stays at rest)
    // and ends it again.
    auto gate = std::make_shared<Gate>();
    const struct
    {
        const char *what;
        std::function<void()> start;
        QString line; // empty: nothing is busy
        std::function<void()> end;
    } cases[] = {
        {"a window's animation that ends by itself",
         [&] {
             auto *grow = new QPropertyAnimation(&window, "minimumWidth", &window);
             grow->setObjectName(QStringLiteral("grow"));
             grow->setDuration(60000);
             grow->setEndValue(300);
             grow->start(QAbstractAnimation::DeleteWhenStopped);
         },
         QStringLiteral("minimumWidth"),
         [&] { window.findChild<QPropertyAnimation *>(QStringLiteral("grow"))->stop(); }},
        {"an animation that loops for ever",
         [&] {
             auto *pulse = new QPropertyAnimation(&window, "minimumHeight", &window);
             pulse->setObjectName(QStringLiteral("pulse"));
             pulse->setDuration(1000);
             pulse->setEndValue(200);
             pulse->setLoopCount(-1);
             pulse->start(QAbstractAnimation::DeleteWhenStopped);
         },
         QString(),
         [&] { window.findChild<QPropertyAnimation *>(QStringLiteral("pulse"))->stop(); }},
        {"a task that runs on the pool",
         [&] { platform::DispatchQueue::global().async([gate] { gate->wait(); }); },
         QStringLiteral("1 task(s) running"),
         [&] {
             gate->release();
             platform::waitUntilQueuesAreIdle(10000);
         }},
        {"a change run in steps on timers",
         [] { platform::DispatchQueue::main().asyncAfter(100, [] { platform::DispatchQueue::main().asyncAfter(100, [] {}); }); },
         QStringLiteral("1 due soon"),
         [] {}},
        {"a task posted to the main thread",
         [] { platform::onMain([] {}); },
         QStringLiteral("1 waiting for the main thread"),
         [] { QCoreApplication::processEvents(); }},
        {"a scene that plays once",
         [&] {
             auto fade = platform::BasicAnimation::create(QStringLiteral("opacity"));
             fade->setDuration(60.0);
             dot->addAnimation(fade, QStringLiteral("fade"));
         },
         QStringLiteral("a scene in QWidget of QWidget moves"),
         [&] { dot->removeAllAnimations(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        if (c.line.isEmpty()) {
            QTest::qWait(100);
            EXPECT_TRUE(DesktopProbe::busy().isEmpty()) << DesktopProbe::busy().first().toString().toStdString();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !busyWith(c.line).isEmpty(); }, 5000)) << c.line.toStdString();
        }
        c.end();
        EXPECT_TRUE(QTest::qWaitFor([] { return DesktopProbe::busy().isEmpty(); }, 10000))
            << DesktopProbe::busy().first().toString().toStdString();
    }
}

TEST(DesktopProbeTest, AMenuValidationThatRebuildsMenusLeavesTheSearchOnMenusThatStillExist)
{
    // A menu's validation may rebuild what it validates for (a pane made again for a changed
    // selection): here it deletes other menus and makes as many new ones, whose entry is the one
    // asked for. The search goes on over the menus there when it began and that are still
    // there; none deleted meanwhile is read (the memory of a deleted one may hold a new one).
    auto *first = new QMenu;
    first->addAction(QStringLiteral("Go"))->setEnabled(false);
    std::vector<QMenu *> others;
    for (int i = 0; i < 64; ++i)
        others.push_back(new QMenu);
    std::vector<std::unique_ptr<QMenu>> made;
    bool madeTriggered = false;
    QObject::connect(first, &QMenu::aboutToShow, [&] {
        if (!made.empty())
            return;
        for (QMenu *&menu : others)
            delete std::exchange(menu, nullptr);
        for (int i = 0; i < 64; ++i) {
            made.push_back(std::make_unique<QMenu>());
            QObject::connect(made.back()->addAction(QStringLiteral("Go")), &QAction::triggered, [&] { madeTriggered = true; });
        }
    });
    EXPECT_FALSE(DesktopProbe::trigger(QStringLiteral("Go"))) << "the only entry there when the search began is disabled";
    EXPECT_FALSE(madeTriggered);
    EXPECT_FALSE(made.empty()) << "the validation ran";
    for (QMenu *menu : others)
        delete menu;
    delete first;
}

} // namespace
} // namespace purgo

#include "DesktopProbeTest.moc"
