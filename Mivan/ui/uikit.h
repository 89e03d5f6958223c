#pragma once

class QQmlEngine;

namespace mivel {

// Makes the UI kit importable in an engine: "import Mivel.Ui" then finds the kit's views and
// types, and every area's static QML module under "qrc:/qt/qml" is found too, so an area's own
// prepare function calls this and only adds what its module needs besides. Call once per
// engine before loading any component (link mivel_uikit).
//
//     QQmlApplicationEngine engine;
//     mivel::prepareUiKit(engine);
//     engine.load(QUrl(QStringLiteral("qrc:/mivel/panel/PanelWindow.qml")));
//
// The desktop services the views follow (appearance, links) are set beforehand through
// UiServices::instance().
void prepareUiKit(QQmlEngine &engine);

// Views made by `engine` take the dark look whatever the desktop's appearance (Theme and
// Appearance.dark): for windows drawn on a dark ground of their own, such as the dashboard, so
// that text the panel's views draw in it (the side chat's answers) is light on that ground.
// Call before anything is loaded.
void useDarkLook(QQmlEngine &engine);
[[nodiscard]] bool usesDarkLook(const QQmlEngine *engine);

} // namespace mivel
