#include "agent/qml/confirmcardmodel.h"

#include "agent/chat/cardtext.h"
#include "agent/chat/turn.h"

#include <QDir>

namespace mivel {

ConfirmCardModel::ConfirmCardModel(QObject *parent)
    : QObject(parent)
{
}

QObject *ConfirmCardModel::state() const
{
    return m_state.data();
}

void ConfirmCardModel::setState(QObject *state)
{
    auto *confirm = qobject_cast<ConfirmState *>(state);
    if (confirm == m_state)
        return;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = confirm;
    if (confirm) {
        connect(confirm, &ConfirmState::answerChanged, this, &ConfirmCardModel::changed);
        connect(confirm, &ConfirmState::autoChanged, this, &ConfirmCardModel::changed);
    }
    Q_EMIT stateChanged();
    Q_EMIT changed();
}

QString ConfirmCardModel::look() const
{
    if (!m_state)
        return QStringLiteral("open");
    switch (cardtext::confirmLook(m_state->answer(), m_state->isAuto())) {
    case cardtext::ConfirmLook::Open:
        return QStringLiteral("open");
    case cardtext::ConfirmLook::Approved:
        return QStringLiteral("approved");
    case cardtext::ConfirmLook::Declined:
        return QStringLiteral("declined");
    case cardtext::ConfirmLook::Autopilot:
        return QStringLiteral("autopilot");
    }
    return {};
}

QString ConfirmCardModel::title() const
{
    return m_state ? m_state->request().title : QString();
}

QString ConfirmCardModel::detail() const
{
    return m_state ? m_state->request().detail : QString();
}

QString ConfirmCardModel::confirmLabel() const
{
    return m_state ? m_state->request().confirmLabel : QString();
}

bool ConfirmCardModel::destructive() const
{
    return m_state && m_state->request().destructive;
}

QString ConfirmCardModel::tileSymbol() const
{
    return destructive() ? QStringLiteral("trash.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

QStringList ConfirmCardModel::shownItems() const
{
    return m_state ? cardtext::confirmShownItems(m_state->request().items, QDir::homePath()) : QStringList();
}

QString ConfirmCardModel::moreLine() const
{
    return m_state ? cardtext::confirmMoreLine(m_state->request().items.size()) : QString();
}

QString ConfirmCardModel::touchesLine() const
{
    if (!m_state || m_state->request().touches.isEmpty())
        return {};
    QStringList touches = m_state->request().touches;
    const QString last = touches.takeLast();
    return QStringLiteral("It ") + (touches.isEmpty() ? last : touches.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last)
         + QStringLiteral(".");
}

QString ConfirmCardModel::answeredText() const
{
    if (!m_state || !m_state->answer())
        return {};
    return cardtext::confirmAnsweredText(m_state->request().title, *m_state->answer());
}

QString ConfirmCardModel::answeredSymbol() const
{
    const QString current = look();
    if (current == QLatin1String("approved"))
        return QStringLiteral("checkmark");
    if (current == QLatin1String("declined"))
        return QStringLiteral("xmark");
    if (current == QLatin1String("autopilot"))
        return QStringLiteral("bolt.fill");
    return {};
}

void ConfirmCardModel::approve()
{
    if (m_state)
        m_state->settle(true, false);
}

void ConfirmCardModel::cancel()
{
    if (m_state)
        m_state->settle(false, false);
}

bool ConfirmCardModel::mayTakeFocusFrom(QObject *focused) const
{
    if (look() != QLatin1String("open"))
        return false;
    if (!focused || !(focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit")))
        return true;
    return focused->property("readOnly").toBool();
}

void ConfirmCardModel::noteShown()
{
    if (!m_shown.isValid())
        m_shown.start();
}

bool ConfirmCardModel::keyMayAnswer(bool autoRepeat) const
{
    return look() == QLatin1String("open") && !autoRepeat && m_shown.isValid() && m_shown.elapsed() >= kKeyDelay;
}

} // namespace mivel
