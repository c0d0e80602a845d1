#pragma once

#include "screens/main-window-controls/FloatingWindows.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "engine/files/MetadataQuery.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/cocoa/WindowController.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace purgo {

/// The window's background: palette colour "tq_figma_tab_1" with rounded corners.
class SpotlightView final : public internal::RoundedFillView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpotlightView)

public:
    explicit SpotlightView(QWidget *parent = nullptr);
};

/// One found file: its icon, its name and a button, shown while the pointer is over the row,
/// that reveals the file in the file manager.
class SpotlightCellView final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpotlightCellView)

public:
    static inline const QString Identifier = QStringLiteral("MainCell");

    explicit SpotlightCellView(QWidget *parent = nullptr);

    [[nodiscard]] const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    [[nodiscard]] Button *openButton() const { return m_openButton; }
    [[nodiscard]] QLabel *iconView() const { return m_iconView; }
    [[nodiscard]] TQTextField *nameField() const { return m_nameField; }

    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;
    void openButtonPressed();

private:
    QLabel *m_iconView;
    TQTextField *m_nameField;
    Button *m_openButton;
    QString m_path;
};

/// The window of the documents-by-type search: it closes as soon as it stops being the active
/// window, and shows nothing for a request within 0.1 s after that.
class SpotlightWindow final : public internal::FloatingToolWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpotlightWindow)

public:
    explicit SpotlightWindow(QWidget *parent = nullptr);
    /// Resigning key or main: clears the shown flag 0.1 s later (on the default clock), closes at
    /// once and stops the shared controller's search.
    void windowDidResign();
};

/// Lists all documents on this computer (the system root and each volume) whose names end in
/// one of an entry's file extensions, with an icon per file and a button that shows the file
/// in the file manager. The types enter the search as values: any character in them is
/// searched for literally. One window for the whole process.
///
///     SpotlightWC::sharedController().showControllerAtPosition(buttonOrigin, {"pdf", "txt"});
class SpotlightWC final : public WindowController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpotlightWC)

public:
    /// Reveals a file in the file manager (tests replace it).
    using Revealer = std::function<void(const QString &path)>;

    SpotlightWC();

    [[nodiscard]] static SpotlightWC &sharedController();

    /// Shows the window above `position` (screen coordinates), then searches `types`.
    void showControllerAtPosition(const QPoint &position, const QStringList &types);
    /// Shows the window (fading in); nothing while it is shown.
    void showControllerAtPosition(const QPoint &position);
    void startSpotlightSearchForTypes(const QStringList &types);
    /// Ends the search: the empty message when nothing was found, a last reload.
    void stopSearching();
    /// Stops, fades out in 0.2 s, then closes.
    void hideItself();
    void closeButtonPressed() { hideItself(); }
    /// Reloads the list from the query's current results.
    void updateResults();

    [[nodiscard]] bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] const QStringList &searchTypes() const { return m_searchTypes; }
    [[nodiscard]] const MetadataQueryPtr &metadataQuery() const { return m_metadataQuery; }
    [[nodiscard]] SpotlightWindow *spotlightWindow() const;
    [[nodiscard]] TQTextField *titleLabel() const { return m_titleLabel; }
    [[nodiscard]] TQTextField *labelNoResults() const { return m_labelNoResults; }
    [[nodiscard]] PGProgressIndicator *progressIndicator() const { return m_progressIndicator; }
    [[nodiscard]] Button *closeButton() const { return m_closeButton; }
    /// The rows shown, in the query's order.
    [[nodiscard]] QList<SpotlightCellView *> cells() const;

    /// The search scopes: the system root and each folder in "/Volumes".
    [[nodiscard]] static QStringList localComputerScopes();
    [[nodiscard]] static Revealer &revealer();

private:
    void windowDidLoad();

    MetadataQueryPtr m_metadataQuery;
    QTimer m_timer;
    QStringList m_searchTypes;
    bool m_visible = false;
    QPointer<TQTextField> m_titleLabel;
    QPointer<TQTextField> m_labelNoResults;
    QPointer<PGProgressIndicator> m_progressIndicator;
    QPointer<Button> m_closeButton;
    QPointer<QWidget> m_table;
    QPointer<QVBoxLayout> m_rows;
};

} // namespace purgo
