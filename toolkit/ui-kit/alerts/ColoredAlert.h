#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo {
class SystemAlert;
using SystemAlertPtr = std::shared_ptr<SystemAlert>;
} // namespace purgo

namespace purgo {

/// The application's system alerts: made from a title, an informative text and up to three
/// button titles by the legacy factory (answers 1 default, 0 alternate, −1 other; a missing
/// default title gives "OK"), with a layer-backed content view and the appearance hook applied.
/// The informative text is shown exactly as given.
namespace ColoredAlert {

using InitBlock = std::function<void(SystemAlert &alert)>;

/// The product's feature appearance: 1 standard (this system), 2 dark.
inline constexpr int featureAppearance = 1;

[[nodiscard]] SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                                         const QString &informativeText);
[[nodiscard]] SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                                         const std::optional<QString> &alternateButton,
                                                         const QString &informativeText);
[[nodiscard]] SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                                         const std::optional<QString> &alternateButton,
                                                         const std::optional<QString> &otherButton,
                                                         const QString &informativeText);
/// The fullest form: `initBlock` runs after the content view became layer-backed and before the
/// appearance hook.
[[nodiscard]] SystemAlertPtr ColoredAlertWithMessageText(const QString &messageText, const std::optional<QString> &defaultButton,
                                                         const std::optional<QString> &alternateButton,
                                                         const std::optional<QString> &otherButton,
                                                         const QString &informativeText, const InitBlock &initBlock);

/// `addLayerForContentView` then `changeAlertColorsIfNeeeded`, for alerts made elsewhere.
void applyDarkColorCustomizationIfNeeded(SystemAlert &alert);
void addLayerForContentView(SystemAlert &alert);
/// Forces the dark appearance only when the feature appearance is 2; otherwise the alert keeps
/// the application's appearance.
void changeAlertColorsIfNeeeded(SystemAlert &alert, int appearance = featureAppearance);

} // namespace ColoredAlert

} // namespace purgo
