#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Health` work on an engine (the health page kit: HealthCard, HealthBackdrop,
// SectionTitle, Eyebrow, Notice, TintedIcon, Rise, Ring, SegmentRing), with the UI kit it draws on.
void prepareHealthKit(QQmlEngine &engine);

} // namespace mivel
