#include "brief/anticipations.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "routines/routines.h"

#include <QDir>

namespace mivel {

QString Anticipations::name(Kind kind)
{
    switch (kind) {
    case Kind::Meetings:
        return QStringLiteral("meetings");
    case Kind::Downloads:
        return QStringLiteral("downloads");
    case Kind::DiskSpace:
        return QStringLiteral("diskSpace");
    }
    return {};
}

QString Anticipations::key(Kind kind)
{
    return QStringLiteral("pro.ant.") + name(kind);
}

bool Anticipations::isOn(const SettingsStore &settings, Kind kind)
{
    if (settings.stringValue(QLatin1String(kAutonomyKey)) == QLatin1String("off"))
        return false;
    return settings.storedBool(key(kind), kind != Kind::Downloads);
}

QUuid Anticipations::routineID(Kind kind)
{
    switch (kind) {
    case Kind::Meetings:
        return QUuid(QStringLiteral("0B000000-0000-0000-0000-000000000001"));
    case Kind::Downloads:
        return QUuid(QStringLiteral("0B000000-0000-0000-0000-000000000002"));
    case Kind::DiskSpace:
        return QUuid(QStringLiteral("0B000000-0000-0000-0000-000000000003"));
    }
    return {};
}

QString Anticipations::downloadsFolder()
{
    return QDir::cleanPath(homeFolder() + QStringLiteral("/Downloads"));
}

std::optional<Routine> Anticipations::builtRoutine(Kind kind, bool automatic, const Values &values, const QDateTime &now)
{
    Routine routine;
    routine.id = routineID(kind);
    routine.approval = automatic ? Approval::Auto : Approval::Ask;
    routine.enabled = true;
    routine.created = now;
    routine.builtIn = name(kind);
    switch (kind) {
    case Kind::Meetings:
        routine.name = QStringLiteral("Get me ready before meetings");
        routine.trigger = Trigger::beforeMeeting(values.meetingLeadMinutes);
        routine.instruction = QStringLiteral(
            "Brief me for my meeting that starts next: find it in my calendar, then gather what my memory, mail "
            "and notes say about it and about the people in it. Keep it short: who, what it is about, what I "
            "promised or was asked, and anything to bring. Don't change or send anything.");
        return routine;
    case Kind::DiskSpace:
        routine.name = QStringLiteral("Make room when the disk is low");
        routine.trigger = Trigger::diskBelow(values.diskBelowGB);
        routine.instruction = QStringLiteral(
            "My disk is almost full. Find old installers in my Downloads folder (disk images, packages and "
            "installer archives I downloaded long ago) and move them to the Trash; delete nothing for good and "
            "leave every other file where it is. Then tell me how much room that made.");
        return routine;
    case Kind::Downloads:
        routine.name = QStringLiteral("File new downloads where they belong");
        routine.trigger = Trigger::fileAdded(downloadsFolder(), {});
        routine.instruction = QStringLiteral(
            "New files arrived in my Downloads folder (named below). For each one, look at what it is and at the "
            "folders where I already keep files like it: an invoice goes next to my other invoices, a contract in "
            "its client's folder. Move it there only when where it belongs is clear; otherwise leave it where it "
            "is. Move files, never delete or overwrite anything, and make no new folders. Then tell me where each "
            "file went, or that it stayed.");
        return routine;
    }
    return std::nullopt;
}

void Anticipations::sync(const SettingsStore &settings, Routines &routines, bool resetApproval, const Values &values,
                         const QDateTime &now)
{
    const bool automatic = settings.stringValue(QLatin1String(kAutonomyKey)) == QLatin1String("act");
    for (const Kind kind : {Kind::Meetings, Kind::Downloads, Kind::DiskSpace}) {
        std::optional<Routine> built = builtRoutine(kind, automatic, values, now);
        if (!built)
            continue;
        std::optional<Routine> stored;
        for (const Routine &routine : routines.routines())
            if (routine.id == built->id) {
                stored = routine;
                break;
            }
        std::expected<void, QString> saved;
        if (isOn(settings, kind)) {
            if (stored) {
                built->created = stored->created;
                built->lastRun = stored->lastRun;
                built->enabled = stored->enabled;
                if (!resetApproval)
                    built->approval = stored->approval;
                if (*built == *stored)
                    continue;
            }
            saved = routines.upsert(*built);
        } else if (stored) {
            saved = routines.remove(built->id);
        }
        if (!saved)
            logLine(QStringLiteral("Couldn't keep the routine \"%1\": %2").arg(built->name, saved.error()));
    }
}

bool Anticipations::concerns(const QString &key, bool *resetApproval)
{
    const bool autonomy = key == QLatin1String(kAutonomyKey);
    if (resetApproval)
        *resetApproval = autonomy;
    return autonomy || key.startsWith(QLatin1String("pro.ant.")) || key == QLatin1String("pro.prepMinutes")
        || key == QLatin1String("pro.diskAlertGB");
}

void Anticipations::setOn(SettingsStore &settings, Kind kind, bool on)
{
    settings.setValue(key(kind), on);
}

} // namespace mivel
