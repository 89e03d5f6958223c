#include "shell/appsarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "apps/apptools.h"
#include "apps/calendaralarms.h"
#include "mail/localmail.h"
#include "platform/tesseracttextrecognizer.h"
#include "shell/desktopservices.h"

#include <QPointer>
#include <QStandardPaths>

namespace mivel {

AppsArea::AppsArea(DesktopServices &desktop, SettingsStore &settings, DesktopNotifications &notices, LocalMail &mail)
    : m_desktop(desktop)
    , m_settings(settings)
    , m_alarms(std::make_unique<CalendarAlarms>(settings, notices))
    , m_recognizer(std::make_shared<TesseractTextRecognizer>())
    , m_mail(mail)
{
}

AppsArea::~AppsArea() = default;

void AppsArea::addTools(ToolCatalogue &catalogue)
{
    SettingsStore *settings = &m_settings;
    QPointer<CalendarAlarms> alarms = m_alarms.get();
    std::shared_ptr<TextRecognizer> recognizer = m_recognizer;
    catalogue.addTools([this, settings, alarms, recognizer] {
        AppToolEnv env;
        env.settings = settings;
        env.recognizer = recognizer;
        // Tools may run off the main thread; the alarms look again on theirs.
        env.calendarChanged = [alarms] {
            if (alarms)
                QMetaObject::invokeMethod(alarms.data(), &CalendarAlarms::refresh, Qt::QueuedConnection);
        };
        env.notesFolder = dataFolder() + QStringLiteral("/notes");
        env.scripts = &m_desktop.scripts;
        env.musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        env.clipboard = &m_clipboard;
        env.mail = &m_mail;
        return appTools(env);
    });
}

void AppsArea::attach(AreaShell &shell)
{
    (void)shell;
    m_alarms->start();
}

} // namespace mivel
