#include "agent/tools/toolcatalogue.h"

#include "agent/tools/runcommand.h"
#include "agent/tools/storageinfo.h"
#include "agent/tools/toolarguments.h"
#include "app/log.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace mivel {
namespace {

using Needs = ToolCatalogue::Needs;

struct Row {
    int group;
    const char *name;
    Risk risk;
    bool readOnly;
    Needs needs;
    const char *noUndo = nullptr; // a tool that changes something and records no undo: why not
};

// Risk and read-only flags are the catalogue's word: a tool whose own differ is left out.
constexpr Row kRows[] = {
    // 1. files
    {1, "find_files", Risk::Safe, true, Needs::Nothing},
    {1, "trash_files", Risk::Change, false, Needs::Nothing},
    {1, "reveal_in_finder", Risk::Safe, false, Needs::Nothing, "opens a file manager window on the file; nothing changes"},
    {1, "open", Risk::Safe, false, Needs::Nothing, "opens a file, an app or a page; closing it is the way back"},
    {1, "undo_last_change", Risk::Change, false, Needs::Nothing, "it is the undo"},
    // 2. shell and storage
    {2, "storage_info", Risk::Safe, true, Needs::Nothing},
    {2, "run_command", Risk::Dangerous, false, Needs::Nothing, "a command can change anything, and nothing records what it changed; it asks every time"},
    // 3. screen memory
    {3, "memory_search", Risk::Safe, true, Needs::Memory},
    {3, "memory_timeline", Risk::Safe, true, Needs::Memory},
    {3, "recent_activity", Risk::Safe, true, Needs::Memory},
    {3, "reopen", Risk::Safe, false, Needs::Memory, "opens a page or document seen before; closing it is the way back"},
    {3, "forget_memory", Risk::Change, false, Needs::Memory, "forgetting what the screen memory kept is final, by design; it asks first"},
    // 4. facts and plan
    {4, "remember", Risk::Safe, false, Needs::Nothing, "a fact remembered goes with forget_fact (\"forget that…\"), which is undone in turn"},
    {4, "forget_fact", Risk::Change, false, Needs::Nothing},
    {4, "list_facts", Risk::Safe, true, Needs::Nothing},
    {4, "update_plan", Risk::Safe, true, Needs::Nothing},
    // 5. automations
    {5, "create_automation", Risk::Change, false, Needs::Nothing},
    {5, "list_automations", Risk::Safe, true, Needs::Nothing},
    {5, "change_automation", Risk::Safe, false, Needs::Nothing},
    {5, "delete_automation", Risk::Change, false, Needs::Nothing},
    {5, "run_automation", Risk::Safe, false, Needs::Nothing, "starts the automation's run; what the run changes is put back from the Undo of the notice that tells of it"},
    {5, "automation_history", Risk::Safe, true, Needs::Nothing},
    // 6. Mac control
    {6, "system_settings", Risk::Safe, false, Needs::Nothing},
    {6, "system_status", Risk::Safe, true, Needs::Nothing},
    {6, "running_apps", Risk::Safe, true, Needs::Nothing},
    {6, "quit_apps", Risk::Change, false, Needs::Nothing},
    {6, "hide_other_apps", Risk::Safe, false, Needs::Nothing, "hides the other apps' windows; the apps stay open and each shows again when it is opened"},
    {6, "network_check", Risk::Safe, true, Needs::Nothing},
    {6, "arrange_windows", Risk::Safe, false, Needs::Nothing, "moves windows on the screen; they are moved back by hand"},
    {6, "save_workspace", Risk::Safe, false, Needs::Nothing, "keeps the open windows under a name; saving again replaces it"},
    {6, "open_workspace", Risk::Safe, false, Needs::Nothing, "opens apps and windows; closing them is the way back"},
    {6, "list_shortcuts", Risk::Safe, true, Needs::Nothing},
    {6, "run_shortcut", Risk::Change, false, Needs::Nothing, "runs the user's own shortcut, and nothing records what it changed; it asks first"},
    // 7. browser
    {7, "browser_tabs", Risk::Safe, true, Needs::Nothing},
    {7, "close_tabs", Risk::Change, false, Needs::Nothing},
    {7, "read_page", Risk::Safe, true, Needs::Nothing},
    // 8. file changes
    {8, "organize_folder", Risk::Change, false, Needs::Nothing},
    {8, "rename_files", Risk::Change, false, Needs::Nothing},
    {8, "move_files", Risk::Change, false, Needs::Nothing},
    {8, "find_duplicates", Risk::Safe, true, Needs::Nothing},
    {8, "convert_images", Risk::Safe, false, Needs::Nothing},
    {8, "compress_files", Risk::Safe, false, Needs::Nothing},
    {8, "write_file", Risk::Change, false, Needs::Nothing},
    // 9. Mac apps
    {9, "calendar_events", Risk::Safe, true, Needs::Nothing},
    {9, "create_event", Risk::Change, false, Needs::Nothing},
    {9, "find_free_time", Risk::Safe, true, Needs::Nothing},
    {9, "reminders", Risk::Safe, true, Needs::Nothing},
    {9, "create_reminder", Risk::Change, false, Needs::Nothing},
    {9, "complete_reminder", Risk::Change, false, Needs::Nothing},
    {9, "mail_search", Risk::Safe, true, Needs::Nothing},
    {9, "mail_read", Risk::Safe, true, Needs::Nothing},
    {9, "mail_draft", Risk::Safe, false, Needs::Nothing, "makes a draft the user sends or discards in their mail app"},
    {9, "notes_search", Risk::Safe, true, Needs::Nothing},
    {9, "notes_create", Risk::Safe, false, Needs::Nothing},
    {9, "music", Risk::Safe, false, Needs::Nothing, "plays, pauses or skips; the player's own controls are the way back"},
    {9, "message_draft", Risk::Safe, false, Needs::Nothing, "makes a draft the user sends or discards"},
    // 10. screen and interface automation
    {10, "look_at_screen", Risk::Safe, true, Needs::Nothing},
    {10, "ui_elements", Risk::Safe, true, Needs::Nothing},
    {10, "ui_click", Risk::Safe, false, Needs::Nothing, "acts inside another app, whose changes Mivel can't read back; it asks first"},
    {10, "ui_type", Risk::Safe, false, Needs::Nothing, "acts inside another app, whose changes Mivel can't read back; it asks first"},
    {10, "ui_key", Risk::Safe, false, Needs::Nothing, "acts inside another app, whose changes Mivel can't read back; it asks first"},
    {10, "ui_menu", Risk::Safe, false, Needs::Nothing, "acts inside another app, whose changes Mivel can't read back; it asks first"},
    // 11. memory insights
    {11, "clipboard", Risk::Safe, false, Needs::Nothing, "copies text for the user (what was copied before stays in the clipboard history)"},
    {11, "file_history", Risk::Safe, true, Needs::Memory},
    {11, "projects", Risk::Safe, true, Needs::Memory},
    {11, "person", Risk::Safe, true, Needs::Memory},
    {11, "promises", Risk::Safe, true, Needs::Memory},
    {11, "trips", Risk::Safe, true, Needs::Memory},
    {11, "time_report", Risk::Safe, true, Needs::Memory},
    // 12. meetings, habits, focus and files
    {12, "start_meeting_notes", Risk::Change, false, Needs::Nothing, "starts a recording; stop_meeting_notes ends it"},
    {12, "stop_meeting_notes", Risk::Safe, false, Needs::Nothing, "ends the recording; its transcript is kept and handed back"},
    {12, "habits", Risk::Safe, true, Needs::Nothing},
    {12, "focus", Risk::Safe, false, Needs::Nothing, "starts or ends a focus session; ending it is the way back"},
    {12, "read_file", Risk::Safe, false, Needs::Nothing, "reads a file; nothing changes"},
    // 13. modes
    {13, "create_mode", Risk::Change, false, Needs::Nothing},
    {13, "run_mode", Risk::Safe, false, Needs::Nothing},
    {13, "list_modes", Risk::Safe, true, Needs::Nothing},
    {13, "delete_mode", Risk::Change, false, Needs::Nothing},
    // 14. activity, brief and subscriptions
    {14, "mivan_activity", Risk::Safe, true, Needs::Nothing},
    {14, "daily_brief", Risk::Safe, false, Needs::Nothing, "shows the day; nothing changes"},
    {14, "open_dashboard", Risk::Safe, false, Needs::Nothing, "opens the dashboard window; nothing changes"},
    {14, "ask_for_web", Risk::Safe, false, Needs::Nothing, "shows a button that turns Web on; nothing changes until the user presses it"},
    {14, "flight_prices", Risk::Safe, false, Needs::Nothing, "shows links to price searches; nothing changes"},
    {14, "add_subscription", Risk::Safe, false, Needs::Nothing},
    {14, "subscriptions", Risk::Safe, true, Needs::Nothing},
    {14, "remove_subscription", Risk::Safe, false, Needs::Nothing},
    {14, "find_subscriptions", Risk::Safe, false, Needs::Nothing, "each subscription it adds is taken off again with its card's Stop keeping button"},
    // 15. health records
    {15, "import_lab_report", Risk::Safe, false, Needs::Nothing, "a report read in is removed in Health › Reports"},
    {15, "save_lab_results", Risk::Safe, false, Needs::Nothing, "results saved are removed in Health › Reports"},
    {15, "health_dashboard", Risk::Safe, false, Needs::Nothing, "opens the health page; nothing changes"},
    {15, "lab_history", Risk::Safe, true, Needs::Nothing},
    {15, "import_apple_health", Risk::Safe, false, Needs::Nothing, "an export read in again brings the same samples; they are removed in Health"},
    {15, "sync_whoop", Risk::Safe, false, Needs::Nothing, "reads the service's own data in again; nothing of the user's is changed"},
    {15, "sync_fitbit", Risk::Safe, false, Needs::Nothing, "reads the service's own data in again; nothing of the user's is changed"},
    {15, "health_today", Risk::Safe, true, Needs::Nothing},
    {15, "workouts", Risk::Safe, true, Needs::Nothing},
    {15, "suggest_activity", Risk::Safe, false, Needs::Nothing, "suggests a time; nothing changes until schedule_activity books it"},
    {15, "schedule_activity", Risk::Change, false, Needs::Nothing},
    // 16. health habits and training
    {16, "health_insights", Risk::Safe, true, Needs::Nothing},
    {16, "log_habit", Risk::Safe, false, Needs::Nothing},
    {16, "add_supplement", Risk::Safe, false, Needs::Nothing},
    {16, "supplements", Risk::Safe, true, Needs::Nothing},
    {16, "log_strength", Risk::Safe, false, Needs::Nothing},
    {16, "doctor_report", Risk::Safe, false, Needs::Nothing, "writes a new report file in Documents/Mivel and opens it; nothing else changes"},
    {16, "training_plan", Risk::Safe, false, Needs::Nothing, "shows the next days' training; nothing changes"},
    {16, "schedule_training", Risk::Change, false, Needs::Nothing},
    {16, "set_weight_goal", Risk::Safe, false, Needs::Nothing},
    // 17. Mac vitals
    {17, "mac_vitals", Risk::Safe, true, Needs::Nothing},
    {17, "ai_usage", Risk::Safe, true, Needs::Nothing},
    // 18. food
    {18, "log_meal", Risk::Safe, false, Needs::Nothing},
    {18, "update_meal", Risk::Safe, false, Needs::Nothing},
    {18, "food_log", Risk::Safe, true, Needs::Nothing},
    {18, "remove_meal", Risk::Safe, false, Needs::Nothing},
    {18, "set_nutrition_goals", Risk::Safe, false, Needs::Nothing},
    // 19. money
    {19, "import_statement", Risk::Safe, false, Needs::Nothing},
    {19, "save_expenses", Risk::Safe, false, Needs::Nothing},
    {19, "spending", Risk::Safe, true, Needs::Nothing},
    {19, "forget_statement", Risk::Safe, false, Needs::Nothing},
    {19, "money_dashboard", Risk::Safe, false, Needs::Nothing, "opens the money page; nothing changes"},
    // 20. documents
    {20, "find_documents", Risk::Change, false, Needs::Nothing, "documents found are kept in the vault, where the user removes them"}, // keeps what it finds; hands files to the AI
    {20, "add_document", Risk::Safe, false, Needs::Nothing, "a document added is removed in Life › Documents"},
    {20, "documents", Risk::Safe, true, Needs::Nothing},
    {20, "remove_document", Risk::Safe, false, Needs::Nothing, "a document removed is added again from its file"},
    // 21. wind-down
    {21, "wind_down", Risk::Change, false, Needs::Nothing},
    // 22. life
    {22, "bills", Risk::Safe, true, Needs::Nothing},
    {22, "mark_bill_paid", Risk::Safe, false, Needs::Nothing, "a bill marked paid is marked open again in Life › Bills"},
    {22, "add_bill", Risk::Safe, false, Needs::Nothing, "a bill added is removed in Life › Bills"},
    {22, "orders", Risk::Safe, true, Needs::Nothing},
    {22, "mark_order", Risk::Safe, false, Needs::Nothing, "an order's state is set again in Life › Orders"},
    {22, "vault_search", Risk::Safe, true, Needs::Nothing},
    {22, "money_forecast", Risk::Safe, true, Needs::Nothing},
    {22, "loose_ends", Risk::Safe, true, Needs::Nothing},
    {22, "week_brief", Risk::Safe, true, Needs::Nothing},
    // 23. home
    {23, "home_status", Risk::Safe, true, Needs::Nothing},
    {23, "home_set", Risk::Change, false, Needs::Nothing, "a device is set back with home_set or its own app"},
    {23, "home_secure", Risk::Dangerous, false, Needs::Nothing, "unlocking or disarming must be asked for on its own; it asks every time"},

};

struct Text {
    const char *name;
    const char16_t *description;
};

// Tools whose texts are set here; their owners give them schema, confirmation and run.
constexpr Text kTexts[] = {
        {"remember", u"Save something the user wants Mivel to remember for good (a preference, where something is, a name, a rule). Use when they say \"remember…\", \"from now on…\", \"always…\". It's added to every future conversation. When it changes something already remembered (a new address, a new gym), forget_fact the old one first."},
        {"forget_fact", u"Forget a saved fact (\"forget that…\"). Matches saved facts containing the given words. Asks first; undoable."},
        {"list_facts", u"What the user has asked Mivel to remember. Shown as a card."},
        {"update_plan", u"For any task with 3 or more steps, call this first with all steps \"pending\", then again whenever a step starts (\"running\") or ends (\"done\", \"failed\", \"skipped\"). The user sees a live checklist card. Pass the whole list every time."},
        {"start_meeting_notes", u"Start taking notes of a meeting or call: transcribes the user's microphone and the call's sound on this computer until stopped. Asks first."},
        {"stop_meeting_notes", u"Stop meeting notes and get the transcript, to summarize decisions, action items (who/what/when) and open questions."},
        {"habits", u"Things the user does around the same time on most days (from memory), which could become automations. Shown as a card."},
        {"focus", u"Start or stop a focus session: for N minutes, Mivel nudges the user when they drift to distracting sites or apps (YouTube, X, Instagram, Reddit… or a list they give)."},
        {"read_file", u"Read a file's contents: text, code, Markdown, CSV, JSON, PDF, Word/Pages/RTF (as text), and images (their text, by OCR)."},
        {"mivan_activity", u"What Mivel itself did — changes made from chats, automations and modes — for \"what did you do today?\" or \"what changed?\". Shown as a card."},
        {"daily_brief", u"The user's day at a glance — today's calendar events (with meeting links), reminders due today, overdue or undated, things they said they'd do, and the weather when a forecast is loaded — as a card; says when the calendars can't be read. For \"brief me\", \"what's my day\", \"good morning\"."},
        {"open_dashboard", u"Open the user's dashboard: everything in one window — Today (calendar, to-dos, plan), Health (recovery, food, training, blood work), Work (active time, focus and promises at work), Life (money, bills, documents and promises outside work), Trips (trips, and promises about them), Computer (what's running) and Home (lights, climate, the TV). Pass section to open it at one of them."},
        {"ask_for_web", u"When Web is off and the request needs live information from the internet (prices, flights, news, weather, opening hours…), show the user a button that turns Web on and asks again."},
        {"flight_prices", u"Shows the user a card that opens live prices for a route — Google Flights, Skyscanner and Kayak, already filled in with the cities and dates. Call it whenever the user asks about flights to book or their prices (after searching the web for snapshots)."},
        {"add_subscription", u"Remember a subscription or recurring bill (Netflix, Spotify, cloud storage, rent, gym, phone, insurance…) with its amount and next payment date, so it shows in the day summary before it's due. To look for them, use find_subscriptions first; add one here when the user names it or confirms one. Adding one with an existing name updates it."},
        {"subscriptions", u"The user's subscriptions and bills, with what's due soon. Shown as a card."},
        {"remove_subscription", u"Stop tracking a subscription (after the user cancelled it, say)."},
        {"find_subscriptions", u"Look for the user's subscriptions now: steady charges in their statements, and receipts, renewal and trial notices in their mail. Sure ones are added to the list; unsure ones are listed for the user to confirm. Use for \"find my subscriptions\", \"what am I subscribed to\"."},
        {"import_statement", u"Add a bank or card statement (CSV, PDF or a scan) or a receipt photo to the user's spending, read on this computer. If it can't be read automatically you get its text: then call save_expenses with what's in it."},
        {"save_expenses", u"Save transactions read from a statement or receipt the app couldn't read itself. Amounts are negative for money out."},
        {"spending", u"Where the user's money went: totals by category and top merchants for a period, against the period before. Filter by category or merchant."},
        {"forget_statement", u"Remove the transactions that came from one statement or receipt file."},
        {"wind_down", u"Wind down for the night: Night mode (dark colour scheme and output volume down to 25% but never up — one Undo — and playing music paused), and tonight's bedtime from tomorrow's first meeting and last night's sleep."},
};

} // namespace

const QList<ToolCatalogue::Entry> &ToolCatalogue::entries()
{
    static const QList<Entry> all = [] {
        QList<Entry> list;
        for (const Row &row : kRows)
            list << Entry{row.group, QLatin1String(row.name), row.risk, row.readOnly, row.needs,
                          row.noUndo ? std::optional<QString>(QString::fromUtf8(row.noUndo)) : std::nullopt};
        return list;
    }();
    return all;
}

QList<ToolCatalogue::Entry> ToolCatalogue::entries(Memory memory)
{
    QList<Entry> list;
    for (const Entry &e : entries())
        if (memory == Memory::Open || e.needs == Needs::Nothing)
            list << e;
    return list;
}

std::optional<ToolCatalogue::Entry> ToolCatalogue::entry(const QString &name)
{
    for (const Entry &e : entries())
        if (e.name == name)
            return e;
    return std::nullopt;
}

std::optional<ToolTraits> ToolCatalogue::traits(const QString &name)
{
    for (const Text &text : kTexts)
        if (name == QLatin1String(text.name)) {
            const auto e = entry(name);
            return ToolTraits{e->name, QString::fromUtf16(text.description), e->risk, e->readOnly};
        }
    return std::nullopt;
}

std::expected<void, QString> ToolCatalogue::check(const MivanTool &tool)
{
    const auto e = entry(tool.name());
    if (!e)
        return std::unexpected(QStringLiteral("%1 isn't in the tool catalogue").arg(tool.name()));
    if (e->risk != tool.risk())
        return std::unexpected(QStringLiteral("%1 has risk %2; the catalogue says %3")
                                   .arg(tool.name(), riskName(tool.risk()), riskName(e->risk)));
    if (e->readOnly != tool.readOnly())
        return std::unexpected(QStringLiteral("%1 is %2read-only; the catalogue says it is %3")
                                   .arg(tool.name(), tool.readOnly() ? QString() : QStringLiteral("not "),
                                        e->readOnly ? QStringLiteral("read-only") : QStringLiteral("not read-only")));
    return {};
}

QList<ToolPtr> ToolCatalogue::frameworkTools()
{
    return {std::make_shared<StorageInfo>(), std::make_shared<RunCommand>()};
}

namespace {

// Whether `path` (tilde expanded, made absolute and clean) lies in the home folder's Desktop,
// Documents or Downloads, in no part whose name starts with a dot.
bool inUserFolders(const QString &path)
{
    const QString home = QDir::homePath();
    QString full = path;
    if (full == QLatin1String("~") || full.startsWith(QLatin1String("~/")))
        full = home + full.mid(1);
    full = QDir::cleanPath(QDir(home).absoluteFilePath(full));
    const QString homeLower = QDir::cleanPath(home).toLower();
    const QString lower = full.toLower();
    if (!lower.startsWith(homeLower + QLatin1Char('/')))
        return false;
    const QStringList parts = full.mid(homeLower.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    const QString top = parts.first().toLower();
    if (top != QLatin1String("desktop") && top != QLatin1String("documents") && top != QLatin1String("downloads"))
        return false;
    for (const QString &part : parts)
        if (part.startsWith(QLatin1Char('.')))
            return false;
    return true;
}

} // namespace

std::optional<QString> ToolCatalogue::mustAskReason(const QString &name, const ToolArguments &arguments)
{
    if (name == QLatin1String("forget_memory"))
        return QStringLiteral("forgotten memories can't be brought back");
    if (name == QLatin1String("start_meeting_notes"))
        return QStringLiteral("it records the microphone");
    if (name == QLatin1String("ui_click") || name == QLatin1String("ui_type") || name == QLatin1String("ui_key")
        || name == QLatin1String("ui_menu"))
        return QStringLiteral("it acts inside another app, which can run anything");
    if (name == QLatin1String("remove_subscription"))
        return QStringLiteral("it stops tracking a subscription you pay for");
    // A stop or a cleared goal changes what the health record says; they can be undone, but
    // text the model read elsewhere must not do them without the user.
    if (name == QLatin1String("add_supplement") && arguments.value(QLatin1String("stopped")).toBool(false)
        && arguments.value(QLatin1String("stopped")).isBool())
        return QStringLiteral("it marks a supplement in your health record as stopped");
    if (name == QLatin1String("set_weight_goal") && arguments.value(QLatin1String("clear")).isBool()
        && arguments.value(QLatin1String("clear")).toBool())
        return QStringLiteral("it clears your weight goal");
    if (name == QLatin1String("run_shortcut"))
        return QStringLiteral("a shortcut can do anything, and it can't be undone");
    if (name == QLatin1String("write_file")) {
        const std::optional<QString> path = stringArg(QStringLiteral("path"), arguments);
        if (path && !inUserFolders(*path))
            return QStringLiteral("it writes a file outside Desktop, Documents and Downloads");
        return std::nullopt;
    }
    if (name == QLatin1String("system_settings")
        && stringArg(QStringLiteral("setting"), arguments) == QStringLiteral("wifi")) {
        const QString value = stringArg(QStringLiteral("value"), arguments).value_or(QStringLiteral("toggle")).toLower();
        if (value != QLatin1String("on"))
            return QStringLiteral("turning Wi-Fi off cuts the connection");
    }
    return std::nullopt;
}

void ToolCatalogue::addTools(Provider provider)
{
    QMutexLocker locker(&m_lock);
    if (m_built)
        logLine(QStringLiteral("Tools were added after the tool list was built; they are offered from the next start."));
    m_providers << std::move(provider);
}

void ToolCatalogue::setRemoteTools(ToolRegistry::RemoteTools remoteTools)
{
    QMutexLocker locker(&m_lock);
    m_services.remoteTools = std::move(remoteTools);
}

void ToolCatalogue::setMustAskRule(ToolRegistry::MustAskRule rule)
{
    QMutexLocker locker(&m_lock);
    m_services.mustAsk = std::move(rule);
}

void ToolCatalogue::setActivityLog(std::shared_ptr<ActivityLogSink> log)
{
    QMutexLocker locker(&m_lock);
    m_services.activityLog = std::move(log);
}

ToolRegistry ToolCatalogue::build() const
{
    QList<Provider> providers;
    ToolRegistry::Services services;
    {
        QMutexLocker locker(&m_lock);
        m_built = true;
        providers = m_providers;
        services = m_services;
    }
    QHash<QString, ToolPtr> provided;
    for (const Provider &provider : std::as_const(providers)) {
        if (!provider)
            continue;
        for (ToolPtr &tool : provider()) {
            if (!tool)
                continue;
            if (auto checked = check(*tool); !checked) {
                logLine(QStringLiteral("Tool left out: %1.").arg(checked.error()));
                continue;
            }
            if (provided.contains(tool->name())) {
                logLine(QStringLiteral("Tool left out: %1 was provided twice.").arg(tool->name()));
                continue;
            }
            provided.insert(tool->name(), std::move(tool));
        }
    }
    QList<ToolPtr> base;
    for (const Entry &e : entries())
        if (ToolPtr tool = provided.value(e.name))
            base << tool;
    return ToolRegistry(std::move(base), ToolRegistry::Connection::Connected, std::move(services));
}

} // namespace mivel
