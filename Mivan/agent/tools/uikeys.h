#pragma once

// What ui_key and ui_type send: the key names the model may use, the modifier names, and the
// cutting of typed text into pieces.

#include "platform/inputsynthesizer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// The key symbol of a key name (already lower-cased): "return" and "enter" are the main Return
// key, "delete" is Backspace, "esc" and "escape" are Escape, and so on for tab, space, the four
// arrows, home, end, pageup, pagedown, the letters a to z and the digits 0 to 9 (51 names).
// None for any other name.
[[nodiscard]] std::optional<quint32> keySymbolForName(const QString &name);

// Every known key name, in a fixed order.
[[nodiscard]] const QStringList &keyNames();

// The modifiers named in the list, matched exactly in lower case: "cmd" and "control" hold Control
// (the shortcut key of Linux applications, where "cmd+s" saves), "shift" Shift and "option" Alt.
// Other names add nothing.
[[nodiscard]] InputSynthesizer::Modifiers modifiersFor(const QStringList &names);

// The number of characters as a reader counts them (grapheme clusters): an emoji with its
// modifiers or a letter with its accents is one.
[[nodiscard]] qsizetype characterCount(const QString &text);

// The text cut into consecutive pieces of at most `size` characters (as characterCount counts
// them, never splitting one); the last piece may be shorter; an empty text gives no piece.
[[nodiscard]] QStringList textChunks(qsizetype size, const QString &text);

} // namespace mivel
