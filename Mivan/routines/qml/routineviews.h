#pragma once

// The automations page for a program's engines: linking this library registers Mivel.Routines
// with every engine; the panel loads the page from `kAutomationsPage`.

class QQmlEngine;

namespace mivel {

inline constexpr auto kAutomationsPage = "qrc:/qt/qml/Mivel/Routines/AutomationsPage.qml";

// Readies an engine for the page (Mivel.Routines and the UI kit).
void prepareRoutineViews(QQmlEngine &engine);

} // namespace mivel
