#pragma once

#include "screens/main-window-controls/Overlay.h"
#include "toolkit/ui-kit/controls/ButtonWithTrackingArea.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/WeakDelegate.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class DotsSwitcherControl;
class MultitabOverlayView;

class DotsSwitcherControlDelegate
{
public:
    virtual ~DotsSwitcherControlDelegate() = default;
    virtual void dotsSwitcherDidPressClose(DotsSwitcherControl &control) = 0;
    virtual void dotsSwitcherDidChangeSelection(DotsSwitcherControl &control) = 0;
    /// "Next" was asked on the last page (or with no page at all).
    virtual void dotsSwitcherDidPassLast(DotsSwitcherControl &control) = 0;
};

class MultitabOverlayViewDelegate
{
public:
    virtual ~MultitabOverlayViewDelegate() = default;
    virtual void multitabOverlayViewDidChangeSelection(MultitabOverlayView &view) = 0;
    virtual void multitabOverlayViewDidRequestClose(MultitabOverlayView &view) = 0;
    virtual void multitabOverlayViewDidFinish(MultitabOverlayView &view) = 0;
};

/// The strip of page dots at the bottom of a multi-page overlay, the close button in the top-right
/// corner on a white quarter disc, and the hint how to switch pages at the bottom left. It covers
/// the whole overlay: a click on a dot selects that page, a click anywhere else moves to the next.
/// Geometry is bottom-up (y grows upwards from the lower-left corner) and flipped when drawn.
class DotsSwitcherControl : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DotsSwitcherControl)

public:
    /// The strip and its dots for `count` pages on a control `width` wide.
    struct Layout
    {
        QRectF progressRect;
        QList<QRectF> dots;
    };
    [[nodiscard]] static Layout layoutFor(double width, int count, const EdgeInsets &insets, const QSizeF &pointSize,
                                          double distanceBetweenPoints);
    /// The dot a click at `x` inside the strip selects: a click up to 4 points left of a dot, or
    /// in the first 4 points of the gap after it, selects that dot. Clamped to the pages.
    [[nodiscard]] static int dotIndexAt(double x, double stripX, double leftInset, int count);

    explicit DotsSwitcherControl(QWidget *parent = nullptr);

    [[nodiscard]] DotsSwitcherControlDelegate *delegate() const { return m_delegate.get(); }
    /// Held weakly (a QObject).
    void setDelegate(DotsSwitcherControlDelegate *delegate) { m_delegate.set(delegate); }

    [[nodiscard]] const std::optional<QRectF> &progressRect() const { return m_progressRect; }
    [[nodiscard]] const std::optional<QList<QRectF>> &dotsPathsRectsArray() const { return m_dotsPathsRectsArray; }
    [[nodiscard]] const LayoutConstraintPtr &labelWidthConstraint() const { return m_labelWidthConstraint; }
    double labelDefaultOffset = 10.0;
    int subItemsCount = 0;
    QSizeF pointSize{12, 12};
    double distanceBetweenPoints = 8.0;
    EdgeInsets pointsEdgeInset{10, 10, 10, 10};
    int selectedIndex = 0;
    QImage blueImage;
    QImage grayImage;

    [[nodiscard]] ButtonWithTrackingArea *closeButton() const { return m_closeButton; }
    [[nodiscard]] TQTextField *hintLabel() const { return m_hintLabel; }

    /// Lays the strip and the dots out for the current width and page count.
    void layoutDots();
    /// The next page, or the end on the last page.
    void selectNext();
    /// The previous page; nothing on the first.
    void selectPrevious();
    /// A press at `point` (bottom-up, control coordinates).
    void mouseDown(const QPointF &point);
    /// The close button's action.
    void closeButtonSelector();

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setupSubviews();
    void placeCloseButton();

    WeakDelegate<DotsSwitcherControlDelegate> m_delegate;
    std::optional<QRectF> m_progressRect;
    std::optional<QList<QRectF>> m_dotsPathsRectsArray;
    LayoutConstraintPtr m_labelWidthConstraint;
    QPointer<ButtonWithTrackingArea> m_closeButton;
    QPointer<TQTextField> m_hintLabel;
};

/// The container of a multi-page overlay: it draws nothing itself (each page dims the window),
/// holds the shown page and the dots control above it, and turns keys into page moves: Return,
/// Space and the right arrow go to the next page (the end on the last one), the left arrow to the
/// previous one, Escape closes. Events of the dots control go on to the view's delegate when it
/// is a `MultitabOverlayViewDelegate`.
class MultitabOverlayView : public OverlayView, public DotsSwitcherControlDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MultitabOverlayView)

public:
    explicit MultitabOverlayView(QWidget *parent = nullptr);

    [[nodiscard]] DotsSwitcherControl *dotsSwitcher() const { return m_dotsSwitcher; }

    void dotsSwitcherDidPressClose(DotsSwitcherControl &control) override;
    void dotsSwitcherDidChangeSelection(DotsSwitcherControl &control) override;
    void dotsSwitcherDidPassLast(DotsSwitcherControl &control) override;

protected:
    void drawOverlay(QPainter &painter) override;
    void keyPressedWithCharacter(char16_t character) override;

private:
    [[nodiscard]] MultitabOverlayViewDelegate *multitabDelegate() const;

    DotsSwitcherControl *m_dotsSwitcher; // child, owned by the view
};

/// Shows its pages one at a time over the main window, like slides, with the dots control on top.
/// Closing (Escape, the close button, "next" on the last page, the close notification) removes
/// the whole overlay; the pages keep their state and the selected page stays, so the next show
/// starts where the user left unless `resetToFirstPage` runs. The pages' own key handling is off
/// for the controller's life.
///
///     std::vector<std::unique_ptr<OverlayVC>> pages = ...;
///     MultitabOverlayVC tour(std::move(pages));
///     tour.showOverlayOnView(window->contentView());
class MultitabOverlayVC : public OverlayVC, public MultitabOverlayViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MultitabOverlayVC)

public:
    explicit MultitabOverlayVC(std::vector<std::unique_ptr<OverlayVC>> subControllers);
    ~MultitabOverlayVC() override;

    [[nodiscard]] QList<OverlayVC *> subControllers() const;
    [[nodiscard]] MultitabOverlayView *multitabView();
    /// The page on screen.
    [[nodiscard]] int selectedIndex();

    using OverlayVC::showOverlayOnView;
    /// Shows the container (animated), then the selected page inside it.
    void showOverlayOnView(QWidget *view) override;

    virtual void resetToFirstPage();
    virtual void selectedPageDidChange();
    virtual void lastPageDidFinish();
    virtual void closeOverlay();
    virtual void showSelectedPage();

    void multitabOverlayViewDidChangeSelection(MultitabOverlayView &) override { selectedPageDidChange(); }
    void multitabOverlayViewDidRequestClose(MultitabOverlayView &) override { closeOverlay(); }
    void multitabOverlayViewDidFinish(MultitabOverlayView &) override { lastPageDidFinish(); }

protected:
    [[nodiscard]] OverlayView *viewFactoryMethod() override;

private:
    std::vector<std::unique_ptr<OverlayVC>> m_subControllers;
};

} // namespace purgo
