#pragma once

#include "foundation/utilities/SystemUtilities.h"

#include "platform/Clock.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

namespace purgo {

/// The facts about the machine, the user and the time that placeholders stand for.
struct PlaceholderFacts
{
    std::function<QString()> currentVersionString;          ///< "@sysver"
    std::function<QString()> kernelRelease;                 ///< "@sysver_darwin"
    std::function<bool()> isAppleSilicon;                   ///< "@arch_electron"
    std::function<QString(MachineInfo::Parameter)> systemValue; ///< "@cpu_t", "@cpu_sub_t", "@device", "@cpu_cores", "@ram_mb"
    platform::ClockPtr clock;                               ///< "@now"
    std::function<QString()> localeName;                    ///< "@lang", "@lang_region": "de_DE", "C", …

    /// This system's facts (`OSVersion`, `MachineInfo`, the default clock, the system locale).
    [[nodiscard]] static PlaceholderFacts system();
};

/// Fills the placeholders of the knowledge base's update requests: a value that is exactly one
/// of "@sysver", "@sysver_darwin", "@arch_electron", "@cpu_t", "@cpu_sub_t", "@device",
/// "@cpu_cores", "@ram_mb", "@appver", "@build", "@now", "@lang", "@lang_region" becomes that
/// fact; any other value beginning with "@" becomes empty; every other value stays as it is.
class KBXMLUpdaterPlaceholdersResolver final
{
public:
    KBXMLUpdaterPlaceholdersResolver() = delete;

    [[nodiscard]] static QString resolveValue(const QString &value, const QString &version, const QString &build,
                                              const PlaceholderFacts &facts = PlaceholderFacts::system());
    /// Every value resolved; the keys stay.
    [[nodiscard]] static QMap<QString, QString> resolveDictionary(const QMap<QString, QString> &parameters,
                                                                  const QString &version, const QString &build,
                                                                  const PlaceholderFacts &facts = PlaceholderFacts::system());

    /// The language code of a locale name ("de" of "de_DE.UTF-8"); "en" when it has none ("C").
    [[nodiscard]] static QString languageCode(const QString &localeName);
    /// The region code of a locale name ("DE" of "de_DE"); "US" when it has none.
    [[nodiscard]] static QString regionCode(const QString &localeName);
};

} // namespace purgo
