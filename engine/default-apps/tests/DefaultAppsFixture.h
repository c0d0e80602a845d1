#pragma once

// A temporary root and home for the default-applications tests, with helpers that set the
// system's default handler of a type and make items.

#include "engine/default-apps/DefaultApplicationsContainer.h"
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"
#include "platform/UniformTypes.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {

class DefaultAppsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/root");
        platform::SystemRoot::set(m_root, m_root + QStringLiteral("/Users/tester"));
    }
    void TearDown() override
    {
        platform::UniformTypes::resetRegistrations();
        platform::SystemRoot::reset();
    }

    static void setHandler(const QString &type, const QString &bundleID)
    {
        ASSERT_TRUE(platform::LaunchServices::setDefaultRoleHandlerForContentType(type, bundleID).ok());
    }

    static DefaultApplicationItemPtr item(const QString &bundleID, const QString &appName, const QString &type,
                                          const QStringList &extensions = {}, const QString &description = {})
    {
        return DefaultApplicationItem::make(bundleID, appName, type,
                                            description.isEmpty() ? std::optional<QString>() : description,
                                            std::nullopt, extensions);
    }

    /// A container of `type` holding the items, in order.
    static DefaultApplicationsContainerPtr container(const QList<DefaultApplicationItemPtr> &items)
    {
        const auto made = DefaultApplicationsContainer::make(items.first());
        for (const auto &each : items)
            made->addApplicationItem(each);
        return made;
    }

    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace purgo::test
