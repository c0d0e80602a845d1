/*
 * Shows three states on a two-state Qt button by holding a pair of images, one painted while
 * unchecked and one while checked. setNewState picks the pair from the image tables, so the tables
 * have to be filled before it is called. When Qt toggles the button, paintEvent switches to the
 * other image at once, and the delegate's answers decide which image that is. Changing a table
 * leaves the current pair as it is until the next setNewState.
 */
#include "toolkit/animations/CheckboxWithAccentBackground.h"

#include "toolkit/animations/AnimationsBundle.h"

#include <QtGui/QPainter>

namespace purgo::animations {

CheckboxWithAccentBackground::CheckboxWithAccentBackground(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

// The cast finds the QObject side of the delegate. A delegate that is not a QObject gives null
// here, and delegate() then answers null for it.
void CheckboxWithAccentBackground::setDelegate(CheckboxWithAccentBackgroundDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
}

CheckboxWithAccentBackgroundDelegate *CheckboxWithAccentBackground::delegate() const
{
    return m_delegateObject ? m_delegate : nullptr;
}

// Names and states pair up by index, so "checkbox1" becomes the On image. An image that is not
// found leaves any earlier entry in place.
void CheckboxWithAccentBackground::awakeFromNib()
{
    const QString names[3] = {QStringLiteral("checkbox0"), QStringLiteral("checkbox1"), QStringLiteral("checkbox2")};
    const int states[3] = {ControlState::Off, ControlState::On, ControlState::Mixed};
    for (int i = 0; i < 3; ++i) {
        const SceneImage image = PurgoAnimationsBundle::image(names[i]);
        if (!image.isNull())
            m_images.insert(states[i], image.resolved());
    }
    const SceneImage accent = PurgoAnimationsBundle::image(QStringLiteral("checkbox0_with_accent"));
    if (!accent.isNull())
        m_emphasizedImages.insert(ControlState::Off, accent.resolved());
}

void CheckboxWithAccentBackground::setImage(const QImage &image, int state, bool isEmphasized)
{
    if (image.isNull())
        return;
    (isEmphasized ? m_emphasizedImages : m_images).insert(state, image);
}

// Merges into the table: states absent from `images` keep their image, and a null emphasized image
// keeps the old one.
void CheckboxWithAccentBackground::setImages(const QHash<int, QImage> &images, const QImage &emphasizedOffImage)
{
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        m_images.insert(it.key(), it.value());
    if (!emphasizedOffImage.isNull())
        m_emphasizedImages.insert(ControlState::Off, emphasizedOffImage);
}

// The alternate image previews the state a toggle leads to. From Off that is On, or Mixed when the
// delegate reports unselected elements out of view; from Mixed it is On while more can be
// selected, otherwise Off. Without a delegate, Off previews On and Mixed previews Off.
void CheckboxWithAccentBackground::setNewState(int state)
{
    m_savedState = state;
    CheckboxWithAccentBackgroundDelegate *const answering = delegate();
    switch (state) {
    case ControlState::On:
        setChecked(true);
        m_image = m_images.value(ControlState::Off);
        m_alternateImage = m_images.value(ControlState::On);
        break;
    case ControlState::Off: {
        setChecked(false);
        // Falls back to the plain Off image when no emphasized one was loaded.
        const bool emphasized = m_savedEmphasizeState && m_emphasizedImages.contains(ControlState::Off);
        m_image = emphasized ? m_emphasizedImages.value(ControlState::Off) : m_images.value(ControlState::Off);
        const bool invisibleUnselected = answering && answering->hasInvisibleNotSelectedElements();
        m_alternateImage = m_images.value(invisibleUnselected ? ControlState::Mixed : ControlState::On);
        break;
    }
    case ControlState::Mixed: {
        setChecked(false);
        m_image = m_images.value(ControlState::Mixed);
        const bool more = answering && answering->hasMoreElementsToSelect();
        m_alternateImage = m_images.value(more ? ControlState::On : ControlState::Off);
        break;
    }
    default:
        return;
    }
    update();
}

// The flag is stored first because setNewState reads it. Only Off has an emphasized variant, so in
// other states the flag just waits for the next change to Off.
void CheckboxWithAccentBackground::updateWithEmphasizeState(bool emphasized)
{
    m_savedEmphasizeState = emphasized;
    if (m_savedState == ControlState::Off)
        setNewState(ControlState::Off);
}

QSize CheckboxWithAccentBackground::sizeHint() const
{
    const QImage &shown = m_image.isNull() ? m_images.value(ControlState::Off) : m_image;
    return shown.isNull() ? QSize(16, 16) : shown.deviceIndependentSize().toSize();
}

void CheckboxWithAccentBackground::paintEvent(QPaintEvent *)
{
    const QImage &shown = isChecked() ? m_alternateImage : m_image;
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the image inside the button without distortion: 16 × 16 in a button of 20 × 30 becomes
    // 20 × 20, placed at (0, 5). Floating-point rectangles keep the centre exact, where QRect
    // would round it.
    const QSizeF size = shown.deviceIndependentSize().scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, shown);
}

} // namespace purgo::animations
