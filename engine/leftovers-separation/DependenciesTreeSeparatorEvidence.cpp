// Records only an application writes, under its own bundle's identifier: what they show about a
// branch beside an installed application of the same maker.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/leftovers-engine/NamePreparedForSeparators.h"
#include "engine/leftovers-engine/NameSeparators.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <functional>

namespace purgo {

bool DependenciesTreeSeparator::savedStateOfAnotherInstallation(const BundleTreeNode &node)
{
    if (node.getLevel() < 3)
        return false;
    const auto productName = [](const BundleTreeNode &at) {
        const QString name = NamePreparedForSeparators(at.getLevelName()).alphanumericName();
        return name.size() >= 4 && !isServiceRoleName(name) && releaseChannelOfComponent(name).isEmpty() ? name : QString();
    };
    if (productName(node).isEmpty())
        return false;
    const BundleTreeNode *vendor = &node;
    while (vendor && vendor->getLevel() > 2)
        vendor = vendor->getParent().get();
    const BundleTreeNodeStatisticsPtr deep = vendor ? vendor->currentNodeStatsPlusSubNodes() : nullptr;
    if (!deep || !deep->visibleTrees || deep->visibleTrees->empty())
        return false;
    // The installed application's identifier with another component between its maker and its
    // product ("org.acme.tool-stable.tool" beside installed "org.acme.tool-devel.tool"): the
    // same product's other installation, not a part of the installed one.
    const auto parallelToInstalled = [&](const BundleTreeNode &at) {
        return std::any_of(deep->visibleTrees->cbegin(), deep->visibleTrees->cend(), [&](const auto &weak) {
            const BundleTreeNodePtr app = weak.lock();
            return app && app.get() != &at && app->getLevel() == at.getLevel() && app->getLevel() >= 4 && app->getParent() != at.getParent()
                   && app->getLevelName().compare(at.getLevelName(), Qt::CaseInsensitive) == 0;
        });
    };
    const QString suffix = QStringLiteral(".savedState");
    const std::function<bool(const BundleTreeNode &)> wrote = [&](const BundleTreeNode &at) {
        if (&at != &node && productName(at).isEmpty())
            return false;
        for (const DepFileItemPtr &item : at.getDependencies()) {
            if (!item)
                continue;
            const QFileInfo info(item->getPath());
            const QString file = info.fileName();
            if (QFileInfo(info.path()).fileName() == QLatin1String("Saved Application State") && file.endsWith(suffix, Qt::CaseInsensitive)
                && file.chopped(suffix.size()).compare(at.getFullName(), Qt::CaseInsensitive) == 0 && parallelToInstalled(at))
                return true;
        }
        const auto children = at.getSubTrees();
        return std::any_of(children.cbegin(), children.cend(), [&](const BundleTreeNodePtr &child) { return child && wrote(*child); });
    };
    return wrote(node);
}

} // namespace purgo
