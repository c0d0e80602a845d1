/*
 * Adds the promotion test mode's menu items and window mark. addShortcutsTo turns the manager's
 * items into menu actions and gives the keys of hidden ones to an application-wide event filter,
 * because Qt does not fire the shortcut of an invisible action. addTestModeMark places a small
 * view that watches its parent and moves itself when the parent's geometry changes. The filter
 * belongs to the menu and the mark to the view, so neither needs separate clean-up.
 */
#include "screens/promotion/PromoTestModeUi.h"

#include "toolkit/ui-kit/style/AppColors.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>

namespace purgo {

namespace {

/// Runs hidden items from their key sequences: a hidden action's own shortcut is off.
class HiddenShortcutFilter final : public QObject
{
public:
    // A key sequence and what it runs. Empty keys match no press; an entry with keys but no
    // function still consumes its press.
    struct Entry
    {
        QKeySequence keys;
        std::function<void()> run;
    };

    HiddenShortcutFilter(QList<Entry> entries, QObject *parent)
        : QObject(parent)
        , m_entries(std::move(entries))
    {
        // Installed on the application, so the keys work whichever widget has the focus.
        qApp->installEventFilter(this);
    }
    ~HiddenShortcutFilter() override
    {
        // qApp is null once the application object is gone, which can happen before a long-lived
        // menu is destroyed.
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An application filter also sees events sent to objects that are not widgets, such as the
        // native window that passes the key on. Matching at the widget stage leaves those
        // deliveries alone.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const Entry &entry : std::as_const(m_entries)) {
            // The comparison is exact, modifiers included: an entry for Ctrl+Shift+Meta+T does not
            // react to Ctrl+Shift+T.
            if (!entry.keys.isEmpty() && entry.keys == pressed) {
                if (entry.run)
                    entry.run();
                // Consumes the press, so neither the focused widget nor its parents receive it.
                return true;
            }
        }
        return false;
    }

private:
    QList<Entry> m_entries;
};

/// The grey dot; it keeps its place at the top trailing corner of its parent.
class TestModeMarkView final : public QWidget
{
public:
    // Falls back to a light grey when the mark's colour text cannot be parsed.
    TestModeMarkView(const PromoModeManager::TestModeMark &mark, QWidget &parent)
        : QWidget(&parent)
        , m_mark(mark)
        , m_color(AppColors::colorWithHexString(mark.colorHex).value_or(QColor(0xD3, 0xD3, 0xD3)))
    {
        setObjectName(QStringLiteral("PromoTestModeMark"));
        // Clicks go through to whatever lies under the mark.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(qRound(mark.width), qRound(mark.height));
        parent.installEventFilter(this);
        place();
        // Qt does not show a child added to an already visible parent until it is asked to.
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), m_mark.cornerRadius, m_mark.cornerRadius);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()
            && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                || event->type() == QEvent::LayoutDirectionChange))
            place();
        // The filter just observes: returning false lets the parent handle its own event as usual.
        return false;
    }

private:
    void place()
    {
        const QWidget *view = parentWidget();
        const int trailing = qRound(m_mark.trailing);
        // In a view 400 wide, a mark 8 wide with a trailing distance of 10 gets x = 400 - 10 - 8 =
        // 382; in a right-to-left layout the trailing edge is the left one and x is 10.
        const int x = view->layoutDirection() == Qt::RightToLeft ? trailing : view->width() - trailing - width();
        move(x, qRound(m_mark.top));
    }

    PromoModeManager::TestModeMark m_mark;
    QColor m_color;
};

} // namespace

QKeySequence PromoTestModeUi::keySequence(const PromoModeManager::ShortcutItem &item)
{
    // The Command key is Ctrl here and the Control key Meta, as Qt maps them on a Mac.
    Qt::KeyboardModifiers modifiers;
    if (item.command)
        modifiers |= Qt::ControlModifier;
    if (item.shift)
        modifiers |= Qt::ShiftModifier;
    if (item.control)
        modifiers |= Qt::MetaModifier;
    const QKeySequence key(item.keyEquivalent);
    // Text that gives no key yields an empty sequence, which the filter skips; reading key[0]
    // below relies on this check.
    if (key.isEmpty())
        return {};
    // Takes just the key itself from the parsed text. "T" with command, shift and control set
    // becomes Ctrl+Shift+Meta+T.
    return QKeySequence(QKeyCombination(modifiers, key[0].key()));
}

QList<QAction *> PromoTestModeUi::addShortcutsTo(QMenu &menu, const std::shared_ptr<PromoModeManager> &manager)
{
    QList<QAction *> actions;
    QList<HiddenShortcutFilter::Entry> hidden;
    if (!manager)
        return actions;
    for (const PromoModeManager::ShortcutItem &item : manager->shortcutItems()) {
        // A hidden item that does not allow its key while hidden still becomes an action, but gets
        // no filter entry.
        if (item.hidden && item.allowsKeyEquivalentWhenHidden)
            hidden.append({keySequence(item), item.action});
        auto *action = new QAction(item.title, &menu);
        action->setShortcut(keySequence(item));
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setVisible(!item.hidden);
        // The function is copied into the connection, so it does not depend on the loop's item.
        QObject::connect(action, &QAction::triggered, &menu, [run = item.action] {
            if (run)
                run();
        });
        menu.addAction(action);
        actions.append(action);
    }
    new HiddenShortcutFilter(hidden, &menu);
    return actions;
}

QWidget *PromoTestModeUi::addTestModeMark(QWidget &view, const PromoModeManager &manager)
{
    const std::optional<PromoModeManager::TestModeMark> mark = manager.testModeMark();
    if (!mark)
        return nullptr;
    return new TestModeMarkView(*mark, view);
}

} // namespace purgo
