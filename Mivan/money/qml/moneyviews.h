#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Money` work on an engine (the brand tile, BrandMark).
void prepareMoneyViews(QQmlEngine &engine);

} // namespace mivel
