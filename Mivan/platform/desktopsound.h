#pragma once

// Short event sounds of the desktop's sound theme (the freedesktop sound naming: "trash-empty",
// "bell", "message", ...). A sound that can't be played (no such file, no audio server) is
// silent: these sounds only accompany what the screen already shows.

#include <QString>
#include <QStringList>

namespace mivel {

class DesktopSound
{
public:
    virtual ~DesktopSound() = default;
    // Starts playing the theme's sound `name` and returns at once.
    virtual void play(const QString &name) = 0;
};

// The sounds the app plays, by their freedesktop names.
namespace sounds {
inline const QString trash = QStringLiteral("trash-empty"); // files moved to the Trash
inline const QString cue = QStringLiteral("bell");          // a double snap was heard: listening
} // namespace sounds

// The file of sound `name` in the freedesktop theme under the data folders `dataDirs` (each
// "<dir>/sounds/freedesktop/stereo/<name>.oga", then ".ogg" and ".wav"); empty when there is none
// or the name is no plain file name.
[[nodiscard]] QString soundThemeFile(const QString &name, const QStringList &dataDirs);

} // namespace mivel
