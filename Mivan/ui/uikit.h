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

} // namespace mivel
