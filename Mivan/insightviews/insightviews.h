#pragma once

class QQmlEngine;

namespace mivel::insights {

// Makes `import Mivel.Insights` work on an engine (the insights section and its cards), with the
// health page kit, the signal views and the dashboard kit they draw on.
void prepareInsightViews(QQmlEngine &engine);

} // namespace mivel::insights
