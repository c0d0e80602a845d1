/*
 * Turns a prompt-information error code into a platform error in the shared domain; an empty
 * message is replaced by the code's own name, so a known code comes with a text of some kind.
 */
#include "engine/details-core/AIPromptInfo.h"

namespace purgo {

platform::Error PromptInformationErrors::make(PromptInformationError code, const QString &message)
{
    QString text = message;
    if (text.isEmpty()) {
        switch (code) {
        case PromptInformationError::failedToData:
            text = QStringLiteral("failedToData");
            break;
        case PromptInformationError::wrongFormat:
            text = QStringLiteral("wrongFormat");
            break;
        case PromptInformationError::fileNotFound:
            text = QStringLiteral("fileNotFound");
            break;
        }
    }
    return platform::Error(Domain, int(code), text);
}

} // namespace purgo
