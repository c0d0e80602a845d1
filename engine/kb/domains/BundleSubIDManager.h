#pragma once

#include "platform/Bundle.h"
#include "foundation/promotion-core/PlistSavable.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo {

/// The distribution sub-identifier of this build ("TQBundleSubID" of the main bundle's Info
/// dictionary), remembered in the standard user defaults so that a later build without it still
/// knows it. Computed once per process, on first use, also when several threads ask at once.
class BundleSubIDManager final
{
public:
    BundleSubIDManager() = delete;

    static inline const QString key = QStringLiteral("TQBundleSubID");

    [[nodiscard]] static std::optional<QString> subId();
    /// Replaces the value for the rest of the process; the user defaults are not touched.
    static void setSubId(const std::optional<QString> &subId);
    [[nodiscard]] static std::optional<QString> subIdForNewsUsage() { return subId(); }
    [[nodiscard]] static std::optional<QString> subIdForUserDisplay() { return subId(); }

    /// The read-or-remember step: the bundle's text under `bundleKey`, when it passes `isValid`,
    /// is stored under `storageKey` and used; otherwise the stored text, if any.
    [[nodiscard]] static std::optional<QString>
    readOrRemember(const platform::Bundle *bundle, const QString &bundleKey, PlistStorage &storage,
                   const QString &storageKey, const std::function<bool(const QString &)> &isValid = {});
};

} // namespace purgo
