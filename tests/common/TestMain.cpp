// The one main of every test binary: creates the Qt application object the tests of the
// folder need (a QApplication for widget tests, a QCoreApplication otherwise) and runs GoogleTest.
#include "platform/Dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#ifdef PURGO_TEST_WIDGETS
#include <QtWidgets/QApplication>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <csignal>

#include <execinfo.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PURGO_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PURGO_SANITIZED 1
#endif
#ifdef PURGO_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// In a sanitizer build run by scripts/sanitize.sh (which sets PURGO_SANITIZER_LOGS), the reports
// of this process and of the programs it starts go to files named after the test filter, so
// every report can be traced to the test that caused it.
void nameSanitizerReports()
{
#ifdef PURGO_SANITIZED
    const char *dir = std::getenv("PURGO_SANITIZER_LOGS");
    if (!dir || !*dir)
        return;
    std::string name = GTEST_FLAG_GET(filter);
    for (char &c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                           || c == '.' || c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    const std::string path = std::string(dir) + '/' + name;
    __sanitizer_set_report_path(path.c_str());
    for (const char *variable : {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char *old = std::getenv(variable);
        // A later option overrides an earlier one of the same name.
        const std::string options = std::string(old ? old : "") + ":log_path=" + path;
        ::setenv(variable, options.c_str(), 1);
    }
#endif
}

#ifndef PURGO_SANITIZED
// A test that crashes says where: the test's name and the stack go to standard error before the
// signal ends the process as it would have, so a crash seen once on a loaded machine can be read
// from the log. (Sanitizer builds print their own reports.)
void writeError(const char *text)
{
    if (text)
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

void reportCrash(int signal)
{
    writeError("\n*** the test process got signal ");
    writeError(strsignal(signal));
    if (const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        writeError(" in ");
        writeError(test->test_suite_name());
        writeError(".");
        writeError(test->name());
    }
    writeError("; its stack:\n");
    void *frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void reportCrashes()
{
    // Loaded before any crash, so that the handler itself allocates nothing.
    void *frame = nullptr;
    backtrace(&frame, 1);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(signal, reportCrash);
}
#endif

} // namespace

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
    nameSanitizerReports();
#ifndef PURGO_SANITIZED
    reportCrashes();
#endif

    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    std::unique_ptr<QCoreApplication> app;
#ifdef PURGO_TEST_WIDGETS
    app = std::make_unique<QApplication>(argc, argv);
#else
    app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Purgo Tests"));
    QCoreApplication::setApplicationName(QStringLiteral("purgo-tests"));
    // Qt keeps settings of its own in the user's configuration folder (a file dialog's history,
    // its view): a test's go to a folder of its process instead of the real user's home.
    const QTemporaryDir qtSettings;
    if (qtSettings.isValid()) {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, qtSettings.path());
    }
    const int status = RUN_ALL_TESTS();
    // Work a test left on the queues ends, and their threads are joined, before the application
    // object and the process-wide objects go; work that never ends is not raced.
    if (!purgo::platform::stopQueues(30 * 1000)) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    return status;
}
