/*
 * Keeps child windows and sheets tied to their parents in one registry keyed by widget. The
 * registry filters the move events of the windows it knows, to carry children along, and drops a
 * window's entry when it is destroyed. beginSheet queues a sheet on its parent, presentFirstSheet
 * shows the head of that queue, and endSheet takes it off, runs its handler and presents the next.
 * Bringing a window forward raises it, restacks what hangs on it, and then activates whichever
 * window in that tree should have the keyboard.
 */
#include "toolkit/cocoa/WindowRelations.h"

#include "toolkit/cocoa/Window.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QMoveEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QDialog>

namespace purgo {

namespace {

// One sheet queued on a parent. The sheet pointer goes null if the sheet is destroyed while
// queued, and presentFirstSheet then discards the entry. The connection stays empty until the
// sheet is presented, and for good if the sheet is not a QDialog.
struct SheetEntry
{
    QPointer<QWidget> sheet;
    SheetCompletion handler;
    QMetaObject::Connection finished;
};

// One window's links in both directions: parent and sheetParent point up, children and sheets
// point down. A window may have both a parent and a sheetParent, so code that clears one checks
// the other before it drops the transient parent.
struct Relations
{
    QPointer<QWidget> parent;
    QList<QPointer<QWidget>> children;
    QList<QPointer<QWidget>> childrenBelow; // those ordered below their parent
    QPointer<QWidget> sheetParent;
    QList<SheetEntry> sheets; // the attached sheet first
    QPoint lastPosition;
    bool watched = false;
};

// The relations of every window that has any, keyed by the window. Entries go when their window
// is destroyed.
class RelationRegistry final : public QObject
{
public:
    // Allocated once and never deleted, so it still exists for windows destroyed late in shutdown.
    static RelationRegistry &shared()
    {
        static RelationRegistry *registry = new RelationRegistry;
        return *registry;
    }

    // Creates the entry on first use. The watched flag keeps the event filter and the destroyed
    // connection from being set up twice, and lastPosition is seeded so that the first move is
    // measured from where the window stood when it was first linked.
    Relations &of(QWidget *window)
    {
        Relations &r = m_relations[window];
        if (!r.watched) {
            r.watched = true;
            r.lastPosition = window->pos();
            window->installEventFilter(this);
            connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
        }
        return r;
    }
    const Relations *find(const QWidget *window) const
    {
        const auto it = m_relations.constFind(const_cast<QWidget *>(window));
        return it == m_relations.cend() ? nullptr : &it.value();
    }
    Relations *find(const QWidget *window)
    {
        const auto it = m_relations.find(const_cast<QWidget *>(window));
        return it == m_relations.end() ? nullptr : &it.value();
    }

    void presentFirstSheet(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Move)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        Relations *r = find(window);
        if (!r)
            return false;
        // If the parent goes from (100, 100) to (130, 90), delta is (30, -10) and a child at (200,
        // 150) moves to (230, 140). The child has an entry and a filter of its own, so its move
        // carries its own children in the same way.
        const QPoint delta = window->pos() - r->lastPosition;
        r->lastPosition = window->pos();
        if (delta.isNull())
            return false;
        // Child windows ride along with their parent.
        for (const QPointer<QWidget> &child : std::as_const(r->children)) {
            if (child)
                child->move(child->pos() + delta);
        }
        return false;
    }

private:
    void forget(QWidget *window)
    {
        const auto it = m_relations.find(window);
        if (it == m_relations.end())
            return;
        const Relations gone = it.value();
        m_relations.erase(it);
        if (gone.parent) {
            // QPointers to the window already read null when destroyed is emitted, so it can't be
            // looked up in the parent's list by address; sweeping out the null entries removes it.
            if (Relations *p = find(gone.parent))
                p->children.removeAll(QPointer<QWidget>());
        }
        for (const SheetEntry &entry : gone.sheets)
            QObject::disconnect(entry.finished);
    }

    QHash<QWidget *, Relations> m_relations;
};

void setTransientParent(QWidget *window, QWidget *parent)
{
    // winId() forces the native window into being; before that windowHandle() may be null and
    // there would be nothing to set the transient parent on.
    window->winId();
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(parent ? parent->window()->windowHandle() : nullptr);
}

void RelationRegistry::presentFirstSheet(QWidget *parent)
{
    Relations *r = find(parent);
    if (!r)
        return;
    // Sheets destroyed while queued are dropped here, and their handlers do not run.
    while (!r->sheets.isEmpty() && !r->sheets.first().sheet)
        r->sheets.removeFirst();
    if (r->sheets.isEmpty())
        return;
    QWidget *sheet = r->sheets.first().sheet;
    // Reached when a handler run by endSheet has itself begun a sheet on this parent: that one is
    // already on screen, and endSheet then calls here again.
    if (sheet->isVisible())
        return;
    parent->winId();
    sheet->setWindowModality(Qt::WindowModal);
    setTransientParent(sheet, parent);
    // At the top of the parent, centred across it, as a sheet comes out of the title bar.
    const QRect parentFrame = parent->frameGeometry();
    const QRect content = parent->geometry();
    // A window never shown nor sized takes its natural size only as it shows: take it now, so
    // that it is centred at the size it will have.
    if (!sheet->testAttribute(Qt::WA_Resized))
        sheet->adjustSize();
    const QSize size = sheet->frameGeometry().size();
    // A parent frame at x 100 and 800 wide with a sheet 400 wide gives x = 100 + (800 - 400) / 2 =
    // 300. The y comes from the content geometry, not the frame, so the sheet starts below the
    // title bar.
    sheet->move(parentFrame.x() + (parentFrame.width() - size.width()) / 2, content.y());
    if (auto *dialog = qobject_cast<QDialog *>(sheet)) {
        QPointer<QDialog> guard(dialog);
        // Closing the dialog through accept() arrives here as result 1 and becomes
        // endSheet(dialog, 1). The connection is stored so that endSheet can cut it, and a dialog
        // reused later does not try to end a sheet again.
        r->sheets.first().finished = QObject::connect(dialog, &QDialog::finished, dialog, [guard](int result) {
            if (guard)
                WindowRelations::endSheet(guard, result);
        });
    }
    sheet->show();
    WindowRelations::orderFrontAndMakeKey(sheet);
}

} // namespace

void WindowRelations::addChildWindow(QWidget *parent, QWidget *child, WindowOrderingMode mode)
{
    if (!parent || !child || parent == child)
        return;
    RelationRegistry &registry = RelationRegistry::shared();
    // A child has one parent at a time. Adding it again to the same parent detaches it first,
    // which moves it to the end of the list and lets the new mode replace the old one.
    if (QWidget *old = parentWindow(child))
        removeChildWindow(old, child);
    Relations &p = registry.of(parent);
    p.children.append(child);
    if (mode == WindowOrderingMode::below)
        p.childrenBelow.append(child);
    registry.of(child).parent = parent;
    setTransientParent(child, parent);
    if (mode == WindowOrderingMode::above && child->isVisible())
        child->raise();
}

void WindowRelations::removeChildWindow(QWidget *parent, QWidget *child)
{
    RelationRegistry &registry = RelationRegistry::shared();
    Relations *p = registry.find(parent);
    Relations *c = registry.find(child);
    if (!p || !c || c->parent != parent)
        return;
    p->children.removeAll(QPointer<QWidget>(child));
    p->childrenBelow.removeAll(QPointer<QWidget>(child));
    c->parent = nullptr;
    if (!c->sheetParent)
        setTransientParent(child, nullptr);
}

QList<QWidget *> WindowRelations::childWindows(const QWidget *parent)
{
    QList<QWidget *> result;
    if (const Relations *r = RelationRegistry::shared().find(parent)) {
        for (const QPointer<QWidget> &child : r->children) {
            if (child)
                result.append(child);
        }
    }
    return result;
}

QWidget *WindowRelations::parentWindow(const QWidget *child)
{
    const Relations *r = RelationRegistry::shared().find(child);
    return r ? r->parent.data() : nullptr;
}

void WindowRelations::beginSheet(QWidget *parent, QWidget *sheet, SheetCompletion handler)
{
    // A sheet that is already attached or waiting somewhere is refused, and the handler passed
    // with this call is dropped without running.
    if (!parent || !sheet || parent == sheet || sheetParent(sheet))
        return;
    RelationRegistry &registry = RelationRegistry::shared();
    Relations &p = registry.of(parent);
    registry.of(sheet).sheetParent = parent;
    p.sheets.append({sheet, std::move(handler), {}});
    // Behind an earlier entry the sheet stays hidden until endSheet works through the queue to it.
    if (p.sheets.size() == 1)
        registry.presentFirstSheet(parent);
}

void WindowRelations::endSheet(QWidget *sheet, ModalResponse response)
{
    RelationRegistry &registry = RelationRegistry::shared();
    QWidget *parent = sheetParent(sheet);
    Relations *p = parent ? registry.find(parent) : nullptr;
    if (!p || p->sheets.isEmpty() || p->sheets.first().sheet != sheet)
        return;
    // The entry leaves the queue, and the sheet its sheetParent, before the handler runs. A
    // handler that ends the same sheet again therefore does nothing, and one that begins another
    // sheet does not find this one still attached.
    SheetEntry entry = p->sheets.takeFirst();
    QObject::disconnect(entry.finished);
    if (Relations *s = registry.find(sheet)) {
        s->sheetParent = nullptr;
        if (!s->parent)
            setTransientParent(sheet, nullptr);
    }
    sheet->hide();
    sheet->setWindowModality(Qt::NonModal);
    // The handler may destroy the parent, so the next sheet is presented only if the parent is
    // still there.
    QPointer<QWidget> parentGuard(parent);
    if (entry.handler)
        entry.handler(response);
    if (parentGuard)
        registry.presentFirstSheet(parentGuard);
}

QWidget *WindowRelations::attachedSheet(const QWidget *window)
{
    const Relations *r = RelationRegistry::shared().find(window);
    if (!r)
        return nullptr;
    // The first living sheet decides. If it is hidden the answer is null, even when others wait
    // behind it.
    for (const SheetEntry &entry : r->sheets) {
        if (entry.sheet)
            return entry.sheet->isVisible() ? entry.sheet.data() : nullptr;
    }
    return nullptr;
}

QList<QWidget *> WindowRelations::sheets(const QWidget *window)
{
    QList<QWidget *> result;
    if (const Relations *r = RelationRegistry::shared().find(window)) {
        for (const SheetEntry &entry : r->sheets) {
            if (entry.sheet)
                result.append(entry.sheet);
        }
    }
    return result;
}

QWidget *WindowRelations::sheetParent(const QWidget *sheet)
{
    const Relations *r = RelationRegistry::shared().find(sheet);
    return r ? r->sheetParent.data() : nullptr;
}

void WindowRelations::orderDependentsFront(QWidget *window)
{
    const Relations *r = window ? RelationRegistry::shared().find(window) : nullptr;
    if (!r)
        return;
    // Copies, because raising a window can run other code that changes the relations while these
    // lists are being walked.
    const QList<QPointer<QWidget>> children = r->children;
    const QList<QPointer<QWidget>> below = r->childrenBelow;
    for (const QPointer<QWidget> &child : children) {
        if (!child || !child->isVisible() || below.contains(child))
            continue;
        child->raise();
        orderDependentsFront(child);
    }
    if (QWidget *sheet = attachedSheet(window)) {
        sheet->raise();
        orderDependentsFront(sheet);
    }
}

QWidget *WindowRelations::keyWindowFor(QWidget *window)
{
    if (!window)
        return nullptr;
    if (QWidget *sheet = attachedSheet(window))
        return keyWindowFor(sheet);
    if (const Relations *r = RelationRegistry::shared().find(window)) {
        // Newest child first. A child counts only if the keyboard would go past it, that is, if it
        // or a window below it in the tree has a shown sheet. With children A and B where just A
        // has a sheet, B yields itself and is passed over, and A yields its sheet; with no sheets
        // at all, the window itself is returned.
        for (qsizetype i = r->children.size() - 1; i >= 0; --i) {
            QWidget *child = r->children.at(i);
            if (child && child->isVisible() && !r->childrenBelow.contains(r->children.at(i))) {
                if (QWidget *childKey = keyWindowFor(child); childKey != child)
                    return childKey;
            }
        }
    }
    return window;
}

void WindowRelations::orderFrontAndMakeKey(QWidget *window)
{
    if (!window)
        return;
    window->raise();
    orderDependentsFront(window);
    QWidget *key = keyWindowFor(window);
    if (key && canBecomeKeyWindow(key))
        key->activateWindow();
}

bool WindowRelations::canBecomeKeyWindow(const QWidget *window)
{
    if (!window)
        return false;
    if (const auto *w = qobject_cast<const Window *>(window))
        return w->canBecomeKeyWindow();
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
           && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

bool WindowRelations::canBecomeMainWindow(const QWidget *window)
{
    if (!window)
        return false;
    if (const auto *w = qobject_cast<const Window *>(window))
        return w->canBecomeMainWindow();
    // For windows that are not of the Window class, main and key follow the same rule.
    return canBecomeKeyWindow(window);
}

} // namespace purgo
