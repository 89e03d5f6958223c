#pragma once

// "voice.log" in the data folder (the test-run folder in a test run): what the voice features
// did, one line per event ("<local time HH:mm:ss>  <text>"). What the user said is in it, so
// the file is private (0600, made so from its first byte, links not followed) and kept short:
// past 1,000,000 bytes it becomes "voice.old.log" (one generation, an older one replaced).
// Lines are written in call order on one background thread, so no caller waits for the disk
// and lines never interleave. A line that can't be written is told once to the system log
// (and again after a write has worked in between).

#include <QString>

#include <expected>

namespace mivel {

// Queues one line; returns at once and never fails towards the caller.
void voiceLog(const QString &text);

// "voice.log" in the data folder.
[[nodiscard]] QString voiceLogFile();

// Waits until every queued line is written (tests, shutdown).
void flushVoiceLog();

} // namespace mivel
