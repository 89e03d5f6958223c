#include "routines/automationtools.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolcontext.h"
#include "routines/modestore.h"
#include "routines/routines.h"

#include <QJsonArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

constexpr qsizetype kNameLimit = 80;
constexpr qsizetype kInstructionLimit = 2000;
constexpr qsizetype kHistoryShown = 20;
constexpr qsizetype kStepsLimit = 20;

QString quoted(const QString &name)
{
    return QChar(0x201C) + name + QChar(0x201D);
}

ToolTraits traitsOf(const char *name, const char *description)
{
    const auto entry = ToolCatalogue::entry(QString::fromLatin1(name));
    return ToolTraits{QString::fromLatin1(name), QString::fromUtf8(description), entry ? entry->risk : Risk::Change,
                      entry ? entry->readOnly : false};
}

QJsonObject typed(const char *type, const char *description = nullptr)
{
    QJsonObject o{{QStringLiteral("type"), QLatin1String(type)}};
    if (description)
        o.insert(QStringLiteral("description"), QString::fromUtf8(description));
    return o;
}

// The schema of a tool that takes one thing's name.
QJsonObject nameSchema()
{
    return MivanTool::objectSchema(QJsonObject{{QStringLiteral("name"), typed("string")}}, {QStringLiteral("name")});
}

QJsonObject triggerSchema()
{
    QJsonObject o = typed("object",
                          "When it runs. {\"kind\": K, ...}: \"daily\" with \"time\" (\"07:05\") and optional \"days\" "
                          "(\"monday\"…\"sunday\", \"weekdays\", \"weekends\"); \"every\" with \"minutes\"; \"once\" "
                          "with \"at\" (local ISO time, \"2027-01-05T09:00\"); \"beforeMeeting\" with \"minutes\"; "
                          "\"diskBelow\" with \"gb\"; \"fileAdded\" with \"folder\" (default ~/Downloads) and optional "
                          "\"extensions\" ([\"pdf\"]); \"appOpened\" with \"app\" (the app's name); \"wifiJoined\"/\"wifiLeft\" with optional \"network\"; or one of "
                          "\"atLaunch\", \"screenUnlocked\", \"screenLocked\", \"wake\", \"displayConnected\", "
                          "\"displayDisconnected\", \"headphonesConnected\", \"powerConnected\", \"onBattery\".");
    o.insert(QStringLiteral("properties"), QJsonObject{{QStringLiteral("kind"), typed("string")}});
    o.insert(QStringLiteral("required"), QJsonArray{QStringLiteral("kind")});
    return o;
}

std::optional<QString> trimmedArg(const char *key, const ToolArguments &arguments)
{
    const std::optional<QString> text = stringArg(QString::fromLatin1(key), arguments);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::expected<QString, ToolError> nameArg(const ToolArguments &arguments, const char *what)
{
    const std::optional<QString> name = trimmedArg("name", arguments);
    if (!name)
        return std::unexpected(ToolError{QStringLiteral("Say which %1: give its name.").arg(QLatin1String(what))});
    if (name->size() > kNameLimit)
        return std::unexpected(
            ToolError{QStringLiteral("That name is too long: at most %1 characters.").arg(kNameLimit)});
    return *name;
}

std::optional<Approval> approvalArg(const ToolArguments &arguments)
{
    const std::optional<QString> text = trimmedArg("approval", arguments);
    if (!text)
        return std::nullopt;
    if (text->compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return Approval::Auto;
    if (text->compare(QLatin1String("ask"), Qt::CaseInsensitive) == 0)
        return Approval::Ask;
    return std::nullopt;
}

QString approvalText(Approval approval)
{
    return approval == Approval::Auto ? QStringLiteral("acts on its own; what could run code or send data out still asks")
                                      : QStringLiteral("asks before each change");
}

// The routine named exactly (any letter case), else the only one containing the text.
std::optional<Routine> namedRoutine(const Routines &routines, const QString &text)
{
    const QList<Routine> all = routines.routines();
    for (const Routine &r : all)
        if (r.name.compare(text, Qt::CaseInsensitive) == 0)
            return r;
    std::optional<Routine> only;
    for (const Routine &r : all)
        if (r.name.contains(text, Qt::CaseInsensitive)) {
            if (only)
                return std::nullopt; // two could be meant: none is guessed
            only = r;
        }
    return only;
}

std::optional<Mode> namedModeIn(const ModeStore &modes, const QString &text)
{
    const QList<Mode> all = modes.list();
    for (const Mode &m : all)
        if (m.name.compare(text, Qt::CaseInsensitive) == 0)
            return m;
    return namedMode(all, text);
}

QString isoText(const QDateTime &when, const QTimeZone &zone)
{
    return when.toTimeZone(zone).toString(Qt::ISODate);
}

QJsonObject routineObject(const Routine &r, const AutomationToolServices &s)
{
    const QDateTime now = s.clock();
    QJsonObject o{{QStringLiteral("name"), r.name},
                  {QStringLiteral("when"), whenText(r.trigger, now, Calendar{s.zone, s.locale})},
                  {QStringLiteral("instruction"), r.instruction},
                  {QStringLiteral("enabled"), r.enabled},
                  {QStringLiteral("approval"), r.approval == Approval::Auto ? QStringLiteral("auto") : QStringLiteral("ask")}};
    if (r.lastRun)
        o.insert(QStringLiteral("last_run"), isoText(*r.lastRun, s.zone));
    if (r.enabled)
        if (const auto next = nextRun(r.trigger, now, s.zone))
            o.insert(QStringLiteral("next_run"), isoText(*next, s.zone));
    if (r.builtIn)
        o.insert(QStringLiteral("built_in"), true);
    if (r.modeID && s.modes)
        if (const auto mode = s.modes->find(*r.modeID))
            o.insert(QStringLiteral("mode"), mode->name);
    return o;
}

UndoJournal::Record recordOf(const char *store, const QUuid &id, const std::optional<QByteArray> &before)
{
    UndoJournal::Record record{QString::fromLatin1(store), id.toString(QUuid::WithoutBraces), std::nullopt};
    if (before)
        record.before = QString::fromUtf8(*before);
    return record;
}

std::optional<QByteArray> encoded(const Routine &r)
{
    auto bytes = json::encode(r);
    return bytes ? std::optional<QByteArray>(*bytes) : std::nullopt;
}

std::optional<QByteArray> encoded(const Mode &m)
{
    auto bytes = json::encode(m);
    return bytes ? std::optional<QByteArray>(*bytes) : std::nullopt;
}

QCoro::Task<void> showDone(ToolContext &context, QString title, QString detail, std::optional<QUuid> undo)
{
    if (!context.showsCards())
        co_return;
    Card card{Card::Done{std::move(title), std::move(detail), undo, {}}};
    QCoro::Task<void> showing = context.show(std::move(card));
    co_await std::move(showing);
}

// ---- the trigger's model form ----

std::optional<qint64> weekdayNumber(const QString &word)
{
    static const char *const names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    const QString w = word.trimmed().toLower();
    if (w.size() < 3)
        return std::nullopt;
    for (qint64 i = 0; i < 7; ++i)
        if (QString::fromLatin1(names[i]).startsWith(w))
            return i + 1;
    return std::nullopt;
}

std::expected<QList<qint64>, QString> readDays(const QJsonValue &value)
{
    QStringList words;
    if (value.isUndefined() || value.isNull())
        return QList<qint64>{};
    if (value.isString())
        words = value.toString().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    else if (value.isArray())
        for (const QJsonValue &v : value.toArray()) {
            if (!v.isString())
                return std::unexpected(QStringLiteral("\"days\" lists day names, such as \"monday\"."));
            words << v.toString();
        }
    else
        return std::unexpected(QStringLiteral("\"days\" lists day names, such as \"monday\"."));
    QList<qint64> days;
    auto add = [&](qint64 d) {
        if (!days.contains(d))
            days << d;
    };
    for (const QString &word : words) {
        const QString w = word.trimmed().toLower();
        if (w == QLatin1String("weekdays")) {
            for (qint64 d = 2; d <= 6; ++d)
                add(d);
        } else if (w == QLatin1String("weekends")) {
            add(1);
            add(7);
        } else if (w == QLatin1String("daily") || w == QLatin1String("everyday") || w == QLatin1String("every")
                   || w == QLatin1String("day")) {
            return QList<qint64>{};
        } else if (const auto d = weekdayNumber(w)) {
            add(*d);
        } else {
            return std::unexpected(QStringLiteral("\"%1\" isn't a day of the week.").arg(word));
        }
    }
    std::sort(days.begin(), days.end());
    if (days.size() == 7)
        days.clear();
    return days;
}

std::optional<QTime> readTime(const QString &text)
{
    const QString t = text.trimmed().toUpper().replace(QStringLiteral("."), QString());
    for (const char *format : {"H:mm", "HH:mm", "h:mm AP", "h:mmAP", "h AP", "hAP"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

std::optional<qint64> positiveWhole(const QJsonValue &value, qint64 most)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d != std::floor(d) || d < 1 || d > double(most))
        return std::nullopt;
    return qint64(d);
}

} // namespace

std::expected<DesktopEntry, QString> namedApp(const QList<DesktopEntry> &apps, const QString &text)
{
    QString wanted = text.trimmed();
    if (wanted.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        wanted.chop(8);
    if (wanted.isEmpty())
        return std::unexpected(QStringLiteral("\"appOpened\" needs \"app\": the app's name, such as \"Firefox\"."));
    QList<DesktopEntry> shown;
    for (const DesktopEntry &app : apps)
        if (!app.noDisplay && !app.name.trimmed().isEmpty())
            shown << app;
    for (const DesktopEntry &app : shown)
        if (app.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return app;
    for (const DesktopEntry &app : shown)
        if (app.id.compare(wanted, Qt::CaseInsensitive) == 0)
            return app;
    QStringList names;
    std::optional<DesktopEntry> only;
    for (const DesktopEntry &app : shown)
        if (app.name.contains(wanted, Qt::CaseInsensitive)) {
            only = app;
            names << app.name.trimmed();
        }
    if (names.size() == 1)
        return *only;
    if (names.isEmpty())
        return std::unexpected(QStringLiteral("No installed app is called %1.").arg(quoted(wanted)));
    names.sort(Qt::CaseInsensitive);
    return std::unexpected(QStringLiteral("Several apps match %1: %2. Say which.")
                               .arg(quoted(wanted), names.mid(0, 5).join(QStringLiteral(", "))));
}

std::expected<Trigger, QString> readTrigger(const QJsonObject &form, const QDateTime &now, const QTimeZone &zone,
                                            const InstalledApps &apps)
{
    const QString kind = form.value(QStringLiteral("kind")).toString().trimmed();
    using K = Trigger::Kind;
    if (kind == QLatin1String("daily")) {
        const auto time = readTime(form.value(QStringLiteral("time")).toString());
        if (!time)
            return std::unexpected(QStringLiteral("A daily automation needs a \"time\" such as \"07:05\"."));
        auto days = readDays(form.value(QStringLiteral("days")));
        if (!days)
            return std::unexpected(days.error());
        return Trigger::daily(time->hour(), time->minute(), *days);
    }
    if (kind == QLatin1String("every")) {
        const auto minutes = positiveWhole(form.value(QStringLiteral("minutes")), 7 * 24 * 60);
        if (!minutes || *minutes < 5)
            return std::unexpected(QStringLiteral("\"every\" needs \"minutes\": a whole number from 5 to 10080."));
        return Trigger::every(*minutes);
    }
    if (kind == QLatin1String("once")) {
        const QString text = form.value(QStringLiteral("at")).toString().trimmed();
        QDateTime at = QDateTime::fromString(text, Qt::ISODate);
        if (!at.isValid())
            return std::unexpected(QStringLiteral("\"once\" needs \"at\": a date and time such as \"2027-01-05T09:00\"."));
        // A time without an offset is the user's own clock.
        if (at.timeSpec() == Qt::LocalTime)
            at = QDateTime(at.date(), at.time(), zone);
        if (at <= now)
            return std::unexpected(QStringLiteral("That time has passed."));
        return Trigger::once(at);
    }
    if (kind == QLatin1String("beforeMeeting")) {
        const auto minutes = positiveWhole(form.value(QStringLiteral("minutes")), 24 * 60);
        if (!minutes)
            return std::unexpected(QStringLiteral("\"beforeMeeting\" needs \"minutes\": how long before, 1 to 1440."));
        return Trigger::beforeMeeting(*minutes);
    }
    if (kind == QLatin1String("diskBelow")) {
        const QJsonValue gb = form.value(QStringLiteral("gb"));
        if (!gb.isDouble() || !std::isfinite(gb.toDouble()) || gb.toDouble() <= 0 || gb.toDouble() > 100000)
            return std::unexpected(QStringLiteral("\"diskBelow\" needs \"gb\": the free space in GB."));
        return Trigger::diskBelow(gb.toDouble());
    }
    if (kind == QLatin1String("wifiJoined") || kind == QLatin1String("wifiLeft")) {
        const QString network = form.value(QStringLiteral("network")).toString().trimmed();
        if (network.size() > 32)
            return std::unexpected(QStringLiteral("A Wi-Fi network's name has at most 32 characters."));
        return kind == QLatin1String("wifiJoined") ? Trigger::wifiJoined(network) : Trigger::wifiLeft(network);
    }
    if (kind == QLatin1String("fileAdded")) {
        QString folder = form.value(QStringLiteral("folder")).toString().trimmed();
        if (folder.isEmpty())
            folder = QStringLiteral("~/Downloads");
        if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/")))
            folder = homeFolder() + folder.mid(1);
        const QFileInfo place(folder);
        if (!place.isAbsolute() || !place.isDir())
            return std::unexpected(QStringLiteral("There's no folder %1.").arg(folder));
        QStringList extensions;
        const QJsonValue given = form.value(QStringLiteral("extensions"));
        const QJsonArray list = given.isString() ? QJsonArray{given} : given.toArray();
        for (const QJsonValue &value : list) {
            QString extension = value.toString().trimmed().toLower();
            if (extension.startsWith(QLatin1Char('.')))
                extension.remove(0, 1);
            if (extension.isEmpty() || extension.size() > 16 || extension.contains(QLatin1Char('/')))
                return std::unexpected(QStringLiteral("\"extensions\" lists file kinds such as \"pdf\"."));
            if (!extensions.contains(extension))
                extensions << extension;
        }
        return Trigger::fileAdded(QDir::cleanPath(place.absoluteFilePath()), extensions);
    }
    if (kind == QLatin1String("appOpened")) {
        if (!apps)
            return std::unexpected(QStringLiteral(
                "This desktop doesn't say which app is in front, so an automation can't start when an app opens."));
        const QJsonValue given = form.value(QStringLiteral("app"));
        auto app = namedApp(apps(), given.isString() ? given.toString() : QString());
        if (!app)
            return std::unexpected(app.error());
        return Trigger::appOpened(app->id, app->name.trimmed());
    }
    for (K plain : {K::AtLaunch, K::ScreenUnlocked, K::ScreenLocked, K::Wake, K::DisplayConnected,
                    K::DisplayDisconnected, K::HeadphonesConnected, K::PowerConnected, K::OnBattery})
        if (kind == triggerKey(plain))
            return Trigger::plain(plain);
    return std::unexpected(kind.isEmpty() ? QStringLiteral("Say when it runs: the trigger needs a \"kind\".")
                                          : QStringLiteral("\"%1\" isn't a kind of trigger.").arg(kind));
}

std::expected<void, QString> restoreAutomation(Routines &routines, const UndoJournal::Record &record)
{
    const QUuid id = QUuid::fromString(record.id);
    if (id.isNull())
        return std::unexpected(QStringLiteral("That automation can't be put back."));
    if (!record.before)
        return routines.remove(id);
    auto routine = json::decode<Routine>(record.before->toUtf8());
    if (!routine)
        return std::unexpected(QStringLiteral("That automation can't be put back."));
    return routines.upsert(*routine);
}

std::expected<void, QString> restoreMode(ModeStore &modes, const UndoJournal::Record &record)
{
    const QUuid id = QUuid::fromString(record.id);
    if (id.isNull())
        return std::unexpected(QStringLiteral("That mode can't be put back."));
    if (!record.before)
        return modes.remove(id);
    auto mode = json::decode<Mode>(record.before->toUtf8());
    if (!mode)
        return std::unexpected(QStringLiteral("That mode can't be put back."));
    return modes.upsert(*mode);
}

namespace {

// ---- automations ----

class AutomationTool : public MivanTool
{
public:
    AutomationTool(ToolTraits traits, AutomationToolServices services)
        : MivanTool(std::move(traits))
        , m_s(std::move(services))
    {
    }

protected:
    std::expected<Routine, ToolError> existing(const ToolArguments &arguments, bool toChange) const
    {
        auto name = nameArg(arguments, "automation");
        if (!name)
            return std::unexpected(name.error());
        const std::optional<Routine> routine = namedRoutine(*m_s.routines, *name);
        if (!routine)
            return std::unexpected(ToolError{
                QStringLiteral("There's no automation called %1. list_automations shows them.").arg(quoted(*name))});
        if (toChange && routine->builtIn)
            return std::unexpected(ToolError{QStringLiteral("%1 is one of Mivel's own automations: it's switched in "
                                                            "Settings › Suggestions.")
                                                 .arg(quoted(routine->name))});
        return *routine;
    }

    AutomationToolServices m_s;
};

class CreateAutomation final : public AutomationTool
{
public:
    explicit CreateAutomation(AutomationToolServices s)
        : AutomationTool(traitsOf("create_automation",
                                  "Create an automation: something Mivel does on its own at a time or on an event "
                                  "(unlocking the computer, joining a Wi-Fi network, plugging in, before meetings…). "
                                  "Give a name, the trigger, and the instruction Mivel follows then, or a saved mode to "
                                  "switch on. approval \"ask\" (default) asks before each change; \"auto\" acts on its "
                                  "own. Asks the user first."),
                         std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(
            QJsonObject{{QStringLiteral("name"), typed("string")},
                        {QStringLiteral("trigger"), triggerSchema()},
                        {QStringLiteral("instruction"), typed("string", "What Mivel is asked to do when it runs.")},
                        {QStringLiteral("mode"), typed("string", "A saved mode to switch on, instead of an instruction.")},
                        {QStringLiteral("approval"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                                 {QStringLiteral("enum"), QJsonArray{QStringLiteral("ask"), QStringLiteral("auto")}}}}},
            {QStringLiteral("name"), QStringLiteral("trigger")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        auto routine = made(arguments);
        if (!routine)
            return std::unexpected(routine.error());
        ConfirmRequest request;
        request.title = QStringLiteral("Create the automation %1?").arg(quoted(routine->name));
        request.detail = whenText(routine->trigger, m_s.clock(), Calendar{m_s.zone, m_s.locale}) + QStringLiteral(" · ")
                         + approvalText(routine->approval);
        request.items = {routine->instruction};
        request.confirmLabel = QStringLiteral("Create");
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto routine = made(arguments);
        if (!routine)
            co_return std::unexpected(routine.error());
        if (auto saved = m_s.routines->upsert(*routine); !saved)
            co_return std::unexpected(ToolError{saved.error()});
        const QUuid undo = context.journal().recordRecords(QStringLiteral("Created the automation ") + routine->name,
                                                           {recordOf(kAutomationUndoStore, routine->id, std::nullopt)});
        context.madeUndoEntry(undo);
        const QJsonObject listed = routineObject(*routine, m_s);
        const QString doneTitle = QStringLiteral("Automation created");
        const QString doneDetail = routine->name + QStringLiteral(" · ") + listed.value(QStringLiteral("when")).toString();
        QCoro::Task<void> shown = showDone(context, doneTitle, doneDetail, undo);
        co_await std::move(shown);
        co_return jsonReply(QJsonObject{{QStringLiteral("created"), listed}});
    }

private:
    std::expected<Routine, ToolError> made(const ToolArguments &arguments) const
    {
        auto name = nameArg(arguments, "automation");
        if (!name)
            return std::unexpected(name.error());
        if (const auto same = namedRoutine(*m_s.routines, *name); same && same->name.compare(*name, Qt::CaseInsensitive) == 0)
            return std::unexpected(ToolError{
                QStringLiteral("There's already an automation called %1: change it with change_automation.").arg(quoted(*name))});
        const QJsonObject form = arguments.value(QStringLiteral("trigger")).toObject();
        auto trigger = readTrigger(form, m_s.clock(), m_s.zone, m_s.installedApps);
        if (!trigger)
            return std::unexpected(ToolError{trigger.error()});
        Routine r;
        r.id = QUuid::createUuid();
        r.name = *name;
        r.trigger = *trigger;
        r.approval = approvalArg(arguments).value_or(Approval::Ask);
        r.created = m_s.clock();
        const std::optional<QString> modeName = trimmedArg("mode", arguments);
        std::optional<QString> instruction = trimmedArg("instruction", arguments);
        if (modeName) {
            const std::optional<Mode> mode = m_s.modes ? namedModeIn(*m_s.modes, *modeName) : std::nullopt;
            if (!mode)
                return std::unexpected(ToolError{QStringLiteral("There's no mode called %1.").arg(quoted(*modeName))});
            r.modeID = mode->id;
            if (!instruction)
                instruction = QStringLiteral("Switch on the %1 mode with run_mode.").arg(quoted(mode->name));
        }
        if (!instruction)
            return std::unexpected(ToolError{QStringLiteral("Say what it should do: give an instruction or a mode.")});
        if (instruction->size() > kInstructionLimit)
            return std::unexpected(
                ToolError{QStringLiteral("That instruction is too long: at most %1 characters.").arg(kInstructionLimit)});
        r.instruction = *instruction;
        return r;
    }
};

class ListAutomations final : public AutomationTool
{
public:
    explicit ListAutomations(AutomationToolServices s)
        : AutomationTool(traitsOf("list_automations", "The user's automations: when each runs, what it does, whether "
                                                       "it's on, its last and next run."),
                         std::move(s))
    {
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        QJsonArray list;
        for (const Routine &r : m_s.routines->routines())
            list.append(routineObject(r, m_s));
        co_return jsonReply(QJsonObject{{QStringLiteral("automations"), list}});
    }
};

class ChangeAutomation final : public AutomationTool
{
public:
    explicit ChangeAutomation(AutomationToolServices s)
        : AutomationTool(traitsOf("change_automation",
                                  "Change one of the user's automations by its name: switch it on or off (enabled), "
                                  "rename it (new_name), or give it a new trigger, instruction or approval. A new "
                                  "trigger, instruction or \"auto\" approval asks the user first."),
                         std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(
            QJsonObject{{QStringLiteral("name"), typed("string")},
                        {QStringLiteral("enabled"), typed("boolean")},
                        {QStringLiteral("new_name"), typed("string")},
                        {QStringLiteral("trigger"), triggerSchema()},
                        {QStringLiteral("instruction"), typed("string")},
                        {QStringLiteral("approval"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                                 {QStringLiteral("enum"), QJsonArray{QStringLiteral("ask"), QStringLiteral("auto")}}}}},
            {QStringLiteral("name")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        auto change = changed(arguments);
        if (!change)
            return std::unexpected(change.error());
        const auto &[before, after] = *change;
        // What it does, when, and whether it asks: each a new authority, put to the user.
        if (before.trigger == after.trigger && before.instruction == after.instruction
            && !(after.approval == Approval::Auto && before.approval != Approval::Auto))
            return std::nullopt;
        ConfirmRequest request;
        request.title = QStringLiteral("Change the automation %1?").arg(quoted(before.name));
        request.detail = whenText(after.trigger, m_s.clock(), Calendar{m_s.zone, m_s.locale}) + QStringLiteral(" · ")
                         + approvalText(after.approval);
        request.items = {after.instruction};
        request.confirmLabel = QStringLiteral("Change");
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto change = changed(arguments);
        if (!change)
            co_return std::unexpected(change.error());
        const Routine before = change->first;
        const Routine after = change->second;
        if (auto saved = m_s.routines->upsert(after); !saved)
            co_return std::unexpected(ToolError{saved.error()});
        const QUuid undo = context.journal().recordRecords(QStringLiteral("Changed the automation ") + after.name,
                                                           {recordOf(kAutomationUndoStore, after.id, encoded(before))});
        context.madeUndoEntry(undo);
        const QString doneTitle = QStringLiteral("Automation changed");
        const QString doneDetail = after.name;
        QCoro::Task<void> shown = showDone(context, doneTitle, doneDetail, undo);
        co_await std::move(shown);
        co_return jsonReply(QJsonObject{{QStringLiteral("changed"), routineObject(after, m_s)}});
    }

private:
    std::expected<std::pair<Routine, Routine>, ToolError> changed(const ToolArguments &arguments) const
    {
        auto routine = existing(arguments, true);
        if (!routine)
            return std::unexpected(routine.error());
        Routine after = *routine;
        if (const auto enabled = boolArg(QStringLiteral("enabled"), arguments))
            after.enabled = *enabled;
        if (const auto newName = trimmedArg("new_name", arguments)) {
            if (newName->size() > kNameLimit)
                return std::unexpected(
                    ToolError{QStringLiteral("That name is too long: at most %1 characters.").arg(kNameLimit)});
            for (const Routine &other : m_s.routines->routines())
                if (other.id != after.id && other.name.compare(*newName, Qt::CaseInsensitive) == 0)
                    return std::unexpected(ToolError{QStringLiteral("There's already an automation called %1.").arg(quoted(*newName))});
            after.name = *newName;
        }
        if (arguments.contains(QStringLiteral("trigger"))) {
            auto trigger = readTrigger(arguments.value(QStringLiteral("trigger")).toObject(), m_s.clock(), m_s.zone,
                                       m_s.installedApps);
            if (!trigger)
                return std::unexpected(ToolError{trigger.error()});
            after.trigger = *trigger;
        }
        if (const auto instruction = trimmedArg("instruction", arguments)) {
            if (instruction->size() > kInstructionLimit)
                return std::unexpected(
                    ToolError{QStringLiteral("That instruction is too long: at most %1 characters.").arg(kInstructionLimit)});
            after.instruction = *instruction;
        }
        if (trimmedArg("approval", arguments)) {
            const auto approval = approvalArg(arguments);
            if (!approval)
                return std::unexpected(ToolError{QStringLiteral("approval is \"ask\" or \"auto\".")});
            after.approval = *approval;
        }
        if (after == *routine)
            return std::unexpected(ToolError{QStringLiteral("Nothing to change: say what should be different.")});
        return std::pair{*routine, after};
    }
};

class DeleteAutomation final : public AutomationTool
{
public:
    explicit DeleteAutomation(AutomationToolServices s)
        : AutomationTool(traitsOf("delete_automation", "Delete one of the user's automations by its name. Asks first; "
                                                        "undoable."),
                         std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return nameSchema();
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        auto routine = existing(arguments, true);
        if (!routine)
            return std::unexpected(routine.error());
        ConfirmRequest request;
        request.title = QStringLiteral("Delete the automation %1?").arg(quoted(routine->name));
        request.detail = whenText(routine->trigger, m_s.clock(), Calendar{m_s.zone, m_s.locale});
        request.items = {routine->instruction};
        request.confirmLabel = QStringLiteral("Delete");
        request.destructive = true;
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto routine = existing(arguments, true);
        if (!routine)
            co_return std::unexpected(routine.error());
        if (auto removed = m_s.routines->remove(routine->id); !removed)
            co_return std::unexpected(ToolError{removed.error()});
        const QUuid undo = context.journal().recordRecords(QStringLiteral("Deleted the automation ") + routine->name,
                                                           {recordOf(kAutomationUndoStore, routine->id, encoded(*routine))});
        context.madeUndoEntry(undo);
        const QString doneTitle = QStringLiteral("Automation deleted");
        const QString doneDetail = routine->name;
        QCoro::Task<void> shown = showDone(context, doneTitle, doneDetail, undo);
        co_await std::move(shown);
        co_return jsonReply(QJsonObject{{QStringLiteral("deleted"), routine->name}});
    }
};

class RunAutomation final : public AutomationTool
{
public:
    explicit RunAutomation(AutomationToolServices s)
        : AutomationTool(traitsOf("run_automation", "Run one of the user's automations now, by its name. It runs in "
                                                     "the background and the user is told when it's done."),
                         std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return nameSchema();
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto routine = existing(arguments, false);
        if (!routine)
            co_return std::unexpected(routine.error());
        if (!m_s.start)
            co_return std::unexpected(ToolError{QStringLiteral("Automations can't be run right now.")});
        if (!m_s.start(*routine, QStringLiteral("Run from ") + context.origin()))
            co_return jsonReply(QJsonObject{{QStringLiteral("started"), false},
                                            {QStringLiteral("note"), QStringLiteral("%1 is already running or waiting to run.")
                                                                         .arg(quoted(routine->name))}});
        co_return jsonReply(QJsonObject{{QStringLiteral("started"), true},
                                        {QStringLiteral("note"), QStringLiteral("%1 runs in the background; the user is "
                                                                                "told when it's done.")
                                                                     .arg(quoted(routine->name))}});
    }
};

class AutomationHistory final : public AutomationTool
{
public:
    explicit AutomationHistory(AutomationToolServices s)
        : AutomationTool(traitsOf("automation_history", "What the user's automations did when they last ran, newest "
                                                         "first; of one automation when a name is given."),
                         std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema(QJsonObject{{QStringLiteral("name"), typed("string")}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &) const override
    {
        std::optional<QUuid> only;
        if (trimmedArg("name", arguments)) {
            auto routine = existing(arguments, false);
            if (!routine)
                co_return std::unexpected(routine.error());
            only = routine->id;
        }
        QList<RoutineRun> runs = m_s.routines->runs();
        std::stable_sort(runs.begin(), runs.end(),
                         [](const RoutineRun &a, const RoutineRun &b) { return a.started > b.started; });
        QJsonArray list;
        for (const RoutineRun &run : runs) {
            if (only && run.routineID != *only)
                continue;
            QJsonObject o{{QStringLiteral("automation"), run.routineName},
                          {QStringLiteral("started"), isoText(run.started, m_s.zone)},
                          {QStringLiteral("status"), run.status},
                          {QStringLiteral("summary"), run.summary}};
            if (run.finished)
                o.insert(QStringLiteral("finished"), isoText(*run.finished, m_s.zone));
            if (run.undone)
                o.insert(QStringLiteral("undone"), true);
            list.append(o);
            if (list.size() == kHistoryShown)
                break;
        }
        co_return jsonReply(QJsonObject{{QStringLiteral("runs"), list}});
    }
};

// ---- modes ----

class ModeTool : public MivanTool
{
public:
    ModeTool(ToolTraits traits, AutomationToolServices services)
        : MivanTool(std::move(traits))
        , m_s(std::move(services))
    {
    }

protected:
    std::expected<Mode, ToolError> existing(const ToolArguments &arguments) const
    {
        auto name = nameArg(arguments, "mode");
        if (!name)
            return std::unexpected(name.error());
        if (!m_s.modes)
            return std::unexpected(ToolError{QStringLiteral("Modes aren't available right now.")});
        const std::optional<Mode> mode = namedModeIn(*m_s.modes, *name);
        if (!mode)
            return std::unexpected(ToolError{QStringLiteral("There's no mode called %1. list_modes shows them.").arg(quoted(*name))});
        return *mode;
    }

    AutomationToolServices m_s;
};

QStringList stepTexts(const Mode &mode)
{
    QStringList texts;
    for (const ModeStep &step : mode.steps)
        texts << stepText(step.tool, step.argsJSON);
    return texts;
}

class CreateMode final : public ModeTool
{
public:
    explicit CreateMode(AutomationToolServices s)
        : ModeTool(traitsOf("create_mode",
                            "Save a mode: a named set of steps the user switches on together (\"Night\": dark mode on, "
                            "volume 20 %, music paused). Each step is one of your tools with its arguments. Saving "
                            "with an existing name replaces that mode. Asks the user first; undoable."),
                   std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        const QJsonObject step{{QStringLiteral("type"), QStringLiteral("object")},
                               {QStringLiteral("properties"),
                                QJsonObject{{QStringLiteral("tool"), typed("string")},
                                            {QStringLiteral("arguments"), typed("object")}}},
                               {QStringLiteral("required"), QJsonArray{QStringLiteral("tool")}}};
        return objectSchema(QJsonObject{{QStringLiteral("name"), typed("string")},
                                        {QStringLiteral("symbol"), typed("string", "An icon name, optional.")},
                                        {QStringLiteral("steps"), QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                                                              {QStringLiteral("items"), step}}}},
                            {QStringLiteral("name"), QStringLiteral("steps")});
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        auto mode = made(arguments);
        if (!mode)
            return std::unexpected(mode.error());
        ConfirmRequest request;
        request.title = (mode->second ? QStringLiteral("Replace the mode %1?") : QStringLiteral("Save the mode %1?"))
                            .arg(quoted(mode->first.name));
        request.detail = QStringLiteral("Switching it on does these steps:");
        request.items = stepTexts(mode->first);
        request.confirmLabel = QStringLiteral("Save");
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto mode = made(arguments);
        if (!mode)
            co_return std::unexpected(mode.error());
        const Mode after = mode->first;
        const std::optional<Mode> before = mode->second;
        if (auto saved = m_s.modes->upsert(after); !saved)
            co_return std::unexpected(ToolError{saved.error()});
        const QUuid undo = context.journal().recordRecords(
            QStringLiteral("Saved the mode ") + after.name,
            {recordOf(kModeUndoStore, after.id, before ? encoded(*before) : std::nullopt)});
        context.madeUndoEntry(undo);
        const QString doneTitle = QStringLiteral("Mode saved");
        const QString doneDetail = after.name;
        QCoro::Task<void> shown = showDone(context, doneTitle, doneDetail, undo);
        co_await std::move(shown);
        co_return jsonReply(QJsonObject{{QStringLiteral("saved"), after.name},
                                        {QStringLiteral("steps"), QJsonArray::fromStringList(stepTexts(after))}});
    }

private:
    // The mode to store, and the one of the same name it replaces.
    std::expected<std::pair<Mode, std::optional<Mode>>, ToolError> made(const ToolArguments &arguments) const
    {
        auto name = nameArg(arguments, "mode");
        if (!name)
            return std::unexpected(name.error());
        if (!m_s.modes)
            return std::unexpected(ToolError{QStringLiteral("Modes aren't available right now.")});
        const QJsonArray steps = arguments.value(QStringLiteral("steps")).toArray();
        if (steps.isEmpty())
            return std::unexpected(ToolError{QStringLiteral("A mode needs at least one step.")});
        if (steps.size() > kStepsLimit)
            return std::unexpected(ToolError{QStringLiteral("A mode has at most %1 steps.").arg(kStepsLimit)});
        Mode mode;
        for (const QJsonValue &value : steps) {
            const QJsonObject step = value.toObject();
            const QString tool = step.value(QStringLiteral("tool")).toString().trimmed();
            if (tool.isEmpty())
                return std::unexpected(ToolError{QStringLiteral("Each step names a tool.")});
            // A mode never starts automations or other modes, so one switch can't loop.
            if (tool.endsWith(QLatin1String("_mode")) || tool.endsWith(QLatin1String("_automation"))
                || tool == QLatin1String("automation_history") || tool == QLatin1String("list_automations"))
                return std::unexpected(ToolError{QStringLiteral("A mode's steps can't start modes or automations.")});
            if (!m_s.knownTool || !m_s.knownTool(tool))
                return std::unexpected(ToolError{QStringLiteral("There's no tool called %1.").arg(tool)});
            const QJsonValue args = step.value(QStringLiteral("arguments"));
            if (!args.isUndefined() && !args.isNull() && !args.isObject())
                return std::unexpected(ToolError{QStringLiteral("A step's arguments are an object.")});
            mode.steps << ModeStep{tool, QString::fromUtf8(QJsonDocument(args.toObject()).toJson(QJsonDocument::Compact))};
        }
        std::optional<Mode> before;
        for (const Mode &stored : m_s.modes->list())
            if (stored.name.compare(*name, Qt::CaseInsensitive) == 0)
                before = stored;
        mode.id = before ? before->id : QUuid::createUuid();
        mode.name = *name;
        mode.symbol = trimmedArg("symbol", arguments).value_or(before ? before->symbol : QStringLiteral("switch.2")).left(40);
        mode.created = before ? before->created : m_s.clock();
        mode.lastRun = before ? before->lastRun : std::nullopt;
        return std::pair{mode, before};
    }
};

class RunMode final : public ModeTool
{
public:
    explicit RunMode(AutomationToolServices s)
        : ModeTool(traitsOf("run_mode", "Switch on one of the user's saved modes by its name: its steps run together, "
                                         "with one Undo."),
                   std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return nameSchema();
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto mode = existing(arguments);
        if (!mode)
            co_return std::unexpected(mode.error());
        const QPointer<ModeStore> modes = m_s.modes;
        if (!modes || QThread::currentThread() != modes->thread())
            co_return std::unexpected(ToolError{QStringLiteral("Modes can't be switched on from here.")});
        const QString origin = context.origin();
        QCoro::Task<ModeOutcome> running = modes->run(mode->id, origin);
        const ModeOutcome outcome = co_await std::move(running);
        if (outcome.undoID)
            context.madeUndoEntry(*outcome.undoID);
        QJsonObject reply{{QStringLiteral("mode"), mode->name},
                          {QStringLiteral("done"), QJsonArray::fromStringList(outcome.done)},
                          {QStringLiteral("summary"), outcomeSummary(outcome)}};
        if (!outcome.failed.isEmpty())
            reply.insert(QStringLiteral("failed"), QJsonArray::fromStringList(outcome.failed));
        ToolReply answer = jsonReply(reply);
        answer.isError = answer.isError || (outcome.done.isEmpty() && !outcome.failed.isEmpty());
        co_return answer;
    }
};

class ListModes final : public ModeTool
{
public:
    explicit ListModes(AutomationToolServices s)
        : ModeTool(traitsOf("list_modes", "The user's saved modes and what each one does."), std::move(s))
    {
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        QJsonArray list;
        if (m_s.modes)
            for (const Mode &mode : m_s.modes->list()) {
                QJsonObject o{{QStringLiteral("name"), mode.name},
                              {QStringLiteral("steps"), QJsonArray::fromStringList(stepTexts(mode))}};
                if (mode.lastRun)
                    o.insert(QStringLiteral("last_run"), isoText(*mode.lastRun, m_s.zone));
                list.append(o);
            }
        co_return jsonReply(QJsonObject{{QStringLiteral("modes"), list}});
    }
};

class DeleteMode final : public ModeTool
{
public:
    explicit DeleteMode(AutomationToolServices s)
        : ModeTool(traitsOf("delete_mode", "Delete one of the user's saved modes by its name. Asks first; undoable."),
                   std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return nameSchema();
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override
    {
        auto mode = existing(arguments);
        if (!mode)
            return std::unexpected(mode.error());
        ConfirmRequest request;
        request.title = QStringLiteral("Delete the mode %1?").arg(quoted(mode->name));
        request.items = stepTexts(*mode);
        request.confirmLabel = QStringLiteral("Delete");
        request.destructive = true;
        return request;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        auto mode = existing(arguments);
        if (!mode)
            co_return std::unexpected(mode.error());
        if (auto removed = m_s.modes->remove(mode->id); !removed)
            co_return std::unexpected(ToolError{removed.error()});
        const QUuid undo = context.journal().recordRecords(QStringLiteral("Deleted the mode ") + mode->name,
                                                           {recordOf(kModeUndoStore, mode->id, encoded(*mode))});
        context.madeUndoEntry(undo);
        const QString doneTitle = QStringLiteral("Mode deleted");
        const QString doneDetail = mode->name;
        QCoro::Task<void> shown = showDone(context, doneTitle, doneDetail, undo);
        co_await std::move(shown);
        co_return jsonReply(QJsonObject{{QStringLiteral("deleted"), mode->name}});
    }
};

} // namespace

QList<ToolPtr> automationTools(const AutomationToolServices &services)
{
    if (!services.routines)
        return {};
    return {std::make_shared<CreateAutomation>(services), std::make_shared<ListAutomations>(services),
            std::make_shared<ChangeAutomation>(services), std::make_shared<DeleteAutomation>(services),
            std::make_shared<RunAutomation>(services),    std::make_shared<AutomationHistory>(services)};
}

QList<ToolPtr> modeTools(const AutomationToolServices &services)
{
    if (!services.modes)
        return {};
    return {std::make_shared<CreateMode>(services), std::make_shared<RunMode>(services),
            std::make_shared<ListModes>(services), std::make_shared<DeleteMode>(services)};
}

} // namespace mivel
