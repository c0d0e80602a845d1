#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace purgo {

/// Interface files, built in code. Each file has a registered builder under its name; loading the
/// file for an owner runs the builder, which makes the file's objects, hands them to the owner
/// (its window, its view, its outlets) and runs their `awakeFromNib`. GUI thread only.
///
///     NibRegistry::registerNib(QStringLiteral("AppFileInfoViewController"), [](QObject *owner) {
///         auto *controller = static_cast<AppFileInfoViewController *>(owner);
///         controller->setView(buildFileInfoView(*controller));
///         return true;
///     });
class NibRegistry final
{
public:
    /// Builds the file's objects for `owner`; false when it cannot (wrong owner type, …).
    using Builder = std::function<bool(QObject *owner)>;

    /// Registers (or replaces) the builder of `name`.
    static void registerNib(const QString &name, Builder builder);
    /// Removes the builder of `name` (tests).
    static void unregisterNib(const QString &name);
    [[nodiscard]] static bool hasNib(const QString &name);
    /// Runs the builder of `name` for `owner`. False, with a warning, when none is registered or
    /// the builder fails.
    static bool loadNib(const QString &name, QObject *owner);
};

} // namespace purgo
