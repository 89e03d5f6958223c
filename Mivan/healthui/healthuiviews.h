#pragma once

class QQmlEngine;

namespace mivel::health {

// Makes the health area's views (Mivel.HealthArea) loadable in `engine`.
void prepareHealthAreaViews(QQmlEngine &engine);
// Also the dashboard's page kit, for the health page (HealthPage.qml) in the dashboard's engine.
void prepareHealthPage(QQmlEngine &engine);

} // namespace mivel::health
