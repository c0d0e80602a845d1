/*
 * Supplies the titles, subtitles and hints of five screens, each through one call to commonText
 * with a key and an English default. The defaults sit in the code, so there is a text to show even
 * where the resource bundle is not found. The table name is added in commonText alone, so the
 * methods cannot differ in it.
 */
#include "packages/animations/CommonLocalizable.h"

#include "packages/animations/AnimationsBundle.h"
#include "packages/foundation/base/LocalizationManager.h"

namespace purgo {

namespace {

// Each key is the calling method's name with a capital first letter, as in applicationsTitle and
// "ApplicationsTitle". A key renamed here must be renamed in the table too, or its translations
// are no longer found.
QString commonText(const QString &key, const QString &english)
{
    const auto bundle = animations::PurgoAnimationsBundle::resourceBundle();
    // The bundle is dereferenced below, so it has to be tested first; without it the text is
    // English whatever the language in use.
    if (!bundle)
        return english;
    return TQLocalizationManager::shared().localizedStringForKey(*bundle, key, english,
                                                                 QStringLiteral("CommonLocalizable"));
}

} // namespace

QString CommonLocalizable::applicationsTitle()
{
    return commonText(QStringLiteral("ApplicationsTitle"), QStringLiteral("Uninstall applications"));
}

QString CommonLocalizable::applicationsSubtitle()
{
    // The line break belongs to the text, as in the other subtitles, so the default itself decides
    // where the second line starts.
    return commonText(QStringLiteral("ApplicationsSubtitle"),
                      QStringLiteral("Select application. Review service files.\nUninstall any application completely."));
}

QString CommonLocalizable::applicationsSelectRecommendation()
{
    return commonText(QStringLiteral("ApplicationsSelectRecommendation"),
                      QStringLiteral("Select application to review and uninstall"));
}

QString CommonLocalizable::startupProgramsSelectRecommendation()
{
    return commonText(QStringLiteral("StartupProgramsSelectRecommendation"),
                      QStringLiteral("Select startup programs to change their states"));
}

QString CommonLocalizable::startupProgramsTitle()
{
    return commonText(QStringLiteral("StartupProgramsTitle"), QStringLiteral("Startup Programs"));
}

QString CommonLocalizable::startupProgramsSubtitle()
{
    return commonText(QStringLiteral("StartupProgramsSubtitle"),
                      QStringLiteral("Programs and processes that automatically run\nwhen you log in to your Mac"));
}

QString CommonLocalizable::extensionsSelectRecommendation()
{
    return commonText(QStringLiteral("ExtensionsSelectRecommendation"), QStringLiteral("Select extensions to manage them"));
}

QString CommonLocalizable::extensionsTitle()
{
    return commonText(QStringLiteral("ExtensionsTitle"), QStringLiteral("Extensions"));
}

QString CommonLocalizable::extensionsSubtitle()
{
    // The adjacent literals join into one string; its only line break is the one after
    // "experience".
    return commonText(QStringLiteral("ExtensionsSubtitle"),
                      QStringLiteral("Programs that add functionality or customize experience\n"
                                     "with browsers, apps, and system processes"));
}

QString CommonLocalizable::remainsSelectRecommendation()
{
    return commonText(QStringLiteral("RemainsSelectRecommendation"),
                      QStringLiteral("Select remains to review and remove them"));
}

QString CommonLocalizable::remainsClickRemoveButton()
{
    // The text names a button, so it has to change together with that button's label.
    return commonText(QStringLiteral("RemainsClickRemoveButton"), QStringLiteral("Click Remove button"));
}

QString CommonLocalizable::remainsTitle()
{
    return commonText(QStringLiteral("RemainsTitle"), QStringLiteral("Remaining files"));
}

QString CommonLocalizable::remainsSubtitle()
{
    return commonText(QStringLiteral("RemainsSubtitle"),
                      QStringLiteral("Unneeded service files left\nafter deleted applications"));
}

QString CommonLocalizable::remainsSelectAll()
{
    return commonText(QStringLiteral("RemainsSelectAll"), QStringLiteral("Select all remaining files"));
}

QString CommonLocalizable::openWithSelectRecommendation()
{
    return commonText(QStringLiteral("OpenWithSelectRecommendation"),
                      QStringLiteral("Select an extension and the application to open it by default"));
}

QString CommonLocalizable::openWithTitle()
{
    // The dots are three full stops, not the single ellipsis character, which matters when the
    // text is searched for or compared.
    return commonText(QStringLiteral("OpenWithTitle"), QStringLiteral("Open With..."));
}

QString CommonLocalizable::openWithSubtitle()
{
    return commonText(QStringLiteral("OpenWithSubtitle"),
                      QStringLiteral("Select file extension, choose application\nfor opening such files"));
}

} // namespace purgo
