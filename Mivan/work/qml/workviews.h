#pragma once

class QQmlEngine;

namespace mivel::work {

// Makes the work page's views (QML module Mivel.Work) and the kits they use importable.
void prepareWorkPage(QQmlEngine &engine);

} // namespace mivel::work
