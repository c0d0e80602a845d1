// The review panel offscreen while it runs a removal of 1,000 applications of 100 files each (the
// first application opened), through 1,000 model changes as a run makes them: one more
// application marked removed, the model's change reported to the panel, which moves its bar,
// rebuilds the rows by the running grouping and reloads the outline, and the window painted. The
// baseline puts the same rows (two group titles, the application rows with their spacers, the
// group ends, the opened application's files) into a QStandardItemModel behind a QTreeView,
// reset and painted per change, in the same run. Prints the time per change of both (median,
// mean and range), the ratio (goal: within 2x), and the cells the list made against the rows on
// screen (goal: cells only for the visible rows).
//
//   QT_QPA_PLATFORM=offscreen purgo_bench_reviewlist [--apps N] [--files N] [--changes N]
//       [--list]          the list alone, without the panel around it
//       [--no-baseline]   the panel (or list) only, for profiling
//       [--grab FILE]     saves the panel (or list) after the last change as a picture

#include "screens/details/RemainsOutlineCells.h"
#include "screens/details-review/ReviewPanelServices.h"
#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/tests/ReviewPanelFakes.h"
#include "engine/files/SimpleFileTree.h"
#include "platform/Bundle.h"
#include "engine/removal-review/SelectedFilesGroups.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using namespace purgo;

constexpr int kWidth = 720;
constexpr int kHeight = 640;

/// A file of an application: what its review row reads.
class ListBenchFile final : public AppDependencyItemInterface, public UnifiedRemoveFileItem
{
public:
    ListBenchFile(QString path, quint64 size) : m_path(std::move(path)), m_size(size) {}
    UnifiedRemoveFileItemPtr unifiedRemoveItem() const override
    {
        return std::dynamic_pointer_cast<UnifiedRemoveFileItem>(std::const_pointer_cast<UnifiedRemoveItem>(shared_from_this()));
    }
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    QSet<QString> unifiedRemoveItemPaths() const override { return {m_path}; }
    QString getUnifiedRemoveFileItemPath() const override { return m_path; }
    std::int32_t getType() const override { return 0; }
    QString getName() const override { return m_path.section(QLatin1Char('/'), -1); }
    QString getPath() const override { return m_path; }
    QString getIconPath() const override { return m_path; }
    QString getDisplaySize() const override { return QStringLiteral("%1 bytes").arg(m_size); }
    quint64 getSize() const override { return m_size; }
    bool isNeedCalculateSize() const override { return false; }
    bool isHighLevelItem() const override { return true; }
    qint64 deepCount() const override { return 1; }
    bool checkIsRemovedByUser() const override { return false; }
    bool isBundleDepItem() const override { return false; }
    std::shared_ptr<const SimpleFileTree> folderFileTree() const override { return nullptr; }

private:
    QString m_path;
    quint64 m_size;
};

class ListBenchApp final : public AppsContainerInterface
{
public:
    explicit ListBenchApp(QString name) : m_name(std::move(name)) {}
    QString displayName() const override { return m_name; }
    QString getIconPath() const override { return QStringLiteral("/Applications/%1.app").arg(m_name); }
    bool isLeftover() const override { return false; }
    QList<AppDependencyItemInterfacePtr> dependencyItems() const override { return files; }
    bool isSizeCalculated() const override { return true; }
    bool isRemovedFromItsList() const override { return false; }
    QString interactivePath() const override { return getIconPath(); }
    QList<AppDependencyItemInterfacePtr> files;

private:
    QString m_name;
};

/// The list's panel when the list is driven alone.
class ListPanel final : public SelectedFilesDataDisplayControllerDelegate
{
public:
    bool isRemovingProcessing() const override { return true; }
    OperationsDisplayInfoPtr removerDisplayInfo() const override { return info; }
    OperationsDisplayInfoPtr info;
};

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

/// The baseline's rows for the current marks, as the running grouping lists them.
void fillBaseline(QStandardItemModel &model, const QList<std::shared_ptr<RemoveDisplayAppItem>> &rows, const QStringList &firstFiles)
{
    model.clear();
    model.setColumnCount(2);
    QStandardItem *root = model.invisibleRootItem();
    for (const bool removed : {false, true}) {
        root->appendRow({new QStandardItem(removed ? QStringLiteral("Successfully Removed Items") : QStringLiteral("Removing Items")),
                         new QStandardItem});
        for (const auto &row : rows) {
            if (row->isMarkedAsRemoved() != removed)
                continue;
            auto *name = new QStandardItem(row->getCachedName().value_or(QString()));
            if (row == rows.first()) {
                for (const QString &file : firstFiles)
                    name->appendRow({new QStandardItem(file), new QStandardItem(QStringLiteral("1 KB"))});
            }
            root->appendRow({name, new QStandardItem(row->getCachedDisplaySize())});
            root->appendRow({new QStandardItem, new QStandardItem}); // the spacer
        }
        root->appendRow({new QStandardItem, new QStandardItem}); // the group end
    }
}

/// The median and the range of per-change times, in milliseconds.
struct Spread
{
    double median = 0;
    double fastest = 0;
    double slowest = 0;
    double mean = 0;
};

Spread spreadOf(std::vector<qint64> ns)
{
    Spread spread;
    if (ns.empty())
        return spread;
    std::sort(ns.begin(), ns.end());
    spread.median = double(ns[ns.size() / 2]) / 1e6;
    spread.fastest = double(ns.front()) / 1e6;
    spread.slowest = double(ns.back()) / 1e6;
    spread.mean = double(std::accumulate(ns.begin(), ns.end(), qint64(0))) / 1e6 / double(ns.size());
    return spread;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int apps = argValue(args, QStringLiteral("--apps"), 1000);
    const int files = argValue(args, QStringLiteral("--files"), 100);
    const int changes = argValue(args, QStringLiteral("--changes"), 1000);
    const bool listAlone = args.contains(QStringLiteral("--list"));
    const bool noBaseline = args.contains(QStringLiteral("--no-baseline")); // for profiling
    const QString grabPath = args.indexOf(QStringLiteral("--grab")) >= 0 && args.indexOf(QStringLiteral("--grab")) + 1 < args.size()
                                 ? args.at(args.indexOf(QStringLiteral("--grab")) + 1)
                                 : QString();
    // The rows' and the panel's images, as the program shows them.
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_PATH));

    // A removal whose run the benchmark scripts: each `notify` tells the panel of a change, as
    // the removal model does after each removed item.
    const auto operation = std::make_shared<test::ScriptedOperation>();
    operation->uniqueCount = apps;
    QList<std::shared_ptr<RemoveDisplayAppItem>> rows;
    QStringList firstFiles;
    for (int a = 0; a < apps; ++a) {
        auto application = std::make_shared<ListBenchApp>(QStringLiteral("Application %1").arg(a));
        for (int f = 0; f < files; ++f) {
            const QString path = QStringLiteral("/Users/ann/Library/Application Support/App%1/file%2.plist").arg(a).arg(f);
            application->files.append(std::make_shared<ListBenchFile>(path, quint64(1000 + f)));
            if (a == 0)
                firstFiles.append(path.section(QLatin1Char('/'), -1));
        }
        auto row = RemoveDisplayAppItemFactory{application, std::nullopt, RemoveDisplayAppItemRemoveType::Whole}.buildItem();
        row->cacheInfo();
        operation->items.append(row);
        rows.append(row);
    }

    // Either the whole panel, its run started, or the list alone in a window of the panel's size;
    // the first application opened in both.
    test::PanelWorld world; // the panel's surroundings, on a manual clock
    std::unique_ptr<QWidget> window;
    SelectedFilesDataDisplayController *list = nullptr;
    std::unique_ptr<SelectedFilesDataDisplayController> ownList;
    ListPanel listPanel;
    SelectedFilesGroupsByRemoveStatus running;
    SelectedFilesVC *panel = nullptr;
    if (listAlone) {
        listPanel.info = operation;
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(window.get());
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *outline = new CustomOutlineView;
        scroll->setWidget(outline);
        layout->addWidget(scroll);
        ownList = std::make_unique<SelectedFilesDataDisplayController>(outline, &listPanel);
        list = ownList.get();
        running.notRemovedItemsGroupName = QStringLiteral("Removing Items");
        running.removedItemsGroupName = QStringLiteral("Successfully Removed Items");
        list->displayGroups(running);
    } else {
        world.useRecordingList = false;
        ReviewPanelServices::shared().setDisableDragAndDrop([] {});
        ReviewPanelServices::shared().setEnableDragAndDrop([] {});
        auto *made = new SelectedFilesVC(nullptr, world.environment());
        window.reset(made);
        panel = made;
        panel->configWithData(std::make_shared<test::ScriptedDataManager>(operation));
        operation->completeCheck();
        panel->startRemoving();
        list = panel->displayController();
        if (!list || panel->state() != ReviewPanelState::running) {
            std::fprintf(stderr, "the panel did not start its run\n");
            return 1;
        }
    }
    window->resize(kWidth, kHeight);
    list->outlineView()->setItemExpanded(list->datasOfRows().at(1), true, false);
    window->show();
    QCoreApplication::processEvents();
    CustomOutlineView *outline = list->outlineView();

    // The baseline beside it.
    QWidget baselineWindow;
    baselineWindow.resize(kWidth, kHeight);
    auto *baselineLayout = new QVBoxLayout(&baselineWindow);
    baselineLayout->setContentsMargins(0, 0, 0, 0);
    QStandardItemModel model;
    QTreeView tree;
    tree.setUniformRowHeights(false);
    tree.setModel(&model);
    baselineLayout->addWidget(&tree);
    baselineWindow.show();
    QCoreApplication::processEvents();

    // Each change marks one more application removed (the first stays, opened), as a run
    // reports them; both sides rebuild and paint.
    QElapsedTimer timer;
    std::vector<qint64> listNs;
    std::vector<qint64> baselineNs;
    std::vector<int> cellsPerChange;
    listNs.reserve(std::size_t(changes));
    baselineNs.reserve(std::size_t(changes));
    for (int change = 0; change < changes; ++change) {
        const int index = 1 + change % std::max(1, apps - 1);
        rows[index]->setIsMarkedAsRemoved(!rows[index]->isMarkedAsRemoved());
        operation->performed = change + 1;
        operation->progress = double(change + 1) / double(changes);

        // What the event loop runs between the run's reports (the bar's and button's animations)
        // is not part of a change.
        QCoreApplication::processEvents();
        const int cellsBefore = list->madeCellCount();
        timer.start();
        if (panel)
            operation->notify();
        else
            list->displayGroups(running);
        window->repaint();
        listNs.push_back(timer.nsecsElapsed());
        cellsPerChange.push_back(list->madeCellCount() - cellsBefore);

        if (noBaseline)
            continue;
        timer.start();
        fillBaseline(model, rows, firstFiles);
        tree.expand(model.index(1, 0));
        baselineWindow.repaint();
        baselineNs.push_back(timer.nsecsElapsed());
    }

    if (!grabPath.isEmpty())
        window->grab().save(grabPath);
    const TableView::RowRange visible = outline->rowsInRect(outline->visibleRect());
    const Spread side = spreadOf(listNs);
    const Spread base = spreadOf(baselineNs);
    const char *name = panel ? "panel" : "list";
    std::printf("review %s while running: %d applications x %d files, %d changes, %d outline rows (one application opened)\n",
                name, apps, files, changes, outline->numberOfRows());
    std::printf("  %-8s  median %.3f ms per change (mean %.3f, range %.3f-%.3f)\n", name, side.median, side.mean, side.fastest,
                side.slowest);
    if (!noBaseline) {
        std::printf("  baseline  median %.3f ms per change (mean %.3f, range %.3f-%.3f; QStandardItemModel + QTreeView, reset per change)\n",
                    base.median, base.mean, base.fastest, base.slowest);
        std::printf("  ratio     %.2fx median, %.2fx mean (goal: within 2x)\n", side.median / base.median, side.mean / base.mean);
    }
    std::printf("  cells     %d made in all (%d during the changes, at most %d in one), %d rows on screen, %d rows in the outline\n",
                list->madeCellCount(), std::accumulate(cellsPerChange.begin(), cellsPerChange.end(), 0),
                *std::max_element(cellsPerChange.begin(), cellsPerChange.end()), visible.length, outline->numberOfRows());
    return 0;
}
