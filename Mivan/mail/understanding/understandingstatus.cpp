#include "mail/understanding/understandingstatus.h"

#include "app/settingsstore.h"

namespace mivel {

namespace {

QString emails(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" email") : QStringLiteral(" emails"));
}

} // namespace

UnderstandingConsent understandingConsent(const SettingsStore &settings)
{
    const QString text = settings.stringValue(QString::fromLatin1(kUnderstandingConsentKey));
    if (text == QLatin1String("yes"))
        return UnderstandingConsent::Yes;
    if (text == QLatin1String("no"))
        return UnderstandingConsent::No;
    return UnderstandingConsent::Unasked;
}

QString consentText(UnderstandingConsent consent)
{
    switch (consent) {
    case UnderstandingConsent::Yes: return QStringLiteral("yes");
    case UnderstandingConsent::No: return QStringLiteral("no");
    case UnderstandingConsent::Unasked: break;
    }
    return QStringLiteral("unasked");
}

bool understandingEnabled(const SettingsStore &settings)
{
    return understandingConsent(settings) == UnderstandingConsent::Yes
           && !settings.boolValue(QString::fromLatin1(kUnderstandingPausedKey));
}

UnderstandingStatus &UnderstandingStatus::shared()
{
    static UnderstandingStatus status;
    return status;
}

void UnderstandingStatus::setQueued(int queued)
{
    if (queued == m_queued)
        return;
    m_queued = queued;
    Q_EMIT queuedChanged();
}

void UnderstandingStatus::setMailBusy(bool busy)
{
    if (busy == m_mailBusy)
        return;
    m_mailBusy = busy;
    Q_EMIT mailBusyChanged();
}

void UnderstandingStatus::setProblem(const std::optional<QString> &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

void UnderstandingStatus::setUpdating(bool updating)
{
    if (updating == m_updating)
        return;
    m_updating = updating;
    Q_EMIT updatingChanged();
}

void UnderstandingStatus::setStoreProblem(const QString &problem)
{
    if (problem == m_storeProblem)
        return;
    m_storeProblem = problem;
    Q_EMIT storeProblemChanged();
}

void UnderstandingStatus::setUnreadable(int count, const QString &reason)
{
    if (count == m_unreadable && reason == m_unreadableReason)
        return;
    m_unreadable = count;
    m_unreadableReason = reason;
    Q_EMIT unreadableChanged();
}

std::optional<QString> UnderstandingStatus::unreadableLine() const
{
    if (m_unreadable < 1)
        return std::nullopt;
    QString text = (m_unreadable == 1 ? QStringLiteral("1 email couldn't be read")
                                      : QStringLiteral("%1 emails couldn't be read").arg(m_unreadable));
    text += QStringLiteral(" (")
        + (m_unreadableReason.isEmpty() ? QStringLiteral("your AI gave no answer Mivel could use") : m_unreadableReason)
        + u')';
    return text + QStringLiteral(". Update tries them again.");
}

std::optional<QString> UnderstandingStatus::line(const SettingsStore &settings) const
{
    if (understandingConsent(settings) != UnderstandingConsent::Yes)
        return std::nullopt;
    if (settings.boolValue(QString::fromLatin1(kUnderstandingPausedKey))) {
        if (m_queued >= 1)
            return QStringLiteral("Reading is paused: ") + emails(m_queued) + QStringLiteral(" waiting");
        return QStringLiteral("Reading is paused");
    }
    // A store that can't be used says so: new mail isn't kept until it opens again.
    if (!m_storeProblem.isEmpty())
        return m_storeProblem;
    if (m_problem) {
        if (m_queued < 1)
            return *m_problem;
        return QStringLiteral("Waiting for your AI: ") + emails(m_queued) + QStringLiteral(" · ") + *m_problem;
    }
    if (m_mailBusy)
        return QStringLiteral("Mail is busy. Mivel looks again in a few minutes.");
    const std::optional<QString> unread = unreadableLine();
    if (m_queued < 1)
        return unread;
    const QString reading = QStringLiteral("Reading ") + emails(m_queued);
    return unread ? reading + QStringLiteral(" · ") + *unread : reading;
}

} // namespace mivel
