// The Open With window's search against the group's filter alone, in one run.
//
// 10,000 document types of 2,000 applications (each type opened by two to four of them, its
// default one of those) fill the collector; the window shows offscreen at its usual size. Ten
// characters are typed into its search one at a time; each keystroke is timed from the text
// change to the table laid out with the cells of its visible rows (the rounds' best). The
// baseline is the group's `setSearchQuery` (its filter) with the same texts on the same types.
// Goal: a keystroke within 3x the filter alone, and cells made for the visible rows only
// (counted after the first, unfiltered list). The four sort orders over the whole list are
// timed beside it, through the sort menu and in the group alone.
//
//   QT_QPA_PLATFORM=offscreen purgo_bench_openwith [--rounds N]
#include "BenchTiming.h"

#include "screens/default-apps/window/DefaultApplicationsVC.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "screens/default-apps/window/DefaultApplicationCell.h"
#include "screens/default-apps/window/OpenWithStyles.h"
#include "screens/default-apps/window/OpenWithWindowController.h"
#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <cstdio>

using namespace purgo;

namespace {

constexpr int kTypes = 10'000;
constexpr int kApps = 2'000;
const QString kQuery = QStringLiteral("ext12bench");

QString uti(int type) { return QStringLiteral("com.bench.type%1").arg(type); }
QString bundleID(int app) { return QStringLiteral("com.bench.app%1").arg(app); }

/// The handler store with one default per type, written once.
bool writeHandlers()
{
    QVariantList handlers;
    for (int t = 0; t < kTypes; ++t)
        handlers.append(QVariantMap{{QStringLiteral("LSHandlerContentType"), uti(t)},
                                    {QStringLiteral("LSHandlerRoleAll"), bundleID(t % kApps)}});
    const auto data = platform::PropertyList::write(QVariantMap{{QStringLiteral("LSHandlers"), handlers}},
                                                    platform::PropertyList::Format::Binary);
    if (!data.ok())
        return false;
    const QString path = platform::LaunchServices::handlerStorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(*data) == data->size();
}

/// The items of every application: type t is opened by apps t, t + 1 and (every other type) t + 2.
QList<QList<DefaultApplicationItemPtr>> items()
{
    QList<QList<DefaultApplicationItemPtr>> perApp(kApps);
    for (int t = 0; t < kTypes; ++t) {
        const int openers = 2 + t % 2;
        for (int k = 0; k < openers; ++k) {
            const int app = (t + k) % kApps;
            const QStringList extensions = t % 7 == 0 ? QStringList{QStringLiteral("ext%1").arg(t), QStringLiteral("a%1").arg(t),
                                                                    QStringLiteral("b%1").arg(t), QStringLiteral("c%1").arg(t),
                                                                    QStringLiteral("d%1").arg(t)}
                                                      : QStringList{QStringLiteral("ext%1").arg(t)};
            perApp[app].append(DefaultApplicationItem::make(bundleID(app), QStringLiteral("Bench App %1").arg(app), uti(t),
                                                            QStringLiteral("Bench document %1").arg(t % 97), std::nullopt, extensions));
        }
    }
    return perApp;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, QByteArray(argv[i + 1]).toInt());

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/root");
    platform::SystemRoot::set(root, root + QStringLiteral("/Users/bench"));
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    if (!writeHandlers()) {
        std::fprintf(stderr, "the handler store could not be written\n");
        return 1;
    }
    const auto collector = AppsListManager::sharedManager()->defaultAppCollector();
    collector->configureWithApps(items());
    DefaultApplicationsGroup &group = collector->group();
    std::printf("types %lld (with a default %lld), applications %d\n", qlonglong(kTypes), qlonglong(group.itemsCount()), kApps);

    registerOpenWithWindow();
    const auto window = OpenWithWindowController::make();
    window->window()->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    DefaultApplicationsVC &list = *window->defaultApplicationsVC();
    TableView *table = list.tableView();
    const int visibleRows = int(table->visibleRect().height() / 64.0) + 1;
    const int cells = int(table->findChildren<DefaultApplicationCell *>().size());
    std::printf("cells made for the whole list: %d (visible rows %d, kept beside %d each way)\n", cells, visibleRows,
                TableView::KeptRowsBeside);

    QLineEdit *field = list.searchVC()->searchTextField();
    window->makeSearchFieldActive();
    QCoreApplication::processEvents();
    std::vector<double> keystroke(kQuery.size(), 1e300), filter(kQuery.size(), 1e300);
    for (int r = 0; r < rounds; ++r) {
        field->clear();
        list.searchVC()->clearSearchField();
        group.setSearchQuery(QString());
        list.update();
        QCoreApplication::processEvents();
        for (int c = 0; c < kQuery.size(); ++c) {
            const double took = bench::bestOf([&] { QTest::keyClick(field, kQuery.at(c).toLatin1()); QCoreApplication::sendPostedEvents(); }, 1);
            keystroke[size_t(c)] = std::min(keystroke[size_t(c)], took);
        }
        // The filter alone, with the same texts on the same types.
        for (int c = 0; c < kQuery.size(); ++c) {
            const QString prefix = kQuery.left(c + 1);
            filter[size_t(c)] = std::min(filter[size_t(c)], bench::bestOf([&] { group.setSearchQuery(prefix); }, 1));
        }
    }
    double keyTotal = 0, filterTotal = 0, worst = 0;
    for (int c = 0; c < kQuery.size(); ++c) {
        group.setSearchQuery(kQuery.left(c + 1));
        std::printf("  \"%s\": keystroke %.2f ms, filter %.2f ms, %.2fx (%lld rows)\n", qPrintable(kQuery.left(c + 1)), keystroke[size_t(c)],
                    filter[size_t(c)], keystroke[size_t(c)] / filter[size_t(c)], qlonglong(group.filteredItems().size()));
        keyTotal += keystroke[size_t(c)];
        filterTotal += filter[size_t(c)];
        worst = std::max(worst, keystroke[size_t(c)] / filter[size_t(c)]);
    }
    std::printf("keystrokes %.2f ms against the filter alone %.2f ms: %.2fx (worst keystroke %.2fx; goal 3x)\n", keyTotal, filterTotal,
                keyTotal / filterTotal, worst);
    const int cellsAfter = int(table->findChildren<DefaultApplicationCell *>().size());
    std::printf("cells held after the search: %d\n", cellsAfter);

    field->clear();
    list.searchVC()->clearSearchField();
    group.setSearchQuery(QString());
    list.update();
    for (const DefaultApplicationsGroupSortOption option : allDefaultApplicationsGroupSortOptions()) {
        QAction item;
        item.setData(intRawValue(option));
        const double menu = bench::bestOf([&] { list.onMenuItemPressed(&item); }, rounds);
        const double alone = bench::bestOf([&] { group.setSortOption(option); }, rounds);
        std::printf("sort %-40s through the menu %.2f ms, the group alone %.2f ms\n",
                    qPrintable(DefaultApplicationsSortMenu::columnTitle(option, false)), menu, alone);
    }
    return 0;
}
