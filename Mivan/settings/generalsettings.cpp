#include "settings/generalsettings.h"

#include <QLocale>

#include "agent/chat/savedchat.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "platform/accessibilitystatus.h"
#include "platform/permissionrows.h"
#include "settings/loginitem.h"

namespace mivel {

GeneralSettings::GeneralSettings(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.settings);
    m_loginEnabled = m_services.loginItem && m_services.loginItem->enabled();
    m_instructions = m_services.settings->stringValue(QLatin1String(kInstructionsKey));
    connect(m_services.settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (m_writing || key != QLatin1String(kInstructionsKey))
            return;
        const QString now = m_services.settings->stringValue(key);
        if (now != m_instructions) {
            m_instructions = now;
            Q_EMIT instructionsChanged();
        }
    });
    if (m_services.accessibility)
        connect(m_services.accessibility, &AccessibilityStatus::changed, this, &GeneralSettings::permissionsChanged);
    if (m_services.chats)
        connect(m_services.chats, &ChatArchive::didChange, this, [this] {
            const int count = int(m_services.chats->loadAll().size());
            if (count != m_chatCount) {
                m_chatCount = count;
                Q_EMIT chatCountChanged();
            }
        });
    m_chatCount = m_services.chats ? int(m_services.chats->loadAll().size()) : 0;
}

QString GeneralSettings::chatCountText() const
{
    return m_chatCount == 1 ? QStringLiteral("1 conversation")
                            : QString::number(m_chatCount) + QStringLiteral(" conversations");
}

bool GeneralSettings::accessibilityGranted() const
{
    return m_services.accessibility && m_services.accessibility->enabled();
}

bool GeneralSettings::screenGranted() const
{
    return m_services.screenAllowed && m_services.screenAllowed();
}

void GeneralSettings::setLoginEnabled(bool on)
{
    if (m_services.loginItem)
        (void)m_services.loginItem->set(on); // a failure is logged; the switch shows what is
    const bool now = m_services.loginItem && m_services.loginItem->enabled();
    m_loginEnabled = now;
    // Also when unchanged: the switch the user flipped must fall back to what is.
    Q_EMIT loginEnabledChanged();
}

void GeneralSettings::setInstructions(const QString &text)
{
    if (text.size() > kLongestInstructions) {
        m_instructionsProblem = QStringLiteral("That\u2019s %1 characters; instructions go with every request, so Mivel "
                                               "keeps up to %2. Shorten them and they\u2019re kept again.")
                                    .arg(QLocale().toString(text.size()), QLocale().toString(kLongestInstructions));
        Q_EMIT instructionsChanged();
        return;
    }
    const bool hadProblem = !m_instructionsProblem.isEmpty();
    m_instructionsProblem.clear();
    if (text == m_instructions) {
        if (hadProblem)
            Q_EMIT instructionsChanged();
        return; // nothing edited: nothing written
    }
    m_instructions = text;
    m_writing = true;
    m_services.settings->setValue(QLatin1String(kInstructionsKey), text);
    m_writing = false;
    Q_EMIT instructionsChanged();
}

void GeneralSettings::clearChatHistory()
{
    if (!m_services.chats)
        return;
    const QList<SavedChat> chats = m_services.chats->loadAll();
    int failed = 0;
    for (const SavedChat &chat : chats) {
        if (m_services.trash && m_services.journal) {
            const auto moved = m_services.chats->moveToTrash(
                chat.id, QString::fromUtf8("Deleted chat \u201c%1\u201d").arg(chat.title), *m_services.trash,
                *m_services.journal);
            if (!moved) {
                ++failed;
                logLine(QStringLiteral("Couldn't clear a saved chat: ") + moved.error());
            }
        } else {
            m_services.chats->remove(chat.id);
        }
    }
    m_chatCount = int(m_services.chats->loadAll().size());
    m_clearResult = failed == 0 ? QString()
                                : QStringLiteral("%1 of the chats couldn't be moved to the Trash and are still here.")
                                      .arg(failed);
    Q_EMIT chatCountChanged();
}

QVariantList GeneralSettings::permissions() const
{
    return permissionRows(sources());
}

PermissionSources GeneralSettings::sources() const
{
    return {m_services.accessibility, m_services.screenAllowed, m_services.requestScreen};
}

void GeneralSettings::allow(const QString &id)
{
    askPermission(sources(), id);
}

void GeneralSettings::allowAccessibility()
{
    allow(QStringLiteral("accessibility"));
}

void GeneralSettings::allowScreen()
{
    allow(QStringLiteral("screen"));
}

void GeneralSettings::refresh()
{
    if (m_services.chats) {
        m_chatCount = int(m_services.chats->loadAll().size());
        Q_EMIT chatCountChanged();
    }
    Q_EMIT permissionsChanged();
}

} // namespace mivel
