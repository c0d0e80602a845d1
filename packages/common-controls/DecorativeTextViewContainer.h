#pragma once

#include "packages/common-controls/TextViewContainer.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

namespace purgo {

/// The look of one tag of a decorative text: the attributes its tagged characters take.
struct TQDecorativeTextViewTagStyle
{
    QVariantMap attributes;
};

/// What a decorative text container asks of its text view (the text view that styles tagged
/// text implements it).
class TQDecorativeTextViewInterface
{
public:
    virtual ~TQDecorativeTextViewInterface() = default;
    virtual void setTagStyle(const TQDecorativeTextViewTagStyle &style, const QString &tag) = 0;
    virtual void setCustomTextContainerInset(double width, double height) = 0;
    /// Applies the tag styles and lays the text out again.
    virtual void updateText() = 0;
};

/// A text view container hosting a text view that styles tagged text. The text view comes from
/// the factory installed at start-up (`setDecorativeTextViewFactory`); it must also implement
/// `TQDecorativeTextViewInterface`, and without one the container hosts a plain text view and
/// its three operations do nothing.
class TQDecorativeTextViewContainer : public TQTextViewContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQDecorativeTextViewContainer)

public:
    using Factory = std::function<TQTextView *()>;
    /// Installs the maker of decorative text views (start-up wiring); none removes it.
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

    TQTextView *m_decorativeTextView = nullptr; // a child of the container
};

} // namespace purgo
