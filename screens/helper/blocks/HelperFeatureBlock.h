#pragma once

#include "engine/helper/model/HelperFeature.h"

#include <QtCore/QtGlobal>

#include <map>
#include <memory>

class QWidget;

namespace purgo::helper {

class HelperAppModel;
using HelperAppModelPtr = std::shared_ptr<HelperAppModel>;
class HelperFeatureBlock;
using HelperFeatureBlockPtr = std::shared_ptr<HelperFeatureBlock>;

/// The features manager as its blocks see it: told when a block's new items changed, and the
/// table of every block (to collapse the others when one expands).
class HelperFeatureBlockDelegate
{
public:
    using Blocks = std::map<HelperFeature, HelperFeatureBlockPtr>;
    virtual ~HelperFeatureBlockDelegate() = default;
    virtual void newItemsCountDidChange() = 0;
    [[nodiscard]] virtual const Blocks &featuresBlocks() const = 0;
};

/// One feature block as the features manager drives it.
class HelperFeatureBlock
{
public:
    virtual ~HelperFeatureBlock() = default;
    /// The block's root view, placed in the helper window.
    [[nodiscard]] virtual QWidget *blockView() const = 0;
    /// Held weakly.
    virtual void setDelegate(const std::weak_ptr<HelperFeatureBlockDelegate> &delegate) = 0;
    /// New items not yet seen that count for the status item's badge.
    [[nodiscard]] virtual qint64 badgeCount() const = 0;
    /// The helper window is visible: the new items count as seen for the badge.
    virtual void windowWasOpened() = 0;
    /// The helper window closed: the new items of the rows that were visible count as seen.
    virtual void windowWasClosed() = 0;
    /// Attaches the block to the model and takes its feature's category info.
    virtual void configure(const HelperAppModelPtr &appModel) = 0;
    virtual void setExpanded(bool expanded, bool animated) = 0;
    /// Reloads the block from its feature's category info.
    virtual void infoDidChange() = 0;
};

} // namespace purgo::helper
