#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

#include <map>

namespace purgo {

/// Kinds of extra text about an application that a summary prompt may use.
enum class PromptInformationType {
    appStoreDescription, ///< the App Store description
    kbDescription,       ///< the short description of the apps-info table
};

/// Extra text by kind.
using PromptInfo = std::map<PromptInformationType, QString>;

/// Errors of the prompt-information sources and of the apps-info data, in the domain
/// "PromptInformationError".
enum class PromptInformationError {
    failedToData = 0, ///< no request could be built, the transfer failed or the body was empty
    wrongFormat = 1,  ///< the data does not have the expected form
    fileNotFound = 2, ///< a needed file or folder is not available
};

namespace PromptInformationErrors {
inline const QString Domain = QStringLiteral("PromptInformationError");
[[nodiscard]] platform::Error make(PromptInformationError code, const QString &message = {});
} // namespace PromptInformationErrors

/// A source of prompt information: one asynchronous look-up that may fail. Called on background
/// threads; it blocks until it has its answer.
class AIPromptInfoSource
{
public:
    virtual ~AIPromptInfoSource() = default;
    /// The source's name in diagnostics.
    [[nodiscard]] virtual QString sourceTypeName() const = 0;
    [[nodiscard]] virtual platform::Result<PromptInfo> promptInfo(const QString &bundleIdentifier) = 0;
};

} // namespace purgo
