#pragma once

// music: the user's media player through MPRIS (org.mpris.MediaPlayer2 on the session bus):
// play, pause, next, previous, what is playing, or play the first track or playlist of the
// music folder whose path (artist and album folders, file name) holds a text. Every call goes
// through the script runner, one at a time. The player asked is the one playing, else the
// first by bus name.

#include "agent/tools/mivantool.h"

#include <QDBusConnection>

namespace mivel {

class ScriptRunner;

class MusicControl final : public MivanTool
{
public:
    MusicControl(ScriptRunner &runner, QDBusConnection bus, QString musicFolder);
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The first track of `folder` (then the first playlist) whose path below it contains
    // `query`, ignoring case; file paths in name order. None when nothing matches.
    [[nodiscard]] static std::optional<QString> findInFolder(const QString &folder, const QString &query);

    static const QString &noPlayerMessage();

private:
    ScriptRunner &m_runner;
    QDBusConnection m_bus;
    QString m_folder;
};

} // namespace mivel
