#pragma once

#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/StackView.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"

#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>

namespace purgo {

/// The dashed rounded border of the drop hint's panel (the panel's fill is its root view's).
class DnDAreaViewBg : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DnDAreaViewBg)

public:
    explicit DnDAreaViewBg(QWidget *parent = nullptr);
    /// The rounded rectangle the border strokes: the bounds inset by half a point.
    [[nodiscard]] QRectF borderRect() const;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// The hint the small drop area of the main window shows while an application is dragged over
/// it: a drop icon above "<b>Drag & Drop</b> an application to quickly uninstall" on a pale
/// rounded panel with a dashed border. Expanded (large icon, wide spacing) while the drop area is
/// revealed, collapsed otherwise. It accepts no drops itself.
class DnDHintViewController : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DnDHintViewController)

public:
    static constexpr double expandedSpacing = 26.0;
    static constexpr double collapsedSpacing = 2.0;
    static constexpr double centerOffset = 5.0;

    explicit DnDHintViewController(const QString &nibName = QStringLiteral("DnDHintViewController"),
                                   QObject *parent = nullptr);

    [[nodiscard]] StackView *stackView() const { return m_stackView; }
    [[nodiscard]] TQTextField *hintLabel() const { return m_hintLabel; }
    [[nodiscard]] ImageView *imageView() const { return m_imageView; }
    [[nodiscard]] QWidget *labelContainer() const { return m_labelContainer; }
    /// The constant of the vertical centring of the content (y down: positive moves it down).
    [[nodiscard]] double centerYConstant() const { return m_centerYConstant; }
    /// The name of the icon shown.
    [[nodiscard]] const QString &imageName() const { return m_imageName; }

    [[nodiscard]] double yOffset() const { return m_yOffset; }
    void setYOffset(double offset);
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded);

    void loadView() override;
    void viewDidLoad() override;

private:
    void updateAppearance();
    void placeContent();

    QPointer<StackView> m_stackView;
    QPointer<TQTextField> m_hintLabel;
    QPointer<ImageView> m_imageView;
    QPointer<QWidget> m_labelContainer;
    double m_centerYConstant = centerOffset;
    QString m_imageName;
    double m_yOffset = 0;
    bool m_isExpanded = false;
};

} // namespace purgo
