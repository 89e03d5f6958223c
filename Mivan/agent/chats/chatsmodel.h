#pragma once

// The chats window's view state: the sidebar's selection and search text, the outline's
// switch, which row or folder label shows its rename field, the folders the user collapsed, and
// two one-shot requests between views (`jump`: a turn to scroll to, cleared by the pane;
// `focusComposer`: a counter whose every change focuses the composer). Kept in memory only, for
// as long as the window's controller lives. Ids are upper-case UUID text; "" for none.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class ChatsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chats window makes its model.")
    Q_PROPERTY(QString selected READ selectedText WRITE setSelectedText NOTIFY selectedChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showOutline READ showOutline WRITE setShowOutline NOTIFY showOutlineChanged)
    Q_PROPERTY(QString renaming READ renamingText WRITE setRenamingText NOTIFY renamingChanged)
    Q_PROPERTY(QString renamingFolder READ renamingFolderText WRITE setRenamingFolderText NOTIFY renamingFolderChanged)
    Q_PROPERTY(QString jump READ jumpText WRITE setJumpText NOTIFY jumpChanged)
    Q_PROPERTY(int focusComposer READ focusComposer WRITE setFocusComposer NOTIFY focusComposerChanged)

public:
    using QObject::QObject;

    [[nodiscard]] static QString text(const QUuid &id);
    [[nodiscard]] static QUuid id(const QString &text);

    [[nodiscard]] const QUuid &selected() const { return m_selected; }
    void setSelected(const QUuid &id);
    [[nodiscard]] QString selectedText() const { return text(m_selected); }
    void setSelectedText(const QString &id) { setSelected(this->id(id)); }

    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] bool showOutline() const { return m_showOutline; }
    void setShowOutline(bool show);

    [[nodiscard]] const QUuid &renaming() const { return m_renaming; }
    void setRenaming(const QUuid &id);
    [[nodiscard]] QString renamingText() const { return text(m_renaming); }
    void setRenamingText(const QString &id) { setRenaming(this->id(id)); }
    [[nodiscard]] const QUuid &renamingFolder() const { return m_renamingFolder; }
    void setRenamingFolder(const QUuid &id);
    [[nodiscard]] QString renamingFolderText() const { return text(m_renamingFolder); }
    void setRenamingFolderText(const QString &id) { setRenamingFolder(this->id(id)); }

    [[nodiscard]] const QSet<QUuid> &collapsed() const { return m_collapsed; }
    void setCollapsed(const QUuid &folder, bool collapsed);
    // Shown open: not collapsed, or any search going on.
    [[nodiscard]] bool expanded(const QUuid &folder) const;

    [[nodiscard]] const QUuid &jump() const { return m_jump; }
    void setJump(const QUuid &turn);
    [[nodiscard]] QString jumpText() const { return text(m_jump); }
    void setJumpText(const QString &id) { setJump(this->id(id)); }
    [[nodiscard]] int focusComposer() const { return m_focusComposer; }
    void setFocusComposer(int value);
    Q_INVOKABLE void askForComposer() { setFocusComposer(m_focusComposer + 1); }

Q_SIGNALS:
    void selectedChanged();
    void queryChanged();
    void showOutlineChanged();
    void renamingChanged();
    void renamingFolderChanged();
    void collapsedChanged();
    void jumpChanged();
    void focusComposerChanged();

private:
    QUuid m_selected;
    QString m_query;
    bool m_showOutline = true;
    QUuid m_renaming;
    QUuid m_renamingFolder;
    QSet<QUuid> m_collapsed;
    QUuid m_jump;
    int m_focusComposer = 0;
};

} // namespace mivel
