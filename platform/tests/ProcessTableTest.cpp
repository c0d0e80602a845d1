#include "platform/ProcessTable.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <tuple>

#include <unistd.h>

using namespace purgo::platform;

class ProcessTableTest : public ::testing::Test
{
protected:
    void TearDown() override { ProcessTable::setProcFolderForTesting({}); }
};

TEST_F(ProcessTableTest, ListsOurOwnProcessAndNoOtherEntries)
{
    const auto pids = ProcessTable::processIds();
    ASSERT_TRUE(pids.has_value());
    EXPECT_TRUE(pids->contains(qint32(::getpid())));
    EXPECT_TRUE(ProcessTable::contains(::getpid()));
    EXPECT_FALSE(ProcessTable::contains(0));
    EXPECT_TRUE(std::is_sorted(pids->begin(), pids->end()));
}

TEST_F(ProcessTableTest, NamesApplicationsByTheirBundle)
{
    QTemporaryDir dir;
    const QString proc = dir.path() + "/proc";
    for (const auto &[pid, comm, exe] : {std::tuple{"10", "Dock", "/System/Library/CoreServices/Dock.app/Contents/MacOS/Dock"},
                                         std::tuple{"11", "bash", "/usr/bin/bash"},
                                         std::tuple{"12", "x", ""}}) {
        QDir().mkpath(proc + '/' + pid);
        purgo::test::writeFile(proc + '/' + pid + "/comm", QByteArray(comm) + '\n');
        if (*exe)
            QFile::link(exe, proc + '/' + pid + "/exe");
    }
    QDir().mkpath(proc + "/self");
    QDir().mkpath(proc + "/sys");
    ProcessTable::setProcFolderForTesting(proc);
    const auto list = ProcessTable::processList();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0).applicationName, "Dock");
    EXPECT_EQ(list->at(1).applicationName, "bash");
    EXPECT_EQ(list->at(2).executablePath, QString());
    EXPECT_EQ(list->at(2).applicationName, "x");

    ProcessTable::setProcFolderForTesting(dir.path() + "/absent");
    EXPECT_FALSE(ProcessTable::processIds().has_value());
}

TEST_F(ProcessTableTest, ProcessesCarryTheirRealUserId)
{
    const auto live = ProcessTable::processList();
    ASSERT_TRUE(live.has_value());
    const auto self = std::find_if(live->begin(), live->end(), [](const ProcessInfo &p) { return p.pid == ::getpid(); });
    ASSERT_NE(self, live->end());
    EXPECT_EQ(self->userId, qint64(::getuid()));

    // The real id is the first of the four on the "Uid:" line; a missing or broken line is -1.
    QTemporaryDir dir;
    const QString proc = dir.path() + "/proc";
    const std::tuple<const char *, const char *, qint64> rows[] = {
        {"20", "Name:\tx\nUid:\t501\t0\t0\t0\nGid:\t20\t20\t20\t20\n", 501},
        {"21", "Name:\tx\nGid:\t20\t20\t20\t20\n", -1},
        {"22", "Uid:\tnobody\n", -1},
        {"23", nullptr, -1},
    };
    for (const auto &[pid, status, uid] : rows) {
        QDir().mkpath(proc + '/' + pid);
        if (status)
            purgo::test::writeFile(proc + '/' + pid + "/status", status);
    }
    ProcessTable::setProcFolderForTesting(proc);
    const auto list = ProcessTable::processList();
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 4);
    for (qsizetype i = 0; i < list->size(); ++i) {
        SCOPED_TRACE(std::get<0>(rows[i]));
        EXPECT_EQ(list->at(i).userId, std::get<2>(rows[i]));
    }
}
