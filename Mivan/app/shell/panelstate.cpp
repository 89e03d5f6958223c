#include "app/shell/panelstate.h"

namespace mivel {

void PanelState::setIconHidden(bool hidden)
{
    if (hidden == m_iconHidden)
        return;
    m_iconHidden = hidden;
    Q_EMIT iconHiddenChanged();
}

void PanelState::setShortcut(const QStringList &symbols)
{
    if (symbols == m_shortcut)
        return;
    m_shortcut = symbols;
    Q_EMIT shortcutChanged();
}

} // namespace mivel
