#pragma once

#include "toolkit/cocoa/StyledText.h"
#include "platform/Dispatch.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class QScrollArea;
class QWidget;

namespace purgo {
class TQTextField;
}

/// Small helpers the extension screens share.
namespace purgo::screens {

/// `text` as written (markup characters escaped) in palette colour `colour` and design text
/// style `style`.
[[nodiscard]] AttributedString styledText(const QString &text, int colour, int style,
                                          TextAlignment alignment = TextAlignment::left,
                                          LineBreakMode mode = LineBreakMode::byTruncatingTail);
/// The same for a text whose tags are the program's own.
[[nodiscard]] AttributedString styledMarkup(const QString &markup, int colour, int style,
                                            TextAlignment alignment = TextAlignment::left,
                                            LineBreakMode mode = LineBreakMode::byWordWrapping);
/// A row's text line: `field` at `x`, `y` and `width`, as tall as its text and at least `minimumHeight`,
/// so that descenders are not cut; the text stays where it is (a field draws from its top).
void placeTextLine(TQTextField *field, int x, int y, int width, int minimumHeight);
/// The root's system reports macOS 13 or later.
[[nodiscard]] bool isMacOS13OrLater();
/// The window of `view` as a host of sheet alerts (none without a view).
[[nodiscard]] std::shared_ptr<AlertSheetHost> alertHostFor(QWidget *view);
/// A scroll area in `parent` around `list` (a table or an outline that takes the focus), with no
/// frame, no horizontal scrolling, and no background of its own, so that the screen's colour
/// shows through.
[[nodiscard]] QScrollArea *makeListScrollArea(QWidget *parent, QWidget *list);
/// Places the search bar row of a list column: `button` at the left of a `rowHeight` row starting
/// at `top`, the search container (and `bar` in it) from 24 points after it to the right edge.
void layoutSearchRow(QWidget *button, QWidget *searchContainer, QWidget *bar, int width, int top, int rowHeight);

/// Carries a model's notices, which may come from any thread, to a view on the main queue. The
/// view is read on the main thread only and forgotten by its destructor (`forget`), so a notice
/// that arrives after the view went does nothing. Make it with `std::make_shared`.
template<typename View>
class MainQueueRelay : public std::enable_shared_from_this<MainQueueRelay<View>>
{
public:
    explicit MainQueueRelay(View *view) : m_view(view) {}
    /// Main thread.
    void forget() { m_view = nullptr; }
    /// Any thread: runs `fn` with the view on the main queue while the view lives.
    void post(std::function<void(View &)> fn)
    {
        platform::onMain([weak = this->weak_from_this(), fn = std::move(fn)] {
            if (const auto self = weak.lock(); self && self->m_view)
                fn(*self->m_view);
        });
    }

private:
    View *m_view; // main thread only
};

/// `view`'s window is the active window and `focus` has its keyboard focus.
[[nodiscard]] bool isKeyWindowFocus(QWidget *view, QWidget *focus);

} // namespace purgo::screens
