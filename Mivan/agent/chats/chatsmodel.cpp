#include "agent/chats/chatsmodel.h"

namespace mivel {

QString ChatsModel::text(const QUuid &id)
{
    return id.isNull() ? QString() : id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid ChatsModel::id(const QString &text)
{
    return QUuid::fromString(text);
}

void ChatsModel::setSelected(const QUuid &id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    Q_EMIT selectedChanged();
}

void ChatsModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void ChatsModel::setShowOutline(bool show)
{
    if (show == m_showOutline)
        return;
    m_showOutline = show;
    Q_EMIT showOutlineChanged();
}

void ChatsModel::setRenaming(const QUuid &id)
{
    if (id == m_renaming)
        return;
    m_renaming = id;
    Q_EMIT renamingChanged();
}

void ChatsModel::setRenamingFolder(const QUuid &id)
{
    if (id == m_renamingFolder)
        return;
    m_renamingFolder = id;
    Q_EMIT renamingFolderChanged();
}

void ChatsModel::setCollapsed(const QUuid &folder, bool collapsed)
{
    if (collapsed == m_collapsed.contains(folder))
        return;
    if (collapsed)
        m_collapsed.insert(folder);
    else
        m_collapsed.remove(folder);
    Q_EMIT collapsedChanged();
}

bool ChatsModel::expanded(const QUuid &folder) const
{
    return !m_query.isEmpty() || !m_collapsed.contains(folder);
}

void ChatsModel::setJump(const QUuid &turn)
{
    if (turn == m_jump)
        return;
    m_jump = turn;
    Q_EMIT jumpChanged();
}

void ChatsModel::setFocusComposer(int value)
{
    if (value == m_focusComposer)
        return;
    m_focusComposer = value;
    Q_EMIT focusComposerChanged();
}

} // namespace mivel
