// Entry of the Trash monitor: one copy per user, running until it is ended or its bundle changes.
#include "monitor/app/MonitorStartup.h"
#include "packages/cocoa/TranslucentWindowShapes.h"
#include "packages/common-controls/probe/DesktopProbe.h"

#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    purgo::DesktopProbe::startWithApplication();
    // Where no compositor runs, translucent windows show only what they paint.
    purgo::TranslucentWindowShapes::startWithApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PurgoMonitor"));
    QApplication::setQuitOnLastWindowClosed(false);
    purgo::monitor::wireMonitor();
    const auto monitor = purgo::monitor::startMonitor(QApplication::arguments().mid(1));
    if (!monitor)
        return 0;
    return QApplication::exec();
}
