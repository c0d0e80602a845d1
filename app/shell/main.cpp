// Entry of the main application. It joins the scan's libraries, then, for now, opens an empty
// main window; with --screenshot <file> it renders the window into a PNG and quits (used by
// run.sh without a display).
#include "app/shell/wiring/AccessStartWiring.h"
#include "app/shell/wiring/AccessWiring.h"
#include "app/shell/wiring/ActivationWiring.h"
#include "app/shell/wiring/DetailsWiring.h"
#include "app/shell/wiring/EmptyViewWiring.h"
#include "app/shell/wiring/ExtensionModelWiring.h"
#include "app/shell/wiring/HistoryWiring.h"
#include "app/shell/wiring/InstallWiring.h"
#include "app/shell/wiring/AppsListWiring.h"
#include "app/shell/wiring/MainWindowControlsWiring.h"
#include "app/shell/wiring/MainWindowWiring.h"
#include "app/shell/wiring/RemovalWiring.h"
#include "app/shell/wiring/RightPaneWiring.h"
#include "app/shell/wiring/ScanWiring.h"
#include "app/shell/wiring/ShellUiWiring.h"
#include "app/shell/wiring/ReviewWiring.h"
#include "app/shell/wiring/ShellWiring.h"
#include "app/shell/wiring/UpdateJobWiring.h"
#include "app/shell/wiring/UpdatesWiring.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Purgo"));
    QApplication::setOrganizationDomain(QStringLiteral("quillory.com"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the main window to <file> and quit."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(app);

    purgo::wireApplicationActivation();
    purgo::wireScan();
    purgo::wireHistory();
    purgo::wireExtensions();
    purgo::wireEmptyViews();
    purgo::wireRemoval();
    purgo::wireDetails();
    purgo::wireRightPane();
    purgo::wireUpdates();
    purgo::wireInstall();
    purgo::wireUpdateJob();
    purgo::wireMainWindowControls();
    purgo::wireAppsList();
    purgo::wireReview();
    purgo::ShellWiringOptions shellOptions;
    shellOptions.setHelperEnabled = purgo::helperLaunchSettingApplier();
    purgo::wireShell(shellOptions);
    purgo::wireShellUi();
    purgo::wireAccess();
    purgo::wireAccessStart();
    purgo::wireMainWindow();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Purgo"));
    auto *central = new QWidget(&window);
    auto *layout = new QVBoxLayout(central);
    auto *label = new QLabel(QStringLiteral("Purgo\nSystem root: %1\nHome: %2")
                                 .arg(purgo::platform::SystemRoot::root(), purgo::platform::SystemRoot::home()),
                             central);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.setCentralWidget(central);
    window.resize(900, 600);
    window.show();

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(300, &window, [&window, file] {
            const bool saved = window.grab().save(file, "PNG");
            qInfo("Purgo: screenshot %s %s", saved ? "saved to" : "could not be saved to", qPrintable(file));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
