#include "toolkit/cocoa/LayoutConstraint.h"
#include "screens/permissions/AboutWindowBackgroundVC.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/cocoa/ColoredViews.h"

#include <QtCore/QEvent>

namespace purgo {

namespace {
// The form's size and the patches' places: the corner fixer under the header's upper corners,
// the tool-bar cutter across the top edge below it.
constexpr QSize kFormSize(520, 320);
constexpr QRect kCornerFixerFrame(0, 0, 520, 60);
constexpr QRect kToolBarCutterFrame(0, 48, 520, 12);
} // namespace

AboutMainView::AboutMainView(QWidget *parent)
    : LayerBackedView(parent)
{
    setWantsLayer(true);
    setLayerMasksToBounds(true);
}

void AboutMainView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    LayerBackedView::drawRect(painter, dirtyRect);
    const DynamicColor border = color(FigmaColor::stroke_1);
    CommonComponentsDrawer::drawRectWithGradiendBorderInRect(painter, QRectF(rect()),
                                                             CommonComponentsDrawer::popupWindowsCornerRadius,
                                                             color(FigmaColor::bg_10), border, border);
}

AboutWindowBackgroundVC::AboutWindowBackgroundVC(const QString &nibName, QObject *parent)
    : ViewController(nibName, parent)
{
}

void AboutWindowBackgroundVC::loadView()
{
    auto *root = new AboutMainView;
    root->resize(kFormSize);
    auto *fixer = new ColoredView(root);
    fixer->setGeometry(kCornerFixerFrame);
    auto *cutter = new ColoredView(root);
    cutter->setGeometry(kToolBarCutterFrame);
    // Both patches span the window's width, however wide the About window is.
    root->installEventFilter(this);
    m_cornerFixer = fixer;
    m_toolBarCutter = cutter;
    setView(root);
}

bool AboutWindowBackgroundVC::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == view()) {
        for (ColoredView *patch : {m_cornerFixer.data(), m_toolBarCutter.data()}) {
            if (patch)
                patch->resize(view()->width(), patch->height());
        }
    }
    return ViewController::eventFilter(watched, event);
}

void AboutWindowBackgroundVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    Q_ASSERT(m_cornerFixer && m_toolBarCutter);
    // The patch's layer radius: its rounded shape is drawn by the coloured view itself.
    m_cornerFixer->setCornerRadius(CommonComponentsDrawer::popupWindowsCornerRadius);
    m_cornerFixer->setBackgroundColor(color(FigmaColor::pop_up_bg1));
    m_toolBarCutter->setBackgroundColor(color(FigmaColor::bg_10));
}

ColoredView *AboutWindowBackgroundVC::cornerFixer() const
{
    return m_cornerFixer;
}

ColoredView *AboutWindowBackgroundVC::toolBarCutter() const
{
    return m_toolBarCutter;
}

} // namespace purgo
