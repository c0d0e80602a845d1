#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

namespace purgo::animations {

/// Control state values: what a three-state box shows.
namespace ControlState {
inline constexpr int Off = 0;
inline constexpr int On = 1;
inline constexpr int Mixed = -1;
} // namespace ControlState

/// Answers the checkbox's questions about the list it controls.
class CheckboxWithAccentBackgroundDelegate
{
public:
    virtual ~CheckboxWithAccentBackgroundDelegate() = default;
    /// Whether the list still has elements that are not selected.
    [[nodiscard]] virtual bool hasMoreElementsToSelect() = 0;
    /// Whether elements the list does not show now (filtered out) are still unselected.
    [[nodiscard]] virtual bool hasInvisibleNotSelectedElements() = 0;
};

/// The animation package's three-state checkbox, drawn from one image per state. It is a
/// toggle: it shows its image while off and its alternate image while on, so a click shows at
/// once the image of the state it leads to. `setNewState` chooses both images, asking the
/// delegate which state a click would lead to; the mixed state is shown with the button off.
class CheckboxWithAccentBackground final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckboxWithAccentBackground)

public:
    explicit CheckboxWithAccentBackground(QWidget *parent = nullptr);

    /// The delegate is held weakly: it must be a QObject, and is forgotten when it is destroyed.
    void setDelegate(CheckboxWithAccentBackgroundDelegate *delegate);
    [[nodiscard]] CheckboxWithAccentBackgroundDelegate *delegate() const;

    /// Takes the package's images "checkbox0", "checkbox1", "checkbox2" and
    /// "checkbox0_with_accent" (those that exist); called once the box is made.
    void awakeFromNib();
    /// Stores `image` for `state` (in the emphasized images when `isEmphasized`); a null image
    /// is ignored. Nothing is redrawn.
    void setImage(const QImage &image, int state, bool isEmphasized);
    /// Stores every entry of `images`, and `emphasizedOffImage` (when not null) as the
    /// emphasized off image. Nothing is redrawn.
    void setImages(const QHash<int, QImage> &images, const QImage &emphasizedOffImage = {});
    /// Shows `state`; a value other than off, on and mixed is only remembered.
    void setNewState(int state);
    /// Remembers the emphasis; an off box shows it at once.
    void updateWithEmphasizeState(bool emphasized);

    [[nodiscard]] const QHash<int, QImage> &images() const { return m_images; }
    [[nodiscard]] const QHash<int, QImage> &emphasizedImages() const { return m_emphasizedImages; }
    [[nodiscard]] int savedState() const { return m_savedState; }
    [[nodiscard]] bool savedEmphasizeState() const { return m_savedEmphasizeState; }
    /// Shown while the box is off.
    [[nodiscard]] const QImage &image() const { return m_image; }
    /// Shown while the box is on.
    [[nodiscard]] const QImage &alternateImage() const { return m_alternateImage; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QObject> m_delegateObject;
    CheckboxWithAccentBackgroundDelegate *m_delegate = nullptr;
    QHash<int, QImage> m_images;
    QHash<int, QImage> m_emphasizedImages;
    int m_savedState = ControlState::Off;
    bool m_savedEmphasizeState = false;
    QImage m_image;
    QImage m_alternateImage;
};

} // namespace purgo::animations
