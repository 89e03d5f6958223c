#include "apps/apptools.h"

#include "apps/calendartools.h"
#include "apps/readfile.h"
#include "apps/mailtools.h"
#include "apps/messagedraft.h"
#include "apps/music.h"
#include "apps/notes.h"

namespace mivel {

QList<ToolPtr> appTools(const AppToolEnv &env)
{
    QList<ToolPtr> tools;
    tools << calendarTools(env);
    tools << reminderTools(env);
    if (env.mail) {
        tools << std::make_shared<MailSearch>(*env.mail, std::function<QDateTime()>(), QLocale(), env.mailHooks);
        tools << std::make_shared<MailRead>(*env.mail, env.mailHooks);
        tools << std::make_shared<MailDraft>(*env.mail);
    }
    if (!env.notesFolder.isEmpty()) {
        tools << std::make_shared<NotesSearch>(NotesFolder(env.notesFolder));
        tools << std::make_shared<NotesCreate>(NotesFolder(env.notesFolder));
    }
    if (env.scripts)
        tools << std::make_shared<MusicControl>(*env.scripts, env.bus, env.musicFolder);
    if (env.clipboard)
        tools << std::make_shared<MessageDraft>(*env.clipboard);
    tools << std::make_shared<ReadFile>(env.recognizer);
    return tools;
}

} // namespace mivel
