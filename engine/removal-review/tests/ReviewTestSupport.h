#pragma once

// The review tests' world: a list manager of their own with applications whose files are real
// files of the test's folder.

#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/leftovers-separation/tests/ListManagerFixture.h"

#include <QtCore/QStringList>

namespace purgo::test {

class ReviewFixture : public ListManagerFixture
{
protected:
    /// An application of the applications list (or the leftovers list) with one file per path,
    /// each in the group of its type (the bundle "<name>.app" in the executables group).
    AppsContainerPtr addApp(const QString &bundleId, const QList<std::pair<QString, std::int32_t>> &files, bool leftover = false);
    /// An application bundle "<relative>" with that identifier and version, as a dependency
    /// item of 100 bytes (executables group).
    AppDependencyItemPtr bundleDependency(const QString &relative, const QString &bundleId, const QString &version);
    /// The dependency item of an existing path (cached by path).
    AppDependencyItemPtr dependency(const QString &path) const;
};

} // namespace purgo::test
