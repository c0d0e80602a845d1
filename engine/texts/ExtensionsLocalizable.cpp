// The members of ExtensionsLocalizable that choose by a sort type, a kind or a count.
#include "engine/texts/ExtensionsLocalizable.h"

#include <QtCore/QLocale>

namespace purgo {

// Types 0 and 1 share the size label, and 3 and 4 the name label, so the label alone does not tell
// such a pair apart. Type 4 in short form gives sortLabelByNameShort(), and a type outside 0 to 7
// gives a null string.
QString ExtensionsLocalizable::sortLabelTitleForSortType(qint64 sortType, bool shortFormat)
{
    switch (sortType) {
    case 0:
    case 1:
        return shortFormat ? sortLabelBySizeShort() : sortLabelBySize();
    case 2:
        return shortFormat ? sortLabelByStateShort() : sortLabelByState();
    case 3:
    case 4:
        return shortFormat ? sortLabelByNameShort() : sortLabelByName();
    case 5:
        return shortFormat ? sortLabelBySelectedShort() : sortLabelBySelected();
    case 6:
        return shortFormat ? sortLabelByKindShort() : sortLabelByKind();
    case 7:
        return shortFormat ? sortLabelByNewestShort() : sortLabelByNewest();
    }
    return QString();
}

// The numbers 0 to 3 are fixed by this switch; another kind gives a null string.
QString ExtensionsLocalizable::kindNameForStartupItemKind(int kind)
{
    switch (kind) {
    case 0:
        return launchAgents();
    case 1:
        return launchAgentDaemon();
    case 2:
        return loginItemUser();
    case 3:
        return loginItemApplication();
    }
    return QString();
}

QString ExtensionsLocalizable::groupCellNewestItemsBadgeLabelForItemsCount(qint64 count)
{
    if (count < 1)
        return QString();
    QLocale locale;
    // Changes a local copy of the locale and keeps its other number options.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    constexpr qint64 highest = 99;
    // 99 is still shown as itself, while 100 and 250 both give the more-than text filled with 99.
    if (count > highest)
        return groupCellNewestItemsBadgeMoreThanValue(locale.toString(highest));
    return locale.toString(count);
}

} // namespace purgo
