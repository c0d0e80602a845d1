#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

/// Shows the view of one presenter at a time in a host view, at once or with a horizontal slide,
/// and slides sheet-like presenters in and out from below.
namespace purgo {

/// Something that has a view to show.
class AtomPresenter
{
public:
    virtual ~AtomPresenter() = default;
    [[nodiscard]] virtual QWidget *view() = 0;
};

/// A presenter shown as a sheet; told when its view is in place, before it slides in.
class SheetPresenter : public AtomPresenter
{
public:
    virtual void prepareForPresentation() = 0;
};

enum class AnimationType { push, pop };

/// What screens use of a presenter container.
class AtomPresenterContainer
{
public:
    virtual ~AtomPresenterContainer() = default;
    /// Shows the presenter's view at once in place of the current one.
    virtual void setPresenter(const std::shared_ptr<AtomPresenter> &presenter) = 0;
    /// Push: the new view slides in from the right over the current one. Pop: the current view
    /// slides out to the right and uncovers the new one. 0.5 s.
    virtual void transition(const std::shared_ptr<AtomPresenter> &presenter, AnimationType animation) = 0;
    /// Slides the sheet's view in from one container height below its place; `completion` when
    /// it is there. 0.5 s.
    virtual void presentSheet(const std::shared_ptr<SheetPresenter> &presenter, std::function<void()> completion) = 0;
    /// Slides the sheet's view down by its own height and removes it. 0.5 s.
    virtual void dismissSheet(const std::shared_ptr<AtomPresenter> &presenter) = 0;
    [[nodiscard]] virtual QWidget *container() const = 0;
};

/// The container over one host view. Slides are property animations of the views' positions;
/// a slide's completion holds this object weakly and the new view strongly, so releasing the
/// container during a slide leaves the views where the slide put them.
class AtomPresenterContainerImpl final : public AtomPresenterContainer,
                                         public std::enable_shared_from_this<AtomPresenterContainerImpl>
{
public:
    [[nodiscard]] static std::shared_ptr<AtomPresenterContainerImpl> make(QWidget *container);

    void setPresenter(const std::shared_ptr<AtomPresenter> &presenter) override;
    void transition(const std::shared_ptr<AtomPresenter> &presenter, AnimationType animation) override;
    void presentSheet(const std::shared_ptr<SheetPresenter> &presenter, std::function<void()> completion) override;
    void dismissSheet(const std::shared_ptr<AtomPresenter> &presenter) override;
    [[nodiscard]] QWidget *container() const override { return m_container; }
    void setContainer(QWidget *container) { m_container = container; }

    [[nodiscard]] QWidget *currentVisibleView() const { return m_currentVisibleView; }

    /// The length of every slide, in milliseconds.
    static constexpr int slideDuration = 500;

private:
    explicit AtomPresenterContainerImpl(QWidget *container) : m_container(container) {}

    QPointer<QWidget> m_container;
    QPointer<QWidget> m_currentVisibleView;
};

} // namespace purgo
