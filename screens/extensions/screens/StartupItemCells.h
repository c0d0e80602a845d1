#pragma once

#include "screens/extensions/screens/ExtensionsScreenInterfaces.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "toolkit/cocoa/CustomButton.h"

#include <QtCore/QPointer>

#include <memory>

class QLabel;

namespace purgo::extensions {
class StartupItemController;
using StartupItemControllerPtr = std::shared_ptr<StartupItemController>;
} // namespace purgo::extensions

namespace purgo {

class Button;
class PGProgressIndicator;
class StartupItemCell;
class TQSwitch;
class TQTextField;

/// The cell of one startup program: icon, name, kind, the "New" badge, its switch (or the
/// button that manages it in the system's settings) with a spinner while it is busy, and a
/// remove button under the pointer. It listens to exactly one item at a time; the item's
/// notices reach it on the main queue. Names are shown as written.
class StartupItemCell final : public TableCellViewWithTracking
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupItemCell)

public:
    static inline const QString Identifier = QStringLiteral("StartupItemCell");

    explicit StartupItemCell(QWidget *parent = nullptr);
    ~StartupItemCell() override;

    void setDelegate(StartupItemCellDelegate *delegate) { m_delegate = delegate; }
    void configure(const extensions::StartupItemControllerPtr &item);
    [[nodiscard]] const extensions::StartupItemControllerPtr &item() const { return m_item; }
    void updateContent();
    /// Hides the "New" badge once and clears the item's mark.
    void clearNewMark();
    [[nodiscard]] bool isNew() const { return m_isNew; }

    // Actions (also the tests' way in).
    void removeButtonSelector();
    void switcherStateChanged();
    void openPreferencesButtonSelector();
    void openPreferencePane();

    void mouseEntered(const MouseCrossingEvent &event) override;
    void mouseExited(const MouseCrossingEvent &event) override;
    /// Shows the remove button while the pointer is over the visible part of the row.
    void updateRemoveButton();
    /// The pointer counts as over the row (tests set it).
    void setPointerOverRowForTesting(std::optional<bool> over) { m_pointerOverride = over; }

    /// Always the normal style: the texts keep their colours on a selected row.
    void setBackgroundStyle(BackgroundStyle) override {}
    void prepareForReuse() override;

    [[nodiscard]] TQSwitch *switcher() const { return m_switcher; }
    [[nodiscard]] Button *removeButton() const { return m_removeButton; }
    [[nodiscard]] Button *openPreferencesButton() const { return m_openPreferencesButton; }
    [[nodiscard]] Button *badgeButton() const { return m_badge; }
    [[nodiscard]] PGProgressIndicator *switcherProgressIndicator() const { return m_switcherProgress; }
    [[nodiscard]] PGProgressIndicator *openPreferencesProgressIndicator() const { return m_preferencesProgress; }
    [[nodiscard]] TQTextField *extensionField() const { return m_name; }
    [[nodiscard]] TQTextField *descriptionField() const { return m_description; }
    /// How many times the content was refreshed (tests).
    [[nodiscard]] int updateCount() const { return m_updates; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    class Listener;
    void layoutContent();
    [[nodiscard]] bool isPointerOverRow() const;

    StartupItemCellDelegate *m_delegate = nullptr;
    extensions::StartupItemControllerPtr m_item;
    std::shared_ptr<Listener> m_listener;
    bool m_isNew = false;
    bool m_hovered = false;
    bool m_followsScrolling = false; // the list's scrolling re-checks the pointer over this row
    std::optional<bool> m_pointerOverride;
    int m_updates = 0;
    QLabel *m_icon = nullptr;
    TQTextField *m_name = nullptr;
    TQTextField *m_description = nullptr;
    Button *m_badge = nullptr;
    TQSwitch *m_switcher = nullptr;
    PGProgressIndicator *m_switcherProgress = nullptr;
    Button *m_openPreferencesButton = nullptr;
    PGProgressIndicator *m_preferencesProgress = nullptr;
    Button *m_removeButton = nullptr;
};

/// The cell of a section title; clicks on it are swallowed.
class StartupItemsHeaderCell final : public TableCellView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupItemsHeaderCell)

public:
    static inline const QString Identifier = QStringLiteral("StartupItemsHeaderCell");

    explicit StartupItemsHeaderCell(QWidget *parent = nullptr);
    [[nodiscard]] const QString &title() const { return m_title; }
    void setTitle(const QString &title);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    TQTextField *m_label = nullptr;
};

/// The startup-programs table: it knows whether the user is changing the selection (a mouse
/// press, or a key between press and release), and moves the selection with Up and Down over the
/// rows its delegate lets be selected.
class UserSelectionHandlingEventHandleTableView final : public EventHandleTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserSelectionHandlingEventHandleTableView)

public:
    explicit UserSelectionHandlingEventHandleTableView(QWidget *parent = nullptr) : EventHandleTableView(parent) {}
    [[nodiscard]] bool isUserSelecting() const { return m_isUserSelecting; }
    /// The row of the last right click (−1: none).
    [[nodiscard]] int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool m_isUserSelecting = false;
    int m_clickedRow = -1;
};

/// The enable/disable button of the interface files in its two looks.
class StartupItemActivationButton final : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupItemActivationButton)

public:
    enum class CustomState { enable = 0, disable = 1 };

    explicit StartupItemActivationButton(QWidget *parent = nullptr);
    [[nodiscard]] CustomState customState() const { return m_customState; }
    /// A new state restyles the button; the current one does nothing.
    void setCustomState(CustomState state);
    /// How many times a look was applied (tests).
    [[nodiscard]] int restyleCount() const { return m_restyles; }

private:
    void applyLook();

    CustomState m_customState = CustomState::enable;
    int m_restyles = 0;
};

/// The icon image of `path` at `size` points (a blank square when it cannot be read).
[[nodiscard]] QPixmap startupIconPixmap(const QString &path, int size);

} // namespace purgo
