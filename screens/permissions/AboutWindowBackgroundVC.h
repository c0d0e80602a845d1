#pragma once

#include "screens/permissions/LayerBackedView.h"

#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QPointer>

namespace purgo {

class ColoredView;

/// The About window's background: a rounded panel (radius `popupWindowsCornerRadius`) with a
/// 1-point border, clipped to its rectangle; dragging it moves the window.
class AboutMainView : public LayerBackedView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutMainView)

public:
    explicit AboutMainView(QWidget *parent = nullptr);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The controller of the About window's background: its view is an `AboutMainView` holding two
/// patches, `cornerFixer` (the header colour, rounded like the window) and `toolBarCutter` (the
/// panel colour). The About factory takes the view as its window's background.
class AboutWindowBackgroundVC : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutWindowBackgroundVC)

public:
    explicit AboutWindowBackgroundVC(const QString &nibName = QStringLiteral("AboutWindowBackgroundVC"),
                                     QObject *parent = nullptr);

    [[nodiscard]] ColoredView *cornerFixer() const;
    [[nodiscard]] ColoredView *toolBarCutter() const;

    void loadView() override;
    void viewDidLoad() override;

protected:
    /// Keeps both patches as wide as the view.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<ColoredView> m_cornerFixer;   // Owned by the view.
    QPointer<ColoredView> m_toolBarCutter; // Owned by the view.
};

} // namespace purgo
