#include "voice/voicelog.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/privatelog.h"

#include <QDateTime>
#include <QDir>
#include <QThreadPool>

#include <atomic>

namespace mivel {

namespace {

std::atomic_bool g_failing{false};

} // namespace

QString voiceLogFile()
{
    return QDir(dataFolder()).filePath(QStringLiteral("voice.log"));
}

void voiceLog(const QString &text)
{
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text
        + u'\n';
    const QString file = voiceLogFile();
    privateLogQueue().start([line, file] {
        const auto written = appendPrivateLogLine(line, file);
        if (!written) {
            if (!g_failing.exchange(true))
                logLine(QStringLiteral("The voice log ") + file + QStringLiteral(" can't be written: ")
                        + written.error());
        } else {
            g_failing = false;
        }
    });
}

void flushVoiceLog()
{
    privateLogQueue().waitForDone();
}

} // namespace mivel
