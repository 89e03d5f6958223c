#pragma once

// Plays the freedesktop sound theme's files through QtMultimedia on the default output. The
// theme is looked up in $XDG_DATA_DIRS (default /usr/local/share:/usr/share) on every play, so a
// theme installed later is heard; a missing file or a failing player logs one line and is silent.

#include "platform/desktopsound.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;

namespace mivel {

class FreedesktopSound final : public QObject, public DesktopSound
{
    Q_OBJECT
public:
    explicit FreedesktopSound(QObject *parent = nullptr);
    ~FreedesktopSound() override;

    void play(const QString &name) override;

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};

} // namespace mivel
