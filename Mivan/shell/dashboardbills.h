#pragma once

// The root's hand-over of the money area's bills to the dashboard's jump palette: the bills due
// soon while the life switch "life.bills" is on, each with its amount written as the money
// views write it, and marking one paid by its id with the way back. The dashboard's plug-in
// includes no money header; this is where the two meet.

#include "dashboard/palette/palettebills.h"

#include <QDateTime>

#include <functional>

namespace mivel {

class Bills;
class SettingsStore;

// Both must outlive what is returned. `clock`: now (the system's clock when none).
[[nodiscard]] PaletteBills paletteBillsOf(Bills &bills, SettingsStore &settings,
                                          std::function<QDateTime()> clock = {});

} // namespace mivel
