/*
 * Three logical states are mapped onto a button that is only ever set on or off, by choosing the
 * pictures it carries. Pictures gather in two tables, loaded by name or given by the owner, and
 * reach the button in setNewState. That method also remembers the state, so a later change of
 * emphasis can redraw an off box.
 */
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"

#include "toolkit/ui-kit/views/SmallViews.h"

namespace purgo {

CheckboxWithAccentBackground::CheckboxWithAccentBackground(QWidget *parent) : Button(parent)
{
    setToggle(true);
    setImagePosition(ImagePosition::imageOnly);
}

void CheckboxWithAccentBackground::awakeFromNib()
{
    Button::awakeFromNib();
    const auto load = [](QHash<int, QImage> &into, int state, const QString &name) {
        const QImage image = namedImage(name);
        // Skipping a null image keeps a picture stored earlier for the same state.
        if (!image.isNull())
            into.insert(state, image);
    };
    load(m_images, ControlStateValue::off, QStringLiteral("checkbox0"));
    load(m_images, ControlStateValue::on, QStringLiteral("checkbox1"));
    load(m_images, ControlStateValue::mixed, QStringLiteral("checkbox2"));
    load(m_emphasizedImages, ControlStateValue::off, QStringLiteral("checkbox0"));
}

void CheckboxWithAccentBackground::setImage(const QImage &image, int state, bool isEmphasized)
{
    if (image.isNull())
        return;
    (isEmphasized ? m_emphasizedImages : m_images).insert(state, image);
}

void CheckboxWithAccentBackground::setImages(const QHash<int, QImage> &images, const QImage &emphasizedOffImage)
{
    // States absent from `images` keep the picture they had.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        m_images.insert(it.key(), it.value());
    if (!emphasizedOffImage.isNull())
        m_emphasizedImages.insert(ControlStateValue::off, emphasizedOffImage);
}

void CheckboxWithAccentBackground::setNewState(int state)
{
    // Stored before the switch, so even an unknown value is kept: after 7 the look stays as it
    // was, and a later emphasis change redraws nothing, since 7 is not off.
    m_savedState = state;
    const QImage on = m_images.value(ControlStateValue::on);
    switch (state) {
    case ControlStateValue::off:
        setState(ControlStateValue::off);
        // Without an emphasised picture the plain off one is used, on an emphasised row too.
        setImage(m_savedEmphasizeState && m_emphasizedImages.contains(ControlStateValue::off)
                     ? m_emphasizedImages.value(ControlStateValue::off)
                     : m_images.value(ControlStateValue::off));
        setAlternateImage(on);
        break;
    case ControlStateValue::on:
        setState(ControlStateValue::on);
        setImage(m_images.value(ControlStateValue::off));
        setAlternateImage(on);
        break;
    case ControlStateValue::mixed:
        // For mixed (−1) the button itself is off (0) and so shows its main image, here the mixed
        // picture; m_savedState keeps −1 to tell it from a real off.
        setState(ControlStateValue::off);
        setImage(m_images.value(ControlStateValue::mixed));
        setAlternateImage(on);
        break;
    default:
        break;
    }
}

void CheckboxWithAccentBackground::updateWithEmphasizeState(bool emphasized)
{
    m_savedEmphasizeState = emphasized;
    // On and mixed look the same on either kind of row, so only off needs redrawing.
    if (m_savedState == ControlStateValue::off)
        setNewState(ControlStateValue::off);
}

} // namespace purgo
