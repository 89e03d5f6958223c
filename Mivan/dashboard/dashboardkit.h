#pragma once

class QQmlEngine;

namespace mivel {

// Makes the dashboard's page kit importable in an engine ("import Mivel.Dashboard": the page
// scrollers, the file drop, the header, tabs and cards, PageKit's colours), with the UI kit it
// builds on. Call once per engine before loading a page (link mivel_dashboardkit).
void prepareDashboardKit(QQmlEngine &engine);

} // namespace mivel
