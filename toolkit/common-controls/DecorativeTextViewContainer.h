#pragma once

#include "toolkit/common-controls/TextViewContainer.h"

#include "toolkit/cocoa/DecorativeTextView.h"

#include <QtCore/QString>

#include <functional>

namespace purgo {

/// What a decorative text container asks of a text view of another kind than
/// `TQDecorativeTextView` (one made by the installed factory).
class TQDecorativeTextViewInterface
{
public:
    virtual ~TQDecorativeTextViewInterface() = default;
    virtual void setTagStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag) = 0;
    virtual void setCustomTextContainerInset(double width, double height) = 0;
    /// Applies the tag styles and lays the text out again.
    virtual void updateText() = 0;
};

/// A text view container hosting a text view that styles tagged text: a `TQDecorativeTextView`,
/// or the view the factory installed with `setDecorativeTextViewFactory` makes, which must then
/// implement `TQDecorativeTextViewInterface`. Given no view (null), the container hosts a plain
/// text view and its three operations do nothing.
class TQDecorativeTextViewContainer : public TQTextViewContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDecorativeTextViewContainer)

public:
    using Factory = std::function<TQTextView *()>;
    /// Installs a maker of decorative text views of another kind (tests); none goes back to
    /// `TQDecorativeTextView`.
    static void setDecorativeTextViewFactory(Factory factory);

    explicit TQDecorativeTextViewContainer(QWidget *parent = nullptr);
    /// Hosts `textView` (taken over).
    explicit TQDecorativeTextViewContainer(TQTextView *textView, QWidget *parent = nullptr);

    void setTagStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag);
    void setCustomTextContainerInset(double width, double height);
    void updateText();

    /// The inherited layout, then `updateText`.
    void layoutView() override;

protected:
    TQTextView *makeCustomTextView() override { return m_decorativeTextView; }

private:
    [[nodiscard]] TQDecorativeTextViewInterface *decorative() const;
    [[nodiscard]] TQDecorativeTextView *decorativeTextView() const;

    TQTextView *m_decorativeTextView = nullptr; // a child of the container
};

} // namespace purgo
