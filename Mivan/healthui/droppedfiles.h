#pragma once

// The files of a drop on the health page as the page hands them in (the drop's local paths),
// before any is looked at: each absolute path once, cleaned ("." and ".." parts and doubled
// slashes removed), in the drop's order; empty and relative paths, and paths holding a NUL, are
// left out. And which of them is the phone's health export: a ".zip" in any case, or a file named
// exactly "export.xml". Pure functions of their arguments (tests/fuzz/fuzz_droppedfiles.cpp).

#include <QList>
#include <QString>
#include <QStringList>

namespace mivel::health {

[[nodiscard]] QStringList droppedFiles(const QStringList &paths);
[[nodiscard]] bool isHealthExport(const QString &path);

} // namespace mivel::health
