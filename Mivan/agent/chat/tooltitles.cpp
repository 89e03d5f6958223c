#include "agent/chat/tooltitles.h"

#include <QHash>

namespace mivel {
namespace {

struct Row {
    const char *name;
    const char *running;
    const char *done;
};

// Names are matched exactly; each appears once.
constexpr Row kTitles[] = {
    {"find_files", "Searching files", "Searched files"},
    {"trash_files", "Moving to Trash", "Moved to Trash"},
    {"reveal_in_finder", "Showing in the file manager", "Shown in the file manager"},
    {"open", "Opening", "Opened"},
    {"storage_info", "Checking storage", "Checked storage"},
    {"undo_last_change", "Undoing", "Undone"},
    {"run_command", "Running a command", "Ran a command"},
    {"memory_search", "Searching your memory", "Searched your memory"},
    {"memory_timeline", "Looking back", "Looked back"},
    {"recent_activity", "Checking what you were doing", "Checked what you were doing"},
    {"reopen", "Reopening", "Reopened"},
    {"forget_memory", "Forgetting", "Forgot"},
    {"Read", "Reading a file", "Read a file"},
    {"Glob", "Looking for files", "Looked for files"},
    {"Grep", "Searching inside files", "Searched inside files"},
    {"WebSearch", "Searching the web", "Searched the web"},
    {"WebFetch", "Reading a web page", "Read a web page"},
    {"system_settings", "Changing a setting", "Changed a setting"},
    {"system_status", "Checking your computer", "Checked your computer"},
    {"running_apps", "Listing apps", "Listed apps"},
    {"quit_apps", "Quitting apps", "Quit apps"},
    {"hide_other_apps", "Hiding apps", "Hid apps"},
    {"network_check", "Checking the internet", "Checked the internet"},
    {"arrange_windows", "Arranging windows", "Arranged windows"},
    {"save_workspace", "Saving the workspace", "Saved the workspace"},
    {"open_workspace", "Opening the workspace", "Opened the workspace"},
    {"list_shortcuts", "Listing Shortcuts", "Listed Shortcuts"},
    {"run_shortcut", "Running a shortcut", "Ran a shortcut"},
    {"create_mode", "Saving the mode", "Saved the mode"},
    {"run_mode", "Switching modes", "Switched modes"},
    {"list_modes", "Listing modes", "Listed modes"},
    {"delete_mode", "Deleting the mode", "Deleted the mode"},
    {"daily_brief", "Putting your brief together", "Put your brief together"},
    {"import_lab_report", "Reading the lab report", "Read the lab report"},
    {"save_lab_results", "Saving the results", "Saved the results"},
    {"health_dashboard", "Opening Health", "Opened Health"},
    {"open_dashboard", "Opening your dashboard", "Opened your dashboard"},
    {"lab_history", "Looking at your results", "Looked at your results"},
    {"health_today", "Checking your body data", "Checked your body data"},
    {"sync_whoop", "Syncing WHOOP", "Synced WHOOP"},
    {"sync_fitbit", "Syncing Fitbit", "Synced Fitbit"},
    {"suggest_activity", "Planning some movement", "Planned some movement"},
    {"schedule_activity", "Adding it to your calendar", "Added it to your calendar"},
    {"import_apple_health", "Importing Apple Health", "Imported Apple Health"},
    {"mivan_activity", "Checking what Mivel did", "Checked what Mivel did"},
    {"browser_tabs", "Looking at your tabs", "Looked at your tabs"},
    {"close_tabs", "Closing tabs", "Closed tabs"},
    {"read_page", "Reading the page", "Read the page"},
    {"organize_folder", "Organizing the folder", "Organized the folder"},
    {"rename_files", "Renaming files", "Renamed files"},
    {"find_duplicates", "Looking for duplicates", "Looked for duplicates"},
    {"convert_images", "Converting images", "Converted images"},
    {"compress_files", "Zipping", "Zipped"},
    {"write_file", "Writing a file", "Wrote a file"},
    {"calendar_events", "Checking your calendar", "Checked your calendar"},
    {"create_event", "Adding an event", "Added an event"},
    {"find_free_time", "Finding free time", "Found free time"},
    {"reminders", "Checking reminders", "Checked reminders"},
    {"create_reminder", "Adding a reminder", "Added a reminder"},
    {"complete_reminder", "Completing a reminder", "Completed a reminder"},
    {"mail_search", "Searching your mail", "Searched your mail"},
    {"mail_read", "Reading the email", "Read the email"},
    {"mail_draft", "Writing the draft", "Wrote the draft"},
    {"notes_search", "Searching notes", "Searched notes"},
    {"notes_create", "Creating a note", "Created a note"},
    {"music", "Controlling Music", "Controlled Music"},
    {"message_draft", "Preparing the message", "Prepared the message"},
    {"look_at_screen", "Looking at your screen", "Looked at your screen"},
    {"ui_elements", "Reading the window", "Read the window"},
    {"ui_click", "Clicking", "Clicked"},
    {"ui_type", "Typing", "Typed"},
    {"ui_key", "Pressing a key", "Pressed a key"},
    {"ui_menu", "Choosing a menu item", "Chose a menu item"},
    {"remember", "Remembering", "Remembered"},
    {"forget_fact", "Forgetting", "Forgot"},
    {"list_facts", "Checking what I remember", "Checked what I remember"},
    {"update_plan", "Planning", "Planned"},
    {"create_automation", "Creating the automation", "Created the automation"},
    {"list_automations", "Listing automations", "Listed automations"},
    {"change_automation", "Updating the automation", "Updated the automation"},
    {"delete_automation", "Deleting the automation", "Deleted the automation"},
    {"run_automation", "Starting the automation", "Started the automation"},
    {"automation_history", "Checking automation runs", "Checked automation runs"},
};

const QHash<QString, ToolPhrases> &titleTable()
{
    static const QHash<QString, ToolPhrases> table = [] {
        QHash<QString, ToolPhrases> map;
        for (const Row &row : kTitles)
            map.insert(QString::fromUtf8(row.name), {QString::fromUtf8(row.running), QString::fromUtf8(row.done)});
        return map;
    }();
    return table;
}

} // namespace

ToolPhrases toolPhrases(const QString &tool)
{
    const auto &table = titleTable();
    if (auto it = table.constFind(tool); it != table.constEnd())
        return *it;
    QString words = tool;
    words.replace(u'_', u' ');
    return {QStringLiteral("Using ") + words, QStringLiteral("Used ") + words};
}

QString toolActivityTitle(const QString &tool, bool finished)
{
    ToolPhrases phrases = toolPhrases(tool);
    return finished ? phrases.done : phrases.running + QChar(0x2026);
}

QString toolActivityTitle(const QString &tool, ToolOutcome outcome)
{
    const ToolPhrases phrases = toolPhrases(tool);
    switch (outcome) {
    case ToolOutcome::Running:
        return phrases.running + QChar(0x2026);
    case ToolOutcome::Succeeded:
        return phrases.done;
    case ToolOutcome::Failed:
        return phrases.running + QStringLiteral(" failed");
    case ToolOutcome::Stopped:
        return phrases.running + QStringLiteral(" stopped");
    }
    return phrases.running;
}

} // namespace mivel
