#pragma once

class QQmlEngine;

namespace mivel {

// Readies an engine for the promise card (Mivel.Promises and the UI kit).
void preparePromiseViews(QQmlEngine &engine);

} // namespace mivel
