#pragma once

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/LayoutConstraint.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtGui/QColor>

#include <optional>

namespace purgo {

/// A button that looks and acts like a text link: its title goes through `style` when the title
/// is set (only then: a host sets `style`, `color` and `url` first and the title last), and the
/// pointing hand covers its whole bounds. It never opens `url` itself; its host's action does.
class TQCustomLinkButton : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQCustomLinkButton)

public:
    explicit TQCustomLinkButton(QWidget *parent = nullptr) : Button(parent) {}

    [[nodiscard]] const std::optional<QUrl> &url() const { return m_url; }
    void setUrl(const std::optional<QUrl> &url) { m_url = url; }
    /// Stored for the host; the drawing does not use it.
    [[nodiscard]] const std::optional<QColor> &color() const { return m_color; }
    void setColor(const std::optional<QColor> &colour) { m_color = colour; }
    [[nodiscard]] const AttributedStringGeneratorPtr &linkStyle() const { return m_style; }
    /// Takes effect at the next `setTitle`.
    void setLinkStyle(AttributedStringGeneratorPtr style) { m_style = std::move(style); }

    /// Stores the plain title, then shows it through the style when there is one.
    void setTitle(const QString &title) override;
    void resetCursorRects() override;

private:
    std::optional<QUrl> m_url;
    std::optional<QColor> m_color;
    AttributedStringGeneratorPtr m_style;
};

/// Adds `subview` to `container` over the container's bounds, on top, with its mask translation
/// off, and ties height, width, left and top (those in `attributes`, in that order; others are
/// ignored) equal to the container's, all activated at once.
void addSubviewPinning(QWidget *container, QWidget *subview, const QList<LayoutAttribute> &attributes);

} // namespace purgo
