#pragma once

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/ViewController.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <memory>

namespace purgo {
class TQTextField;
} // namespace purgo

namespace purgo {

/// One counter of the selection footer: a number, its unit and a state word side by side.
class TQFilesSizePresenter
{
public:
    virtual ~TQFilesSizePresenter() = default;
    [[nodiscard]] virtual AttributedString valueAttributedString() const = 0;
    virtual void setValueAttributedString(const AttributedString &text) = 0;
    [[nodiscard]] virtual AttributedString metrixAttributedString() const = 0;
    virtual void setMetrixAttributedString(const AttributedString &text) = 0;
    [[nodiscard]] virtual AttributedString stateAttributedString() const = 0;
    virtual void setStateAttributedString(const AttributedString &text) = 0;
};

/// The counter's view, built from the form "TQFilesSizeViewController": the value, unit and state
/// labels in a row (the unit and the state each at its leading distance from the label before,
/// all three at their vertical centre offsets), and the constraints the footer tunes.
class TQFilesSizeViewController : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQFilesSizeViewController)

public:
    explicit TQFilesSizeViewController(QObject *parent = nullptr);

    QPointer<TQTextField> sizeField;
    QPointer<TQTextField> sizeMetrixField;
    QPointer<TQTextField> stateField;
    LayoutConstraintPtr leftConstraints;
    LayoutConstraintPtr rightConstraint;
    LayoutConstraintPtr minWidthConstraint;
    LayoutConstraintPtr metrixLeadingConstraint;
    LayoutConstraintPtr stateLeadingConstraint;
    LayoutConstraintPtr valueCenterYPositionConstraint;
    LayoutConstraintPtr metrixCenterYPositionConstraint;
    LayoutConstraintPtr stateCenterYPositionConstraint;

    void loadView() override;
    /// Places the labels again after their texts changed.
    void relayout();
};

/// A counter: forwards texts and colours to its labels. The view is loaded at creation, so the
/// labels exist before any text is set; every read reads the label.
class TQFilesSizePresenterImpl final : public TQFilesSizePresenter
{
public:
    TQFilesSizePresenterImpl();
    ~TQFilesSizePresenterImpl() override;
    TQFilesSizePresenterImpl(const TQFilesSizePresenterImpl &) = delete;
    TQFilesSizePresenterImpl &operator=(const TQFilesSizePresenterImpl &) = delete;

    [[nodiscard]] TQFilesSizeViewController &vc() const { return *m_vc; }

    [[nodiscard]] AttributedString valueAttributedString() const override;
    void setValueAttributedString(const AttributedString &text) override;
    [[nodiscard]] AttributedString metrixAttributedString() const override;
    void setMetrixAttributedString(const AttributedString &text) override;
    [[nodiscard]] AttributedString stateAttributedString() const override;
    void setStateAttributedString(const AttributedString &text) override;

private:
    const std::unique_ptr<TQFilesSizeViewController> m_vc;
};

} // namespace purgo
