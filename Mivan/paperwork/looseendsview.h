#pragma once

// The loose ends on the life page: the mails that wait for the user's answer, one row each
// ("Anna is waiting", then the subject and "since Monday"), with "Done" (closed at once, with
// the way back in the card's undo bar) and "Reply" (opens the mail behind it). Shown while the
// loose-ends switch is on.

#include "agent/tools/undobarmodel.h"
#include "app/looseends.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QVariantList>

#include <functional>

namespace mivel {

class SettingsStore;

struct LooseEndRowView {
    QString id;
    QString title;    // "Anna is waiting"
    QString detail;   // "Dinner on Friday? · since Monday": the non-empty parts
    QString question; // what was asked (the row's help text)
    bool operator==(const LooseEndRowView &) const = default;
};
[[nodiscard]] LooseEndRowView looseEndRow(const LooseEnd &end, const QLocale &locale = QLocale());

class LooseEndsModel final : public QObject
{
    Q_OBJECT
    // {id, title, detail, question}, in the open list's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QObject *undo READ undoObject CONSTANT)
    // Why the last action didn't happen, in the user's words; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    struct Services {
        LooseEndStore *store = nullptr;
        // Holds the loose-ends switch ("life.looseEnds"); none: shown.
        const SettingsStore *settings = nullptr;
        // Opens the mail behind a loose end; false when nothing could open it.
        std::function<QCoro::Task<bool>(LooseEnd end)> openMail;
        QLocale locale;
    };
    explicit LooseEndsModel(Services services, QObject *parent = nullptr);

    void setStore(LooseEndStore *store);
    void setOpenMail(std::function<QCoro::Task<bool>(LooseEnd end)> openMail);

    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] UndoBarModel &undo() { return m_undo; }
    [[nodiscard]] QObject *undoObject() { return &m_undo; }

    // Reads the open loose ends again (main thread; the list is small).
    Q_INVOKABLE void reload();
    // "Done": closes the loose end; the undo bar offers to reopen it.
    Q_INVOKABLE void done(const QString &id);
    // "Reply": opens its mail. Settles nothing.
    Q_INVOKABLE void reply(const QString &id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> openMail(LooseEnd end);

    Services m_services;
    QVariantList m_rows;
    QString m_message;
    bool m_failed = false;
    UndoBarModel m_undo;
};

} // namespace mivel
