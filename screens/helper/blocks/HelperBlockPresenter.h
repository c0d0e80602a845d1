#pragma once

#include "screens/helper/blocks/HelperBlockListeners.h"
#include "screens/helper/blocks/HelperFeatureBlock.h"
#include "engine/helper/model/HelperModel.h"
#include "engine/helper/model/NewItemsCountInfo.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QWidget;

namespace purgo::helper {

class HelperDefaultBlockVC;
class ListConfigurator;

/// A block with the shared presenter behaviour.
class HelperDefaultBlockPresenter : public HelperFeatureBlock
{
};

/// The common base of the three feature blocks' presenters: makes the block view, connects it
/// with the feature's list configurator, follows the feature's category info and its new-items
/// tracker, and makes the blocks an accordion (expanding one collapses the others). What a
/// feature shows is its subclass's `infoDidChange`.
///
/// Made only through `make` of a subclass, which calls `attach` once the presenter is shared.
/// Main thread, except `countsChanged`, which may come from a scan's thread.
class HelperDefaultBlockPresenterImpl : public HelperDefaultBlockPresenter,
                                        public NewItemsCountInfoListener,
                                        public HelperAppModelCategoryInfoListener,
                                        public HelperDefaultBlockVCListener,
                                        public std::enable_shared_from_this<HelperDefaultBlockPresenterImpl>
{
public:
    /// The configurator is owned; `cellIdentifier` names the rows' view type.
    HelperDefaultBlockPresenterImpl(std::shared_ptr<ListConfigurator> listConfigurator, HelperFeature type,
                                    QString cellIdentifier);
    ~HelperDefaultBlockPresenterImpl() override;

    [[nodiscard]] HelperFeature type() const { return m_type; }
    [[nodiscard]] HelperDefaultBlockVC *vc() const;
    [[nodiscard]] const std::shared_ptr<ListConfigurator> &listConfigurator() const { return m_listConfigurator; }
    [[nodiscard]] const HelperAppModelCategoryInfoPtr &info() const { return m_info; }
    /// Replaces the info and moves the subscriptions to it.
    void setInfo(HelperAppModelCategoryInfoPtr info);
    [[nodiscard]] bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool scanning) { m_isScanning = scanning; }
    [[nodiscard]] std::shared_ptr<HelperFeatureBlockDelegate> delegate() const { return m_delegate.lock(); }
    [[nodiscard]] HelperAppModelPtr appModel() const { return m_appModel.lock(); }
    /// The rows' view type the list was set up with.
    [[nodiscard]] const QString &cellIdentifier() const { return m_cellIdentifier; }

    // HelperFeatureBlock
    [[nodiscard]] QWidget *blockView() const override;
    void setDelegate(const std::weak_ptr<HelperFeatureBlockDelegate> &delegate) override { m_delegate = delegate; }
    [[nodiscard]] qint64 badgeCount() const override;
    void windowWasOpened() override;
    void windowWasClosed() override;
    void configure(const HelperAppModelPtr &appModel) override;
    void setExpanded(bool expanded, bool animated) override;
    void infoDidChange() override {}

    // HelperDefaultBlockVCListener
    void onBlockViewWillDisappear() override {}
    void onBlockExpanded() override;
    void onHideAllNewLabels() override;
    void onRowsScrolledOut(const std::set<int> &rows) override;

    // NewItemsCountInfoListener
    void countsChanged(NewItemsCountInfo &info) override;
    void labelsCleared() override { infoDidChange(); }

    // HelperAppModelCategoryInfoListener
    void categoryInfoDidChange(HelperAppModelCategoryInfo &) override { infoDidChange(); }

protected:
    /// Called once by the subclass's `make`: the view's listener, then the launch action.
    void attach();
    /// Sets the view's launch action (holding the presenter weakly).
    virtual void installLaunchAction() {}
    /// The view's launch action runs `action` of this presenter while it exists.
    template<typename Presenter>
    void setLaunchActionTo(void (Presenter::*action)())
    {
        std::weak_ptr<HelperDefaultBlockPresenterImpl> weak = weak_from_this();
        setViewLaunchAction([weak, action] {
            if (const auto self = std::static_pointer_cast<Presenter>(weak.lock()))
                (self.get()->*action)();
        });
    }
    /// Gives the view its launch action.
    void setViewLaunchAction(std::function<void()> action);
    /// The info's state as the block shows it: scanning only for a visible scan (a silent one
    /// shows nothing), stored here and in the view, which shows or hides its scanning state.
    void takeScanningState(ScanningState state);

    template<typename Presenter, typename... Args>
    [[nodiscard]] static std::shared_ptr<Presenter> makeAttached(Args &&...args)
    {
        auto presenter = std::make_shared<Presenter>(std::forward<Args>(args)...);
        presenter->attach();
        return presenter;
    }

private:
    /// The items of `rows` that exist now, in ascending row order, as tracker keys.
    [[nodiscard]] QList<NewItemsTrackablePtr> itemsOfRows(const std::set<int> &rows) const;
    [[nodiscard]] std::shared_ptr<NewItemsCountInfo> tracker() const;
    void resubscribe(const HelperAppModelCategoryInfoPtr &old);

    std::weak_ptr<HelperFeatureBlockDelegate> m_delegate;
    std::unique_ptr<HelperDefaultBlockVC> m_vc;
    std::weak_ptr<HelperAppModel> m_appModel;
    const HelperFeature m_type;
    bool m_isScanning = true;
    std::shared_ptr<ListConfigurator> m_listConfigurator;
    HelperAppModelCategoryInfoPtr m_info;
    const QString m_cellIdentifier;
};

} // namespace purgo::helper
