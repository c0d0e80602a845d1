// The remains view offscreen with one application of 18 groups of 2,000 files each: a reload, all
// groups collapsed and expanded again, and a scroll from top to bottom a page at a time with the
// window painted after each page. The baseline is a QTreeView over a QStandardItemModel of the
// same rows (same row heights, a check box, the name and path, the size), timed the same way in
// the same run. Prints each phase, the ratio of the totals (goal: within 3x) and how many cell
// views the remains view made and how many rows it holds at the end (goal: the visible rows
// only, far below the row count).
//
//   QT_QPA_PLATFORM=offscreen purgo_bench_remains [--groups N] [--files N]

#include "screens/details/AppDependenciesVC.h"
#include "engine/apps-model/BaseAppItem.h"
#include "bench/BenchTiming.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "toolkit/cocoa/TableView.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace purgo;

// Both views are resized to these same measures, so they paint the same area and scroll through a
// similar number of pages.
constexpr int kWidth = 560;
constexpr int kHeight = 640;

// One file as both views show it. `size` is a made-up figure for display; the file on disk holds
// one byte.
struct Row
{
    QString name;
    QString path;
    qint64 size;
};

/// Writes the files and lists them as the application's service files, group by group.
std::vector<std::vector<Row>> makeTree(const QString &home, int groups, int files)
{
    std::vector<std::vector<Row>> tree(static_cast<std::size_t>(groups));
    for (int group = 0; group < groups; ++group) {
        const QString folder = home + QStringLiteral("/Library/Group %1").arg(group);
        QDir().mkpath(folder);
        for (int file = 0; file < files; ++file) {
            const QString name = QStringLiteral("com.bench.notes.%1.%2.plist").arg(group).arg(file);
            const QString path = folder + QLatin1Char('/') + name;
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write("x");
            // Sizes grow by 37 bytes per file, so within a group they all differ: file 0 gets 1000
            // and file 1999 gets 1000 + 73,963 = 74,963.
            tree[std::size_t(group)].push_back({name, path, 1000 + qint64(file) * 37});
        }
    }
    return tree;
}

BaseAppItemPtr makeApplication(const std::vector<std::vector<Row>> &tree)
{
    const BaseAppItemPtr app = BaseAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.bench.notes")));
    for (std::size_t group = 0; group < tree.size(); ++group) {
        for (const Row &row : tree[group]) {
            // The group number goes in twice, into the file item here and into the dependency list
            // below, and the two must agree.
            const AppDependencyItemPtr item = AppDependencyItemGenerator::GetInstance()->createWithDepItem(
                DepFileItem::make(FileItem::createTreeForPath(row.path, 0, nullptr), std::int32_t(group)));
            // Hands over the made-up size as if a calculation had finished. `main` has replaced
            // the starter of size calculations with an empty one, so this is where the size comes
            // from.
            item->getFileItemData()->onSizeCalculated(std::uint64_t(row.size));
            app->getDependencies()->addDependencyItem(item, std::int32_t(group));
        }
    }
    // Delivers what building the list has posted, so that this work is over before the view exists
    // and does not fall into its first timed phase.
    QCoreApplication::sendPostedEvents();
    return app;
}

/// The best of `runs` runs of `run`, each measuring its own part, in milliseconds.
double bestOfMeasured(const std::function<double()> &run, int runs = 5)
{
    // Starts above any real time, so the first run always replaces it. With `runs` at 0 this value
    // itself would come back.
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void settle()
{
    // Handling one event can post further ones, so a few passes give these follow-ups their turn
    // before the next phase is timed.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// Pages from the top to the bottom, painting the window after each page; returns the pages.
int scrollThrough(QWidget &window, QScrollBar *bar, int page)
{
    int pages = 0;
    // `page` must be above 0 or the loop would not advance. With a maximum of 1000 and a page of
    // 400 the values are 0, 400, 800 and 1200; the bar clamps the last to 1000, so the bottom is
    // painted too and 4 pages are counted.
    for (int value = 0;; value += page) {
        bar->setValue(value);
        QCoreApplication::sendPostedEvents();
        window.repaint();
        ++pages;
        // Tested after painting, so content that fits the window still counts as one page. The
        // maximum is read anew each time because layout during the scroll may change it.
        if (value >= bar->maximum())
            break;
    }
    return pages;
}

struct Phases
{
    double reload = 0;
    double expandAll = 0;
    double scroll = 0;
    int pages = 0;
    [[nodiscard]] double total() const { return reload + expandAll + scroll; }
};

// Times the three phases on one view, in an order that matters: the reload supplies the rows,
// expanding leaves all groups open, and the scroll then passes over the full list. The counts are
// taken last and go out through the pointers, which must not be null.
Phases benchRemains(const BaseAppItemPtr &app, int *madeCells, int *rowViews, int *rows)
{
    AppDependenciesVC view;
    view.resize(kWidth, kHeight);
    view.show();
    view.setSelectedAppItem(app);
    settle();
    CustomOutlineView *outline = view.outlineView();
    Phases phases;
    // Posted events are delivered and the window painted inside the timed part, so work the view
    // puts off until later is counted as well.
    phases.reload = bench::bestOf([&] {
        view.reloadContent();
        QCoreApplication::sendPostedEvents();
        view.repaint();
    });
    // The group items are collected once, before anything collapses. Row numbers shift as groups
    // close and open, so the items are kept and not their rows.
    std::vector<OutlineItem> groups;
    for (int row = 0; row < outline->numberOfRows(); ++row)
        if (view.nodeAtRow(row)->kind == AppDependenciesVC::Node::group)
            groups.push_back(outline->itemAtRow(row));
    // Collapsing only prepares each run and stays outside the clock, which starts after its posted
    // events are delivered. That is why the run returns its own time here and `bench::bestOf` is
    // not used.
    phases.expandAll = bestOfMeasured([&] {
        for (const OutlineItem &group : groups)
            outline->collapseItem(group);
        QCoreApplication::sendPostedEvents();
        const auto start = std::chrono::steady_clock::now();
        for (const OutlineItem &group : groups)
            outline->expandItem(group);
        QCoreApplication::sendPostedEvents();
        view.repaint();
        return msSince(start);
    });
    settle();
    QScrollBar *bar = view.scrollView()->verticalScrollBar();
    // Each pass sets the bar to 0 first, so the second run needs no reset; its jump back to the
    // top is part of its time.
    phases.scroll = bench::bestOf([&] { phases.pages = scrollThrough(view, bar, view.scrollView()->viewport()->height()); }, 2);
    *madeCells = view.madeCellCount();
    *rows = outline->numberOfRows();
    *rowViews = 0;
    // Hidden row views are left out, so the figure is what the outline shows at the end of the
    // scroll and not what it may keep aside.
    for (const TableRowView *rowView : outline->findChildren<TableRowView *>(Qt::FindDirectChildrenOnly))
        if (!rowView->isHidden())
            ++*rowViews;
    return phases;
}

Phases benchTreeView(const std::vector<std::vector<Row>> &tree)
{
    // Declared before the view, so the view is destroyed first and never outlives its model. The
    // items made with `new` belong to the model once their rows are appended.
    QStandardItemModel model;
    model.setColumnCount(2);
    for (std::size_t group = 0; group < tree.size(); ++group) {
        auto *groupItem = new QStandardItem(QStringLiteral("Group %1  %2 file(s)").arg(group).arg(tree[group].size()));
        groupItem->setCheckable(true);
        // The width is left open and only the height is fixed, taken from the remains view's own
        // constants so that both lists come out about equally tall.
        groupItem->setSizeHint(QSize(-1, int(AppDependenciesVC::GroupRowHeight)));
        for (const Row &row : tree[group]) {
            auto *name = new QStandardItem(row.name + QLatin1Char('\n') + row.path);
            name->setCheckable(true);
            name->setSizeHint(QSize(-1, int(AppDependenciesVC::ItemRowHeight)));
            auto *size = new QStandardItem(QStringLiteral("%1 KB").arg(row.size / 1000));
            groupItem->appendRow({name, size});
        }
        // The empty second item gives the group row both columns, like the file rows below it.
        model.appendRow({groupItem, new QStandardItem});
    }
    QTreeView view;
    view.setModel(&model);
    view.setHeaderHidden(true);
    // Makes the scroll bar count pixels. `scrollThrough` steps by the viewport's height in pixels,
    // which would skip far too much if the bar counted rows.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(kWidth, kHeight);
    view.expandAll();
    view.show();
    settle();
    Phases phases;
    phases.reload = bench::bestOf([&] {
        // `reset` forgets which groups were open, so they are expanded again. `doItemsLayout` does
        // the layout at once, inside the timed part, where it would otherwise be put off.
        view.reset();
        view.expandAll();
        view.doItemsLayout();
        view.repaint();
    });
    phases.expandAll = bestOfMeasured([&] {
        view.collapseAll();
        view.doItemsLayout();
        const auto start = std::chrono::steady_clock::now();
        view.expandAll();
        view.doItemsLayout();
        view.repaint();
        return msSince(start);
    });
    settle();
    phases.scroll = bench::bestOf([&] { phases.pages = scrollThrough(view, view.verticalScrollBar(), view.viewport()->height()); }, 2);
    return phases;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before `QApplication` is constructed, since the platform is chosen there. A
    // value the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int groups = 18;
    int files = 2000;
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--groups"))
            groups = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--files"))
            files = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString home = dir.path() + QStringLiteral("/Users/bench");
    platform::SystemRoot::set(dir.path(), home);
    // These hooks are set before the first item is made. They report that no scan is running,
    // start no size calculation, post nothing on selection changes and supply no skip list, so the
    // phases time the view alone.
    DependencyModelServices::setAppsListScanningTest([] { return false; });
    DependencyModelServices::setSizeCalculationStarter([] {});
    DependencyModelServices::setItemSelectionChangedPoster([] {});
    DependencyModelServices::setSystemSkipListProvider([] { return std::shared_ptr<const SystemSkipList>(); });

    const std::vector<std::vector<Row>> tree = makeTree(home, groups, files);
    const BaseAppItemPtr app = makeApplication(tree);
    std::printf("remains view: %d groups x %d files, offscreen %dx%d\n", groups, files, kWidth, kHeight);

    int madeCells = 0;
    int rowViews = 0;
    int rows = 0;
    // Both views are fed from the same `tree`, one through the application's dependencies and one
    // directly, so names, paths and sizes agree.
    const Phases remains = benchRemains(app, &madeCells, &rowViews, &rows);
    const Phases baseline = benchTreeView(tree);
    const auto line = [](const char *name, double ours, double base) {
        std::printf("  %-28s %10.2f ms   QTreeView %10.2f ms   ratio %5.2fx\n", name, ours, base, base > 0 ? ours / base : 0.0);
    };
    line("reload", remains.reload, baseline.reload);
    line("collapse, then expand all", remains.expandAll, baseline.expandAll);
    line("scroll through", remains.scroll, baseline.scroll);
    std::printf("  pages scrolled: remains %d, QTreeView %d\n", remains.pages, baseline.pages);
    // A ratio of the summed phases, so the slowest phase weighs most. An empty baseline gives 0
    // and not a division by zero.
    const double ratio = baseline.total() > 0 ? remains.total() / baseline.total() : 0.0;
    std::printf("  total                        %10.2f ms   QTreeView %10.2f ms   ratio %5.2fx (goal: within 3x) %s\n",
                remains.total(), baseline.total(), ratio, ratio <= 3.0 ? "ok" : "SLOWER");
    // "Visible rows only" means that fewer than a tenth of the rows have a row view: with 36,018
    // rows (18 groups and 36,000 files) up to 3,601 pass. Neither this nor the goal above changes
    // the exit code.
    std::printf("  rows %d, cell views made over all runs %d, row views held at the end %d (visible rows only: %s)\n", rows,
                madeCells, rowViews, rowViews * 10 < rows ? "yes" : "NO");
    return 0;
}
