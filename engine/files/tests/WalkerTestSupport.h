#pragma once

#include "engine/files/MetadataQuery.h"
#include "engine/files/SystemSkipList.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace purgo::test {

/// A skip list of exact paths; the prefix test also matches paths below an entry.
class FakeSkipList final : public SystemSkipList
{
public:
    FakeSkipList() = default;
    FakeSkipList(std::initializer_list<QString> paths) : m_paths(paths) {}
    void add(const QString &path) { m_paths.insert(path); }
    [[nodiscard]] bool contains(const QString &path, bool completeMatch) const override
    {
        if (m_paths.contains(path))
            return true;
        if (completeMatch)
            return false;
        for (const QString &entry : m_paths) {
            if (platform::SystemRoot::isInside(path, entry))
                return true;
        }
        return false;
    }

private:
    QSet<QString> m_paths;
};

/// A temporary macOS-like root with the home folder "Users/tester", set for the process.
class WalkerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        m_home = m_root + QStringLiteral("/Users/tester");
        ASSERT_TRUE(QDir().mkpath(m_home));
        platform::SystemRoot::set(m_root, m_home);
    }
    void TearDown() override { platform::SystemRoot::reset(); }

    [[nodiscard]] QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    QString file(const QString &relative, const QByteArray &data = "x")
    {
        writeFile(path(relative), data);
        return path(relative);
    }
    QString folder(const QString &relative)
    {
        EXPECT_TRUE(QDir().mkpath(path(relative)));
        return path(relative);
    }
    QString link(const QString &relative, const QString &target)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0);
        return path(relative);
    }
    /// An application bundle with an Info.plist of `info`.
    QString app(const QString &relative, const QVariantMap &info)
    {
        folder(relative + QStringLiteral("/Contents/MacOS"));
        EXPECT_TRUE(platform::PropertyList::writeFile(path(relative + QStringLiteral("/Contents/Info.plist")), info,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return path(relative);
    }
    /// Walks the folder as the applications search does, keeping its listings (see
    /// `MetadataQuery::setKeepsFolderListings`), and waits for the end; false when it did not end.
    [[nodiscard]] static bool walkKeepingListings(const QString &scope)
    {
        auto query = MetadataQuery::make();
        if (!query->setPredicateFormat(QStringLiteral("kMDItemFSName ENDSWITH '.app'")))
            return false;
        query->setSearchScopes({scope});
        query->setKeepsFolderListings(true);
        bool finished = false;
        query->addFinishedGatheringObserver([&](MetadataQuery &) { finished = true; });
        return query->startQuery() && QTest::qWaitFor([&] { return finished; }, 20000);
    }
    /// Lets the unprivileged test user reach the tree.
    void openTreeToEveryone() { ::chmod(QFile::encodeName(m_root).constData(), 0755); }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace purgo::test
