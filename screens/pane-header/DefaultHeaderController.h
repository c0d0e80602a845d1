#pragma once

#include "toolkit/ui-kit/views/AnimatedViewContainer.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>

#include <optional>

namespace purgo {

/// The block of text at the top of a pane: a bold title, a description under it and, when one
/// is given, a second description in a 347-point column at the trailing side. Texts may hold
/// markup tags. Texts configured before the view loads appear when it loads.
///
///     auto header = instantiateFromNib<DefaultHeaderController>();
///     header->configureWithTitle(title, description);
class DefaultHeaderController final : public ViewController, public AtomPresenter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultHeaderController)

public:
    static constexpr double SecondDescriptionWidth = 347.0;
    static constexpr double SecondDescriptionTrailing = 30.0;

    explicit DefaultHeaderController(const QString &nibName = QStringLiteral("DefaultHeaderController"),
                                     QObject *parent = nullptr);

    /// Stores the texts and shows them; no second description collapses its column, an empty
    /// one keeps it.
    void configureWithTitle(const std::optional<QString> &title, const std::optional<QString> &description,
                            const std::optional<QString> &secondDescription = std::nullopt);

    [[nodiscard]] const std::optional<QString> &customTitle() const { return m_customTitle; }
    [[nodiscard]] const std::optional<QString> &customDescription() const { return m_customDescription; }
    [[nodiscard]] const std::optional<QString> &secondDescription() const { return m_secondDescription; }

    [[nodiscard]] TQTextField *titleTextField() const { return m_titleTextField; }
    [[nodiscard]] TQTextField *descriptionTextField() const { return m_descriptionTextField; }
    [[nodiscard]] TQTextField *secondDescriptionTextField() const { return m_secondDescriptionTextField; }
    /// The constants of the second column's trailing space and width.
    [[nodiscard]] double secondDescriptionTrailingConstant() const { return m_secondDescriptionTrailing; }
    [[nodiscard]] double secondDescriptionWidthConstant() const { return m_secondDescriptionWidth; }
    [[nodiscard]] double internalLeading() const { return m_internalLeading; }

    /// Sets the texts into the fields; nothing until the view is loaded.
    void updateTexts();
    /// Places the fields in the view's current bounds.
    void layoutFields();

    // AtomPresenter
    [[nodiscard]] QWidget *view() override { return ViewController::view(); }

    // ViewController
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<TQTextField> m_titleTextField;
    QPointer<TQTextField> m_descriptionTextField;
    QPointer<TQTextField> m_secondDescriptionTextField;
    double m_secondDescriptionTrailing = 0.0;
    double m_secondDescriptionWidth = 0.0;
    double m_internalLeading = 30.0;
    std::optional<QString> m_customTitle;
    std::optional<QString> m_customDescription;
    std::optional<QString> m_secondDescription;
};

} // namespace purgo
