#include "toolkit/common-controls/probe/DesktopProbe.h"

#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"
#include "platform/QueueActivity.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QAnimationGroup>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QSet>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <cmath>
#include <functional>
#include <utility>

namespace purgo {

namespace {

const char *const variable = "PURGO_DESKTOP_PROBE";

/// A title as a menu or button shows it: "&x" is a mnemonic mark, "&&" an ampersand.
QString shownTitle(const QString &title)
{
    QString shown;
    shown.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title.at(i) == u'&' && i + 1 < title.size())
            ++i;
        shown.append(title.at(i));
    }
    return shown;
}

QJsonArray rect(const QRect &r)
{
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

/// What a widget shows and the room it needs for it, when it is a text of a kind we know.
struct Need
{
    QString text;
    QSize need;
    /// How the widget shortens a text that does not fit: "middle" or "head" where its style
    /// shortens it on purpose (paths), "tail" where it truncates the end, empty where it cuts.
    QString elide;
};

QString elideName(std::optional<LineBreakMode> mode)
{
    return mode ? truncationName(*mode) : QString();
}

std::optional<Need> textNeed(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return std::nullopt;
        const QRect room = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        const int margins = 2 * label->margin() + std::max(0, label->indent());
        if (label->wordWrap())
            return Need{text, QSize(0, label->heightForWidth(label->width()) - (label->height() - room.height()))};
        QSize need(0, 0);
        for (const QString &line : text.split(u'\n')) {
            need.setWidth(std::max(need.width(), metrics.horizontalAdvance(line) + margins));
            need.rheight() += metrics.height();
        }
        return Need{text, need, {}};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        const QString text = shownTitle(button->text());
        if (text.isEmpty())
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        if (button->inherits("QCheckBox") || button->inherits("QRadioButton"))
            iconWidth += button->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, button) + 4;
        const QFontMetrics metrics = button->fontMetrics();
        return Need{text, QSize(metrics.horizontalAdvance(text) + iconWidth + (button->inherits("QPushButton") ? margin : 0),
                                metrics.height())};
    }
    if (auto *field = qobject_cast<TQTextField *>(widget)) {
        if (field->stringValue().isEmpty())
            return std::nullopt;
        // A text that keeps one line needs its whole natural width, also where the field lays
        // it out (and shortens it) at a width of its own.
        QSize need = field->sizeHint();
        if (const std::optional<LineBreakMode> mode = field->lineBreakMode();
            mode && *mode != LineBreakMode::byWordWrapping && *mode != LineBreakMode::byCharWrapping) {
            StyledTextLayout natural(field->attributedStringValue());
            natural.layout(0);
            need.setWidth(std::max(need.width(), int(std::ceil(natural.size().width()))));
        }
        return Need{field->stringValue(), need, elideName(field->lineBreakMode())};
    }
    if (auto *button = qobject_cast<Button *>(widget)) {
        const QString text = shownTitle(button->title());
        if (text.isEmpty())
            return std::nullopt;
        // Measured as its cell lays the title out to draw it: in the title's own fonts, letter
        // spacing and line height (the button's font is only the default).
        const QSizeF size = Button::attributedStringSize(button->attributedTitle(), button->font());
        return Need{text, QSize(int(std::ceil(size.width())), int(std::ceil(size.height())))};
    }
    // A label of its own kind that tells its text and the room the text takes at a width.
    if (widget->metaObject()->indexOfMethod("textSizeForWidth(int)") >= 0
        && widget->metaObject()->indexOfMethod("stringValue()") >= 0) {
        QString text;
        QSize size;
        if (!QMetaObject::invokeMethod(widget, "stringValue", Qt::DirectConnection, Q_RETURN_ARG(QString, text))
            || !QMetaObject::invokeMethod(widget, "textSizeForWidth", Qt::DirectConnection, Q_RETURN_ARG(QSize, size),
                                          Q_ARG(int, widget->width()))
            || text.isEmpty())
            return std::nullopt;
        QString elide;
        if (widget->metaObject()->indexOfMethod("truncation()") >= 0)
            QMetaObject::invokeMethod(widget, "truncation", Qt::DirectConnection, Q_RETURN_ARG(QString, elide));
        return Need{text, size, elide};
    }
    return std::nullopt;
}

/// The box of what `widget` draws (pixels of some opacity), in its own coordinates and reaching
/// past its edges where the drawing does: the widget is drawn, without a clip, into a picture
/// larger than itself. Only widgets that draw themselves in one call (views) are drawn; others
/// and a widget that draws nothing answer none.
std::optional<QRect> inkRect(QWidget *widget)
{
    auto *view = qobject_cast<View *>(widget);
    if (!view || widget->width() <= 0 || widget->height() <= 0)
        return std::nullopt;
    const int margin = std::max(8, widget->height());
    QImage picture(widget->width() + 2 * margin, widget->height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.translate(margin, margin);
        view->drawRect(painter, QRectF());
    }
    int top = picture.height(), bottom = -1, left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) > 64) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    if (bottom < 0)
        return std::nullopt;
    return QRect(QPoint(left - margin, top - margin), QPoint(right - margin, bottom - margin));
}

/// How far the ink of a drawn text runs past the edges of its widget (in pixels, 0 where it
/// stays inside).
QMargins inkOutside(QWidget *widget, const std::optional<QRect> &ink)
{
    if (!ink)
        return {};
    return QMargins(std::max(0, -ink->left()), std::max(0, -ink->top()), std::max(0, ink->right() + 1 - widget->width()),
                    std::max(0, ink->bottom() + 1 - widget->height()));
}

/// Whether `widget` is a plain text (a field or a label of its own kind), whose drawing is
/// its text alone: the texts checked for running over each other.
bool isPlainText(QWidget *widget)
{
    return qobject_cast<TQTextField *>(widget) || widget->metaObject()->indexOfMethod("textSizeForWidth(int)") >= 0;
}

/// Whether `widget` and every parent up to `window` are shown, and some of it is on screen.
bool showsIn(QWidget *widget, QWidget *window)
{
    if (!widget->isVisibleTo(window) || widget->visibleRegion().isEmpty())
        return false;
    // A view faded out entirely (an opacity of 0 on it or a parent) shows nothing.
    for (QWidget *view = widget; view && view != window; view = view->parentWidget())
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect()); effect && effect->isEnabled()
            && effect->opacity() <= 0.0)
            return false;
    return true;
}

/// The part of `widget` (in its own coordinates) that its parents up to `window` leave on show.
/// A scroll area's viewport is where clipping stops: a row scrolled half out of it is not cut.
QRect shownPart(QWidget *widget, QWidget *window)
{
    QRect shown = widget->rect();
    QPoint offset(0, 0); // widget's origin in the current parent's coordinates
    for (QWidget *child = widget; child != window && child->parentWidget(); child = child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        offset += child->pos();
        if (qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
            && static_cast<QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent)
            break;
        shown &= parent->rect().translated(-offset);
    }
    return shown;
}

class Probe final : public QObject
{
public:
    explicit Probe(const QString &folder) : QObject(QCoreApplication::instance()), m_folder(folder)
    {
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        m_request = QDir(folder).filePath(program + QStringLiteral(".request"));
        m_report = QDir(folder).filePath(program + QStringLiteral(".report"));
        QDir().mkpath(folder);
        m_watcher.addPath(folder);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &Probe::serve);
        serve();
    }

private:
    void serve()
    {
        QFile file(m_request);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        file.close();
        QFile::remove(m_request);
        for (const QString &line : lines) {
            const QString command = line.section(u' ', 0, 0);
            const QString id = line.section(u' ', 1, 1);
            QJsonObject answer;
            if (command == QLatin1String("close")) {
                // Closes the shown top-level windows of one class (dialogs are rejected).
                const QString className = line.section(u' ', 2);
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (window->isVisible() && QLatin1String(window->metaObject()->className()) == className)
                        window->close();
                answer = DesktopProbe::report();
            } else if (command == QLatin1String("entries")) {
                // Every menu entry's title with whether it is enabled now.
                QJsonArray entries;
                for (const QPointer<QMenu> &menu : menus())
                    if (menu) {
                        emit menu->aboutToShow();
                        for (QAction *action : menu->actions())
                            if (!action->isSeparator())
                                entries.append(QStringLiteral("%1%2%3").arg(action->isEnabled() ? QString() : QStringLiteral("(disabled) "),
                                                                            action->isVisible() ? QString() : QStringLiteral("(hidden) "),
                                                                            shownTitle(action->text())));
                    }
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("entries"), entries);
            } else if (command == QLatin1String("texts")) {
                // Every text shown now, with its widget's class and place on the screen: what a
                // driver may click next; "drawn" tells a text the widget draws from a name that
                // only assistive software reads.
                QJsonArray texts;
                for (QWidget *widget : QApplication::allWidgets()) {
                    QWidget *window = widget->window();
                    if (!window->isVisible() || !showsIn(widget, window))
                        continue;
                    const std::optional<Need> need = textNeed(widget);
                    const QString text = need ? need->text : widget->accessibleName();
                    if (text.isEmpty())
                        continue;
                    texts.append(QJsonObject{{QStringLiteral("text"), text},
                                             {QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className())},
                                             {QStringLiteral("rect"), rect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()))},
                                             {QStringLiteral("enabled"), widget->isEnabled()},
                                             {QStringLiteral("drawn"), need.has_value()},
                                             {QStringLiteral("window"), qint64(window->internalWinId())}});
                }
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("texts"), texts);
            } else if (command == QLatin1String("widgets")) {
                // Every shown widget of the shown windows with its place in its window and its
                // least width: where a layout runs past its window, which widget claims the room.
                QJsonArray list;
                for (QWidget *widget : QApplication::allWidgets()) {
                    QWidget *window = widget->window();
                    if (widget == window || !window->isVisible() || !widget->isVisibleTo(window))
                        continue;
                    list.append(QStringLiteral("%1 %2 %3 min %4 hint %5 parent %6")
                                    .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                                    .arg(QStringLiteral("%1,%2 %3x%4")
                                             .arg(widget->mapTo(window, QPoint(0, 0)).x())
                                             .arg(widget->mapTo(window, QPoint(0, 0)).y())
                                             .arg(widget->width())
                                             .arg(widget->height()))
                                    .arg(widget->minimumSizeHint().width())
                                    .arg(widget->sizeHint().width())
                                    .arg(QString::fromLatin1(widget->parentWidget()->metaObject()->className())));
                }
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("widgets"), list);
            } else if (command == QLatin1String("activate")) {
                // Makes the shown window of that class the active one, as a click on it would.
                const QString className = line.section(u' ', 2);
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (window->isVisible() && QLatin1String(window->metaObject()->className()) == className) {
                        window->raise();
                        window->activateWindow();
                    }
                answer = DesktopProbe::report();
            } else if (command == QLatin1String("press")) {
                // Clicks the shown push button with that title (an alert's answer, say).
                const QString title = line.section(u' ', 2);
                QAbstractButton *found = nullptr;
                for (QWidget *widget : QApplication::allWidgets())
                    if (auto *button = qobject_cast<QAbstractButton *>(widget);
                        button && button->isVisible() && button->isEnabled() && shownTitle(button->text()) == title)
                        found = button;
                // The drawn buttons of the custom windows (an offer's answer) answer the same way.
                Button *drawn = nullptr;
                if (!found)
                    for (QWidget *widget : QApplication::allWidgets())
                        if (auto *button = qobject_cast<Button *>(widget);
                            button && button->isVisible() && button->isEnabled() && shownTitle(button->title()) == title)
                            drawn = button;
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), found != nullptr || drawn != nullptr);
                if (found)
                    QTimer::singleShot(0, found, &QAbstractButton::click);
                else if (drawn)
                    QTimer::singleShot(0, drawn, &Button::performClick);
            } else if (command == QLatin1String("accessiblePress")) {
                // Presses the shown item with that accessible name through its press action, as
                // assistive software does (a tab of a toolbar that answers no plain click).
                const QString name = line.section(u' ', 2);
                QWidget *item = nullptr;
                for (QWidget *widget : QApplication::allWidgets())
                    if (widget->isVisible() && widget->accessibleName() == name) {
                        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
                        if (face && face->actionInterface()
                            && face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
                            item = widget;
                    }
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), item != nullptr);
                if (item)
                    QTimer::singleShot(0, item, [item = QPointer<QWidget>(item)] {
                        if (QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr)
                            if (face->actionInterface())
                                face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    });
            } else if (command == QLatin1String("pressNamed")) {
                // Clicks the shown drawn button with that object name (a window's own close
                // button, say), as a press on it does.
                const QString name = line.section(u' ', 2);
                Button *named = nullptr;
                for (QWidget *widget : QApplication::allWidgets())
                    if (auto *button = qobject_cast<Button *>(widget);
                        button && button->objectName() == name && button->isVisible() && button->isEnabled())
                        named = button;
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), named != nullptr);
                if (named)
                    QTimer::singleShot(0, named, &Button::performClick);
            } else if (command == QLatin1String("click")) {
                // A left click at the middle of the shown top-level window with that object name
                // (a status item, say), delivered to the widget under that point.
                const QString name = line.section(u' ', 2);
                QWidget *target = nullptr;
                QPoint local;
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->objectName() == name) {
                        const QPoint middle = window->rect().center();
                        target = window->childAt(middle) ? window->childAt(middle) : window;
                        local = target->mapFrom(window, middle);
                    }
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), target != nullptr);
                if (target)
                    QTimer::singleShot(0, target, [target = QPointer<QWidget>(target), local] {
                        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                            if (!target)
                                return;
                            QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                            QApplication::sendEvent(target, &event);
                        }
                    });
            } else if (command == QLatin1String("clickText") || command == QLatin1String("point")) {
                // A left click at the middle of the shown widget that shows that text or carries
                // that accessible name (a list row's name, an icon button), delivered to the
                // widget under that point; "point" moves the pointer there instead, which hovers
                // it as a user's pointer does.
                QWidget *shown = findShown(line.section(u' ', 2));
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), shown != nullptr);
                if (shown && command == QLatin1String("point"))
                    QCursor::setPos(shown->mapToGlobal(shown->rect().center()));
                else if (shown)
                    QTimer::singleShot(0, shown, [shown = QPointer<QWidget>(shown)] {
                        if (shown)
                            clickAt(shown->window(), shown->mapTo(shown->window(), shown->rect().center()));
                    });
            } else if (command == QLatin1String("clickAt")) {
                // A left click at a point of the screen, on the widget there of the window that
                // the window system reports there (the topmost one).
                const QPoint point(line.section(u' ', 2, 2).toInt(), line.section(u' ', 3, 3).toInt());
                QWidget *window = QApplication::topLevelAt(point);
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), window != nullptr);
                if (window)
                    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window), point] {
                        if (window)
                            clickAt(window, window->mapFromGlobal(point));
                    });
            } else if (command == QLatin1String("key")) {
                const QKeySequence sequence = QKeySequence::fromString(line.section(u' ', 2), QKeySequence::PortableText);
                QAction *action = findEnabled(sequence);
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), action != nullptr);
                if (action)
                    QTimer::singleShot(0, action, &QAction::trigger);
            } else if (command == QLatin1String("state")) {
                answer = DesktopProbe::state();
            } else if (command == QLatin1String("flush")) {
                // What waits to be painted is painted and handed to the window system, and the
                // window system has taken all of it (a round trip) before the answer goes out:
                // twice, for the paints that the first round's events ask for (a window exposed).
                for (int round = 0; round < 2; ++round) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                    QGuiApplication::sync();
                }
                answer = DesktopProbe::state();
            } else if (command == QLatin1String("choose")) {
                // An entry chosen as a user does: its menu opened from the window's menu bar,
                // the entry picked in the open menu with the keyboard.
                const QString title = line.section(u' ', 2);
                QAction *action = findEnabled(title);
                QMenu *menu = nullptr;
                QMenuBar *bar = nullptr;
                for (QObject *holder : action ? action->associatedObjects() : QObjectList())
                    if (auto *candidate = qobject_cast<QMenu *>(holder))
                        for (QObject *outer : candidate->menuAction()->associatedObjects())
                            if (auto *shown = qobject_cast<QMenuBar *>(outer); shown && shown->isVisible()) {
                                menu = candidate;
                                bar = shown;
                            }
                answer = DesktopProbe::report();
                answer.insert(QStringLiteral("triggered"), bar != nullptr);
                if (bar)
                    QTimer::singleShot(0, bar, [bar = QPointer<QMenuBar>(bar), menu = QPointer<QMenu>(menu), action = QPointer<QAction>(action)] {
                        if (!bar || !menu)
                            return;
                        bar->setActiveAction(menu->menuAction());
                        QTimer::singleShot(100, menu, [menu, action] {
                            if (!menu || !action || !menu->isVisible())
                                return;
                            menu->setActiveAction(action);
                            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                            QApplication::sendEvent(menu, &press);
                        });
                    });
            } else if (command == QLatin1String("trigger")) {
                const QString title = line.section(u' ', 2);
                answer = DesktopProbe::report();
                // The entry runs once the answer is out: it may open a modal window.
                answer.insert(QStringLiteral("triggered"), findEnabled(title) != nullptr);
                QTimer::singleShot(0, this, [title] { DesktopProbe::trigger(title); });
            } else {
                answer = DesktopProbe::report();
            }
            answer.insert(QStringLiteral("id"), id);
            QSaveFile out(m_report);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(QJsonDocument(answer).toJson());
                out.commit();
            }
        }
    }

    /// The first enabled, shown menu entry that `matches`, each menu validated (as it is when
    /// it opens) before its entries are read.
    /// The program's menus, each dropped once it is deleted: a menu's validation may delete
    /// widgets (a pane rebuilt for a changed selection), menus among them.
    static QList<QPointer<QMenu>> menus()
    {
        QList<QPointer<QMenu>> all;
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *menu = qobject_cast<QMenu *>(widget))
                all.append(menu);
        return all;
    }

    static QAction *findEnabled(const std::function<bool(const QAction *)> &matches)
    {
        for (const QPointer<QMenu> &menu : menus()) {
            if (!menu)
                continue;
            bool validated = false;
            for (QAction *action : menu->actions()) {
                if (!matches(action))
                    continue;
                if (!std::exchange(validated, true))
                    emit menu->aboutToShow();
                if (action->isEnabled() && action->isVisible())
                    return action;
            }
        }
        return nullptr;
    }

    /// The shown, enabled widget that shows `text` (as the cut-text check reads it) or whose
    /// accessible name is `text`; the topmost window's first.
    static QWidget *findShown(const QString &text)
    {
        // A name given for screen readers comes first: a control is named so where a label
        // beside it shows the same text.
        QWidget *named = nullptr;
        QWidget *showing = nullptr;
        for (QWidget *widget : QApplication::allWidgets()) {
            QWidget *window = widget->window();
            if (!window->isVisible() || !widget->isVisible() || !widget->isEnabled() || !showsIn(widget, window))
                continue;
            const bool active = window == QApplication::activeWindow();
            if (widget->accessibleName() == text) {
                if (!named || active)
                    named = widget;
                continue;
            }
            if (const std::optional<Need> need = textNeed(widget); need && need->text == text && (!showing || active))
                showing = widget;
        }
        return named ? named : showing;
    }

    /// A left click at `point` of `window`, sent to the widget there that takes the pointer.
    static void clickAt(QWidget *window, const QPoint &point)
    {
        QPointer<QWidget> target = window->childAt(point) ? window->childAt(point) : window;
        const QPoint local = target->mapFrom(window, point);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            if (!target)
                return;
            QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    }

    static QAction *findEnabled(const QKeySequence &sequence)
    {
        return findEnabled([&](const QAction *action) { return !sequence.isEmpty() && action->shortcuts().contains(sequence); });
    }

    static QAction *findEnabled(const QString &title)
    {
        return findEnabled([&](const QAction *action) { return shownTitle(action->text()) == title; });
    }

    friend class purgo::DesktopProbe;
    QString m_folder;
    QString m_request;
    QString m_report;
    QFileSystemWatcher m_watcher;
};

void startProbe()
{
    const QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty())
        return;
    // The application object is still being made: the probe starts with its event loop.
    QTimer::singleShot(0, [folder] { new Probe(folder); });
}

} // namespace

void DesktopProbe::startWithApplication()
{
    if (!qEnvironmentVariableIsEmpty(variable))
        qAddPreRoutine(startProbe);
}

QJsonArray DesktopProbe::cutTexts(QWidget *window)
{
    QJsonArray cut;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // What each plain text draws where it shows, in the window's coordinates, by parent: two
    // texts of one parent whose letters meet run over each other (a path over a size column).
    struct Drawn
    {
        QWidget *widget;
        QString text;
        QRect ink;
    };
    QHash<QWidget *, QList<Drawn>> drawnByParent;
    const auto entry = [window](QWidget *widget, const Need &need, bool clipped, const QMargins &ink, const QString &elide) {
        const QRect shown = shownPart(widget, window);
        return QJsonObject{{QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className())},
                           {QStringLiteral("name"), widget->objectName()},
                           {QStringLiteral("text"), need.text},
                           {QStringLiteral("need"), QJsonArray{need.need.width(), need.need.height()}},
                           {QStringLiteral("rect"), rect(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))},
                           {QStringLiteral("shown"), rect(shown.translated(widget->mapTo(window, QPoint(0, 0))))},
                           {QStringLiteral("clipped"), clipped},
                           {QStringLiteral("inkOutside"), QJsonArray{ink.top(), ink.bottom()}},
                           {QStringLiteral("elide"), elide}};
    };
    for (QWidget *widget : widgets) {
        if (!showsIn(widget, window))
            continue;
        const std::optional<Need> need = textNeed(widget);
        if (!need)
            continue;
        const std::optional<QRect> drawn = inkRect(widget);
        if (drawn && isPlainText(widget) && widget->parentWidget()) {
            const QRect ink = drawn->intersected(shownPart(widget, window)).translated(widget->mapTo(window, QPoint(0, 0)));
            if (!ink.isEmpty())
                drawnByParent[widget->parentWidget()].append(Drawn{widget, need->text, ink});
        }
        const QSize has = widget->size();
        // A pixel of rounding either way is no cut. A line lower than its text loses the
        // descenders ("g", "y", "_") or the tops of its letters, however it shortens its width.
        const bool tallEnough = need->need.height() <= has.height() + 1;
        const bool fits = need->need.width() <= has.width() + 1 && tallEnough;
        // Where a parent ends first, the text is cut at its edge: the part outside never shows.
        const QRect shown = shownPart(widget, window);
        const bool clipped = shown.width() + 1 < std::min(has.width(), need->need.width())
                             || shown.height() + 1 < std::min(has.height(), need->need.height());
        // Letters drawn above or below the rectangle lose their tops or descenders however
        // much room the text claims: what is drawn is looked at, where the widget draws itself.
        const QMargins ink = fits && !clipped ? inkOutside(widget, drawn) : QMargins();
        const bool inkCut = ink.top() > 1 || ink.bottom() > 1;
        if (fits && !clipped && !inkCut)
            continue;
        cut.append(entry(widget, *need, clipped, ink, clipped || inkCut || !tallEnough ? QString() : need->elide));
    }
    for (const QList<Drawn> &siblings : std::as_const(drawnByParent))
        for (qsizetype i = 0; i < siblings.size(); ++i)
            for (qsizetype j = i + 1; j < siblings.size(); ++j) {
                // A pixel of antialiasing where two texts nearly touch is no overlap.
                const QRect both = siblings.at(i).ink.intersected(siblings.at(j).ink);
                if (both.width() <= 2 || both.height() <= 2)
                    continue;
                QJsonObject over = entry(siblings.at(i).widget, *textNeed(siblings.at(i).widget), false, {}, {});
                over.insert(QStringLiteral("overlaps"), siblings.at(j).text);
                cut.append(over);
            }
    return cut;
}

namespace {

QJsonArray shownWindows(bool withCutTexts)
{
    QJsonArray windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        QJsonObject shown{{QStringLiteral("class"), QString::fromLatin1(window->metaObject()->className())},
                          {QStringLiteral("name"), window->objectName()},
                          {QStringLiteral("title"), window->windowTitle()},
                          {QStringLiteral("frame"), rect(window->frameGeometry())},
                          {QStringLiteral("geometry"), rect(window->geometry())},
                          {QStringLiteral("popup"), window->windowType() == Qt::Popup},
                          {QStringLiteral("modal"), window->isModal()},
                          {QStringLiteral("winId"), qint64(window->internalWinId())},
                          {QStringLiteral("active"), window == QApplication::activeWindow()},
                          {QStringLiteral("menuBars"), int(window->findChildren<QMenuBar *>().size())}};
        // The control with the window's keyboard, whether Tab reaches it, and the ring drawn for
        // it: a driver compares the ring's place with what the screen shows there.
        if (QWidget *focused = window->focusWidget(); focused && focused != window && focused->isVisible())
            shown.insert(QStringLiteral("focus"),
                         QJsonObject{{QStringLiteral("class"), QString::fromLatin1(focused->metaObject()->className())},
                                     {QStringLiteral("name"), focused->objectName()},
                                     {QStringLiteral("tab"), bool(focused->focusPolicy() & Qt::TabFocus)},
                                     {QStringLiteral("rect"), rect(QRect(focused->mapToGlobal(QPoint(0, 0)), focused->size()))}});
        for (QWidget *ring : window->findChildren<QWidget *>(QStringLiteral("purgoFocusRing")))
            if (ring->isVisible())
                shown.insert(QStringLiteral("ring"), rect(QRect(ring->mapToGlobal(QPoint(0, 0)), ring->size())));
        if (withCutTexts)
            shown.insert(QStringLiteral("cut"), DesktopProbe::cutTexts(window));
        windows.append(shown);
    }
    return windows;
}

/// A widget or object as a line of `busy` names it: its class, and its object name when it has one.
QString described(const QObject *object)
{
    if (!object)
        return QStringLiteral("the application");
    const QString className = QString::fromLatin1(object->metaObject()->className());
    return object->objectName().isEmpty() ? className : className + QStringLiteral(" \"") + object->objectName() + u'"';
}

} // namespace

QJsonObject DesktopProbe::report()
{
    return QJsonObject{{QStringLiteral("pid"), qint64(QCoreApplication::applicationPid())},
                       {QStringLiteral("windows"), shownWindows(true)}};
}

QJsonObject DesktopProbe::state()
{
    return QJsonObject{{QStringLiteral("pid"), qint64(QCoreApplication::applicationPid())},
                       {QStringLiteral("windows"), shownWindows(false)},
                       {QStringLiteral("busy"), busy()}};
}

QJsonArray DesktopProbe::busy()
{
    QJsonArray lines;
    // Work on the queues, and the next step of work that runs in steps (an animation's frame,
    // a fade, a short delay within a change): what falls due within a quarter of a second.
    if (const platform::QueueActivity queues = platform::queueActivity(250); !queues.idle())
        lines.append(QStringLiteral("its queues: %1 task(s) running, %2 queued, %3 waiting for the main thread, %4 due soon")
                         .arg(queues.running)
                         .arg(queues.queued)
                         .arg(queues.onMain)
                         .arg(queues.dueSoon));
    // Qt's animations that end by themselves, held by the application or by a window; an
    // animation of a group runs as its group does and is named through it.
    QList<QAbstractAnimation *> animations = QCoreApplication::instance()->findChildren<QAbstractAnimation *>();
    for (QWidget *window : QApplication::topLevelWidgets())
        animations += window->findChildren<QAbstractAnimation *>();
    QSet<QAbstractAnimation *> seen;
    for (QAbstractAnimation *animation : std::as_const(animations)) {
        if (seen.contains(animation) || animation->state() != QAbstractAnimation::Running || animation->loopCount() < 0
            || animation->group())
            continue;
        seen.insert(animation);
        QString line = QStringLiteral("an animation (%1) of %2").arg(described(animation), described(animation->parent()));
        if (auto *property = qobject_cast<QPropertyAnimation *>(animation))
            line += QStringLiteral(" moving %1 of %2").arg(QString::fromLatin1(property->propertyName()), described(property->targetObject()));
        lines.append(line);
    }
    // A shown scene that has not settled into its loop: an entrance, a scene that plays once.
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *view = qobject_cast<LayerHostView *>(widget);
        if (!view || !view->window()->isVisible() || !showsIn(view, view->window()) || view->isLooping())
            continue;
        if (view->isTicking() || view->isWaiting())
            lines.append(QStringLiteral("a scene in %1 of %2 %3")
                             .arg(described(view->parentWidget()), described(view->window()),
                                  view->isTicking() ? QStringLiteral("moves") : QStringLiteral("waits to move")));
    }
    return lines;
}

bool DesktopProbe::trigger(const QString &title)
{
    QAction *action = Probe::findEnabled(title);
    if (!action)
        return false;
    action->trigger();
    return true;
}

} // namespace purgo
