#include "onboarding/onboardingmodel.h"

#include "app/colour.h"
#include "onboarding/particles.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <array>

namespace mivel {

namespace {

struct Choice {
    const char *id;
    const char *title;
    const char *symbol;
    const char *tint;
    const char *detail = nullptr;
};

QVariantList choiceList(const Choice *begin, const Choice *end)
{
    QVariantList list;
    for (const Choice *c = begin; c != end; ++c) {
        QVariantMap row{{QStringLiteral("id"), QLatin1String(c->id)},
                        {QStringLiteral("title"), QString::fromUtf8(c->title)},
                        {QStringLiteral("symbol"), QLatin1String(c->symbol)}};
        if (c->tint)
            row.insert(QStringLiteral("tint"), Color::fromHex(QLatin1String(c->tint)));
        if (c->detail)
            row.insert(QStringLiteral("detail"), QString::fromUtf8(c->detail));
        list << row;
    }
    return list;
}

template<std::size_t N>
QVariantList choiceList(const std::array<Choice, N> &choices)
{
    return choiceList(choices.data(), choices.data() + N);
}

constexpr std::array<Choice, 8> kJobs{{
    {"tech", "Tech & engineering", "chevron.left.forwardslash.chevron.right", "#6366F1"},
    {"design", "Design & creative", "paintbrush.pointed.fill", "#EC4899"},
    {"business", "Business & management", "briefcase.fill", "#0EA5E9"},
    {"sales", "Sales & marketing", "megaphone.fill", "#F97316"},
    {"health", "Health & care", "cross.case.fill", "#EF4444"},
    {"education", "Teaching & research", "graduationcap.fill", "#22C55E"},
    {"trades", "Hands-on work", "hammer.fill", "#F59E0B"},
    {"student", "Student", "book.fill", "#8B5CF6"},
}};
constexpr std::array<Choice, 3> kPostures{{
    {"desk", "Mostly sitting", "chair.fill", nullptr},
    {"mixed", "A bit of both", "figure.stand", nullptr},
    {"onFeet", "Mostly on my feet", "figure.walk.motion", nullptr},
}};
constexpr std::array<Choice, 9> kAreas{{
    {"focus", "Work & focus", "scope", "#6366F1", "Deep work, less distraction"},
    {"inbox", "Email & messages", "tray.full.fill", "#0EA5E9", "Triage, replies, follow-ups"},
    {"time", "Calendar & time", "calendar", "#EF4444", "Plan the day, protect time"},
    {"mac", "Files & my computer", "laptopcomputer", "#64748B", "Find, tidy, clean up"},
    {"health", "Health & fitness", "heart.fill", "#EC4899", "Sleep, training, blood tests"},
    {"learning", "Learning", "books.vertical.fill", "#F59E0B", "Read, study, remember"},
    {"money", "Money & bills", "creditcard.fill", "#22C55E", "Bills, renewals, invoices"},
    {"home", "Home & family", "house.fill", "#F97316", "Family, chores, smart home"},
    {"travel", "Travel", "airplane", "#06B6D4", "Trips, tickets, plans"},
}};
constexpr std::array<Choice, 3> kTones{{
    {"brief", "Short and to the point", "text.alignleft", "#8B5CF6"},
    {"friendly", "Warm and friendly", "face.smiling.inverse", "#8B5CF6"},
    {"detailed", "Detailed, explain things", "text.book.closed.fill", "#8B5CF6"},
}};
constexpr std::array<Choice, 2> kAutonomy{{
    {"ask", "Ask me first", "hand.raised.fill", nullptr},
    {"act", "Do it, then tell me", "bolt.fill", nullptr},
}};
constexpr std::array<Choice, 8> kActivities{{
    {"gym", "Gym", "dumbbell.fill", "#EF4444"},
    {"run", "Run", "figure.run", "#F97316"},
    {"cycling", "Bike ride", "figure.outdoor.cycle", "#F59E0B"},
    {"swim", "Swim", "figure.pool.swim", "#0EA5E9"},
    {"walk", "Walk", "figure.walk", "#22C55E"},
    {"yoga", "Yoga", "figure.yoga", "#8B5CF6"},
    {"mobility", "Stretch & mobility", "figure.flexibility", "#14B8A6"},
    {"breathing", "Breathing", "wind", "#6366F1"},
}};
constexpr std::array<Choice, 7> kGoals{{
    {"energy", "More energy", "bolt.fill", nullptr},
    {"fitness", "Get fitter", "figure.run", nullptr},
    {"strength", "Build strength", "dumbbell.fill", nullptr},
    {"weight", "Lose weight", "scalemass.fill", nullptr},
    {"sleep", "Sleep better", "moon.zzz.fill", nullptr},
    {"stress", "Less stress", "leaf.fill", nullptr},
    {"money", "Spend less", "banknote.fill", nullptr},
}};

struct SkyChoice {
    const char *id;
    const char *title;
    const char *symbol;
    std::array<const char *, 3> colours;
};
constexpr std::array<SkyChoice, 4> kWindows{{
    {"beforeWork", "Before work", "sunrise.fill", {"#F97316", "#EC4899", "#6366F1"}},
    {"lunch", "At lunch", "sun.max.fill", {"#38BDF8", "#0EA5E9", "#2563EB"}},
    {"afterWork", "After work", "sunset.fill", {"#F59E0B", "#DB2777", "#4C1D95"}},
    {"flexible", "Whenever", "clock.fill", {"#8B5CF6", "#6366F1", "#1E1B4B"}},
}};

constexpr std::array kMinutes{20, 30, 45, 60, 90};

constexpr std::array<const char *, 8> kFrequency{"Just starting", "Once a week", "Twice a week", "Regular",
                                                 "Regular",       "Very active", "Athlete",      "Every day"};

// The hero's particle shape per step, in step order.
constexpr std::array<ParticleShape, 10> kShapes{ParticleShape::Sphere, ParticleShape::Galaxy,   ParticleShape::Wave,
                                                ParticleShape::Burst,  ParticleShape::Circling, ParticleShape::Rings,
                                                ParticleShape::Helix,  ParticleShape::Wave,     ParticleShape::Stream,
                                                ParticleShape::Torus};

template<class E, std::size_t N>
std::optional<E> enumOf(const std::array<Choice, N> &choices, const QString &id)
{
    for (std::size_t i = 0; i < N; ++i)
        if (id == QLatin1String(choices[i].id))
            return E(i);
    return std::nullopt;
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

} // namespace

OnboardingModel::OnboardingModel(QObject *parent)
    : OnboardingModel(Services{}, parent)
{
}

OnboardingModel::OnboardingModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void OnboardingModel::reset(const UserProfile &profile, const QString &autonomy)
{
    setProfile(profile);
    if (m_autonomy != autonomy) {
        m_autonomy = autonomy;
        Q_EMIT autonomyChanged();
    }
    setIndex(0);
    m_mail.reset();
    m_calendarAllowed = m_services.calendarAllowed && m_services.calendarAllowed();
    Q_EMIT connectChanged();
    Q_EMIT promiseChanged();
}

void OnboardingModel::setProfile(const UserProfile &profile)
{
    if (profile == m_profile)
        return;
    const int before = stepCount();
    const bool primaryBefore = primaryEnabled();
    m_profile = profile;
    Q_EMIT profileChanged();
    Q_EMIT promiseChanged();
    Q_EMIT connectChanged(); // the wearables row goes with the health area
    if (stepCount() != before) {
        // The areas page comes before the movement steps, so the position stays valid; clamp anyway.
        Q_EMIT stepsChanged();
        Q_EMIT connectChanged();
        if (m_index >= stepCount())
            setIndex(stepCount() - 1);
        Q_EMIT positionChanged();
    }
    if (primaryEnabled() != primaryBefore)
        Q_EMIT primaryChanged();
}

OnboardingStep OnboardingModel::currentStep() const
{
    const QList<OnboardingStep> steps = activeSteps();
    return steps.at(std::clamp(m_index, 0, int(steps.size()) - 1));
}

QStringList OnboardingModel::stepNames() const
{
    QStringList names;
    for (OnboardingStep step : activeSteps())
        names << onboardingstep::rawValue(step);
    return names;
}

QString OnboardingModel::primaryTitle() const
{
    if (lastStep())
        return QStringLiteral("Start using Mivel");
    return m_index > 0 ? QStringLiteral("Continue") : QStringLiteral("Let\u2019s begin");
}

bool OnboardingModel::primaryEnabled() const
{
    return m_index != 0 || !trimSpacesAndTabs(m_profile.name).isEmpty();
}

int OnboardingModel::heroShape() const
{
    return int(kShapes[std::size_t(currentStep())]);
}

QUrl OnboardingModel::videoUrl(const QString &stepName) const
{
    for (const char *extension : {"mp4", "mov", "m4v"}) {
        const QString file = QStringLiteral("onboarding-") + stepName + QLatin1Char('.') + QLatin1String(extension);
        if (!m_services.resourceFolder.isEmpty()) {
            const QString resource = m_services.resourceFolder + QLatin1Char('/') + file;
            if (QFile::exists(resource))
                return resource.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + resource)
                                                             : QUrl::fromLocalFile(resource);
        }
        if (!m_services.dataFolder.isEmpty()) {
            const QString path = m_services.dataFolder + QStringLiteral("/Onboarding/") + file;
            if (QFile::exists(path))
                return QUrl::fromLocalFile(path);
        }
    }
    return {};
}

void OnboardingModel::setName(const QString &name)
{
    UserProfile p = m_profile;
    p.name = name;
    setProfile(p);
}

QString OnboardingModel::displayName() const
{
    const QString trimmed = trimSpacesAndTabs(m_profile.name);
    return trimmed.isEmpty() ? UserProfile::accountFirstName() : trimmed;
}

QString OnboardingModel::job() const
{
    return m_profile.job ? UserProfile::rawValue(*m_profile.job) : QString();
}

QVariantList OnboardingModel::workdays() const
{
    QVariantList days;
    for (int d : m_profile.workdays)
        days << d;
    return days;
}

QStringList OnboardingModel::areas() const
{
    QStringList list;
    for (UserProfile::LifeArea a : m_profile.areas)
        list << UserProfile::rawValue(a);
    return list;
}

QString OnboardingModel::frequencyLabel(int count)
{
    // A count stored outside 0...7 by another part of the system reads as its nearest end.
    return QLatin1String(kFrequency[std::size_t(std::clamp(count, 0, 7))]);
}

QStringList OnboardingModel::activities() const
{
    QStringList list;
    for (UserProfile::Movement m : m_profile.activities)
        list << UserProfile::rawValue(m);
    return list;
}

QStringList OnboardingModel::goals() const
{
    QStringList list;
    for (UserProfile::Goal g : m_profile.goals)
        list << UserProfile::rawValue(g);
    return list;
}

QString OnboardingModel::jobTitle() const
{
    return QStringLiteral("What do you do, ") + displayName() + QLatin1Char('?');
}

QString OnboardingModel::readyTitle() const
{
    return QStringLiteral("Nice to meet you, ") + displayName() + QLatin1Char('.');
}

QVariantList OnboardingModel::promiseLines() const
{
    auto line = [](const char *symbol, const char *tint, const QString &text) {
        return QVariantMap{{QStringLiteral("symbol"), QLatin1String(symbol)},
                           {QStringLiteral("tint"), Color::fromHex(QLatin1String(tint))},
                           {QStringLiteral("text"), text}};
    };
    // The morning line promises only what a connected source can give.
    const bool mail = mailConnected();
    // Allowed but no calendar in the folders: no meetings to tell of either.
    const bool calendar = m_calendarAllowed && (!m_services.calendarCount || m_services.calendarCount() > 0);
    // Health among the areas, where this build reads a wearable: the brief tells of the night and
    // plans the day's movement too.
    const QString health = m_profile.areas.contains(UserProfile::LifeArea::Health) && m_services.wearableConnected
                               ? QStringLiteral(", how you slept and a plan to move")
                               : QString();
    QString morning;
    if (mail && calendar)
        morning = QStringLiteral("Every morning, your day at a glance: meetings, what\u2019s due, mail") + health
                  + QLatin1Char('.');
    else if (calendar)
        morning = QStringLiteral("Every morning, your day at a glance: meetings and what\u2019s due") + health
                  + QLatin1Char('.');
    else if (mail)
        morning = QStringLiteral("Every morning, what your mail brought: what\u2019s due and who\u2019s waiting") + health
                  + QLatin1Char('.');
    else if (!health.isEmpty())
        morning = QStringLiteral("Every morning") + health
                  + QStringLiteral(". Connect your mail and calendar in Settings any time, and I\u2019ll keep your day "
                                   "together.");
    else
        morning = QStringLiteral("Connect your mail and calendar in Settings any time, and I\u2019ll keep your day together.");
    const QString key = m_services.summonKey ? m_services.summonKey() : QString();
    const bool icon = m_services.statusIcon && m_services.statusIcon();
    // The key the desktop actually gave the app; without one, the status icon opens the panel,
    // and without either, starting Mivel again does.
    QString summon;
    if (!key.isEmpty())
        summon = QStringLiteral("Press ") + key + QStringLiteral(" anywhere \u2014 or hold it and just talk.");
    else if (icon)
        summon = QStringLiteral("Click my icon in the status area to talk to me, any time.");
    else
        summon = QStringLiteral("Open Mivel from your apps to talk to me, any time.");
    return {line("sun.max.fill", "#F59E0B", morning), line("command", "#8B5CF6", summon),
            line("brain.head.profile", "#EC4899",
                 QStringLiteral("I remember what you see and do, privately, so you never have to explain twice.")),
            line("arrow.uturn.backward.circle.fill", "#22C55E", QStringLiteral("Most of what I do, one click puts back."))};
}

QString OnboardingModel::welcomeText() const
{
    const bool icon = m_services.statusIcon && m_services.statusIcon();
    const QString key = m_services.summonKey ? m_services.summonKey() : QString();
    QString where;
    if (icon)
        where = QStringLiteral("I live in your status area");
    else if (!key.isEmpty())
        where = QStringLiteral("I\u2019m a panel you open with ") + key;
    else
        where = QStringLiteral("I\u2019m a panel you open from your apps");
    return where + QStringLiteral(", and I learn how you work and live \u2014 so I can take care of the busy parts of "
                                  "your day. Let\u2019s get to know each other.");
}

QString OnboardingModel::mailDetail() const
{
    if (!m_mail)
        return QStringLiteral("Every mail account on this computer: trips, bills, orders, promises");
    if (m_mail->accounts == 0)
        return QStringLiteral("No mail accounts on this computer yet \u2014 set one up in Mivel\u2019s Mail settings");
    if (m_mail->readable.isEmpty())
        return QStringLiteral("Every account found is switched off \u2014 turn one on in Mivel\u2019s Mail settings");
    return QStringLiteral("Reading ") + m_mail->readable;
}

QString OnboardingModel::calendarDetail() const
{
    if (m_calendarAllowed && m_services.calendarCount && m_services.calendarCount() == 0)
        return QStringLiteral("No calendar folder yet \u2014 the first event you add makes Mivel\u2019s own, or choose "
                              "yours in Settings \u203A General");
    return QStringLiteral("Plan your day, find time, add things");
}

QVariantList OnboardingModel::connectRows() const
{
    QVariantList rows;
    auto row = [](const char *id, const char *symbol, const char *tint, const QString &title, const QString &detail,
                  bool done) {
        return QVariantMap{{QStringLiteral("id"), QLatin1String(id)},
                           {QStringLiteral("symbol"), QLatin1String(symbol)},
                           {QStringLiteral("tint"), Color::fromHex(QLatin1String(tint))},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("detail"), detail},
                           {QStringLiteral("done"), done},
                           {QStringLiteral("doneText"), QStringLiteral("Connected")},
                           {QStringLiteral("link"), false}};
    };
    if (m_services.readMail) {
        rows << row("mail", "envelope.fill", "#0EA5E9", QStringLiteral("Your mail"), mailDetail(), mailConnected());
        // Once the accounts were looked for: the way to one that isn't there.
        if (m_mail && m_services.openSettings)
            rows << QVariantMap{{QStringLiteral("id"), QStringLiteral("addMail")},
                                {QStringLiteral("symbol"), QStringLiteral("plus.circle")},
                                {QStringLiteral("title"),
                                 QStringLiteral("Gmail or Outlook not there? Set it up in Mivel\u2019s Mail settings")},
                                {QStringLiteral("link"), true},
                                {QStringLiteral("done"), false}};
    }
    if (m_services.allowCalendar) {
        QVariantMap calendar = row("calendar", "calendar", "#EF4444", QStringLiteral("Calendar & Reminders"),
                                   calendarDetail(), m_calendarAllowed);
        // Allowed, with no calendar to read yet: allowed, not connected.
        if (m_calendarAllowed && m_services.calendarCount && m_services.calendarCount() == 0)
            calendar.insert(QStringLiteral("doneText"), QStringLiteral("Allowed"));
        rows << calendar;
    }
    if (m_services.openSettings) {
        const bool on = m_services.sharingOn && m_services.sharingOn();
        rows << row("ai", "brain.head.profile", "#8B5CF6", QStringLiteral("Your other AI apps"),
                    QStringLiteral("Give Claude Code or Cursor your memory"), on);
    }
    // For a user who asked for help with health, where this build connects a wearable.
    if (m_services.openSettings && m_services.wearableConnected
        && m_profile.areas.contains(UserProfile::LifeArea::Health))
        rows << row("wearables", "applewatch", "#22C55E", QStringLiteral("WHOOP, Fitbit, Apple Watch"),
                    QStringLiteral("Sleep and recovery for your mornings"), m_services.wearableConnected());
    return rows;
}

QVariantList OnboardingModel::jobChoices()
{
    return choiceList(kJobs);
}

QVariantList OnboardingModel::postureChoices()
{
    return choiceList(kPostures);
}

QVariantList OnboardingModel::areaChoices()
{
    // Every area has its page now: health and training on the dashboard's health page.
    return choiceList(kAreas);
}

QVariantList OnboardingModel::toneChoices()
{
    return choiceList(kTones);
}

QVariantList OnboardingModel::autonomyChoices()
{
    return choiceList(kAutonomy);
}

QVariantList OnboardingModel::activityChoices()
{
    return choiceList(kActivities);
}

QVariantList OnboardingModel::goalChoices()
{
    return choiceList(kGoals);
}

QVariantList OnboardingModel::windowChoices()
{
    QVariantList list;
    for (const SkyChoice &c : kWindows) {
        QVariantList colours;
        for (const char *hex : c.colours)
            colours << Color::fromHex(QLatin1String(hex));
        list << QVariantMap{{QStringLiteral("id"), QLatin1String(c.id)},
                            {QStringLiteral("title"), QLatin1String(c.title)},
                            {QStringLiteral("symbol"), QLatin1String(c.symbol)},
                            {QStringLiteral("colours"), colours}};
    }
    return list;
}

QVariantList OnboardingModel::minuteChoices()
{
    QVariantList list;
    for (int m : kMinutes)
        list << QVariantMap{{QStringLiteral("minutes"), m}, {QStringLiteral("title"), QString::number(m) + QStringLiteral(" min")}};
    return list;
}

QVariantList OnboardingModel::weekdayChoices()
{
    // Monday first, Sunday last; the letters follow the user's language (the C locale has only
    // numbers for them: English then).
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QVariantList list;
    for (int day : {2, 3, 4, 5, 6, 7, 1})
        list << QVariantMap{{QStringLiteral("day"), day},
                            {QStringLiteral("label"), locale.dayName(UserProfile::qtDayOfWeek(day), QLocale::NarrowFormat)},
                            {QStringLiteral("name"), locale.dayName(UserProfile::qtDayOfWeek(day), QLocale::LongFormat)}};
    return list;
}

QVariantMap OnboardingModel::colours()
{
    auto c = [](const char *hex) { return QVariant::fromValue(Color::fromHex(QLatin1String(hex))); };
    return {{QStringLiteral("backgroundInner"), c("#1E1038")}, {QStringLiteral("backgroundMiddle"), c("#07040F")},
            {QStringLiteral("backgroundOuter"), c("#000000")}, {QStringLiteral("text"), c("#FFFFFF")},
            {QStringLiteral("titleEnd"), c("#DDD6FE")},        {QStringLiteral("accentStart"), c("#7C3AED")},
            {QStringLiteral("accentEnd"), c("#DB2777")},       {QStringLiteral("dotStart"), c("#A78BFA")},
            {QStringLiteral("dotEnd"), c("#EC4899")},          {QStringLiteral("shadow"), c("#8B5CF6")},
            {QStringLiteral("symbolEnd"), c("#C4B5FD")},       {QStringLiteral("glow"), c("#A78BFA")},
            {QStringLiteral("done"), c("#4ADE80")},            {QStringLiteral("problem"), c("#FCA5A5")}};
}

void OnboardingModel::setIndex(int index)
{
    index = std::clamp(index, 0, std::max(0, stepCount() - 1));
    if (index == m_index)
        return;
    const bool primaryBefore = primaryEnabled();
    m_index = index;
    Q_EMIT positionChanged();
    if (primaryEnabled() != primaryBefore)
        Q_EMIT primaryChanged();
}

void OnboardingModel::go(int d)
{
    if (d == 0)
        return;
    const int target = std::clamp(m_index + d, 0, std::max(0, stepCount() - 1));
    if (target == m_index)
        return;
    m_forward = d > 0;
    setIndex(target);
    if (currentStep() == OnboardingStep::Connect)
        Q_EMIT connectChanged();
}

void OnboardingModel::setJob(const QString &id)
{
    if (const auto job = enumOf<UserProfile::Job>(kJobs, id)) {
        UserProfile p = m_profile;
        p.job = *job;
        setProfile(p);
    }
}

void OnboardingModel::setPosture(const QString &id)
{
    if (const auto posture = enumOf<UserProfile::Posture>(kPostures, id)) {
        UserProfile p = m_profile;
        p.posture = *posture;
        setProfile(p);
    }
}

void OnboardingModel::toggleWorkday(int day)
{
    if (day < 1 || day > 7)
        return;
    UserProfile p = m_profile;
    toggleChoice(p.workdays, day);
    setProfile(p);
}

void OnboardingModel::stepWorkStart(int delta)
{
    UserProfile p = m_profile;
    p.workStart = std::clamp(p.workStart + delta, 5, 12);
    setProfile(p);
}

void OnboardingModel::stepWorkEnd(int delta)
{
    UserProfile p = m_profile;
    p.workEnd = std::clamp(p.workEnd + delta, 12, 23);
    setProfile(p);
}

void OnboardingModel::toggleArea(const QString &id)
{
    if (const auto area = enumOf<UserProfile::LifeArea>(kAreas, id)) {
        UserProfile p = m_profile;
        toggleChoice(p.areas, *area);
        setProfile(p);
    }
}

void OnboardingModel::setTone(const QString &id)
{
    if (const auto tone = enumOf<UserProfile::Tone>(kTones, id)) {
        UserProfile p = m_profile;
        p.tone = *tone;
        setProfile(p);
    }
}

void OnboardingModel::setAutonomy(const QString &level)
{
    if (level != QLatin1String("ask") && level != QLatin1String("act"))
        return;
    if (level == m_autonomy)
        return;
    m_autonomy = level;
    Q_EMIT autonomyChanged();
}

void OnboardingModel::stepTraining(int delta)
{
    UserProfile p = m_profile;
    p.trainingDaysPerWeek = std::clamp(p.trainingDaysPerWeek + delta, 0, 7);
    setProfile(p);
}

void OnboardingModel::setSessionMinutes(int minutes)
{
    if (std::find(kMinutes.begin(), kMinutes.end(), minutes) == kMinutes.end())
        return;
    UserProfile p = m_profile;
    p.sessionMinutes = minutes;
    setProfile(p);
}

void OnboardingModel::toggleActivity(const QString &id)
{
    if (const auto m = enumOf<UserProfile::Movement>(kActivities, id)) {
        UserProfile p = m_profile;
        toggleChoice(p.activities, *m);
        setProfile(p);
    }
}

void OnboardingModel::toggleGoal(const QString &id)
{
    if (const auto g = enumOf<UserProfile::Goal>(kGoals, id)) {
        UserProfile p = m_profile;
        toggleChoice(p.goals, *g);
        setProfile(p);
    }
}

void OnboardingModel::setPreferredWindow(const QString &id)
{
    for (std::size_t i = 0; i < kWindows.size(); ++i) {
        if (id == QLatin1String(kWindows[i].id)) {
            UserProfile p = m_profile;
            p.preferredWindow = UserProfile::Window(i);
            setProfile(p);
        }
    }
}

void OnboardingModel::connectRow(const QString &id)
{
    if (id == QLatin1String("ai") && m_services.openSettings) {
        m_services.openSettings(QStringLiteral("ai"));
    } else if (id == QLatin1String("wearables") && m_services.openSettings) {
        m_services.openSettings(QStringLiteral("health"));
    } else if (id == QLatin1String("addMail") && m_services.openSettings) {
        m_services.openSettings(QStringLiteral("mail"));
    } else if (id == QLatin1String("mail") && m_services.readMail) {
        // The click returns at once; the answer lands in the model when it comes, also after
        // the user moved on. Two quick clicks: the later click's answer stays, also when the
        // earlier one's comes after it.
        (void)lookForMail(QPointer<OnboardingModel>(this));
    } else if (id == QLatin1String("calendar") && m_services.allowCalendar) {
        m_services.allowCalendar();
        m_calendarAllowed = m_services.calendarAllowed && m_services.calendarAllowed();
        Q_EMIT connectChanged();
        Q_EMIT promiseChanged();
    }
}

QCoro::Task<void> OnboardingModel::lookForMail(QPointer<OnboardingModel> self)
{
    const std::function<QCoro::Task<std::optional<MailFound>>()> read = self->m_services.readMail;
    const quint64 look = ++self->m_mailLook;
    QCoro::Task<std::optional<MailFound>> looking = read();
    const std::optional<MailFound> found = co_await std::move(looking);
    if (!self || look != self->m_mailLook)
        co_return;
    // A failed look reads as no accounts: the row keeps its button, so the user can try again.
    self->m_mail = found.value_or(MailFound{});
    Q_EMIT self->connectChanged();
    Q_EMIT self->promiseChanged();
}

void OnboardingModel::refreshConnect()
{
    Q_EMIT connectChanged();
}

void OnboardingModel::restoreBackup()
{
    if (m_services.showRestore)
        m_services.showRestore();
}

} // namespace mivel
