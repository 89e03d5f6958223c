#include "agent/chat/appcontext.h"

#include <QHash>

namespace mivel {
namespace {

struct Group {
    const char *name;
    QStringList appIds;
    const char *hint;
    QList<Suggestion> suggestions;
};

Suggestion make(const char *title, const char *subtitle, const char *glyph, const char *tint, const char *prompt)
{
    return {QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromUtf8(glyph), QString::fromUtf8(tint),
            QString::fromUtf8(prompt)};
}

// Desktop-file ids as Debian packages, Flatpak and the vendors' own packages install them; a
// window without a desktop file is known by its WM_CLASS instance, so the lower-case program
// names are listed too.
const QList<Group> &groups()
{
    static const QList<Group> table = {
        {"coding",
         {QStringLiteral("code"), QStringLiteral("code-oss"), QStringLiteral("com.visualstudio.code"),
          QStringLiteral("codium"), QStringLiteral("com.vscodium.codium"), QStringLiteral("cursor"),
          QStringLiteral("dev.zed.Zed"), QStringLiteral("zed"), QStringLiteral("jetbrains-idea"),
          QStringLiteral("jetbrains-idea-ce"), QStringLiteral("com.jetbrains.IntelliJ-IDEA-Community"),
          QStringLiteral("com.jetbrains.IntelliJ-IDEA-Ultimate"), QStringLiteral("org.gnome.Builder"),
          QStringLiteral("org.kde.kdevelop"), QStringLiteral("org.qt-project.qtcreator")},
         "The user is coding. For errors, look_at_screen to read them; for \"this file\" read the document in front. "
         "Be precise and technical.",
         {make("Explain the error on screen", "Reads your editor", "exclamationmark.triangle.fill", "#EF4444",
               "Look at my screen and explain the error or warning there, and how to fix it."),
          make("What does this file do?", "The file in front", "doc.text.magnifyingglass", "#8B5CF6",
               "Read the file I have open and explain what it does in a few lines."),
          make("What did I change today?", "Memory · this project", "clock.arrow.circlepath", "#0EA5E9",
               "Which files in this project did I work on today, and for how long?")}},
        {"mail",
         {QStringLiteral("thunderbird"), QStringLiteral("org.mozilla.Thunderbird"),
          QStringLiteral("net.thunderbird.Thunderbird"), QStringLiteral("org.gnome.Evolution"),
          QStringLiteral("org.gnome.Geary"), QStringLiteral("org.kde.kmail2")},
         "The user is in their email. Use mail_search / mail_read; drafts with mail_draft (never send).",
         {make("Summarize my unread mail", "Mail · inbox", "envelope.badge.fill", "#3B82F6",
               "Summarize my unread emails: who wants what, and what needs a reply."),
          make("Draft a reply to this email", "The message in front", "arrowshape.turn.up.left.fill", "#22C55E",
               "Draft a reply to the email I have open, in my usual tone. Show it in my mail app for me to check."),
          make("What's waiting on me?", "Mail + memory", "hourglass", "#F59E0B",
               "Which emails from the last week are still waiting for my reply?")}},
        {"browsing",
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox"),
          QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome"), QStringLiteral("chromium"),
          QStringLiteral("org.chromium.Chromium"), QStringLiteral("brave-browser"), QStringLiteral("com.brave.Browser"),
          QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.Edge"), QStringLiteral("org.gnome.Epiphany"),
          QStringLiteral("vivaldi-stable"), QStringLiteral("org.kde.falkon")},
         "The user is browsing. read_page reads the page in front; browser_tabs lists tabs.",
         {make("Summarize this page", "The tab in front", "doc.plaintext.fill", "#8B5CF6",
               "Read the page I'm on and summarize it in a few lines."),
          make("Close duplicate tabs", "All browser windows", "square.on.square.dashed", "#0EA5E9",
               "Close my duplicate browser tabs."),
          make("Save these tabs for later", "As a workspace", "rectangle.3.group.fill", "#22C55E",
               "Save what I have open (apps and tabs) as a workspace called \"Research\".")}},
        {"documents",
         {QStringLiteral("org.gnome.Evince"), QStringLiteral("evince"), QStringLiteral("org.gnome.Papers"),
          QStringLiteral("org.kde.okular"), QStringLiteral("okularApplication_pdf"), QStringLiteral("xreader"),
          QStringLiteral("atril"), QStringLiteral("org.pwmt.zathura"), QStringLiteral("mupdf")},
         "The user is reading a document (likely a PDF): read it with Read.",
         {make("Summarize this PDF", "The document in front", "doc.richtext.fill", "#EF4444",
               "Read the document I have open and summarize it: what it is, key points, dates, amounts, anything I "
               "must do."),
          make("Pull the tables into a spreadsheet", "As CSV next to it", "tablecells.fill", "#22C55E",
               "Extract the tables in the document I have open into a CSV file next to it."),
          make("Find the deadline and amounts", "The document in front", "calendar.badge.exclamationmark", "#F59E0B",
               "What deadlines, dates and amounts are in the document I have open?")}},
        {"spreadsheets",
         {QStringLiteral("libreoffice-calc"), QStringLiteral("org.libreoffice.LibreOffice.calc"),
          QStringLiteral("org.gnumeric.gnumeric"), QStringLiteral("org.kde.calligrasheets"),
          QStringLiteral("onlyoffice-desktopeditors")},
         "The user is in a spreadsheet: look_at_screen to see it.",
         {make("Explain this sheet", "Looks at your screen", "tablecells", "#22C55E",
               "Look at my screen and explain what this spreadsheet shows and anything that stands out."),
          make("Write a formula", "For what's on screen", "function", "#8B5CF6",
               "Look at my screen and suggest the formula I need here; ask me what I want it to calculate if it "
               "isn't clear.")}},
        {"design",
         {QStringLiteral("figma-linux"), QStringLiteral("io.github.Figma_Linux.figma_linux")},
         "The user is designing in Figma: look_at_screen to see the design.",
         {make("Critique this design", "Looks at your screen", "paintbrush.pointed.fill", "#EC4899",
               "Look at the design on my screen and give me honest feedback: hierarchy, spacing, contrast, what to "
               "fix first."),
          make("Explain the layout of this frame", "Looks at your screen", "rectangle.split.3x1", "#8B5CF6",
               "Look at my screen and explain the layout of this frame.")}},
        {"terminal",
         {QStringLiteral("org.gnome.Terminal"), QStringLiteral("gnome-terminal"), QStringLiteral("org.gnome.Console"),
          QStringLiteral("org.gnome.Ptyxis"), QStringLiteral("org.kde.konsole"), QStringLiteral("xfce4-terminal"),
          QStringLiteral("kitty"), QStringLiteral("Alacritty"), QStringLiteral("org.wezfurlong.wezterm"),
          QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("dev.warp.Warp"), QStringLiteral("xterm"),
          QStringLiteral("tilix"), QStringLiteral("com.gexperts.Tilix")},
         "The user is in a terminal: look_at_screen to read output.",
         {make("Explain this output", "Looks at your screen", "terminal.fill", "#64748B",
               "Look at my terminal and explain the output or error, and what to run next.")}},
        {"chat apps",
         {QStringLiteral("slack"), QStringLiteral("com.slack.Slack"), QStringLiteral("discord"),
          QStringLiteral("com.discordapp.Discord"), QStringLiteral("whatsapp-for-linux"),
          QStringLiteral("com.github.eneshecan.WhatsAppForLinux"), QStringLiteral("signal-desktop"),
          QStringLiteral("org.signal.Signal"), QStringLiteral("org.telegram.desktop")},
         "The user is in a chat app: look_at_screen to read the conversation.",
         {make("Summarize this conversation", "Looks at your screen", "bubble.left.and.bubble.right.fill", "#8B5CF6",
               "Look at my screen and summarize this conversation: what's being asked of me?"),
          make("Help me reply", "Looks at your screen", "arrowshape.turn.up.left.fill", "#22C55E",
               "Look at my screen and draft a reply to the latest message; put it on my clipboard.")}},
        {"calendar",
         {QStringLiteral("org.gnome.Calendar"), QStringLiteral("gnome-calendar"),
          QStringLiteral("org.kde.merkuro.calendar"), QStringLiteral("org.kde.kalendar")},
         "The user is in Calendar.",
         {make("What's next today?", "Calendar", "calendar", "#EF4444", "What's on my calendar for the rest of today?"),
          make("Find time for a meeting", "Next week", "clock.badge.checkmark", "#22C55E",
               "Find me three free 45-minute slots next week.")}},
    };
    return table;
}

const QHash<QString, const Group *> &byAppId()
{
    static const QHash<QString, const Group *> index = [] {
        QHash<QString, const Group *> map;
        for (const Group &group : groups())
            for (const QString &id : group.appIds)
                map.insert(id, &group);
        return map;
    }();
    return index;
}

} // namespace

std::optional<AppContext> appContext(const std::optional<QString> &appId)
{
    if (!appId)
        return std::nullopt;
    const Group *group = byAppId().value(*appId);
    if (!group)
        return std::nullopt;
    return AppContext{QString::fromUtf8(group->hint), group->suggestions};
}

QList<AppContextGroup> appContextGroups()
{
    QList<AppContextGroup> list;
    for (const Group &group : groups())
        list << AppContextGroup{QString::fromUtf8(group.name), group.appIds};
    return list;
}

} // namespace mivel
