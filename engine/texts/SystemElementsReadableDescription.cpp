#include "engine/texts/SystemElementsReadableDescription.h"

namespace purgo {

QString SystemElementsReadableDescription::trashDefaultName()
{
    return QStringLiteral("Trash");
}

QString SystemElementsReadableDescription::trashName()
{
    return QStringLiteral("Bin");
}

QString SystemElementsReadableDescription::replacingTrashWithSystemTrashName(const QString &text)
{
    const QString defaultName = trashDefaultName();
    const QString name = trashName();
    if (name == defaultName)
        return text;
    QString rewritten = text;
    rewritten.replace(defaultName, name, Qt::CaseSensitive);
    rewritten.replace(defaultName.toLower(), name.toLower(), Qt::CaseSensitive);
    return rewritten;
}

} // namespace purgo
