#pragma once

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <expected>

namespace mivel {

// What the launch report says: how the status icon, the hot key and the desktop permissions
// stood 1.5 s after launch.
struct LaunchFacts {
    QDateTime launched;
    QStringList shortcut;        // the main hot key's symbols
    bool hotKeyRegistered = false;
    bool statusIconVisible = false;
    QRectF statusIconFrame;      // zero when unknown
    bool accessibility = false;  // the desktop's accessibility layer is on
    bool screenRecording = false;
    int microphone = 0;          // 0 not determined, 1 restricted, 2 denied, 3 authorized
    int speech = 0;              // 0 not determined, 1 denied, 2 restricted, 3 authorized
    QString mailAutomation;
    bool calendarAllowed = false;
};

// The six lines of "diagnostics.txt", without a trailing newline.
[[nodiscard]] QString launchReportText(const LaunchFacts &facts);

// Writes "diagnostics.txt" into `folder` atomically, replacing the one before.
std::expected<void, QString> writeLaunchReport(const QString &folder, const QString &text);

} // namespace mivel
