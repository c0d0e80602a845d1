#pragma once

#include "screens/details-review/ReviewPanelInterfaces.h"
#include "screens/details/TreeItemCellViewDisplayItem.h"
#include "screens/details-review/ReviewRows.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "foundation/utilities/ValueTracker.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLabel>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class Button;
class CustomDisclosureButton;
class PGProgressIndicator;
class TKTickerScrollView;
class TQTextField;
class WhiteTitleButton;
class SelectedFilesCellView;

/// Where a login-item row's open button leads: the pane of the system settings that lists the
/// login items, for the row's login item. No such pane exists here: without a handler the request
/// is recorded and logged; the start-up wiring sets one that shows the item on the
/// startup-programs screen instead.
struct StartupItemsPaneReveal
{
    static inline const QString SystemPreferencesBundleId = QStringLiteral("com.apple.systempreferences");
    static inline const QString PaneId = QStringLiteral("com.apple.preferences.users");
    static inline const QString Anchor = QStringLiteral("startupItemsPref");

    using Handler = std::function<void(const QString &paneId, const QString &anchor, const LoginItemExtItemInterfacePtr &item)>;
    /// Null restores the default.
    static void setHandler(Handler handler);
    /// `item`: the row's login item (null when the row has none).
    static void reveal(const LoginItemExtItemInterfacePtr &item = nullptr);
    /// Whether the program has set a handler.
    [[nodiscard]] static bool hasHandler();
    /// The requests the default handler recorded (pane id and anchor), oldest first.
    [[nodiscard]] static QList<std::pair<QString, QString>> &recordedRequests();
};

/// How the review cells show a file in the file manager; the default is the workspace's.
struct ReviewCellReveal
{
    using Handler = std::function<void(const QUrl &url)>;
    /// Null restores the default.
    static void setHandler(Handler handler);
    static void reveal(const QUrl &url);
};

/// The cell of a top-level item row of the review list ("AppWithItemsCell" for an application,
/// "MainCell" for the others): icon, name, the application's item count or the item's folder,
/// the size (a spinner until it is final), the result mark with the failure button, an expand
/// button and an open button on hover. The open button stands left of the widest right-hand
/// column of all review cells since the panel was set up (`sizeLabelWidthCellTracker`).
class SelectedFilesCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedFilesCellView)

public:
    static inline const QString AppWithItemsIdentifier = QStringLiteral("AppWithItemsCell");
    static inline const QString MainIdentifier = QStringLiteral("MainCell");
    /// The forms the cells come from.
    static inline const QString GroupCellNibName = QStringLiteral("SelectedFilesGroupCellView");
    static inline const QString SingleItemNibName = QStringLiteral("SelectedFilesSingleItem");

    static constexpr double iconHiddenLeading = 27;
    static constexpr double iconShownLeading = 91;
    static constexpr double rightItemsStackViewTrailing = 44;
    static constexpr double openButtonTrailing = 8;

    /// `identifier`: the cell identifier it is registered under.
    explicit SelectedFilesCellView(const QString &identifier, QWidget *parent = nullptr);
    ~SelectedFilesCellView() override;

    /// The shared right-hand column width of all review cells.
    [[nodiscard]] static std::shared_ptr<ValueTracker> sizeLabelWidthCellTracker();

    void configureWith(const SelectedFilesVCRowData &row, bool hideErrorsWhileUpdate);

    [[nodiscard]] bool isRemovingProcessing() const { return m_isRemovingProcessing; }
    void setIsRemovingProcessing(bool processing);
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded);
    [[nodiscard]] std::int32_t depType() const { return m_depType; }
    void setDepType(std::int32_t type) { m_depType = type; }
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    /// Shows the folder that holds the path in the ticker; no path hides the ticker.
    void setPath(const std::optional<QString> &path);
    void setListener(SelectedFilesCellViewListener *listener, SelectedFilesCellExpandStateListener *expandListener);

    [[nodiscard]] WhiteTitleButton *statusButton() const { return m_statusButton; }
    [[nodiscard]] TKTickerScrollView *tickerScrollView() const { return m_tickerScrollView; }
    [[nodiscard]] CustomDisclosureButton *expandButton() const { return m_expandButton; }
    [[nodiscard]] QLabel *imageViewIcon() const { return m_imageViewIcon; }
    [[nodiscard]] TQTextField *sizeLabel() const { return m_sizeLabel; }
    [[nodiscard]] TQTextField *updatedTextField() const { return m_updatedTextField; }
    [[nodiscard]] PGProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] Button *openButton() const { return m_openButton; }
    [[nodiscard]] TQTextField *appItemsDescription() const { return m_appItemsDescription; }
    [[nodiscard]] QWidget *rightItemsStackView() const { return m_rightItemsStackView; }
    [[nodiscard]] double mainContentLeadingConstraint() const { return m_mainContentLeading; }
    /// The open button's distance from the right edge; none until the tracker told one.
    [[nodiscard]] const std::optional<double> &openButtonTrailingToSuperView() const { return m_openButtonTrailingToSuperView; }
    /// The name of the status button's image ("" while hidden).
    [[nodiscard]] const QString &statusImageName() const { return m_statusImageName; }

    // Actions.
    void onExpandButtonPressed();
    void showErrorWindow();
    void openButtonPressed();
    /// Shows or hides the open button for the pointer's place.
    void tryToShowOpenButton();
    /// The open button for a pointer over the cell (`mouseOver`) or not.
    void applyOpenButtonVisibility(bool mouseOver);
    [[nodiscard]] double extraOffsetForTextField() const { return rightItemsStackViewTrailing + openButtonTrailing; }
    void onValueTrackerDidChangeValue(double value);

    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    class Links;
    /// Lays out the cell, then offers the tracker the right-hand column's width.
    void layoutContent();

    std::shared_ptr<Links> m_links;
    bool m_isRemovingProcessing = false;
    bool m_isExpanded = false;
    bool m_isAppRow = false;
    std::int32_t m_depType = 0;
    SelectedFilesCellViewListener *m_listener = nullptr;
    SelectedFilesCellExpandStateListener *m_expandListener = nullptr;
    std::optional<QString> m_path;
    /// A login-item row's item, for its open button.
    std::weak_ptr<LoginItemExtItemInterface> m_loginItem;
    std::optional<double> m_openButtonTrailingToSuperView;
    double m_mainContentLeading = iconShownLeading;
    QString m_statusImageName;
    WhiteTitleButton *m_statusButton = nullptr;
    TKTickerScrollView *m_tickerScrollView = nullptr;
    CustomDisclosureButton *m_expandButton = nullptr;
    QLabel *m_imageViewIcon = nullptr;
    TQTextField *m_sizeLabel = nullptr;
    TQTextField *m_updatedTextField = nullptr;
    PGProgressIndicator *m_progressIndicator = nullptr;
    Button *m_openButton = nullptr;
    TQTextField *m_appItemsDescription = nullptr;
    QWidget *m_rightItemsStackView = nullptr;
};

/// The cell of a related file below an opened application row ("SelectedFilesItemCellView"):
/// icon, name, version, the file's folder and a show-in-Finder button on hover for a file that
/// still exists. A file that may be another product's too (ticked by hand from the uncertain
/// group) says so before its folder, as the remains view does ("also used by …"); the folder is
/// cut, not the reason. It follows the review cells' shared column width but offers none itself.
class SelectedFilesItemCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedFilesItemCellView)

public:
    static inline const QString Identifier = QStringLiteral("SelectedFilesItemCellView");

    explicit SelectedFilesItemCellView(QWidget *parent = nullptr);
    ~SelectedFilesItemCellView() override;

    void configureWith(const RemoveDisplayAppDependencyItem &item);
    void setListener(SelectedFilesCellExpandStateListener *listener) { m_listener = listener; }

    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    [[nodiscard]] bool canDisplayRevealInFinderButton() const { return m_canDisplayRevealInFinderButton; }
    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] CustomDisclosureButton *expandBtn() const { return m_expandBtn; }
    [[nodiscard]] QLabel *iconImgView() const { return m_iconImgView; }
    [[nodiscard]] QLabel *aliasIconView() const { return m_aliasIconView; }
    [[nodiscard]] TQTextField *nameField() const { return m_nameField; }
    [[nodiscard]] TKTickerScrollView *pathControl() const { return m_pathControl; }
    [[nodiscard]] TQTextField *versionField() const { return m_versionField; }
    /// Why the file may be another product's, before the folder; hidden for a file that surely is
    /// its entry's.
    [[nodiscard]] TQTextField *ownershipNoteField() const { return m_ownershipNoteField; }
    [[nodiscard]] Button *showInFinderBtn() const { return m_showInFinderBtn; }
    [[nodiscard]] const std::optional<double> &openButtonTrailingToSuperView() const { return m_openButtonTrailingToSuperView; }

    void onExpandButtonPressed();
    void onShowInFinderPressed();
    void onValueTrackerDidChangeValue(double value);
    /// The show-in-Finder button for a pointer over the cell (`mouseOver`) or not.
    void applyRevealButtonVisibility(bool mouseOver);

    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    class Links;
    void layoutContent();
    void updateRevealButton();

    std::shared_ptr<Links> m_links;
    SelectedFilesCellExpandStateListener *m_listener = nullptr;
    bool m_canDisplayRevealInFinderButton = false;
    std::optional<QString> m_path;
    bool m_isExpanded = false;
    std::optional<double> m_openButtonTrailingToSuperView;
    CustomDisclosureButton *m_expandBtn = nullptr;
    QLabel *m_iconImgView = nullptr;
    QLabel *m_aliasIconView = nullptr;
    TQTextField *m_nameField = nullptr;
    TKTickerScrollView *m_pathControl = nullptr;
    TQTextField *m_versionField = nullptr;
    TQTextField *m_ownershipNoteField = nullptr;
    Button *m_showInFinderBtn = nullptr;
};

/// What a related-file row shows of its file: through the leftovers model's item when the row
/// has one (name, icon, version, path line), else from the row's own facts.
[[nodiscard]] TreeItemCellViewDisplayItemPtr relatedFileDisplayItem(const RemoveDisplayAppDependencyItem &item);
/// Why a related-file row's file may be another product's too ("also used by Orbit Browser
/// Beta"), as the leftovers model's item carries it; empty for a file that surely is its entry's
/// and for a row without such an item.
[[nodiscard]] QString relatedFileOwnershipNote(const RemoveDisplayAppDependencyItem &item);

} // namespace purgo
