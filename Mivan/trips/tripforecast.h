#pragma once

// The forecast service over the network: one GET with a 15-second deadline and a 256 KiB cap,
// https only (redirects only to https), no cookies and no cache.

#include "trips/tripautopilot.h"

class QNetworkAccessManager;

namespace mivel {

// Fetches through `network` (the main thread's; it outlives every fetch). A refused address,
// a transport failure or an answer other than 200 gives nothing.
[[nodiscard]] TripAutopilot::ForecastFetch networkForecastFetch(QNetworkAccessManager *network);

} // namespace mivel
