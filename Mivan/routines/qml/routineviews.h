#pragma once

// The automations page for a program's engines: linking this library registers Mivel.Routines
// with every engine once `automationsPage` is called; the panel loads the page from it.

#include <QUrl>

class QQmlEngine;

namespace mivel {

// "qrc:/qt/qml/Mivel/Routines/AutomationsPage.qml".
[[nodiscard]] QUrl automationsPage();

// Readies an engine for the page (Mivel.Routines and the UI kit).
void prepareRoutineViews(QQmlEngine &engine);

} // namespace mivel
