#pragma once
// A saved chat of one turn, as the settings' chat history counts and clears them.
#include "agent/chat/savedchat.h"

#include <QDateTime>
#include <QUuid>

namespace mivel::test {

inline SavedChat savedChat(const QString &title)
{
    SavedChat c;
    c.id = QUuid::createUuid();
    c.title = title;
    c.created = QDateTime::currentDateTimeUtc().addSecs(-60);
    c.updated = QDateTime::currentDateTimeUtc();
    c.turns = {SavedChat::SavedTurn{title, {SavedChat::SavedItem{SavedChat::SavedItem::Text{QStringLiteral("ok")}}},
                                    std::nullopt}};
    return c;
}

} // namespace mivel::test
