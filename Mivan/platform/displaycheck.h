#pragma once

#include <QString>

namespace mivel {

// Whether Qt can open a display for this process: a platform that needs none (offscreen,
// minimal, vnc), a Wayland session, or an X display that accepts a connection. Qt aborts with its
// own text when it can't open the display it was given; this is asked first, so that the app can
// say it plainly.
[[nodiscard]] bool displayAvailable();

// What the app says when there is no display, one line with its line feed.
[[nodiscard]] QString noDisplayMessage();

} // namespace mivel
