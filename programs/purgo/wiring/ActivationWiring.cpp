/*
 * Installs the activation notices and logs the outcome.
 */
#include "programs/purgo/wiring/ActivationWiring.h"

#include "platform/desktop/ApplicationActivation.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcActivationWiring, "purgo.wiring.activation")

namespace purgo {

void wireApplicationActivation()
{
    // A failed install only logs a warning; start-up goes on without the notices.
    if (!platform::ApplicationActivation::install())
        qCWarning(lcActivationWiring) << "no GUI application: activation notices are not posted";
}

} // namespace purgo
