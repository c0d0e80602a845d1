/*
 * Builds a temporary directory with a fake system root and a home holding a trash folder, points
 * the platform layer at it, and only then creates the runner that the tests share.
 */
#pragma once

#include "engine/files/PathsGenerator.h"
#include "engine/leftovers-separation/tests/support/SeparationTrees.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace purgo::test {

/// One system root and one runner for the whole test process (the standard paths are fixed at
/// first use): install it once with `SeparationTreesEnvironment::install(kbDocument)`.
class SeparationTreesEnvironment final : public ::testing::Environment
{
public:
    explicit SeparationTreesEnvironment(QString kbDocument) : m_kbDocument(std::move(kbDocument)) {}

    static SeparationTreesEnvironment *install(const QString &kbDocument)
    {
        // GoogleTest takes ownership of the registered environment and deletes it, so the returned
        // pointer is for access only.
        return static_cast<SeparationTreesEnvironment *>(::testing::AddGlobalTestEnvironment(new SeparationTreesEnvironment(kbDocument)));
    }

    void SetUp() override
    {
        // A failed ASSERT returns from here at once and leaves the runner null.
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.filePath(QStringLiteral("root"));
        home = root + QStringLiteral("/Users/tester");
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.Trash")));
        // Must come before the first use of PathsGenerator below, which would otherwise fix its
        // paths on another root.
        platform::SystemRoot::set(root, home);
        (void)PathsGenerator::GetInstance();
        runner = std::make_unique<SeparationTreeRunner>(m_kbDocument, m_dir.filePath(QStringLiteral("work")));
    }
    // Members are destroyed in reverse order, m_dir before runner, so without this reset the
    // runner would outlive its work directory.
    void TearDown() override { runner.reset(); }

    QString root;
    QString home;
    std::unique_ptr<SeparationTreeRunner> runner;

private:
    QString m_kbDocument;
    QTemporaryDir m_dir;
};

} // namespace purgo::test
