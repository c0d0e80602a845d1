#pragma once

#include "engine/apps/NotarizationState.h"
#include "engine/apps-model/BaseAppItem.h"

#include <QtCore/QList>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

class AppItemInfoCollector;
class DefaultApplicationItem;
class SupportedFileTypesGroup;

/// The entry of one application: an installed application (a bundle, or a preference pane or
/// kernel extension filed under an identifier of its own), or the leftovers of one that is no
/// longer installed. It derives what it shows from the executables, panes and extensions that
/// the separation put into its dependency list, moves between the applications and leftovers
/// lists when its bundle goes or comes back, leaves the list when the knowledge base hides its
/// identifier, and looks up its developer and notarisation state in the background.
///
///     const auto item = SingleAppItem::make(DomainBundleIdentifier::make(u"com.acme.editor"_s));
///
/// A model object of the main thread.
class SingleAppItem final : public BaseAppItem
{
public:
    SingleAppItem(Private p, DomainIdentifierPtr identifier) : BaseAppItem(p, std::move(identifier)) {}

    /// `initWithIdentifier:`: the base entry, then its privacy permissions; null for a null
    /// identifier.
    [[nodiscard]] static std::shared_ptr<SingleAppItem> make(const DomainIdentifierPtr &identifier);

    [[nodiscard]] bool isSingleAppItem() const override { return true; }

    // Model.
    void onConfigurationFinished() override;
    [[nodiscard]] AppsContainerPtr higherLevelRepresentation() const override;
    [[nodiscard]] std::shared_ptr<SupportedFileTypesGroup> getSupportedFileTypesGroup() const override { return m_supportedFileTypesGroup; }
    /// Never null: empty before the first refresh.
    [[nodiscard]] QList<std::shared_ptr<DefaultApplicationItem>> getExtensions() const override { return m_extensions.value_or(QList<std::shared_ptr<DefaultApplicationItem>>()); }
    void setSupportedFileTypesGroup(std::shared_ptr<SupportedFileTypesGroup> group) { m_supportedFileTypesGroup = std::move(group); }
    [[nodiscard]] const std::optional<QList<std::shared_ptr<DefaultApplicationItem>>> &extensions() const { return m_extensions; }
    void setExtensions(std::optional<QList<std::shared_ptr<DefaultApplicationItem>>> extensions) { m_extensions = std::move(extensions); }
    [[nodiscard]] bool isLeftoverCached() const { return m_isLeftoverCached; }
    void setIsLeftoverCached(bool cached) { m_isLeftoverCached = cached; }
    void removeFromModelIfHidden();
    void refreshLeftoverContent();
    void loadPermissions();

    // Information refresh.
    void updateInfoBecausePathsChanged() override;
    void updateLeftoverInfoBecauseItemsChanged() override;
    /// Feeds the group of `groupType` to the collector; answers the group's count (0 without one).
    std::int64_t collectInfoFromGroup(AppItemInfoCollector &collector, std::int32_t groupType) const;

    // Security and summary.
    [[nodiscard]] std::optional<QString> securityCheckPath() const;
    void refreshSecurityInfo();
    void getCompanyNameWithCompletion(NameCompletion completion) override;
    void getNotarizationStateWithCompletion(NotarizationCompletion completion) override;
    void getAppAIDescriptionWithCompletion(DescriptionCompletion completion) override;
    void requestNotarizationState(AppSecurityOperationPriority priority, NotarizationCompletion completion);

private:
    void syncLeftoverState();
    void applicationLostItsBundle(bool hasSharedItems);
    void removeFromModel();
    void onDeveloperNameDelivered(const std::optional<QString> &name);
    void onNotarizationStateDelivered(const NotarizationStateWrapperPtr &state);
    void notifyThatSecurityChanged();

    std::shared_ptr<SupportedFileTypesGroup> m_supportedFileTypesGroup;
    std::optional<QList<std::shared_ptr<DefaultApplicationItem>>> m_extensions;
    bool m_isLeftoverCached = false;
};

} // namespace purgo
