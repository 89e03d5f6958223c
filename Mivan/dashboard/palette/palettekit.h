#pragma once

class QQmlEngine;

namespace mivel {

// Makes the jump palette's view importable in an engine ("import Mivel.Dashboard.Palette",
// with the UI kit it uses). Call once per engine before loading a view that holds it (link
// mivel_dashboardpalettekit).
//
//     mivel::preparePaletteKit(engine);
//     // in the window's QML: JumpPalette { palette: jumpPalette; anchors.fill: parent }
void preparePaletteKit(QQmlEngine &engine);

} // namespace mivel
