#include "engine/texts/SystemElementsReadableDescription.h"

namespace purgo {

QString SystemElementsReadableDescription::trashDefaultName()
{
    return QStringLiteral("Trash");
}

QString SystemElementsReadableDescription::trashName()
{
    // The Trash keeps one name in every text: the folder, the monitor, the history and the
    // success screen all say "Trash".
    return trashDefaultName();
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
