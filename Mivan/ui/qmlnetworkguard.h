#pragma once

#include <memory>

class QQmlEngine;

namespace mivel {

// Every QML engine of the app is made here, guarded as below before it loads anything.
[[nodiscard]] std::unique_ptr<QQmlEngine> makeQmlEngine();

// Keeps a QML engine off the network. The app's views draw only what the C++ side hands them,
// so an engine has no reason to fetch anything: yet a rich text with an <img src="http://…">,
// an Image with a remote source or an XMLHttpRequest would make Qt Quick fetch that address
// unasked. After this call the engine's network manager answers file: and qrc: addresses as
// usual and refuses every other one with ContentAccessDenied, before any byte is sent. Call it
// right after making the engine, before loading any component.
void guardQmlNetwork(QQmlEngine &engine);

} // namespace mivel
