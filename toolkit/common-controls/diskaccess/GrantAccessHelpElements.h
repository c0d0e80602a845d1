#pragma once

#include "toolkit/common-controls/diskaccess/GrantAccessHelpViewLocalizable.h"

#include "toolkit/common-controls/TextField.h"

#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewController.h"

#include "foundation/base/SmallUtilities.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QScrollArea>

#include <optional>

class QWheelEvent;

namespace purgo {

/// The colours, images and tab titles of the grant-access help view: a small imitation of the
/// system's privacy settings pane, drawn with texts of 6 and 7 points.
class GAStyles final
{
public:
    GAStyles() = delete;

    [[nodiscard]] static const QColor &textGrey();
    [[nodiscard]] static const QColor &selectedCellText();
    [[nodiscard]] static const QColor &sectionsBackground();
    [[nodiscard]] static const QColor &selectedRow();
    [[nodiscard]] static const QColor &tabBar();
    [[nodiscard]] static const QColor &selectedTab();
    [[nodiscard]] static const QColor &rightPanel();
    [[nodiscard]] static const QColor &rightPanelBorder();
    [[nodiscard]] static const QColor &lightBackground();
    [[nodiscard]] static const QColor &darkBackground();
    [[nodiscard]] static const QColor &calloutShadow();
    [[nodiscard]] static const QColor &ringStart();
    [[nodiscard]] static const QColor &ringEnd();
    [[nodiscard]] static const QColor &step1Title();
    [[nodiscard]] static const QColor &step2Title();
    [[nodiscard]] static const QColor &step3Title();
    [[nodiscard]] static const QColor &step3Background();

    /// The image `name` of the package's resource bundle, else of the application's bundle, else
    /// the application's icon, else an empty image of 10 × 10 points. Never null.
    [[nodiscard]] static QImage image(const QString &name);
    /// The title of tab `index` of the tab bar (General, File Vault, Firewall, Privacy; empty
    /// for any other index): grey, the system font at 7 points, kern −0.3.
    [[nodiscard]] static AttributedString tabTitle(int index);
};

/// The nine privacy sections of the imitated list, in row order.
enum class GASectionsTableType { microphone, speechRecognition, accessibility, inputMonitoring, fullDiskAccess,
                                 filesAndFolders, screenRecording, mediaandAppleMusic, homeKit };

[[nodiscard]] const QList<GASectionsTableType> &allGASectionsTableTypes();
/// The text key of a section ("GAHV_sectionsTableMicrophone", …).
[[nodiscard]] QString textKey(GASectionsTableType type);
/// The image name of a section ("pref_ga_sections_microphone", …).
[[nodiscard]] QString imageName(GASectionsTableType type);
/// The localised name of a section.
[[nodiscard]] QString name(GASectionsTableType type);

[[nodiscard]] inline size_t qHash(GASectionsTableType type, size_t seed = 0)
{
    return ::qHash(static_cast<int>(type), seed);
}

/// The row behind a section: its selection is filled with the selected-row colour.
class GASectionRowView : public TableRowView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GASectionRowView)

public:
    explicit GASectionRowView(QWidget *parent = nullptr) : TableRowView(parent) {}
    void drawSelectionInRect(QPainter &painter, const QRectF &dirtyRect) override;
};

/// One section: its icon and its name, light on the selected row.
class GASectionCellView : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GASectionCellView)

public:
    /// A cell of the form "GASectionCellView": icon and name, no section yet.
    explicit GASectionCellView(QWidget *parent = nullptr);

    QPointer<TQTextField> nameLabel;
    QPointer<ImageView> iconImageView;

    [[nodiscard]] const std::optional<GASectionsTableType> &type() const { return m_type; }
    void setType(std::optional<GASectionsTableType> type);
    [[nodiscard]] bool isSelected() const { return m_isSelected; }

    /// The inherited setter, then the selection of the row the cell sits in.
    void setBackgroundStyle(BackgroundStyle style) override;
    /// Shows the section's icon and name (nothing without a section).
    void refresh();

    void layoutView() override;

private:
    std::optional<GASectionsTableType> m_type;
    bool m_isSelected = false;
};

/// The scroll view of the section list: the wheel and the trackpad do not move it.
class GASectionListScrollView : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GASectionListScrollView)

public:
    explicit GASectionListScrollView(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

/// The imitated section list: nine rows of 21 points, of which only Full Disk Access can be
/// and is selected. The controller of the form "GASectionsTable".
class GASectionsTable final : public ViewController, public TableViewDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GASectionsTable)

public:
    static constexpr int fullDiskAccessRow = 4;
    static constexpr double rowHeight = 21.0;

    explicit GASectionsTable(QObject *parent = nullptr);

    QPointer<TableView> tableView;
    [[nodiscard]] const QString &sectionCellViewCellIdentifier() const { return m_sectionCellViewCellIdentifier; }

    void viewDidLoad() override;

    // TableViewDelegate
    [[nodiscard]] int numberOfRows(const TableView &table) const override;
    [[nodiscard]] QWidget *viewForCell(TableView &table, int column, int row) override;
    [[nodiscard]] double heightOfRow(const TableView &table, int row) const override;
    [[nodiscard]] bool shouldSelectRow(const TableView &table, int row) const override;
    [[nodiscard]] TableRowView *rowViewForRow(TableView &table, int row) override;

private:
    QString m_sectionCellViewCellIdentifier = QStringLiteral("GASectionCellView_cellIdentifier");
};

/// The tab bar's background: a rounded bar with the highlight drawn behind its last tab.
class GASelectedTabView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GASelectedTabView)

public:
    explicit GASelectedTabView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] QWidget *lastTab() const { return m_lastTab; }
    void setLastTab(QWidget *tab);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    [[nodiscard]] bool isLayerBacked() const { return m_layerBacked; }

    /// The highlight's rectangle for a tab frame (in this view's coordinates) and its corner
    /// radius (3 for tabs taller than 8 points, else 0).
    [[nodiscard]] static QRectF highlightRect(const QRectF &tabFrame);
    [[nodiscard]] static double highlightCornerRadius(const QRectF &tabFrame);

    void awakeFromNib() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    QPointer<QWidget> m_lastTab;
    bool m_layerBacked = false;
    double m_cornerRadius = 0.0;
};

} // namespace purgo
