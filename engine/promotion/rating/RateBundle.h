#pragma once

#include "platform/Bundle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace purgo {

/// The rating package's own resource bundle, "QuilloryRate_QuilloryRate.bundle", from which its
/// windows load their interface files.
class QuilloryRateBundle final
{
public:
    QuilloryRateBundle() = delete;

    static inline const QString BundleName = QStringLiteral("QuilloryRate_QuilloryRate.bundle");

    /// Found once per process in the first candidate folder that holds it. Null, with a critical
    /// log entry naming the bundle, when none does: the windows then cannot be built, but the
    /// program goes on.
    [[nodiscard]] static platform::BundlePtr resourceBundle();
    /// In order: the main bundle's resources folder, the resources folder of the bundle holding
    /// the running executable, the main bundle's own folder; missing ones left out.
    [[nodiscard]] static QStringList candidateFolders();
    /// The bundle in the first of `folders` that holds one.
    [[nodiscard]] static platform::BundlePtr findResourceBundle(const QStringList &folders);
};

} // namespace purgo
