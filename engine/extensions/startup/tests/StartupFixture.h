/*
 * Adds to the model fixture what startup tests share: a group for new items and helpers that write
 * property lists into the test's tree. makeAgent() writes its file through writePlist() and builds
 * the item on m_group, so SetUp() has to have run before it.
 */
#pragma once

#include "engine/extensions/model/tests/ExtModelFixture.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace purgo::extensions::test {

/// The model's tree with a startup group and the files startup items are made of.
class StartupFixture : public ExtModelFixture
{
protected:
    void SetUp() override
    {
        ExtModelFixture::SetUp();
        m_group = std::make_shared<StartupItemsExtGroup>(QString(), QString());
    }

    void writePlist(const QString &path, const QVariant &value)
    {
        // A failed assertion leaves this method alone; the caller goes on, though the test is
        // marked as failed.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(platform::PropertyList::writeFile(path, value, platform::PropertyList::Format::Xml).ok());
    }
    void setSystemVersion(const QString &version)
    {
        writePlist(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                   QVariantMap{{"ProductVersion", version}});
    }
    /// A switchable launch agent of the job "com.example.agent" at `path`.
    std::shared_ptr<LaunchAgentExtItem> makeAgent(const QString &path, bool enabled)
    {
        // Written first, so the file is there when the item is given its path.
        writePlist(path, QVariantMap{{"Label", "com.example.agent"}, {"Program", "/usr/bin/true"}});
        auto item = std::make_shared<LaunchAgentExtItem>(m_group);
        item->initWithContentPath(enabled, path);
        item->setIsEnabled(enabled);
        item->setCanBeDisabled(true);
        return item;
    }

    std::shared_ptr<StartupItemsExtGroup> m_group;
};

} // namespace purgo::extensions::test
