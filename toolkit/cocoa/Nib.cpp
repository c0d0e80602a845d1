/*
 * Keeps one table of builders by name for the whole process and runs the one asked for on an
 * owner; an unknown name and a failing builder both end in a warning and false.
 */
#include "toolkit/cocoa/Nib.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcNib, "purgo.cocoa.nib")

QHash<QString, NibRegistry::Builder> &nibBuilders()
{
    // Created at first use, so registering from a static initialiser elsewhere does not depend on
    // initialisation order.
    static QHash<QString, NibRegistry::Builder> builders;
    return builders;
}

} // namespace

void NibRegistry::registerNib(const QString &name, Builder builder)
{
    nibBuilders().insert(name, std::move(builder));
}

void NibRegistry::unregisterNib(const QString &name)
{
    nibBuilders().remove(name);
}

bool NibRegistry::hasNib(const QString &name)
{
    return nibBuilders().contains(name);
}

bool NibRegistry::loadNib(const QString &name, QObject *owner)
{
    const auto it = nibBuilders().constFind(name);
    // An empty builder counts as missing here, since calling an empty `std::function` throws.
    if (it == nibBuilders().cend() || !it.value()) {
        qCWarning(lcNib) << "no interface file named" << name;
        return false;
    }
    // A copy: the builder may register other files while it runs.
    const Builder builder = it.value();
    if (!builder(owner)) {
        qCWarning(lcNib) << "the interface file" << name << "could not be built for" << owner;
        return false;
    }
    return true;
}

} // namespace purgo
