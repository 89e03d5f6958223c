#pragma once

#include <QObject>
#include <QStringList>

namespace mivel {

// What the panel shows about the shell: whether the status icon can't be seen (the panel then
// says where Mivel went) and the main hot key's symbols. Setting an equal value announces nothing.
class PanelState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool iconHidden READ iconHidden WRITE setIconHidden NOTIFY iconHiddenChanged)
    Q_PROPERTY(QStringList shortcut READ shortcut WRITE setShortcut NOTIFY shortcutChanged)
    Q_PROPERTY(QString shortcutText READ shortcutText NOTIFY shortcutChanged)
public:
    using QObject::QObject;

    [[nodiscard]] bool iconHidden() const { return m_iconHidden; }
    void setIconHidden(bool hidden);
    [[nodiscard]] QStringList shortcut() const { return m_shortcut; }
    void setShortcut(const QStringList &symbols);
    // The symbols run together, as a key cap shows them ("⌥Space").
    [[nodiscard]] QString shortcutText() const { return m_shortcut.join(QString()); }

Q_SIGNALS:
    void iconHiddenChanged();
    void shortcutChanged();

private:
    bool m_iconHidden = false;
    QStringList m_shortcut;
};

} // namespace mivel
