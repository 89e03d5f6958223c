#include "agent/chat/turn.h"

#include <utility>

namespace mivel {

Turn::Turn(QString prompt)
    : m_id(QUuid::createUuid())
    , m_prompt(std::move(prompt))
    , m_itemModel(m_items)
{
}

void Turn::setItems(const QList<ChatItem> &items)
{
    m_itemModel.beginResetModel();
    m_items = items;
    m_itemModel.endResetModel();
    Q_EMIT m_itemModel.countChanged();
    Q_EMIT itemsChanged();
}

void Turn::appendItem(const ChatItem &item)
{
    const int row = int(m_items.size());
    m_itemModel.beginInsertRows({}, row, row);
    m_items.append(item);
    m_itemModel.endInsertRows();
    Q_EMIT m_itemModel.countChanged();
    Q_EMIT itemsChanged();
}

void Turn::removeItem(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_itemModel.beginRemoveRows({}, int(index), int(index));
    m_items.removeAt(index);
    m_itemModel.endRemoveRows();
    Q_EMIT m_itemModel.countChanged();
    Q_EMIT itemsChanged();
}

void Turn::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void Turn::setModel(const std::optional<QString> &model)
{
    if (m_model == model)
        return;
    m_model = model;
    Q_EMIT modelChanged();
}

void Turn::setVoice(bool voice)
{
    if (m_voice == voice)
        return;
    m_voice = voice;
    Q_EMIT voiceChanged();
}

} // namespace mivel
