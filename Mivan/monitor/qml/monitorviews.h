#pragma once

class QQmlEngine;

namespace mivel {

// Makes the computer page's views (QML module Mivel.Monitor) and the kits they use importable.
void prepareMonitorPage(QQmlEngine &engine);

} // namespace mivel
