// The members of UpdaterErrorLocalizable written by hand.
#include "engine/texts/UpdaterErrorLocalizable.h"

namespace purgo {

namespace {

// Without a tag the text comes back unchanged. With one, the same string opens and closes the
// element, so "b" around "Open" gives <b>Open</b>; it must therefore be a bare element name,
// without attributes.
QString enclosed(const QString &text, const std::optional<QString> &tag)
{
    if (!tag)
        return text;
    return QLatin1Char('<') + *tag + QLatin1Char('>') + text + QStringLiteral("</") + *tag + QLatin1Char('>');
}

} // namespace

QString UpdaterErrorLocalizable::proposeOpenAppAndCallUpdateWithAppName(const QString &appName)
{
    // One name fills both arguments of the format, so the two places cannot differ.
    return proposeOpenAppAndCallUpdate_format(appName, appName);
}

QString UpdaterErrorLocalizable::proposeOpenAppWithAppName(const QString &appName, const std::optional<QString> &tag)
{
    return enclosed(proposeOpenApp_format(appName), tag);
}

QString UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(const std::optional<QString> &tag)
{
    return enclosed(proposeOpenAppStore_plain(), tag);
}

} // namespace purgo
