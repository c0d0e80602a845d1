/*
 * Holds the view-free decisions of the startup-programs screen as plain functions. Row equality
 * works on titles and item objects and serves sameStartupRows; requestedButtonType picks the
 * action kind that startupActionTitle and startupBottomBarAnalyticsIdentifier then turn into a
 * text and a number. The one piece of state, the previous kind, belongs to the caller and is
 * passed in by reference.
 */
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/StartupItemsLogic.h"

#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"

#include <QtCore/QTextBoundaryFinder>

namespace purgo {

bool operator==(const StartupCellObject &a, const StartupCellObject &b)
{
    // One title against one program is unequal here, because a set optional differs from an empty
    // one.
    if (a.isHeader() || b.isHeader())
        return a.header == b.header;
    // Without this check the dereference below would fail; two rows that both lack a controller
    // count as equal.
    if (!a.controller || !b.controller)
        return a.controller == b.controller;
    return a.controller->innerObject() == b.controller->innerObject();
}

bool sameStartupRows(const std::vector<StartupCellObject> &a, const std::vector<StartupCellObject> &b)
{
    return a == b;
}

StartupButtonType requestedButtonType(const extensions::StartupItemController *selected, std::optional<StartupButtonType> &previous)
{
    if (!selected)
        return StartupButtonType::remove;
    // During a switch the enabled state may already have flipped, so the last idle kind is given
    // and `previous` stays untouched.
    if (selected->isLoading())
        return previous.value_or(StartupButtonType::remove);
    if (!selected->canBeDisabled())
        previous = StartupButtonType::remove;
    else
        previous = selected->enabled() ? StartupButtonType::disable : StartupButtonType::enable;
    return *previous;
}

QString startupActionTitle(bool hasSelectedRow, StartupButtonType type, extensions::StartupProgramStateFilter filter)
{
    if (!hasSelectedRow)
        return filter == extensions::StartupProgramStateFilter::disabled ? ExtensionsLocalizable::enableItem() : ExtensionsLocalizable::disableItem();
    switch (type) {
    case StartupButtonType::remove:
        return StartupItemsLocalizable::removeButtonTitle();
    case StartupButtonType::enable:
        return ExtensionsLocalizable::enableItem();
    case StartupButtonType::disable:
        return ExtensionsLocalizable::disableItem();
    }
    return {};
}

int startupBottomBarAnalyticsIdentifier(StartupButtonType type)
{
    switch (type) {
    case StartupButtonType::remove:
        return 0;
    case StartupButtonType::enable:
        return 2;
    case StartupButtonType::disable:
        return 3;
    }
    return 0;
}

QString makeNameBreakable(const QString &name)
{
    static const QString zeroWidthSpace(QChar(0x200B));
    QString result;
    result.reserve(name.size() * 2);
    // Steps by grapheme, so a letter and its combining marks are not torn apart.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    qsizetype start = 0;
    while (start < name.size()) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        if (end < 0)
            end = name.size();
        const QStringView character = QStringView(name).mid(start, end - start);
        bool allLower = true;
        bool allUpper = true;
        for (const char32_t codePoint : character.toUcs4()) {
            allLower = allLower && QChar::isLower(codePoint);
            allUpper = allUpper && QChar::isUpper(codePoint);
        }
        if (allLower) {
            result += character;
        } else if (allUpper) {
            result += zeroWidthSpace;
            result += character;
        } else {
            result += character;
            result += zeroWidthSpace;
        }
        start = end;
    }
    // In "My App2" the space adds a break after itself and the "A" one before itself; this joins
    // the two. The break before the "M" goes below, and the one after the "2" stays.
    result.replace(zeroWidthSpace + zeroWidthSpace, zeroWidthSpace);
    if (result.startsWith(zeroWidthSpace))
        result.remove(0, 1);
    return result;
}

QRectF loginItemPopoverAnchor(const QRectF &rowRect)
{
    // 32 is the middle of a 64-point row and 15 half the box: a row at y = 128, 400 wide, gives x
    // = 332, y = 145.
    return {rowRect.width() - 68.0, rowRect.y() + 32.0 - 15.0, 34.0, 30.0};
}

} // namespace purgo
