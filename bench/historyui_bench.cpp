// The history window's files list on one day of 20 sessions × 1,000 removed files (their Trash
// copies in a fixture Trash folder): shown with its context actions attached, every session
// expanded, scrolled from top to bottom one screen at a time, then Return on the selected first
// session ticks its files and Return again unticks them. Baseline in the same run: a QTreeView over
// a QStandardItemModel with the same rows (three text columns, check boxes), expanded, scrolled
// and ticked the same way. Goal: within 3× the baseline, with cell widgets only for the rows on
// screen (counted after the scroll).
//
//   purgo_bench_historyui [--sessions N] [--files N] [--rounds N]

#include "engine/history/model/HRDateGroups.h"
#include "engine/history/model/HRSelectionCounter.h"
#include "screens/history/HRHistoryWidgets.h"
#include "screens/history/HRRestorationViewController.h"
#include "screens/history/RestorationOutlineView.h"

#include "BenchTiming.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

#include <cstdio>

using namespace purgo;

namespace {

// Times the history pane against a plain QTreeView on the same generated removal logs. main builds
// one fixture and hands it to two lambdas run through bench::bestOf, then prints their ratio. The
// sessions are shared by both sides, while models and widgets are built anew inside each run. The
// first lambda also writes phase times, cell count and tick results into variables of main, so
// those describe its last round.
struct Fixture
{
    QList<HRRemovalLogSessionPtr> sessions;
};

// Every hundredth file gets a real copy in the Trash, so 1,000 files per session put 10 on disk,
// while each log still names a Trash path. Sessions go back from noon one minute apart: the last
// of 20 is at 11:41, so they stay on one date, which main relies on when it takes the first date
// group.
Fixture makeDay(const QString &trash, int sessions, int files)
{
    Fixture fixture;
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    for (int s = 0; s < sessions; ++s) {
        QList<HRLogItemPtr> logs;
        for (int f = 0; f < files; ++f) {
            const QString name = QStringLiteral("file-%1-%2.cache").arg(s).arg(f);
            const QString inTrash = trash + QLatin1Char('/') + name;
            if (f % 100 == 0) {
                QFile file(inTrash);
                if (file.open(QIODevice::WriteOnly))
                    file.write("x");
            }
            auto log = std::make_shared<HRRemovalLogImpl>(
                QUrl::fromLocalFile(QStringLiteral("/Users/bench/Library/Caches/com.example.app%1/").arg(s) + name),
                QUrl::fromLocalFile(inTrash), quint64(1000 + f));
            log->setStatus(HRRemovalLogStatus::canBeRestored());
            logs.append(log);
        }
        fixture.sessions.append(std::make_shared<HRRemovalLogSessionImpl>(noon.addSecs(-60 * s), QUrl(), logs, s, true));
    }
    return fixture;
}

// sendEvent delivers the key synchronously, so the caller can read its effect right away, and it
// does not take ownership, which is why a stack object will do.
void pressReturn(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Processing events after each step lets the view lay out and paint that position instead of
// merging the steps. The maximum is read again each time, as it may change on the way. page must
// be above zero, or the loop would not advance.
void scrollThrough(QScrollBar *bar, int page)
{
    for (int value = 0; value <= bar->maximum(); value += page) {
        bar->setValue(value);
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable has to be set
    // first; it replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption sessionsOption(QStringLiteral("sessions"), QStringLiteral("Sessions."), QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("Files per session."), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds."), QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({sessionsOption, filesOption, roundsOption});
    parser.process(app);
    const int sessionCount = parser.value(sessionsOption).toInt();
    const int fileCount = parser.value(filesOption).toInt();
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    QTemporaryDir work;
    const QString trash = work.path() + QStringLiteral("/Users/bench/.Trash");
    QDir().mkpath(trash);
    const Fixture day = makeDay(trash, sessionCount, fileCount);
    const int rows = sessionCount * (fileCount + 1);

    // Ours.
    qsizetype cellsAfterScroll = 0;
    qint64 showMs = 0;
    qint64 scrollMs = 0;
    qint64 returnMs = 0;
    bool ticked = false;
    bool unticked = false;
    const double ours = bench::bestOf(
        [&] {
            HRRemovalLogViewModelFactoryImpl factory;
            QList<HRRemovalLogSessionViewModelPtr> models;
            for (const HRRemovalLogSessionPtr &session : day.sessions)
                models.append(factory.makeSessionViewModel(session));
            const auto counter = HRSessionViewModelSelectionCounterImpl::create(models);
            const auto groups = HRDateGroupComposer().composeGroups(models);
            counter->chooseGroup(groups.first()->groupID());
            auto pane = std::make_shared<HRRestorationViewController>();
            QWidget *view = pane->view();
            view->resize(900, 600);
            view->show();
            // The phases start after show(), so they leave out building the models and the pane.
            // restart() returns the elapsed time and begins the next phase at once, leaving no gap
            // between them.
            QElapsedTimer phase;
            phase.start();
            pane->showList(std::make_shared<HRLogsListProxyImpl>(groups.first()->sessions()));
            QApplication::processEvents();
            showMs = phase.restart();
            scrollThrough(pane->scrollView()->verticalScrollBar(), pane->scrollView()->viewport()->height());
            scrollMs = phase.restart();
            // Counted before scrolling back, while the cells are those left by the scroll.
            // findChildren searches all descendants, so hidden cells still under the outline view
            // count too.
            cellsAfterScroll = pane->outlineView()->findChildren<HRRestorationFileCellView *>().size();
            pane->scrollView()->verticalScrollBar()->setValue(0);
            // Row 0 is the first session's row. The state is read after each Return, since the
            // second press undoes the first: 1 is ticked, 0 is unticked. The third phase also
            // takes in the jump back to the top.
            pane->outlineView()->selectRow(0);
            pressReturn(pane->outlineView());
            ticked = groups.first()->sessions().first()->selectionState() == 1;
            pressReturn(pane->outlineView());
            unticked = groups.first()->sessions().first()->selectionState() == 0;
            returnMs = phase.restart();
        },
        rounds);

    // Baseline.
    const double baseline = bench::bestOf(
        [&] {
            // Declared before the tree, so the tree is destroyed first. Items made with new pass
            // to the model through appendRow, and the model frees them.
            QStandardItemModel model;
            model.setColumnCount(3);
            for (const HRRemovalLogSessionPtr &session : day.sessions) {
                auto *parent = new QStandardItem(session->removalDate().toString(QStringLiteral("HH:mm:ss")));
                parent->setCheckable(true);
                for (const HRLogItemPtr &item : session->logs()) {
                    // makeDay puts nothing but removal logs into a session, which this unchecked
                    // cast depends on.
                    const auto file = std::static_pointer_cast<HRRemovalLog>(item);
                    auto *path = new QStandardItem(file->destURL().toLocalFile());
                    path->setCheckable(true);
                    parent->appendRow({path, new QStandardItem(QString::number(file->size())), new QStandardItem()});
                }
                model.appendRow(parent);
            }
            QTreeView tree;
            tree.setUniformRowHeights(false);
            tree.setModel(&model);
            tree.resize(900, 600);
            tree.show();
            tree.expandAll();
            QApplication::processEvents();
            scrollThrough(tree.verticalScrollBar(), tree.verticalScrollBar()->pageStep());
            tree.verticalScrollBar()->setValue(0);
            QStandardItem *first = model.item(0);
            for (const Qt::CheckState state : {Qt::Checked, Qt::Unchecked})
                for (int r = 0; r < first->rowCount(); ++r)
                    first->child(r)->setCheckState(state);
            QApplication::processEvents();
        },
        rounds);

    // The goal is tested on the unrounded ratio: 3.004 prints as 3.00x and still counts as not
    // met.
    const double ratio = ours / baseline;
    std::printf("history files list: %d rows (%d sessions x %d files)\n", rows, sessionCount, fileCount);
    std::printf("  ours     %10.1f ms  (show, expand, scroll, Return twice)\n", ours);
    std::printf("           (last round: show and expand %lld ms, scroll %lld ms, Return twice %lld ms)\n",
                qint64(showMs), qint64(scrollMs), qint64(returnMs));
    std::printf("  baseline %10.1f ms  (QTreeView over QStandardItemModel)\n", baseline);
    std::printf("  ratio    %10.2fx  goal <= 3x: %s\n", ratio, ratio <= 3.0 ? "met" : "NOT met");
    std::printf("  file cells alive after the scroll: %lld (of %d file rows)\n", qint64(cellsAfterScroll),
                sessionCount * fileCount);
    std::printf("  Return ticked all: %s, again unticked all: %s\n", ticked ? "yes" : "no", unticked ? "yes" : "no");
    // The exit code reflects the ticking alone; a missed time goal is just printed.
    return ticked && unticked ? 0 : 1;
}
