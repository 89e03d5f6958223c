#include "mail/views/understandingsection.h"

#include "app/settingsstore.h"
#include "mail/understanding/readingpasses.h"
#include "mail/understanding/understandingstatus.h"

#include <QCoro/QCoroTask>

namespace mivel {

namespace {

QCoro::Task<void> runUpdate(QPointer<UnderstandingStatus> status, bool enabled, ReadingPasses *passes, QDateTime now,
                            std::function<void()> then)
{
    if (enabled && passes)
        co_await passes->runPass(now, true, kUpdatePassLimit);
    // The pass reports its troubles through the status; the update always ends.
    if (!status)
        co_return;
    if (then)
        then();
    if (status)
        status->setUpdating(false);
}

} // namespace

bool startUpdate(UnderstandingStatus &status, const SettingsStore &settings, ReadingPasses *passes,
                 const QDateTime &now, std::function<void()> then)
{
    if (status.updating())
        return false;
    status.setUpdating(true);
    QPointer<UnderstandingStatus> held(&status);
    const bool enabled = understandingEnabled(settings);
    runUpdate(held, enabled, passes, now, std::move(then));
    return true;
}

UnderstandingSection::UnderstandingSection(SettingsStore &settings, UnderstandingStatus &status,
                                           ReadingPasses *passes, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_status(&status)
    , m_passes(passes)
    , m_on(understandingConsent(settings) == UnderstandingConsent::Yes)
    , m_paused(settings.boolValue(QString::fromLatin1(kUnderstandingPausedKey)))
{
    for (auto signal : {&UnderstandingStatus::queuedChanged, &UnderstandingStatus::mailBusyChanged,
                        &UnderstandingStatus::problemChanged, &UnderstandingStatus::storeProblemChanged,
                        &UnderstandingStatus::unreadableChanged})
        connect(&status, signal, this, &UnderstandingSection::statusLineChanged);
    connect(&status, &UnderstandingStatus::updatingChanged, this, &UnderstandingSection::updatingChanged);
    // The switches and the line follow the settings, whoever changes them (the consent window,
    // say, while this section is open).
    connect(&settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kUnderstandingConsentKey)) {
            const bool on = understandingConsent(m_settings) == UnderstandingConsent::Yes;
            if (on != m_on) {
                m_on = on;
                Q_EMIT onChanged();
            }
        } else if (key == QLatin1String(kUnderstandingPausedKey)) {
            const bool paused = m_settings.boolValue(QString::fromLatin1(kUnderstandingPausedKey));
            if (paused != m_paused) {
                m_paused = paused;
                Q_EMIT pausedChanged();
            }
        } else {
            return;
        }
        Q_EMIT statusLineChanged();
    });
}

QString UnderstandingSection::statusLine() const
{
    if (!m_status)
        return {};
    return m_status->line(m_settings).value_or(QString());
}

bool UnderstandingSection::updating() const
{
    return m_status && m_status->updating();
}

QString UnderstandingSection::defaultUpdateHelp()
{
    return QStringLiteral("Read new mail now (Ctrl+R)");
}

QString UnderstandingSection::updateHelp() const
{
    const QString line = statusLine();
    return line.isEmpty() ? defaultUpdateHelp() : line;
}

void UnderstandingSection::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    // Only the consent: no pass starts here and the pause keeps its value.
    m_settings.setValue(QString::fromLatin1(kUnderstandingConsentKey),
                        consentText(on ? UnderstandingConsent::Yes : UnderstandingConsent::No));
    Q_EMIT onChanged();
}

QString UnderstandingSection::question()
{
    return QStringLiteral("Let your AI read everything?");
}

QString UnderstandingSection::questionDetail()
{
    return QStringLiteral("Your AI will read your whole mail with its attachments, and your documents, personal and "
                          "medical ones too, and decide what each one is. Wearable numbers stay out. You can turn "
                          "this off at any time; what was kept stays.");
}

void UnderstandingSection::request(bool on)
{
    if (!on) {
        if (m_asking) {
            m_asking = false;
            Q_EMIT askingChanged();
        }
        setOn(false);
        return;
    }
    if (m_on || m_asking)
        return;
    m_asking = true;
    Q_EMIT askingChanged();
}

void UnderstandingSection::answer(bool yes)
{
    if (!m_asking)
        return;
    m_asking = false;
    Q_EMIT askingChanged();
    if (yes)
        setOn(true);
}

void UnderstandingSection::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    m_settings.setValue(QString::fromLatin1(kUnderstandingPausedKey), paused);
    Q_EMIT pausedChanged();
}

void UnderstandingSection::update()
{
    if (!m_passes || !m_status)
        return;
    startUpdate(*m_status, m_settings, m_passes, m_clock());
}

} // namespace mivel
