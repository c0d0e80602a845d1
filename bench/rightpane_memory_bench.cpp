// The right pane's memory over many selections: the pane switches between its empty-selection
// page and the service-files view (a selection, then none) 200 times, each state page built anew
// with a view that carries a 1 MiB picture, as the real placeholder carries its illustration.
// Live widgets and resident memory are read after 20 and after 200 selections. Goal: flat, the
// same number of live widgets after 200 as after 20, and resident memory within the noise of a
// few pages (a page that is never freed costs 1 MiB at each selection).
#include "screens/details-rightpane/AppDependenciesContainerController.h"

#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "bench/BenchTiming.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <cstdio>
#include <memory>

using namespace purgo;

namespace {

constexpr int kFirst = 20;
constexpr int kSelections = 200;

using bench::residentKb;

/// A state page whose view holds a 512 × 512 picture (1 MiB of pixels).
class PicturePage : public ViewController
{
public:
    void loadView() override
    {
        auto *root = new QWidget;
        auto *picture = new QLabel(root);
        QImage image(512, 512, QImage::Format_ARGB32);
        image.fill(QColor(0x30, 0x80, 0xc0));
        picture->setPixmap(QPixmap::fromImage(image));
        setView(root);
    }
};

class Placeholder final : public PicturePage, public EmptySelectionStatePage
{
public:
    explicit Placeholder(const QString &) {}
    void setController(const std::weak_ptr<DependenciesEmptySelectionStateDataSource> &) override {}
    void updateContent() override {}
    QWidget *dndHintView() const override { return nullptr; }
};

class Scanning final : public PicturePage, public ScanningStatePage
{
public:
    explicit Scanning(const QString &) {}
    QWidget *dndHintContainer() const override { return nullptr; }
};

class Screen final : public ApplicationsScreenState, public DependenciesEmptySelectionStateDataSource
{
public:
    ScreenState screenState() const override { return ScreenStateApplications; }
    std::int64_t stateID() const override { return ScreenStateApplications; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return false; }
    bool shouldShowDnDHint() const override { return false; }
    QWidget *rightPanelEmptyView() override { return nullptr; }
    RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() override { return nullptr; }
    std::optional<QString> buildRightPanelDescriptionLabel() const override { return std::nullopt; }
    std::optional<QImage> buildRightPanelIcon() const override { return std::nullopt; }
    std::optional<QString> buildRightPanelTitle() const override { return std::nullopt; }
    bool isLeftoversOnScreen() const override { return false; }
    bool hasntResultsForNonEmptySearchQuery() const override { return false; }
};

class ServiceFiles final : public PicturePage
{
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ViewControllerFactory::registerClass(QStringLiteral("DependenciesEmptySelectionStateViewController"),
                                         [](const QString &n) { return std::make_shared<Placeholder>(n); });
    ViewControllerFactory::registerClass(QStringLiteral("DependenciesScanningStateViewController"),
                                         [](const QString &n) { return std::make_shared<Scanning>(n); });

    QWidget window;
    window.resize(1000, 700);
    auto *host = new QWidget(&window);
    host->setGeometry(300, 0, 700, 700);
    const auto screen = std::make_shared<Screen>();
    AppDependenciesContainerController pane(host);
    pane.setController(screen);
    pane.setEmptySelectionDataSource(screen);
    pane.setAppsServiceFilesVC(std::make_shared<ServiceFiles>());
    window.show();
    // The first scan, then the placeholder.
    pane.updateStateForced();
    pane.setShouldShowScanningState(false);
    pane.updateStateForced();
    QCoreApplication::processEvents();

    int widgetsAtFirst = 0;
    long residentAtFirst = 0;
    for (int selection = 1; selection <= kSelections; ++selection) {
        pane.setShouldShowEmptySelectionState(false); // an application is selected
        pane.updateStateForced();
        pane.setShouldShowEmptySelectionState(true); // and the selection emptied again
        pane.updateStateForced();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (selection == kFirst) {
            widgetsAtFirst = int(QApplication::allWidgets().size());
            residentAtFirst = residentKb();
        }
    }
    const int widgets = int(QApplication::allWidgets().size());
    const long resident = residentKb();
    std::printf("right pane, %d selections: live widgets %d after %d, %d after %d (goal: the same); resident memory "
                "%.1f MiB after %d, %.1f MiB after %d, %+.1f MiB (a page never freed: +1 MiB each)\n",
                kSelections, widgetsAtFirst, kFirst, widgets, kSelections, double(residentAtFirst) / 1024, kFirst,
                double(resident) / 1024, kSelections, double(resident - residentAtFirst) / 1024);
    return widgets == widgetsAtFirst ? 0 : 1;
}
