#pragma once

class QQmlEngine;

namespace mivel {

// Makes the home views (QML module Mivel.Home) and the dashboard kit they use importable.
void prepareHomeViews(QQmlEngine &engine);

} // namespace mivel
