// Entry of the Trash monitor. It starts and quits until its watcher exists.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PurgoMonitor"));
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
