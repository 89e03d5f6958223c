#pragma once

class QQmlEngine;

namespace mivel {

// Makes the side chat's views importable in an engine ("import Mivel.SideChat", with the UI kit
// and the answer views they use). Call once per engine before loading a component that embeds
// the side chat (link mivel_sidechatkit).
//
//     QQmlApplicationEngine engine;
//     mivel::prepareSideChat(engine);
//     // in the dashboard's QML: SideChatScrim, SideChatLayer and SideChatKeys with
//     // `side: sideChat` (see SideChatLayer.qml)
void prepareSideChat(QQmlEngine &engine);

} // namespace mivel
