#pragma once

// Startup items for the helper's startup tests: launch agents written into the fixture root,
// and a scanner that reports what the test gives it, when the test says so.

#include "engine/extensions/scanners/StartupItems.h"
#include "engine/helper/model/tests/HelperTestSupport.h"
#include "engine/helper/startup/HelperGenericExtGroup.h"
#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <mutex>
#include <vector>

namespace purgo::helper::test {

/// A scanner whose reports and end the test drives (any thread).
class ManualScanner final : public extensions::ExtScanner
{
public:
    void startScanWithDelegate(const std::shared_ptr<extensions::GenericExtGroup> &delegate, Completion completion) override
    {
        std::lock_guard guard(m_lock);
        m_delegate = delegate;
        m_completion = std::move(completion);
        m_started = true;
    }
    bool started() const
    {
        std::lock_guard guard(m_lock);
        return m_started;
    }
    std::shared_ptr<extensions::GenericExtGroup> delegate() const
    {
        std::lock_guard guard(m_lock);
        return m_delegate;
    }
    void report(const extensions::GenericExtItemPtr &item) { delegate()->addItemFromScanner(item, this); }
    void finish()
    {
        Completion completion;
        {
            std::lock_guard guard(m_lock);
            completion = std::move(m_completion);
        }
        if (completion)
            completion();
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<extensions::GenericExtGroup> m_delegate;
    Completion m_completion;
    bool m_started = false;
};

/// A group whose every refresh gets a new `ManualScanner`, kept for the test.
class ManualGroup final : public HelperGenericExtGroup
{
public:
    ManualGroup() : HelperGenericExtGroup(0, QString()) {}
    std::vector<std::shared_ptr<ManualScanner>> scanners() const
    {
        std::lock_guard guard(m_lock);
        return m_scanners;
    }

protected:
    std::shared_ptr<extensions::ExtScanner> buildScanner() override
    {
        auto scanner = std::make_shared<ManualScanner>();
        std::lock_guard guard(m_lock);
        m_scanners.push_back(scanner);
        return scanner;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<ManualScanner>> m_scanners;
};

/// A group whose scanner reports a fixed list from a worker, then ends, like the real one.
class ListGroup final : public HelperGenericExtGroup
{
public:
    ListGroup() : HelperGenericExtGroup(0, QString()) {}
    void setItems(std::vector<extensions::GenericExtItemPtr> items)
    {
        std::lock_guard guard(m_lock);
        m_items = std::move(items);
    }

protected:
    std::shared_ptr<extensions::ExtScanner> buildScanner() override
    {
        std::lock_guard guard(m_lock);
        return std::make_shared<ListScanner>(m_items);
    }

private:
    class ListScanner final : public extensions::ExtScanner, public std::enable_shared_from_this<ListScanner>
    {
    public:
        explicit ListScanner(std::vector<extensions::GenericExtItemPtr> items) : m_items(std::move(items)) {}
        void startScanWithDelegate(const std::shared_ptr<extensions::GenericExtGroup> &delegate, Completion completion) override
        {
            platform::DispatchQueue::global().async([self = shared_from_this(), delegate, completion] {
                for (const auto &item : self->m_items)
                    delegate->addItemFromScanner(item, self.get());
                platform::onMain(completion);
            });
        }

    private:
        const std::vector<extensions::GenericExtItemPtr> m_items;
    };

    mutable std::mutex m_lock;
    std::vector<extensions::GenericExtItemPtr> m_items;
};

/// The fixture root with launch agents written on request.
class StartupFixture : public HelperFixture
{
protected:
    /// A switchable launch agent of the job `label` (its name), written at "<root>/agents/<file>.plist".
    std::shared_ptr<extensions::LaunchAgentExtItem> makeAgent(const QString &label, bool enabled,
                                                              const std::shared_ptr<extensions::GenericExtGroup> &group = {},
                                                              const QString &file = {})
    {
        const QString path = m_root + QStringLiteral("/agents/") + (file.isEmpty() ? label : file) + QStringLiteral(".plist");
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(platform::PropertyList::writeFile(path, QVariantMap{{QStringLiteral("Label"), label},
                                                                        {QStringLiteral("Program"), QStringLiteral("/usr/bin/true")}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        auto item = std::make_shared<extensions::LaunchAgentExtItem>(group);
        item->initWithContentPath(enabled, path);
        item->setIsEnabled(enabled);
        item->setCanBeDisabled(true);
        return item;
    }
};

} // namespace purgo::helper::test
