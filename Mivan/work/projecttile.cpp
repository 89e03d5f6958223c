#include "work/projecttile.h"

#include "monitor/devserverrows.h"
#include "monitor/monitortexts.h"

#include <QStringList>

namespace mivel::work {

ProjectTileTexts projectTileTexts(const Project &project, const QDateTime &now)
{
    ProjectTileTexts texts;
    const Project::Pulse pulse = project.pulse(now);
    if (pulse.flag && pulse.count == 0) {
        texts.status = project.waiting > 0 ? QStringLiteral("an agent is waiting for you") : QStringLiteral("an agent is working on it");
        texts.tone = QStringLiteral("agent");
    } else if (pulse.flag) {
        if (project.changed && *project.changed > 0)
            texts.status = QString::number(*project.changed) +
                           (*project.changed == 1 ? QStringLiteral(" file changed, not committed") : QStringLiteral(" files changed, not committed"));
        else
            texts.status = QStringLiteral("moving this week");
        texts.tone = QStringLiteral("moving");
    } else {
        texts.status = pulse.count > 0 ? QStringLiteral("quiet for %1 days").arg(pulse.count) : QStringLiteral("no activity seen yet");
        texts.tone = QStringLiteral("quiet");
    }

    if (project.lastCommit) {
        texts.commit = QStringLiteral("\u201C") + plainName(*project.lastCommit) + QStringLiteral("\u201D");
        texts.hasCommit = true;
    } else {
        texts.commit = project.agents < 1 ? QStringLiteral("No commits seen") : QStringLiteral("An agent is on it now");
    }

    QStringList git;
    if (project.branch)
        git << plainName(*project.branch);
    if (project.committed)
        git << durationText(double(project.committed->msecsTo(now)) / 1000.0) + QStringLiteral(" ago");
    if (project.changed && *project.changed >= 1)
        git << QString::number(*project.changed) + QStringLiteral(" changed");
    if (project.tokens >= 1)
        git << compactCount(project.tokens) + QStringLiteral(" tokens");
    texts.git = git.isEmpty() ? QStringLiteral(" ") : git.join(QStringLiteral(" \u00B7 "));
    return texts;
}

} // namespace mivel::work
