#pragma once

#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "screens/main-window-controls/Overlay.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace purgo {

class MarkupStyleBridge;

/// The box an onboarding form lays over a control to keep it visible: while `highlight` is on,
/// the enclosing `PurgoBaseOverlayView` cuts its frame out of the dimming. It draws nothing.
class HightlightRectangleOverlayView : public FrameSettableOverlayView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HightlightRectangleOverlayView)

public:
    explicit HightlightRectangleOverlayView(QWidget *parent = nullptr);

    bool highlight = true;
};

/// The view of every onboarding page: the dimming of `OverlayView`, holes at every direct
/// `HightlightRectangleOverlayView` subview whose `highlight` is on (in subview order), and the
/// shortcut hint ("Use CMD+/ shortcut to view the panel") 45 points right of the applications
/// list and 3 points above its top. The list itself is recorded under `appsListViewKey()` but
/// never cut out.
class PurgoBaseOverlayView : public OverlayView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurgoBaseOverlayView)

public:
    explicit PurgoBaseOverlayView(QWidget *parent = nullptr);
    ~PurgoBaseOverlayView() override;

    /// "PurgoBaseOverlayView::appsListViewKey".
    [[nodiscard]] static QString appsListViewKey();
    /// A subclass that answers true never shows the shortcut hint.
    [[nodiscard]] virtual bool hidesShortcutLabel() const { return false; }

    /// Builds the shortcut hint (hidden until the list is recorded). Run once by the form.
    virtual void awakeFromNib();

    /// Stores the rectangle; for the list's key it then places or hides the shortcut hint.
    void setRect(const QRectF &rect, const QString &key) override;
    [[nodiscard]] bool shouldHighlightRectForKey(const QString &key) const override;

    [[nodiscard]] TQTextField *shortcutTextField() const { return m_shortcutTextField; }
    [[nodiscard]] const LayoutConstraintPtr &shortcutLabelLeadingConstraint() const { return m_leadingConstraint; }
    [[nodiscard]] const LayoutConstraintPtr &shortcutLabelTopConstraint() const { return m_topConstraint; }

    /// The bridge every overlay view renders the hint with, made on first use: left aligned,
    /// truncating at the tail, white "HelveticaNeue" 15; "b" in "HelveticaNeue-Medium" 17.
    [[nodiscard]] static const MarkupStyleBridge &shortcutBridge();

protected:
    void drawOverlay(QPainter &painter) override;

private:
    void placeShortcutLabel();

    LayoutConstraintPtr m_leadingConstraint;
    LayoutConstraintPtr m_topConstraint;
    QPointer<TQTextField> m_shortcutTextField;
};

/// The controller of every onboarding page. A concrete page ends its constructor with
/// `loadNib()`, which builds the form named like its class with the page as owner (the form
/// gives the page its `overlayView`); its
/// `resetOverlayKeyFrames` runs this base first, which records `appsListView` (the main window's
/// applications list) under the list's key, then places its own boxes and texts.
///
///     class RemainsTabOverlayVC final : public PurgoBaseOverlayVC { ... };
///     RemainsTabOverlayVC::RemainsTabOverlayVC() { loadNib(); }   // the form "RemainsTabOverlayVC"
class PurgoBaseOverlayVC : public OverlayVC
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurgoBaseOverlayVC)

public:
    PurgoBaseOverlayVC() = default;

    [[nodiscard]] QWidget *appsListView() const { return m_appsListView; }
    /// Held weakly; set before the page is shown.
    void setAppsListView(QWidget *view) { m_appsListView = view; }
    /// Whether the form was found and built.
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    /// The page's view, as its form made it.
    [[nodiscard]] PurgoBaseOverlayView *overlayView() const { return m_overlayView; }

    /// Builds the form `name`, or the one named like the object's class without namespaces; a
    /// form that does not exist builds nothing and says nothing.
    void loadNib(const std::optional<QString> &name = std::nullopt);

    /// Forgets every hole, records the list, then (in a page) places the page's boxes and texts.
    /// Runs when the page is shown and when its window resizes; callable at any time.
    void resetOverlayKeyFrames() override;

protected:
    /// Set by the page's form.
    void setOverlayView(PurgoBaseOverlayView *view) { m_overlayView = view; }
    /// The form's overlay view (a form that gave none is a mistake: the page then shows a bare
    /// dimming).
    [[nodiscard]] OverlayView *viewFactoryMethod() override;

private:
    QPointer<QWidget> m_appsListView;
    bool m_isLoaded = false;
    QPointer<PurgoBaseOverlayView> m_overlayView;
};

} // namespace purgo
