#pragma once

#include "toolkit/ui-kit/views/EventHandleViewDelegate.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtGui/QKeyEvent>

#include <memory>

/// Moving keyboard focus between side-by-side panes with Left Arrow, Right Arrow and Tab.
namespace purgo {

/// A pane that can take the keyboard focus.
class MoveResponderProtocol
{
public:
    virtual ~MoveResponderProtocol() = default;
    /// Makes the pane's main control (its list, usually) the window's focus.
    virtual void makeFirstResponder() = 0;
};

/// A pane that knows its neighbours (held weakly).
class MoveResponderSupportProtocol : public MoveResponderProtocol
{
public:
    [[nodiscard]] virtual std::shared_ptr<MoveResponderProtocol> leftNextResponder() const = 0;
    virtual void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) = 0;
    [[nodiscard]] virtual std::shared_ptr<MoveResponderProtocol> rightNextResponder() const = 0;
    virtual void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) = 0;
    [[nodiscard]] virtual QWidget *view() = 0;
};

/// A pane controller that turns Left Arrow into a move to its left neighbour and Right Arrow or
/// Tab (Shift-Tab too: only the key counts) into a move to its right one. A missing neighbour
/// still uses the key, so the focus stays; other keys are left to the view.
class MoveResponderSupportViewController : public ViewController,
                                           public MoveResponderSupportProtocol,
                                           public EventHandleViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoveResponderSupportViewController)

public:
    explicit MoveResponderSupportViewController(const QString &nibName = {}, QObject *parent = nullptr)
        : ViewController(nibName, parent)
    {
    }

    [[nodiscard]] std::shared_ptr<MoveResponderProtocol> leftNextResponder() const override { return m_left.lock(); }
    void setLeftNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) override { m_left = responder; }
    [[nodiscard]] std::shared_ptr<MoveResponderProtocol> rightNextResponder() const override { return m_right.lock(); }
    void setRightNextResponder(const std::shared_ptr<MoveResponderProtocol> &responder) override { m_right = responder; }
    [[nodiscard]] QWidget *view() override { return ViewController::view(); }

    /// The base does nothing; each pane focuses its own control.
    void makeFirstResponder() override {}
    [[nodiscard]] bool eventHandleViewTranslateEvent(const QKeyEvent &event) override;

private:
    std::weak_ptr<MoveResponderProtocol> m_left;
    std::weak_ptr<MoveResponderProtocol> m_right;
};

class ResponderAssigner final
{
public:
    /// Makes `right` the right neighbour of `left`, then `left` the left neighbour of `right`.
    static void linkRespondersWithLeft(const std::shared_ptr<MoveResponderSupportProtocol> &left,
                                       const std::shared_ptr<MoveResponderSupportProtocol> &right);
};

} // namespace purgo
