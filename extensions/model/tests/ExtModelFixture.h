#pragma once

#include "extensions/model/ExtGroup.h"
#include "extensions/model/ExtModelServices.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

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

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace purgo::extensions::test
