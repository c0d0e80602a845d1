// Typing in the applications list's search field: a demo tree of 2,000 applications scanned
// through the scripted separation engine, 200 of them then gathered into 40 groups, shown by the
// list's controller offscreen. A six-letter query is typed one key at a time and deleted key by
// key; each keystroke runs the whole pipeline (filter and rows, the outline's reload with its
// expansion pass, the selection restore) and a synchronous paint. Baseline in the same run: a
// `QTreeView` over a `QStandardItemModel` of the same rows with a `QSortFilterProxyModel` doing
// the same case-insensitive filter, expanded and painted after each key. Also counted: the cell
// views the column holds, against the rows it shows.
//
//   purgo_bench_listsearch [--root <existing demo root>] [--rounds N]

#include "ScanBenchSupport.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/SessionLoginItems.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-list/tests/ListControllerFakes.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps-list/AppsList.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "platform/SystemRoot.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace purgo;

constexpr int kApplications = 2000;
constexpr int kGroups = 40;
constexpr int kMembers = 5;

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

/// Scans the tree and gathers `kGroups` groups of `kMembers` of its applications; the rows by name.
std::shared_ptr<AppsListManager> scannedModel(const demo::DemoTree &tree)
{
    const auto manager = AppsListManager::make(bench::scriptedScanEnvironment(tree));
    AppsListManager::setShared(manager);
    manager->rescan();
    while (manager->isScanning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();
    const AppsListPtr list = manager->getList();
    QList<AppsContainerPtr> singles;
    for (const AppsContainerPtr &entry : list->getAppsWithSort(-1))
        if (!entry->isGroupContainer() && !entry->isLeftover())
            singles.append(entry);
    // By name and identifier, so that each run groups and queries the same applications.
    const auto byName = [](const AppsContainerPtr &a, const AppsContainerPtr &b) {
        return std::pair(a->displayName(), a->domainIdentifier()->uniqueIdentifier()) < std::pair(b->displayName(), b->domainIdentifier()->uniqueIdentifier());
    };
    std::sort(singles.begin(), singles.end(), byName);
    for (int g = 0; g < kGroups && (g + 1) * kMembers <= singles.size(); ++g) {
        const QString name = QStringLiteral("Suite %1").arg(g + 1, 2, 10, QLatin1Char('0'));
        const AppsGroupItemPtr group = AppsGroupItem::make(AppsGroupInfo::make(QStringLiteral("/Applications/") + name, name), manager);
        group->displayInfo()->setIsLeftover(false);
        group->displayInfo()->setDisplayName(name);
        // Every seventh application of the list goes into a group, so that groups spread over it.
        for (int m = 0; m < kMembers; ++m) {
            const AppsContainerPtr member = singles.at((g * kMembers + m) * 7 % singles.size());
            if (member->parent())
                continue;
            list->removeFromModelAppItem(member);
            group->add(member);
        }
        group->applyFilter(std::nullopt);
        list->addAppItem(group);
    }
    settle();
    return manager;
}

/// The names of the applications shown at the top level and in their groups, for the baseline.
void fillBaseline(QStandardItemModel &model, const AppsListPtr &list)
{
    for (const AppsContainerPtr &entry : list->getAppsWithSort(-1)) {
        auto *row = new QStandardItem(entry->displayName());
        if (const auto group = std::dynamic_pointer_cast<AppsGroupItem>(entry))
            for (const AppsContainerPtr &member : group->childrenCopy())
                row->appendRow(new QStandardItem(member->displayName()));
        model.appendRow(row);
    }
}

/// A six-letter query taken from the name of an application in the middle of the list.
QString pickQuery(const AppsListPtr &list)
{
    QStringList names;
    for (const AppsContainerPtr &entry : list->getAppsWithSort(-1))
        names.append(entry->displayName());
    names.sort();
    for (int i = int(names.size()) / 2; i < names.size(); ++i) {
        const QString letters = names.at(i).section(QLatin1Char(' '), -1).toLower();
        if (letters.size() >= 6 && std::all_of(letters.cbegin(), letters.cbegin() + 6, [](QChar c) { return c.isLetter() && c.unicode() < 128; }))
            return letters.left(6);
    }
    return QStringLiteral("studio");
}

/// Types `query` one key at a time into `field` and deletes it key by key; each keystroke's time
/// with its paint, in milliseconds.
std::vector<double> typeAndDelete(QLineEdit *field, QWidget *window, const QString &query, const std::function<void()> &afterKey)
{
    std::vector<double> times;
    const auto key = [&](auto press) {
        QElapsedTimer timer;
        timer.start();
        press();
        settle();
        if (afterKey)
            afterKey();
        window->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    for (const QChar c : query)
        key([&] { QTest::keyClick(field, c.toLatin1()); });
    for (int i = 0; i < query.size(); ++i)
        key([&] { QTest::keyClick(field, Qt::Key_Backspace); });
    return times;
}

double sum(const std::vector<double> &values)
{
    double total = 0;
    for (const double v : values)
        total += v;
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QString root;
    int rounds = 7;
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(2, args[i + 1].toInt());
    }
    QTemporaryDir temporary;
    if (root.isEmpty())
        root = temporary.path() + QStringLiteral("/root");
    QString error;
    const auto tree = demo::writeDemoTree(root, demo::DemoOptions{QStringLiteral("demo"), kApplications, 4000, 11}, &error);
    if (tree.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
        return 1;
    }
    platform::SystemRoot::set(tree.root, tree.home);
    const auto manager = scannedModel(tree);
    manager->setCanPerformActions(true);
    const AppsListPtr list = manager->getList();
    const QString query = pickQuery(list);

    // The column, in a window of the main window's size for it.
    const auto host = std::make_shared<test::RecordingHost>();
    const auto bar = std::make_shared<test::RecordingBottomBar>();
    const auto controller = AppsListVC::make(host, bar, manager, ApplicationsDirectoryLightScanner::make());
    QWidget column;
    auto *columnLayout = new QVBoxLayout(&column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(controller->view());
    column.resize(320, 720);
    column.show();
    settle();
    controller->updateSortingWithCurrentFilters(true);
    settle();
    auto *search = dynamic_cast<SearchBarViewController *>(controller->searchBarPresenter().get());
    if (!search) {
        std::fprintf(stderr, "the column has no search field\n");
        return 1;
    }
    search->expand(false);
    search->searchTextField()->setFocus();
    settle();
    const qint64 rows = controller->contentPresenter().filteredAppsCount();

    // The cell views the column holds after each keystroke.
    qsizetype mostCells = 0;
    QSet<const QObject *> seen;
    const auto countCells = [&] {
        const auto cells = controller->view()->findChildren<ApplicationCellView *>();
        mostCells = std::max(mostCells, cells.size());
        for (const ApplicationCellView *cell : cells)
            seen.insert(cell);
    };
    countCells();

    // The baseline.
    QStandardItemModel model;
    fillBaseline(model, list);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setAutoAcceptChildRows(true); // as a group whose name matches shows all its members
    QWidget baseline;
    auto *baselineLayout = new QVBoxLayout(&baseline);
    auto *field = new QLineEdit(&baseline);
    auto *tree_ = new QTreeView(&baseline);
    tree_->setModel(&proxy);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(false);
    tree_->expandAll();
    baselineLayout->addWidget(field);
    baselineLayout->addWidget(tree_);
    QObject::connect(field, &QLineEdit::textEdited, &proxy, [&proxy, tree_](const QString &text) {
        proxy.setFilterFixedString(text);
        tree_->expandAll();
    });
    baseline.resize(320, 720);
    baseline.show();
    field->setFocus();
    settle();

    std::vector<double> real, base;
    std::vector<std::vector<double>> realRounds, baseRounds;
    std::vector<qint64> shownPerKey;
    for (int round = 0; round < rounds; ++round) {
        // Each window becomes active (and both repaint for it) before its first key is timed:
        // the change of window is no keystroke's work.
        column.activateWindow();
        settle();
        std::vector<double> r = typeAndDelete(search->searchTextField(), &column, query, [&] {
            countCells();
            if (round == 0)
                shownPerKey.push_back(controller->contentPresenter().filteredAppsCount());
        });
        baseline.activateWindow();
        settle();
        std::vector<double> b = typeAndDelete(field, &baseline, query, {});
        if (round == 0)
            continue; // the warm-up round
        realRounds.push_back(r);
        baseRounds.push_back(b);
        real.insert(real.end(), r.begin(), r.end());
        base.insert(base.end(), b.begin(), b.end());
    }
    // Per round: the whole query typed and deleted; the median round of each.
    std::vector<double> realTotals, baseTotals;
    for (const auto &r : realRounds)
        realTotals.push_back(sum(r));
    for (const auto &b : baseRounds)
        baseTotals.push_back(sum(b));
    std::sort(realTotals.begin(), realTotals.end());
    std::sort(baseTotals.begin(), baseTotals.end());
    const double realMedian = realTotals[realTotals.size() / 2];
    const double baseMedian = baseTotals[baseTotals.size() / 2];
    std::vector<double> sortedReal = real;
    std::sort(sortedReal.begin(), sortedReal.end());

    // The median of each keystroke over the rounds.
    const auto perKey = [](const std::vector<std::vector<double>> &byRound) {
        QStringList medians;
        for (std::size_t k = 0; k < byRound.front().size(); ++k) {
            std::vector<double> times;
            for (const auto &round : byRound)
                times.push_back(round[k]);
            std::sort(times.begin(), times.end());
            medians.append(QString::number(times[times.size() / 2], 'f', 1));
        }
        return medians.join(QStringLiteral(", "));
    };
    QStringList shown;
    for (const qint64 count : shownPerKey)
        shown.append(QString::number(count));
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    std::printf("applications: %d scanned, %d of them in %d groups; %lld rows at the top level; query \"%s\"\n", kApplications,
                kGroups * kMembers, kGroups, static_cast<long long>(rows), qPrintable(query));
    std::printf("rows after each keystroke: %s\n", qPrintable(shown.join(QStringLiteral(", "))));
    std::printf("12 keystrokes, median of %d rounds: list %.1f ms, QTreeView + QSortFilterProxyModel %.1f ms, ratio %.2f (goal <= 3)\n",
                int(realTotals.size()), realMedian, baseMedian, realMedian / baseMedian);
    std::printf("per keystroke (median ms), list: %s\n", qPrintable(perKey(realRounds)));
    std::printf("per keystroke (median ms), baseline: %s\n", qPrintable(perKey(baseRounds)));
    std::printf("list keystroke: median %.2f ms, slowest %.2f ms (goal <= 16); baseline slowest %.2f ms\n",
                sortedReal[sortedReal.size() / 2], sortedReal.back(), *std::max_element(base.begin(), base.end()));
    const double rowHeight = 66.0;
    std::printf("cell views: at most %lld held at once, %lld made in all, for about %.0f visible rows of %lld\n",
                static_cast<long long>(mostCells), static_cast<long long>(seen.size()), 720.0 / rowHeight, static_cast<long long>(rows));
    AppsListManager::setShared(nullptr);
    return 0;
}
