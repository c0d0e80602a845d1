#include "platform/ProcessTable.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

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
