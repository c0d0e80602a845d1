// The members of AppModelLocalizable indexed by a group kind. Each chooses the Settings variant
// at the moment of the call; every kind outside the known ones gets a text as well.
#include "engine/texts/AppModelLocalizable.h"

#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/TextTable.h"

namespace purgo {

// Maps a dependency group number to its name. These numbers are separate from those of the
// extension groups below: preference panes are 1 here but 5 there, so a type must not be passed
// from one family to the other.
QString AppModelLocalizable::localizedDependenciesGroupNameForType(int type, bool settingsWording)
{
    switch (type) {
    case 0: return depGroupNameBinaries();
    // The only group whose name depends on the wording flag.
    case 1: return settingsWording ? depGroupNamePrefPanesDKSettings() : depGroupNamePrefPanes();
    case 2: return depGroupNameKernelExtensions();
    case 3: return depGroupNameAppSupport();
    case 4: return depGroupNamePlugins();
    case 5: return depGroupNameShared();
    case 6: return depGroupNameLibrary();
    case 7: return depGroupNameGrowl();
    case 8: return depGroupNameCaches();
    case 9: return depGroupNameContainers();
    case 10: return depGroupNamePreferences();
    case 11: return depGroupNameLogs();
    case 12: return depGroupNameCookies();
    case 13: return depGroupNameCrashReports();
    case 14: return depGroupNameLoginItems();
    case 15: return depGroupNameDockIcon();
    case 16: return depGroupNameDesktopAlias();
    case 17: return depGroupNameBrokenAlias();
    case 18: return depGroupNameUncertain();
    }
    // The dependency model's English name of a type it does not know.
    return QStringLiteral("Group not defined");
}

// Looks up the wording on each call and keeps nothing, so the result follows the current setting.
// Callers that need a fixed wording use the overload with the flag.
QString AppModelLocalizable::localizedDependenciesGroupNameForType(int type)
{
    return localizedDependenciesGroupNameForType(type, texts::usesSettingsWording());
}

// Uses the same numbering as the group names, so a group added to one switch needs the same number
// in the other.
QString AppModelLocalizable::localizedDependenciesGroupDescriptionForType(int type, bool settingsWording)
{
    switch (type) {
    case 0: return depGroupDescriptionBinaries();
    case 1: return settingsWording ? depGroupDescriptionPrefPanesDKSettings() : depGroupDescriptionPrefPanes();
    case 2: return depGroupDescriptionKernelExtensions();
    case 3: return depGroupDescriptionAppSupport();
    case 4: return depGroupDescriptionPlugins();
    case 5: return depGroupDescriptionShared();
    case 6: return depGroupDescriptionLibrary();
    case 7: return depGroupDescriptionGrowl();
    case 8: return depGroupDescriptionCaches();
    case 9: return depGroupDescriptionContainers();
    case 10: return depGroupDescriptionPreferences();
    case 11: return depGroupDescriptionLogs();
    case 12: return depGroupDescriptionCookies();
    case 13: return depGroupDescriptionCrashReports();
    // Login items have two descriptions although their name has one; together with type 1 these
    // are the cases where the flag matters.
    case 14: return settingsWording ? depGroupDescriptionLoginItemsDKSettings() : depGroupDescriptionLoginItems();
    case 15: return depGroupDescriptionDockIcon();
    case 16: return depGroupDescriptionDesktopAlias();
    case 17: return depGroupDescriptionBrokenAlias();
    case 18: return depGroupDescriptionUncertain();
    }
    // Unlike the name lookup, which falls back to a fixed English text, an unknown type gives a
    // null string here, for instance type 19 or -1.
    return QString();
}

QString AppModelLocalizable::localizedDependenciesGroupDescriptionForType(int type)
{
    return localizedDependenciesGroupDescriptionForType(type, texts::usesSettingsWording());
}

namespace {

/// The name of the group of all extensions, the same in every language.
QString allExtensionsGroupName()
{
    // Shared by the name, the "Select All" text and the description of type 7, so the three stay
    // in step.
    return QStringLiteral("Extensions");
}

} // namespace

// Maps an extension group number from 0 to 7 to its name; only type 5, preference panes, reads the
// flag.
QString AppModelLocalizable::extensionsGroupNameForType(int type, bool settingsWording)
{
    switch (type) {
    case 0: return extGroupNameStartupItems();
    case 1: return extGroupNameInternetPlugins();
    case 2: return extGroupNameWidgets();
    case 3: return extGroupNameScreenSavers();
    case 4: return extGroupNameWebBrowserExtensions();
    case 5: return settingsWording ? extGroupNamePreferencePanesDKSettings() : extGroupNamePreferencePanes();
    case 6: return extGroupNameInstallations();
    case 7: return allExtensionsGroupName();
    }
    // Any other number gives a null string, so a caller that shows the result directly shows
    // nothing.
    return QString();
}

QString AppModelLocalizable::extensionsGroupNameForType(int type)
{
    return extensionsGroupNameForType(type, texts::usesSettingsWording());
}

// Numbered like extensionsGroupNameForType, with the flag again used by type 5 alone.
QString AppModelLocalizable::extensionsSelectAllForType(int type, bool settingsWording)
{
    switch (type) {
    case 0: return extGroupSelectAllStartupItems();
    case 1: return extGroupSelectAllInternetPlugins();
    case 2: return extGroupSelectAllWidgets();
    case 3: return extGroupSelectAllScreenSavers();
    case 4: return extGroupSelectAllWebBrowserExtensions();
    case 5: return settingsWording ? extGroupSelectAllPreferencePanesDKSettings() : extGroupSelectAllPreferencePanes();
    case 6: return extGroupSelectAllInstallations();
    // Built from fixed English parts, giving "Select All Extensions" in every language.
    case 7: return QStringLiteral("Select All ") + allExtensionsGroupName();
    }
    return QString();
}

QString AppModelLocalizable::extensionsSelectAllForType(int type)
{
    return extensionsSelectAllForType(type, texts::usesSettingsWording());
}

// Passes appName on to the texts of types 1 to 6; types 0 and 7 ignore it.
QString AppModelLocalizable::extensionsGroupDescriptionForType(int type, const QString &appName, bool settingsWording)
{
    switch (type) {
    // Startup items are a known group without a description, so an empty result does not by itself
    // mean an unknown type.
    case 0: return QString();
    case 1: return extGroupDescriptionInternetPlugins(appName);
    case 2: return extGroupDescriptionWidgets(appName);
    case 3: return extGroupDescriptionScreenSavers(appName);
    case 4: return extGroupDescriptionWebBrowserExtensions(appName);
    case 5:
        return settingsWording ? extGroupDescriptionPreferencePanesDKSettings(appName)
                               : extGroupDescriptionPreferencePanes(appName);
    case 6: return extGroupDescriptionInstallations(appName);
    // The group of all extensions has its own name as its description.
    case 7: return allExtensionsGroupName();
    }
    return QString();
}

QString AppModelLocalizable::extensionsGroupDescriptionForType(int type, const QString &appName)
{
    return extensionsGroupDescriptionForType(type, appName, texts::usesSettingsWording());
}

// Builds the text for an empty group in two steps: the group's own sentence, then, if some items
// are in the skip list, a second line about that list. Type 2 with isSomeInSkipList gives the
// widgets sentence, a line break and the skip list hint.
QString AppModelLocalizable::noItemsForType(int type, bool isSomeInSkipList, bool settingsWording)
{
    QString text;
    switch (type) {
    case 1: text = extGroupNoItemsInternetPlugins(); break;
    case 2: text = extGroupNoItemsWidgets(); break;
    case 3: text = extGroupNoItemsScreenSavers(); break;
    case 4: text = extGroupNoItemsWebBrowserExtensions(); break;
    // The flag is read here and again for the hint below, so both lines of a type 5 text use the
    // same wording.
    case 5: text = settingsWording ? extGroupNoItemsPreferencePanesDKSettings() : extGroupNoItemsPreferencePanes(); break;
    case 6: text = extGroupNoItemsInstallations(); break;
    default: return QString(); // startup programs, all extensions and unknown kinds have no such text
    }
    // Kinds without a sentence have already returned, so the hint never appears alone. Here the
    // flag matters for every kind that gets this far, not just type 5.
    if (isSomeInSkipList)
        text += u'\n' + (settingsWording ? checkSkipListUPSettings() : checkSkipList());
    return text;
}

// Reads the setting once and passes it down, so one text cannot mix the two wordings.
QString AppModelLocalizable::noItemsForType(int type, bool isSomeInSkipList)
{
    return noItemsForType(type, isSomeInSkipList, texts::usesSettingsWording());
}

// Forwards to ExtensionsLocalizable, so this text is kept in one place.
QString AppModelLocalizable::fullDiskAccessCellContents(const QString &appName)
{
    return ExtensionsLocalizable::fullDiskAccessCellContents(appName);
}

} // namespace purgo
