// The review list offscreen over a removal model of 1,000 applications of 100 files each (the
// first application opened), through 1,000 model changes as a run makes them: one more
// application marked removed, the rows rebuilt by the running grouping, the outline reloaded and
// the window painted. The baseline puts the same rows (two group titles, the application rows
// with their spacers, the group ends, the opened application's files) into a QStandardItemModel
// behind a QTreeView, reset and painted per change, in the same run. Prints the time per change
// of both, the ratio (goal: within 2x), and the cells the list made against the rows on screen
// (goal: cells only for the visible rows).
//
//   QT_QPA_PLATFORM=offscreen purgo_bench_reviewlist [--apps N] [--files N] [--changes N] [--list-only]

#include "app/details/review/SelectedFilesDataDisplayController.h"
#include "removal/review/RemoverDisplayInfo.h"
#include "removal/review/SelectedFilesGroups.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <memory>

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

class Panel final : public SelectedFilesDataDisplayControllerDelegate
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int apps = argValue(args, QStringLiteral("--apps"), 1000);
    const int files = argValue(args, QStringLiteral("--files"), 100);
    const int changes = argValue(args, QStringLiteral("--changes"), 1000);
    const bool listOnly = args.contains(QStringLiteral("--list-only")); // for profiling the list

    const auto info = RemoverDisplayInfo::make();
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
        info->addRemoveDisplayItem(row);
        rows.append(row);
    }

    // The list, in a window of the panel's size, the first application opened.
    Panel panel;
    panel.info = info;
    QWidget window;
    window.resize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outline = new CustomOutlineView;
    scroll->setWidget(outline);
    layout->addWidget(scroll);
    SelectedFilesDataDisplayController list(outline, &panel);
    SelectedFilesGroupsByRemoveStatus running;
    running.notRemovedItemsGroupName = QStringLiteral("Removing Items");
    running.removedItemsGroupName = QStringLiteral("Successfully Removed Items");
    list.displayGroups(running);
    outline->setItemExpanded(list.datasOfRows().at(1), true, false);
    window.show();
    QCoreApplication::processEvents();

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
    qint64 listNs = 0;
    qint64 baselineNs = 0;
    qint64 slowestListNs = 0;
    for (int change = 0; change < changes; ++change) {
        const int index = 1 + change % std::max(1, apps - 1);
        rows[index]->setIsMarkedAsRemoved(!rows[index]->isMarkedAsRemoved());

        timer.start();
        list.displayGroups(running);
        window.repaint();
        const qint64 listChange = timer.nsecsElapsed();
        listNs += listChange;
        slowestListNs = std::max(slowestListNs, listChange);

        if (listOnly)
            continue;
        timer.start();
        fillBaseline(model, rows, firstFiles);
        tree.expand(model.index(1, 0));
        baselineWindow.repaint();
        baselineNs += timer.nsecsElapsed();
    }

    const TableView::RowRange visible = outline->rowsInRect(outline->visibleRect());
    const double listMs = double(listNs) / 1e6 / changes;
    const double baselineMs = double(baselineNs) / 1e6 / changes;
    std::printf("review list: %d applications x %d files, %d changes, %d outline rows (one application opened)\n", apps, files,
                changes, outline->numberOfRows());
    std::printf("  list      %.3f ms per change (slowest %.3f ms)\n", listMs, double(slowestListNs) / 1e6);
    std::printf("  baseline  %.3f ms per change (QStandardItemModel + QTreeView, reset per change)\n", baselineMs);
    if (!listOnly)
        std::printf("  ratio     %.2fx (goal: within 2x)\n", listMs / baselineMs);
    std::printf("  cells     %d made in all, %d rows on screen, %d rows in the outline\n", list.madeCellCount(), visible.length,
                outline->numberOfRows());
    return 0;
}
