#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo::platform {

/// The general pasteboard: the desktop's clipboard (`QGuiApplication::clipboard()`), plain text
/// only. Needs the application object; GUI thread. The offscreen platform keeps the clipboard in
/// the process, so what is put on it reads back.
///
///     Pasteboard::general().clearContents();
///     Pasteboard::general().setString(buildInformation);
class Pasteboard final
{
public:
    [[nodiscard]] static Pasteboard &general();

    /// Empties the clipboard.
    void clearContents();
    /// Puts `text` on the clipboard as plain text; false without an application object.
    bool setString(const QString &text);
    /// The clipboard's plain text; none when it holds no text or there is no application.
    [[nodiscard]] std::optional<QString> string() const;

private:
    Pasteboard() = default;
};

} // namespace purgo::platform
