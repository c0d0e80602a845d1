#pragma once

#include "engine/updates-core/UpdateAppDisplayItem.h"

#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace purgo {

class SelectedFilesApplicationUpdateCell;

/// Told when the error mark of a failed update's row is pressed (the review panel's controller,
/// which answers with the explanation's hint at the row's `resultBtn`).
class SelectedFilesApplicationUpdateCellListener
{
public:
    virtual ~SelectedFilesApplicationUpdateCellListener() = default;
    virtual void applicationUpdateCellViewOnErrorButtonPressed(SelectedFilesApplicationUpdateCell *cell) = 0;
};

/// A plain determinate bar: a rounded track filled from the left by the value's share of the
/// range.
class UpdateProgressBar final : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateProgressBar)

public:
    explicit UpdateProgressBar(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] double minValue() const { return m_minValue; }
    void setMinValue(double value);
    [[nodiscard]] double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    [[nodiscard]] double doubleValue() const { return m_value; }
    /// Kept within the range.
    void setDoubleValue(double value);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    double m_minValue = 0.0;
    double m_maxValue = 100.0;
    double m_value = 0.0;
};

/// The review and progress panel's row of one update: icon, name and the offered version, and
/// at the right end what the update's state shows (a bar while it runs, a spinner while it
/// waits, a result mark at the end; a failed update that must be finished elsewhere adds a
/// warning line and a launch link). The row listens to its display item and rebuilds the right
/// end from scratch on every change, so it never shows two indicators at once.
///
/// Made from its form: the panel registers it on its outline (`registerNib`, then
/// `registerNibs` with this class) or calls `make`. GUI thread only.
///
///     auto *cell = SelectedFilesApplicationUpdateCell::make();
///     cell->setListener(controller);
///     cell->configureWithItem(item);
class SelectedFilesApplicationUpdateCell final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedFilesApplicationUpdateCell)

public:
    /// The form's name, which is also the cell identifier.
    static inline const QString NibName = QStringLiteral("SelectedFilesApplicationUpdateCell");
    static inline const QString Identifier = QStringLiteral("SelectedFilesApplicationUpdateCell");
    /// The row's height in the review list.
    static constexpr double RowHeight = 84.0;
    static inline const QString OkImageName = QStringLiteral("remove_status_ok");
    static inline const QString ErrorImageName = QStringLiteral("remove_status_error");

    /// Registers the form with `NibRegistry` (once). It builds the cell for a `NibCellOwner`
    /// (a table's `makeRegisteredView`) or fills a cell it is loaded for.
    static void registerNib();
    /// A new cell from the form.
    [[nodiscard]] static SelectedFilesApplicationUpdateCell *make(QWidget *parent = nullptr);

    /// A cell without outlets, listener or item (the form adds the outlets).
    explicit SelectedFilesApplicationUpdateCell(QWidget *parent = nullptr);
    ~SelectedFilesApplicationUpdateCell() override;

    [[nodiscard]] std::shared_ptr<SelectedFilesApplicationUpdateCellListener> listener() const { return m_listener.lock(); }
    /// Held weakly.
    void setListener(const std::weak_ptr<SelectedFilesApplicationUpdateCellListener> &listener) { m_listener = listener; }

    [[nodiscard]] ImageView *iconImgView() const { return m_iconImgView; }
    [[nodiscard]] TQTextField *nameLabel() const { return m_nameLabel; }
    [[nodiscard]] TQTextField *versionLabel() const { return m_versionLabel; }
    [[nodiscard]] PGProgressIndicator *indeterminateProgressIndocator() const { return m_indeterminateProgressIndocator; }
    [[nodiscard]] UpdateProgressBar *progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] Button *resultBtn() const { return m_resultBtn; }
    [[nodiscard]] TQTextField *warningMessageLabel() const { return m_warningMessageLabel; }
    [[nodiscard]] DarkBlueUnderlineTitleButton *launchBtn() const { return m_launchBtn; }

    [[nodiscard]] const std::shared_ptr<UpdateAppDisplayItem> &item() const { return m_item; }
    /// Only stores the item; `configureWithItem` shows it.
    void setItem(const std::shared_ptr<UpdateAppDisplayItem> &item) { m_item = item; }

    /// Shows the item and listens to it.
    void configureWithItem(const std::shared_ptr<UpdateAppDisplayItem> &item);
    /// Runs the link action of the stored update error's case (nothing for another error).
    void onLaunchButtonPressed();
    /// Tells the listener, only while the update has failed.
    void onResultBtnPressed();
    /// Rebuilds the right end from the item's state; nothing without an item.
    void refreshState();

    void awakeFromNib() override;
    /// Places the outlets for the cell's width (every resize).
    void layoutView() override;

private:
    class ItemListener;
    static bool buildForm(QObject *owner);

    std::weak_ptr<SelectedFilesApplicationUpdateCellListener> m_listener;
    QPointer<ImageView> m_iconImgView;
    QPointer<TQTextField> m_nameLabel;
    QPointer<TQTextField> m_versionLabel;
    QPointer<PGProgressIndicator> m_indeterminateProgressIndocator;
    QPointer<UpdateProgressBar> m_progressIndicator;
    QPointer<Button> m_resultBtn;
    QPointer<TQTextField> m_warningMessageLabel;
    QPointer<DarkBlueUnderlineTitleButton> m_launchBtn;
    std::shared_ptr<UpdateAppDisplayItem> m_item;
    std::shared_ptr<ItemListener> m_itemListener; // forwards the item's changes while the cell lives
};

/// A link-looking button of warning rows: the link text style in the link colour, with the
/// pointing hand over it. Made only by forms.
class UpdaterWarningLaunchButton final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterWarningLaunchButton)

public:
    explicit UpdaterWarningLaunchButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    /// The text style's button look, then the link colour.
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    void awakeFromNib() override;
};

} // namespace purgo
