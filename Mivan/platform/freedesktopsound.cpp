#include "platform/freedesktopsound.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>

namespace mivel {

Q_LOGGING_CATEGORY(lcDesktopSound, "mivel.sound")

QString soundThemeFile(const QString &name, const QStringList &dataDirs)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    for (const QString &dir : dataDirs) {
        if (dir.isEmpty())
            continue;
        for (const char *suffix : {".oga", ".ogg", ".wav"}) {
            const QString path = dir + QStringLiteral("/sounds/freedesktop/stereo/") + name + QLatin1String(suffix);
            const QFileInfo info(path);
            if (info.isFile() && info.isReadable())
                return path;
        }
    }
    return {};
}

namespace {
QStringList dataDirs()
{
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        return {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}
} // namespace

FreedesktopSound::FreedesktopSound(QObject *parent)
    : QObject(parent)
{
}

FreedesktopSound::~FreedesktopSound()
{
    if (m_player)
        m_player->stop();
}

void FreedesktopSound::play(const QString &name)
{
    const QString file = soundThemeFile(name, dataDirs());
    if (file.isEmpty()) {
        qCInfo(lcDesktopSound) << "no sound" << name << "in the freedesktop sound theme";
        return;
    }
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString &text) {
            qCInfo(lcDesktopSound) << "sound not played:" << text;
        });
    }
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
}

} // namespace mivel
