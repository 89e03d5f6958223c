#pragma once

class QQmlEngine;

namespace mivel::overview {

// Makes the overview's views (Mivel.Overview's OverviewCards.qml) loadable in `engine`: the
// dashboard's page kit and the UI kit they draw with.
void prepareOverviewViews(QQmlEngine &engine);

} // namespace mivel::overview
