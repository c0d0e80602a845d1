#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

/// The application's own error domain and its three errors, with localised descriptions.
namespace purgo::ErrorExtra {

[[nodiscard]] QString quilloryErrorDomain(); // "com.quillory.error"

inline constexpr int sudoersFileHasWrongPermissionsErrorCode = 15001;
inline constexpr int dockIconWasNotRemovedErrorCode = 15002;
inline constexpr int dontConfirmUnclokFilesErrorCode = 15003;

/// "/etc/sudoers" is damaged (its permissions are wrong).
[[nodiscard]] platform::Error sudoersFileHasWrongPermissions();
/// The Dock icon was not removed because of a system error.
[[nodiscard]] platform::Error dockIconWasNotRemoved();
/// The user did not confirm the removal of locked files as administrator.
[[nodiscard]] platform::Error dontConfirmUnclokFiles();

/// True when the error's code, or its underlying error's code, is 13 (access denied) or 1 (not
/// permitted), in any domain.
[[nodiscard]] bool isPermissionError(const platform::Error &error);
[[nodiscard]] bool isSudoersFileHasWrongPermissionsError(const platform::Error &error);

} // namespace purgo::ErrorExtra
