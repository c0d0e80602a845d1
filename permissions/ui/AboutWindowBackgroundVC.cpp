#include "permissions/ui/AboutWindowBackgroundVC.h"

#include "app/ui-kit/style/FigmaColor.h"
#include "app/ui-kit/views/CommonComponentsDrawer.h"
#include "packages/cocoa/ColoredViews.h"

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
    m_cornerFixer = fixer;
    m_toolBarCutter = cutter;
    setView(root);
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

} // namespace purgo
