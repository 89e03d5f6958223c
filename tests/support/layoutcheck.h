#pragma once

// What a window draws, checked item by item the way a person reads it: nothing drawn on top of
// a neighbour, nothing outside its card or the window, no text cut without a tooltip that holds
// it whole. Header and walker for any test that shows a Qt Quick window.
//
//   const QStringList faults = test::layoutFaults(window);
//   EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
//
// The rules, in the words the walker uses:
// - A *painting* item is one that puts pixels on screen: a Rectangle with a colour or a border
//   that shows, a Text with text, a loaded Image, any other item that has contents (shapes,
//   canvases, painted items). Its drawn rectangle is its bounding rectangle (a Text's is its
//   laid-out text) cut by every clipping ancestor.
// - A *card* is an item painted as a rounded surface: a Rectangle of radius 4 or more, at least
//   24 × 24, whose fill or border shows, together with every ancestor that has exactly its
//   rectangle (a Rectangle that fills its item as its background makes the item the card). Every
//   painting item inside a card lies inside it, and off its rounded corners (a rounded Rectangle
//   by its own rounded corner).
// - The *extent* of an item is the union of the drawn rectangles of its painting items (itself
//   and its descendants). The children of a layout or positioner (Row, Column, Grid, Flow and the
//   Layouts; a negative spacing or a StackLayout means overlap on purpose and is left out) and
//   any two sibling cards do not intersect.
// - No text's letters (its line less a fifth of leading above and below) cross another text's or
//   the edge of any other painting item that isn't its ancestor: a text lies wholly on what is
//   behind it (a card, a chip) and clear of everything else.
// - A painting item partly out of the window is cut by the window. A Text or a control partly
//   cut by a clipping ancestor is cut, unless a Flickable at or inside that ancestor scrolls it
//   that way (a page's column scrolls under the pager's clip).
// - A Text that elides (or is truncated by its line count) has a tooltip (a ToolTip, attached
//   or declared, on it or within the nearest four ancestors) whose text holds its whole text,
//   or, where the caller asks (`ShownWhole`), shows whole when pointed at (a hover card).
// - Left out with all they hold, as overlays that lie over other things on purpose: popups and
//   the overlay (menus, tooltips, dialogs), items stacked under their siblings (z < 0), shader
//   effects and their sources, and items whose objectName names a decoration ("glow", "halo",
//   "shadow", "aura", "sheen", "scrim", "curtain", or a callout: "bubble", "tooltip", "readout",
//   in it, any case, unless the item holds a card: a glow around a card is the card's frame). So are
//   items not visible or of no opacity.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QQuickItem;
class QQuickWindow;

namespace mivel::test {

// Whether a text cut short shows whole under the pointer some other way than a tooltip (a hover
// card that holds it), asked once the walk is done of each cut text with no tooltip.
using ShownWhole = std::function<bool(QQuickItem *text)>;

// The faults in what `window` shows now, one line each ("<kind>: <item> … <other item>").
[[nodiscard]] QStringList layoutFaults(QQuickWindow *window, const ShownWhole &shownWhole = nullptr);
// The same for the items under `root`, checked against `bounds` (scene coordinates) as its window.
[[nodiscard]] QStringList layoutFaults(QQuickItem *root, QRectF bounds, const ShownWhole &shownWhole = nullptr);

// Points at `text` as a person would to read it and says whether its whole text shows in the
// window then (in a tooltip or a hover card); the pointer leaves the window after.
[[nodiscard]] bool shownWholeUnderPointer(QQuickItem *text);

// A readable name of an item: its QML type, objectName and, for a text, the start of its text.
[[nodiscard]] QString describeItem(const QQuickItem *item);

// Polish loops, binding loops and refused anchors logged while an object of this class lives
// (the messages before it go to the handler before it, as do all others).
class LoopWarnings
{
public:
    LoopWarnings();
    ~LoopWarnings();
    LoopWarnings(const LoopWarnings &) = delete;
    LoopWarnings &operator=(const LoopWarnings &) = delete;

    // The loop messages logged so far; `take` clears them.
    [[nodiscard]] QStringList take();

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace mivel::test
