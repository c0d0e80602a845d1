#pragma once

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {

/// A fresh home folder under a temporary root, with its own standard suite, for each test.
class DefaultsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/tester"));
        platform::SystemRoot::set(m_dir.path(), m_home);
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.quillory.Purgo-Tri"));
    }
    void TearDown() override
    {
        platform::UserDefaults::setStandardSuiteName({});
        platform::SystemRoot::reset();
    }

    /// The standard suite's file as another process would read it.
    QVariantMap standardFile() const
    {
        const auto map = platform::PropertyList::readDictionaryFile(
            platform::UserDefaults::pathForSuite(QStringLiteral("com.quillory.Purgo-Tri")));
        return map ? *map : QVariantMap();
    }

    QTemporaryDir m_dir;
    QString m_home;
};

} // namespace purgo::test
