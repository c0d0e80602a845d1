#pragma once

#include "engine/apps/NotarizationState.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <optional>

namespace purgo {

/// What the applications list warns about an application's signature: nothing, an identified
/// developer whose application is not notarised, or no signature at all. Passed to some callers
/// as a plain integer (0, 1, 2).
enum class AppSecurityState : std::int64_t { secure = 0, partlyInsecure = 1, fullyInsecure = 2 };

/// The security state of a notarisation state and a developer name: an empty developer name (the
/// signature has no certificates) is fully insecure, an insecure notarisation partly insecure,
/// anything else secure. A name not known yet (none) never makes an application fully insecure.
///
///     const AppSecurityState state = makeSecurityState(wrapper->state, info->developerName());
[[nodiscard]] AppSecurityState makeSecurityState(const std::optional<NotarizationState> &notarization,
                                                 const std::optional<QString> &developerName);

/// The state of a raw value; none outside 0 to 2.
[[nodiscard]] std::optional<AppSecurityState> appSecurityStateFromRawValue(std::int64_t value);

/// The warning badge ("security_warning_btn", drawn by us); a null image for a secure state.
[[nodiscard]] QImage warningImage(AppSecurityState state);
[[nodiscard]] bool isInsecure(AppSecurityState state);
/// The hover hint; empty for a secure state.
[[nodiscard]] QString hintText(AppSecurityState state);
/// The advice below the hint; none for a secure state.
[[nodiscard]] std::optional<QString> hintSubmessage(AppSecurityState state);

/// The same answers for callers that hold the state as an integer (the list's cells and hover
/// hints pass 0, 1 or 2; any other value answers as secure).
class AppSecurityStateObjC final
{
public:
    AppSecurityStateObjC() = delete;

    [[nodiscard]] static QImage warningImageFor(std::int64_t state);
    [[nodiscard]] static bool isInsecureFor(std::int64_t state);
    [[nodiscard]] static QString hintTextFor(std::int64_t state);
    [[nodiscard]] static std::optional<QString> hintSubmessageFor(std::int64_t state);
};

} // namespace purgo
