// The offer window's titles: computed arguments and the Trash-name rewrite.
#include "engine/texts/WatcherOfferWCLocalizable.h"

#include "engine/texts/SystemElementsReadableDescription.h"

namespace purgo {

QString WatcherOfferWCLocalizable::recommTypeOneTitle()
{
    return SystemElementsReadableDescription::replacingTrashWithSystemTrashName(recommTypeOneTitleInappropriateTrashName());
}

QString WatcherOfferWCLocalizable::recommTypeTwoTitleInappropriateTrashNameWithAppName(const QString &appName,
                                                                                      qint64 numberOfApps)
{
    // One application is named alone: "and 0 other apps" says nothing.
    if (numberOfApps < 2)
        return recommTypeTwoTitle_single(appName);
    // For the translations only: whether the application is the only one, and how many others.
    const qint64 fewerThanTwo = numberOfApps < 2 ? 1 : 0;
    return recommTypeTwoTitle_arguments(appName, fewerThanTwo, numberOfApps - 1);
}

QString WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppName(const QString &appName, qint64 numberOfApps)
{
    return SystemElementsReadableDescription::replacingTrashWithSystemTrashName(
        recommTypeTwoTitleInappropriateTrashNameWithAppName(appName, numberOfApps));
}

} // namespace purgo
