#pragma once

#include "engine/apps-model/BaseAppItem.h"

namespace purgo {

/// Gives every application entry its empty privacy-permissions item. Start-up installs it:
///
///     AppPermissionsItemFactory::setShared(std::make_shared<PermissionsItemFactory>());
class PermissionsItemFactory final : public AppPermissionsItemFactory
{
public:
    [[nodiscard]] std::shared_ptr<AppPermissionsItem> makeEmptyPermissionsItem() const override;
};

} // namespace purgo
