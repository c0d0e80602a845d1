// Entry of the menu-bar helper. It starts and quits until its window and scans exist.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PurgoHelper"));
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
