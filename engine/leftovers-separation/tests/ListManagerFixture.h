#pragma once

#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"

#include <memory>

namespace purgo::test {

/// The dependency model's fixture with an applications-list manager of real entries, which is
/// the process's shared manager while the test runs, over a defaults suite of the test's own.
class ListManagerFixture : public ModelFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<AppsListManager> m_manager;
};

} // namespace purgo::test
