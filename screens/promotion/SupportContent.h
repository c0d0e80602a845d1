#pragma once

#include "toolkit/common-controls/windows/PrivacyPolicyWindow.h"
#include "screens/permissions/LayerBackedView.h"

namespace purgo {

/// The support dialog's background panel: rounded (24 points unless changed), clipped to its
/// rounded bounds, painted as a 1-point border of "tq_figma_stroke_1" around "tq_figma_pop_up_bg1";
/// dragging it moves the dialog.
class TQSupportDialogMainView final : public LayerBackedView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQSupportDialogMainView)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    explicit TQSupportDialogMainView(QWidget *parent = nullptr);

    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    /// Changes the clip and the painted outline at once.
    void setCornerRadius(double radius);

    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    double m_cornerRadius = 24.0;
};

/// The application's look of the privacy-policy acceptance window.
class PrivacyPolicyFactory final
{
public:
    PrivacyPolicyFactory() = delete;

    static inline const QString privacyPolicyLinkTag = QStringLiteral("privacyPolicyLinkTag");
    static inline const QString termsOfServiceLinkTag = QStringLiteral("termsOfServiceLinkTag");

    [[nodiscard]] static TQPrivacyPolicyWC::Configurator makeConfigurator();
};

} // namespace purgo
