#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::platform {
namespace {

TEST(LaunchdJobsTest, EachDomainReadsItsOwnFileAndSkipsWhatIsNotAJob)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SystemRoot::set(dir.path(), dir.filePath(QStringLiteral("Users/ann")));
    EXPECT_TRUE(LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::user).isEmpty()) << "no file, no jobs";

    const QVariantList system{QVariantMap{{"Label", "com.example.daemon"}, {"PID", 12}}, QStringLiteral("stray")};
    ASSERT_TRUE(QDir().mkpath(QFileInfo(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::system)).path()));
    ASSERT_TRUE(PropertyList::writeFile(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::system), system,
                                        PropertyList::Format::Xml).ok());
    const auto jobs = LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::system);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].toMap().value("Label").toString(), "com.example.daemon");
    EXPECT_TRUE(LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::user).isEmpty());

    test::writeFile(LaunchdJobs::standInFilePath(LaunchdJobs::Domain::user), "not a list");
    EXPECT_TRUE(LaunchdJobs::jobDictionaries(LaunchdJobs::Domain::user).isEmpty());
    SystemRoot::reset();
}

} // namespace
} // namespace purgo::platform
