#pragma once

class QQmlEngine;

namespace mivel::food {

// Readies an engine for the meal card (Mivel.Food and the UI kit).
void prepareFoodViews(QQmlEngine &engine);

} // namespace mivel::food
