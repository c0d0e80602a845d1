#pragma once

#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/files/FileItem.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace purgo::extensions::test {

/// A temporary tree with a home folder and standard defaults of its own, under which the model's
/// services skip nothing (no skip tree, no knowledge-base rule) unless a test says otherwise.
class ExtModelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        m_home = m_root + QStringLiteral("/Users/ann");
        ASSERT_TRUE(QDir().mkpath(m_home));
        platform::SystemRoot::set(m_root, m_home);
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.ext-model-test"));
        ExtModelServices::resetForTesting();
        ExtModelServices::setSkipTreeSource([] { return nullptr; });
        ExtModelServices::setKnowledgeBaseSkipTest([](const KBExtensionsSkipListItemParameters &) { return false; });
        // Sizes arrive only when a test delivers them.
        ExtModelServices::setSizeCalculator([this](const SimpleSizeCalculationTaskPtr &task) {
            std::lock_guard guard(m_tasksMutex);
            m_sizeTasks.push_back(task);
        });
        ExtModelServices::setDependencySource([](const GenericExtItem &) { return std::nullopt; });
    }
    void TearDown() override
    {
        ExtModelServices::resetForTesting();
        platform::UserDefaults::setStandardSuiteName(QString());
        platform::SystemRoot::reset();
    }

    /// An item of `group` for a new file "items/<name>" whose size is `bytes`.
    GenericExtItemPtr item(const GenericExtGroupPtr &group, const QString &name, qint64 bytes = 10,
                           bool enabled = true)
    {
        const QString path = m_dir.filePath(QStringLiteral("items/") + name);
        purgo::test::writeFile(path, QByteArray("x"));
        auto made = std::make_shared<GenericExtItem>(group);
        made->initWithContentPath(enabled, path);
        made->setItemSize(bytes);
        return made;
    }

    /// Answers every queued measurement of `path` with `bytes`; false when none was queued.
    bool deliverSize(const QString &path, qint64 bytes)
    {
        std::vector<SimpleSizeCalculationTaskPtr> matching;
        {
            std::lock_guard guard(m_tasksMutex);
            for (const auto &task : m_sizeTasks)
                if (task->itemPath == path)
                    matching.push_back(task);
            std::erase_if(m_sizeTasks, [&](const auto &task) { return task->itemPath == path; });
        }
        for (const auto &task : matching) {
            task->setItemSize(std::uint64_t(bytes));
            task->listener->onSimpleSizeCalculationTaskComplete(task);
        }
        return !matching.empty();
    }

    /// A file "deps/<name>" as a dependency file of the leftover search.
    DepFileItemPtr depFile(const QString &name)
    {
        const QString path = m_dir.filePath(QStringLiteral("deps/") + name);
        purgo::test::writeFile(path, QByteArray("dep"));
        return DepFileItem::make(FileItem::createTreeForPath(path, nullptr), 0);
    }

    std::mutex m_tasksMutex;
    std::vector<SimpleSizeCalculationTaskPtr> m_sizeTasks;
    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace purgo::extensions::test
