#include "shell/appsarea.h"

#include "agent/tools/toolcatalogue.h"
#include "apps/apptools.h"
#include "apps/calendaralarms.h"
#include "platform/tesseracttextrecognizer.h"

#include <QPointer>

namespace mivel {

AppsArea::AppsArea(SettingsStore &settings, DesktopNotifications &notices)
    : m_settings(settings)
    , m_alarms(std::make_unique<CalendarAlarms>(settings, notices))
    , m_recognizer(std::make_shared<TesseractTextRecognizer>())
{
}

AppsArea::~AppsArea() = default;

void AppsArea::addTools(ToolCatalogue &catalogue)
{
    SettingsStore *settings = &m_settings;
    QPointer<CalendarAlarms> alarms = m_alarms.get();
    std::shared_ptr<TextRecognizer> recognizer = m_recognizer;
    catalogue.addTools([settings, alarms, recognizer] {
        AppToolEnv env;
        env.settings = settings;
        env.recognizer = recognizer;
        // Tools may run off the main thread; the alarms look again on theirs.
        env.calendarChanged = [alarms] {
            if (alarms)
                QMetaObject::invokeMethod(alarms.data(), &CalendarAlarms::refresh, Qt::QueuedConnection);
        };
        return appTools(env);
    });
}

void AppsArea::attach(AreaShell &shell)
{
    (void)shell;
    m_alarms->start();
}

} // namespace mivel
