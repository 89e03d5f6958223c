#include "shell/appsarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/calendarfolders.h"
#include "app/environment.h"
#include "app/eventsource.h"
#include "app/settingsstore.h"
#include "app/vdircalendar.h"
#include "apps/apptools.h"
#include "apps/calendaralarms.h"
#include "platform/desktopentries.h"
#include "platform/tesseracttextrecognizer.h"
#include "shell/desktopservices.h"

#include <QPointer>
#include <QStandardPaths>

namespace mivel {

namespace {

// The calendar folders the settings name, read anew each time and only while the user has let
// Mivel use the calendars (no answer yet counts as no: only the calendar tools ask).
class GrantedCalendar final : public EventSource
{
public:
    explicit GrantedCalendar(const SettingsStore &settings)
        : m_settings(settings)
    {
    }

    [[nodiscard]] Access access() const override
    {
        const auto calendar = current();
        return calendar ? calendar->access() : Access::None;
    }

    [[nodiscard]] QList<CalendarEvent> events(const QDateTime &from, const QDateTime &to) const override
    {
        const auto calendar = current();
        return calendar ? calendar->events(from, to) : QList<CalendarEvent>();
    }

private:
    [[nodiscard]] std::optional<VdirCalendar> current() const
    {
        if (calendarfolders::access(m_settings, false) != calendarfolders::Access::Granted)
            return std::nullopt;
        const QStringList collections = calendarfolders::collections(calendarfolders::configured(m_settings));
        if (collections.isEmpty())
            return std::nullopt;
        return VdirCalendar(collections);
    }

    const SettingsStore &m_settings;
};

} // namespace

AppsArea::AppsArea(DesktopServices &desktop, SettingsStore &settings, DesktopNotifications &notices, LocalMail &mail)
    : m_desktop(desktop)
    , m_settings(settings)
    , m_alarms(std::make_unique<CalendarAlarms>(settings, notices))
    , m_recognizer(std::make_shared<TesseractTextRecognizer>())
    , m_calendar(std::make_shared<GrantedCalendar>(settings))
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
        const std::function<void()> *writes = &m_calendarWrites;
        env.calendarChanged = [alarms, writes] {
            if (alarms)
                QMetaObject::invokeMethod(alarms.data(), &CalendarAlarms::refresh, Qt::QueuedConnection);
            if (*writes)
                (*writes)();
        };
        // Read afresh on the tool's thread: the desktop's one list of entries is the main thread's.
        env.calendarApp = [] {
            DesktopEntries entries;
            const std::optional<DesktopEntry> app = entries.calendarApplication();
            return app ? app->id : QString();
        };
        env.notesFolder = dataFolder() + QStringLiteral("/notes");
        env.ownCalendars = dataFolder() + QStringLiteral("/calendars");
        env.scripts = &m_desktop.scripts;
        env.musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        env.clipboard = &m_clipboard;
        env.mail = &m_mail;
        env.mailHooks = m_mailHooks;
        return appTools(env);
    });
}

void AppsArea::attach(AreaShell &shell)
{
    (void)shell;
    m_alarms->start();
}

} // namespace mivel
