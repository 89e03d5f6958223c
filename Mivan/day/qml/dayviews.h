#pragma once

class QQmlEngine;

namespace mivel::day {

// Makes the today page (Mivel.Day's TodayPage.qml) loadable in `engine`: the dashboard's page
// kit, the UI kit and the promise row it draws with.
void prepareTodayPage(QQmlEngine &engine);

} // namespace mivel::day
