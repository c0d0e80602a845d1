#pragma once

// Entries of the application-model tests: a single application and a group of applications as
// far as the model asks them, with counters of the reactions the dependencies container
// triggers.

#include "engine/apps-model/BaseAppItem.h"

#include <QtCore/QStringList>

#include <vector>

namespace purgo::test {

/// An entry of one application (counts as a single application for shared files).
class TestSingleApp : public BaseAppItem
{
public:
    TestSingleApp(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}

    [[nodiscard]] static std::shared_ptr<TestSingleApp> make(const QString &bundleId)
    {
        return create<TestSingleApp>(DomainBundleIdentifier::make(bundleId));
    }
    [[nodiscard]] static std::shared_ptr<TestSingleApp> make(const DomainIdentifierPtr &identifier)
    {
        return create<TestSingleApp>(identifier);
    }

    bool isSingleAppItem() const override { return true; }
    void updateLeftoverInfoBecauseItemsChanged() override { ++leftoverUpdates; }
    void updateInfoBecausePathsChanged() override { ++pathUpdates; }

    int leftoverUpdates = 0;
    int pathUpdates = 0;
    bool setUpRanBeforeContainer = false;

protected:
    void setUp() override { setUpRanBeforeContainer = dependenciesContainer() == nullptr; }
};

/// A group of applications that displays the given children.
class TestGroupApp final : public BaseAppItem
{
public:
    TestGroupApp(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}

    [[nodiscard]] static std::shared_ptr<TestGroupApp> make(const QString &groupId)
    {
        return create<TestGroupApp>(DomainGroupIdentifier::make(groupId));
    }

    bool isGroupContainer() const override { return true; }
    std::int64_t containerType() const override { return 2; }
    std::int64_t displayCountOfChildren() const override { return std::int64_t(children.size()); }
    AppsListItemPtr displayChildAtIndex(std::int64_t index) const override
    {
        return index >= 0 && index < std::int64_t(children.size()) ? children[std::size_t(index)] : nullptr;
    }

    std::vector<AppsContainerPtr> children;
};

} // namespace purgo::test
