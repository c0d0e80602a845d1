/*
 * Reads and writes plain text on the desktop clipboard through one shared object that holds no
 * text itself, so each call looks the clipboard up afresh.
 */
#include "platform/desktop/Pasteboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace purgo::platform {

namespace {

QClipboard *clipboard()
{
    // The cast gives null both without an application object and with a plain QCoreApplication, so
    // callers must check the result before using it.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

Pasteboard &Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::clearContents()
{
    if (QClipboard *board = clipboard())
        board->clear();
}

bool Pasteboard::setString(const QString &text)
{
    QClipboard *board = clipboard();
    if (!board)
        return false;
    board->setText(text);
    return true;
}

std::optional<QString> Pasteboard::string() const
{
    const QClipboard *board = clipboard();
    if (!board)
        return std::nullopt;
    const QMimeData *data = board->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace purgo::platform
