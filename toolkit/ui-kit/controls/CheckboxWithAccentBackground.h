#pragma once

#include "toolkit/cocoa/Button.h"

#include <QtCore/QHash>
#include <QtGui/QImage>

namespace purgo {

/// The application's image check box for list rows: a toggle that shows its image while off and
/// its alternate image while on, with pictures per state (off 0, on 1, mixed −1) and an off
/// picture of its own on an emphasised (selected, accent-coloured) row. Rows set the state with
/// `setNewState` and the emphasis with `updateWithEmphasizeState`; the mixed state shows its
/// picture with the button off.
class CheckboxWithAccentBackground : public Button
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckboxWithAccentBackground)

public:
    explicit CheckboxWithAccentBackground(QWidget *parent = nullptr);

    /// Loads "checkbox0", "checkbox1", "checkbox2" and the emphasised off "checkbox0" from the
    /// application's images (a missing one leaves its entry unset).
    void awakeFromNib() override;
    /// Stores `image` for `state` (among the emphasised pictures when `isEmphasized`); a null image
    /// changes nothing. What is shown changes at the next `setNewState`.
    void setImage(const QImage &image, int state, bool isEmphasized);
    using Button::setImage;
    /// Stores every entry, then `emphasizedOffImage` (when not null) as the emphasised off picture.
    void setImages(const QHash<int, QImage> &images, const QImage &emphasizedOffImage = {});
    /// Shows `state`; another value than off, on and mixed is only remembered.
    void setNewState(int state);
    /// Remembers the emphasis; an off box shows it at once.
    void updateWithEmphasizeState(bool emphasized);

    [[nodiscard]] const QHash<int, QImage> &images() const { return m_images; }
    [[nodiscard]] const QHash<int, QImage> &emphasizedImages() const { return m_emphasizedImages; }
    [[nodiscard]] int savedState() const { return m_savedState; }
    [[nodiscard]] bool savedEmphasizeState() const { return m_savedEmphasizeState; }

private:
    QHash<int, QImage> m_images;
    QHash<int, QImage> m_emphasizedImages;
    int m_savedState = ControlStateValue::off;
    bool m_savedEmphasizeState = false;
};

} // namespace purgo
