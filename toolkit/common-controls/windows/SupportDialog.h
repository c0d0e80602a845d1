#pragma once

#include "toolkit/cocoa/AppearanceObserver.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/HoverCustomButton.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/WindowController.h"
#include "toolkit/common-controls/PaddedButtonCells.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QTextEdit>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// Where the support dialog reads and stores whether a profile report goes with the message.
/// The host implements it (the promotion manager keeps the choice in the user defaults).
class NeedToAttachProfileDataSource
{
public:
    virtual ~NeedToAttachProfileDataSource() = default;
    [[nodiscard]] virtual bool isNeedToAttachProfileReport() const = 0;
    virtual void setIsNeedToAttachProfileReport(bool attach) = 0;
};
using NeedToAttachProfileDataSourcePtr = std::shared_ptr<NeedToAttachProfileDataSource>;

/// The support dialog's message area: an editable text with a styled placeholder drawn while it
/// is empty, a rounded layer of radius 8 and a text inset of 11 × 13 points.
class SupportDialogTextView : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportDialogTextView)

public:
    explicit SupportDialogTextView(QWidget *parent = nullptr);

    [[nodiscard]] bool isEmpty() const { return m_isEmpty; }
    [[nodiscard]] const std::optional<AttributedString> &placeholderAttrString() const { return m_placeholderAttrString; }
    void setPlaceholderAttrString(std::optional<AttributedString> placeholder);

    /// The typing attributes (text attributes, see TextAttributes.h) new text is written with.
    void setTypingAttributes(const QVariantMap &attributes);
    [[nodiscard]] const QVariantMap &typingAttributes() const { return m_typingAttributes; }
    /// The colour of the typed text.
    void setMessageTextColor(const QColor &colour);
    [[nodiscard]] const QColor &messageTextColor() const { return m_textColor; }
    /// The colour of the insertion point.
    void setInsertionPointColor(const QColor &colour);
    [[nodiscard]] const std::optional<QColor> &insertionPointColor() const { return m_insertionPointColor; }
    void setBackgroundColor(const QColor &colour);

    /// Runs once the form has placed the view: layer, inset, the empty flag and its observation.
    void awakeFromNib();
    void onTextChanged();

    /// Where the placeholder is drawn, in the view's coordinates.
    [[nodiscard]] QRectF placeholderRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTypingFormat();

    bool m_isEmpty = true;
    std::optional<AttributedString> m_placeholderAttrString;
    QVariantMap m_typingAttributes;
    QColor m_textColor = Qt::black;
    std::optional<QColor> m_insertionPointColor;
};

/// The support dialog: the user writes to the maker's support and chooses whether a profile
/// report goes with the message; "Preview and Send" hands subject, message and that choice to the
/// host's composer (`createEmail`) and closes the window once a mail program took it; when none
/// could be opened the window stays with the typed text and says so. The dialog itself sends
/// nothing.
///
/// The report goes only with a box the user sees ticked: the flag handed over is true only when
/// the checkbox is shown and on and, with an owner, the owner's stored choice is true as well.
class TQSupportDialogWC : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSupportDialogWC)

public:
    struct Configurator
    {
        double windowCornerRadius = 0.0;
        double controlsTop = 0.0;
        double controlsLeading = 0.0;
        AttributedStringGeneratorPtr placeholderAttrStringStyle;
        AttributedStringGeneratorPtr headerTitleStyle;
        AttributedStringGeneratorPtr messageLabelStyle;
        AttributedStringGeneratorPtr attachmentCheckboxStyle; // optional
        std::optional<QColor> cursorColor;
        DynamicColor activeAreaBackgroundColor;
        DynamicColor textViewBackgroundColor;
        QColor textViewTextColor;
        HoverCustomButton::ImagesSet sendButtonImageSet;
        CustomButtonStyleModifierPtr sendButtonStyle;
        NeedToAttachProfileDataSourcePtr attachProfileDataOwner; // optional
        QVariantMap textViewtypingAttrs;
        /// Hands the message on; `done` learns (on the main thread) whether a mail program took it.
        std::function<void(const QString &subject, const QString &message, bool attach, std::function<void(bool handed)> done)> createEmail;
        std::optional<QString> emailCustomSubject;
        QString defaultAppName;
        double titleTopDistance = 0.0;
        QPointer<QWidget> backgroundView;
        std::optional<QImage> checkboxImage;
        std::optional<QImage> checkboxAlternateImage;
        double textViewBorderWidth = 0.0;
        std::optional<DynamicColor> textViewBorderColor;
    };

    /// Loads the form "TQSupportDialogWC" with the controller as its owner.
    TQSupportDialogWC();
    ~TQSupportDialogWC() override;

    [[nodiscard]] const std::optional<Configurator> &configurator() const { return m_configurator; }
    void setConfigurator(std::optional<Configurator> configurator);

    // Outlets (filled by the form).
    QPointer<QAbstractScrollArea> scrollView;
    QPointer<SupportDialogCheckboxButtton> attachmentCheckbox;
    QPointer<HoverCustomButton> sendButton;
    QPointer<TQTextField> messageLabel;
    /// "No mail program could be opened…", beside the send button; hidden until then.
    QPointer<TQTextField> sendFailureLabel;
    QPointer<SupportDialogTextView> messageTextView;
    QPointer<ColoredView> activeAreaBackgroundView;
    QPointer<TQTextField> headerTitle;
    LayoutConstraintPtr titleTopConstraint;
    QPointer<QWidget> backgroundContainerView;
    QPointer<ColoredView> cornerFixer;
    QPointer<ColoredView> textViewBGView;

    [[nodiscard]] AppearanceObserver *appearanceObserver() const { return m_appearanceObserver; }
    [[nodiscard]] const std::optional<DynamicColor> &textViewBorderColor() const { return m_textViewBorderColor; }
    /// The border colour the text-area frame shows now (none: no border colour).
    [[nodiscard]] const std::optional<QColor> &appliedTextViewBorderColor() const { return m_appliedBorderColor; }
    [[nodiscard]] QWidget *backgroundView() const { return m_backgroundView; }

    /// Runs once the form has made and connected everything.
    void awakeFromNib();

    // Actions.
    void sendButtonPressed();
    void checkboxClick();
    void closeWindow();
    void didBecomeKeyWindow();

    /// The subject the composer receives: the custom one, else "Premium Support".
    [[nodiscard]] QString emailSubject() const;
    /// Whether the profile report goes with the message (see the class comment).
    [[nodiscard]] bool attachFlag() const;

private:
    void applyConfigurator();
    void applyCheckboxStartState();
    void installBackgroundView(QWidget *previous);
    void applyTextViewBorderColor();
    /// Widens the window (never below its form's width) so the header, the invitation, the check
    /// box and the send button show their whole texts on one line each, and places them again.
    void fitToContents();
    [[nodiscard]] bool isCheckboxShownAndOn() const;

    std::optional<Configurator> m_configurator;
    QPointer<AppearanceObserver> m_appearanceObserver;
    std::optional<DynamicColor> m_textViewBorderColor;
    std::optional<QColor> m_appliedBorderColor;
    QPointer<QWidget> m_backgroundView;
};

} // namespace purgo
