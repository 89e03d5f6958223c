#include "settings/generalsettings.h"

#include "agent/chat/savedchat.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "platform/accessibilitystatus.h"
#include "settings/loginitem.h"

#include <QVariantMap>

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
    if (text == m_instructions)
        return; // nothing edited: nothing written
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
    QVariantList rows;
    if (m_services.accessibility) {
        const bool on = accessibilityGranted();
        rows << QVariantMap{
            {QStringLiteral("id"), QStringLiteral("accessibility")},
            {QStringLiteral("title"), QStringLiteral("Accessibility bus (AT-SPI)")},
            {QStringLiteral("detail"), QStringLiteral("Window titles and open documents of other apps")},
            {QStringLiteral("granted"), on},
            {QStringLiteral("note"),
             on ? QStringLiteral("On for this session: apps tell Mivel what their windows show, as they tell a "
                                 "screen reader.")
                : QStringLiteral("Off on this desktop. Turn On switches the desktop\u2019s accessibility bus on for "
                                 "this session, as a screen reader does; apps opened before may need reopening.")},
            {QStringLiteral("action"), on ? QString() : QStringLiteral("Turn On")}};
    }
    if (m_services.screenAllowed) {
        const bool on = screenGranted();
        QString note;
        QString action;
        if (on) {
            note = QStringLiteral("This desktop lets every app read the screen (X11), so there is nothing to allow.");
        } else if (m_services.requestScreen) {
            note = QStringLiteral("Allow asks the desktop\u2019s screen-sharing portal, which shows its own prompt.");
            action = QStringLiteral("Allow\u2026");
        } else {
            note = QStringLiteral("This desktop doesn\u2019t let Mivel read the screen.");
        }
        rows << QVariantMap{{QStringLiteral("id"), QStringLiteral("screen")},
                            {QStringLiteral("title"), QStringLiteral("Screen contents")},
                            {QStringLiteral("detail"), QStringLiteral("Reading the text on screen")},
                            {QStringLiteral("granted"), on},
                            {QStringLiteral("note"), note},
                            {QStringLiteral("action"), action}};
    }
    return rows;
}

void GeneralSettings::allow(const QString &id)
{
    if (id == QLatin1String("accessibility"))
        allowAccessibility();
    else if (id == QLatin1String("screen"))
        allowScreen();
}

void GeneralSettings::allowAccessibility()
{
    if (m_services.accessibility)
        m_services.accessibility->requestEnable();
}

void GeneralSettings::allowScreen()
{
    if (m_services.requestScreen)
        m_services.requestScreen();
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
