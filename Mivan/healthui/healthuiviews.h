#pragma once

class QQmlEngine;

namespace mivel::health {

// Makes the health area's views (Mivel.HealthArea) loadable in `engine`.
void prepareHealthAreaViews(QQmlEngine &engine);

} // namespace mivel::health
