#pragma once

#include "foundation/guard/LimitedTimePerformerController.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QMessageBox>

namespace purgo {

/// The stuck-scan alert as a window-modal message box with a checkbox, shown on the window the
/// controller names. The first button answers 1000, the second 1001; Escape answers as the last
/// button. The box is made when the alert is first shown and kept for later showings.
class StuckScanAlert final : public LimitedTimePerformerAlert
{
public:
    StuckScanAlert() = default;
    ~StuckScanAlert() override;

    /// A factory for `LimitedTimePerformerController::alertFactory`.
    [[nodiscard]] static LimitedTimePerformerAlertPtr make() { return std::make_shared<StuckScanAlert>(); }

    void setMessageText(const QString &text) override { m_messageText = text; }
    void setInformativeText(const QString &text) override { m_informativeText = text; }
    void addButtonWithTitle(const QString &title) override { m_buttonTitles.append(title); }
    void setShowsSuppressionButton(bool shows) override { m_showsSuppression = shows; }
    void setSuppressionButtonTitle(const QString &title) override;
    void setSuppressionButtonChecked(bool checked) override;
    [[nodiscard]] bool hasSuppressionButton() const override { return m_showsSuppression; }
    [[nodiscard]] bool isSuppressionButtonChecked() const override;
    void beginSheetModalForWindow(QObject *window, std::function<void(int response)> completion) override;
    void endSheetModal() override;

    /// The box while it exists (tests and the application's styling).
    [[nodiscard]] QMessageBox *messageBox() const { return m_box; }

private:
    void build(QWidget *parent);

    QString m_messageText;
    QString m_informativeText;
    QStringList m_buttonTitles;
    QString m_suppressionTitle;
    bool m_showsSuppression = false;
    bool m_suppressionChecked = false;
    QPointer<QMessageBox> m_box;
    QList<QAbstractButton *> m_buttons; // In the order added; owned by m_box.
};

} // namespace purgo
