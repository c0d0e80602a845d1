// The one main of every test binary: creates the Qt application object the tests of the
// folder need (a QApplication for widget tests, a QCoreApplication otherwise) and runs GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#ifdef PURGO_TEST_WIDGETS
#include <QtWidgets/QApplication>
#endif

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    }
    ::testing::InitGoogleMock(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    std::unique_ptr<QCoreApplication> app;
#ifdef PURGO_TEST_WIDGETS
    app = std::make_unique<QApplication>(argc, argv);
#else
    app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Purgo Tests"));
    QCoreApplication::setApplicationName(QStringLiteral("purgo-tests"));
    return RUN_ALL_TESTS();
}
