#pragma once

#include "platform/NotificationCenter.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <memory>

namespace purgo {

class Button;
class ImageView;
class SupportDialogOpener;
class TQTextField;

/// The maker's news window, anchored by one of its corners at a screen point.
class NewsDialogPresenter
{
public:
    virtual ~NewsDialogPresenter() = default;
    /// Shows the window with the point `anchor` of its frame ((1, 1): top-right) at `point`
    /// (screen coordinates, top-down).
    virtual void showAtPosition(const QPointF &point, const QPointF &anchor) = 0;
};

/// Whether the maker's news feed holds fresh news, and the notifications that change that.
class ToolbarNewsSource
{
public:
    virtual ~ToolbarNewsSource() = default;
    [[nodiscard]] virtual bool isHasFreshNews() const = 0;
    /// Posted (object nil) when the downloaded news changed.
    [[nodiscard]] virtual QString newsChangedNotificationName() const = 0;
};

/// Fills its bounds with the toolbar's background colour.
class ToolBarView final : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// The strip above the applications screen's columns: the application's name, a support button
/// and a news button whose badge shows only while there is fresh news. Refreshed whenever the
/// program becomes active, the news change or the news were read. The support opener, the news
/// window and the news source are hooks the start-up wiring sets (held weakly); unset, a press
/// is logged once and there is no news.
///
///     auto *toolbar = new ToolBarVC(toolbarContainer);
///     toolbar->awakeFromNib();
class ToolBarVC final : public QObject
{
    Q_OBJECT

public:
    static void setSupportDialogOpener(std::weak_ptr<SupportDialogOpener> opener);
    /// The opener the program set (none while unset or gone).
    [[nodiscard]] static std::shared_ptr<SupportDialogOpener> supportDialogOpener();
    static void setNewsDialogPresenter(std::weak_ptr<NewsDialogPresenter> presenter);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasNewsDialogPresenter();
    static void setNewsSource(std::weak_ptr<ToolbarNewsSource> source);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasNewsSource();

    explicit ToolBarVC(QWidget *parentView = nullptr);
    ~ToolBarVC() override;

    [[nodiscard]] ToolBarView *view() const { return m_view; }
    [[nodiscard]] TQTextField *titleLabel() const { return m_labelTitle; }
    [[nodiscard]] Button *supportButton() const { return m_supportButton; }
    [[nodiscard]] Button *newsButton() const { return m_newsButton; }
    [[nodiscard]] ImageView *newsBadge() const { return m_newsBadge; }

    /// Lays the view out, observes the notifications and refreshes.
    void awakeFromNib();
    /// Title, support button and news button.
    void updateToolbarInterface();
    void updateNewsButtonAppearance();
    void supportButtonPressed();
    void newsButtonPressed();

    /// The badge's origin over the button's top-right corner, overlapping it by a quarter of its
    /// size, both rounded down (bottom-up coordinates of the toolbar).
    [[nodiscard]] static QPointF badgeOrigin(const QRectF &button, const QSizeF &badge);
    /// Where the news window's top-right corner goes: the button's lower-right corner in screen
    /// coordinates, 5 points lower.
    [[nodiscard]] QPointF newsWindowPosition() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layout();

    ToolBarView *m_view;
    TQTextField *m_labelTitle;
    Button *m_supportButton;
    Button *m_newsButton;
    ImageView *m_newsBadge;
    platform::ObserverToken m_newsChanged;
    platform::ObserverToken m_newsRead;
    platform::ObserverToken m_activation;
};

} // namespace purgo
